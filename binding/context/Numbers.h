#pragma once
// Invariant number text ("." decimals, no locale): parsing and the default text forms.
#include <cstdint>
#include <string>
#include <string_view>

namespace Binding::Numbers {

// A decimal number with optional sign, fraction and exponent, surrounding blanks allowed.
bool ParseDouble(std::string_view text, double& out);
// A decimal integer (optional sign, surrounding blanks allowed) that fits in 64 bits.
bool ParseInt64(std::string_view text, int64_t& out);
// Shortest text that reads back as the same float ("0.5", "50.00001", "1E+20", "NaN").
std::string FormatFloat(float value);
std::string FormatInt(int64_t value);
// Truncation toward zero that saturates: NaN gives 0, out-of-range values the nearest limit.
int32_t TruncateToInt(double value);
// Rounded (half away from zero) with "," thousands groups and no decimals.
std::string FormatGrouped(double value);
// The same forms appended to out (no text of their own: template expansion reuses its buffers).
void AppendFloat(float value, std::string& out);
void AppendInt(int64_t value, std::string& out);
void AppendGrouped(double value, std::string& out);

}  // namespace Binding::Numbers
