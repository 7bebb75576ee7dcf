/*
 * Converts between numbers and text without consulting the locale. Both parsers trim blanks, take
 * off one sign themselves and then demand that from_chars consume everything left, so a partial
 * match fails and leaves out at 0. The Append functions write behind what the caller's buffer
 * already holds, and the Format functions wrap them with a fresh string.
 */
#include "binding/context/Numbers.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace Binding::Numbers {
namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}
}  // namespace

bool ParseDouble(std::string_view text, double& out) {
  out = 0;
  std::string_view s = Trim(text);
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    // from_chars does not accept a leading "+", so the sign is taken off here; "+-5" then fails
    // the digit test below.
    s.remove_prefix(1);
  }
  // from_chars also takes "inf" and "nan"; only digits and a point may start a number here.
  if (s.empty() || !((s.front() >= '0' && s.front() <= '9') || s.front() == '.')) return false;
  double v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
  // Beyond the range of a double counts as no number rather than a silent limit.
  if (ec != std::errc()) return false;
  // "12abc" stops at the "a"; unread characters make the whole text no number.
  if (end != s.data() + s.size()) return false;
  out = negative ? -v : v;
  return true;
}

bool ParseInt64(std::string_view text, int64_t& out) {
  out = 0;
  std::string_view s = Trim(text);
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  if (s.empty() || s.front() < '0' || s.front() > '9') return false;
  uint64_t v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return false;
  // The negative side reaches one further: "-9223372036854775808" gives v = 2^63, which is allowed
  // only with the minus sign.
  const uint64_t limit = negative ? uint64_t(std::numeric_limits<int64_t>::max()) + 1 : uint64_t(std::numeric_limits<int64_t>::max());
  if (v > limit) return false;
  // Negating while still unsigned avoids signed overflow for 2^63.
  out = negative ? int64_t(0 - v) : int64_t(v);
  return true;
}

std::string FormatFloat(float value) {
  std::string s;
  AppendFloat(value, s);
  return s;
}

void AppendFloat(float value, std::string& out) {
  if (std::isnan(value)) return void(out += "NaN");
  if (std::isinf(value)) return void(out += value > 0 ? "Infinity" : "-Infinity");
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  if (ec != std::errc()) end = buf;
  for (char* c = buf; c != end; ++c)
    if (*c == 'e') *c = 'E';
  if (end - buf == 2 && buf[0] == '-' && buf[1] == '0') return void(out += '0');
  out.append(buf, end);
}

std::string FormatInt(int64_t value) {
  std::string s;
  AppendInt(value, s);
  return s;
}

void AppendInt(int64_t value, std::string& out) {
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, ec == std::errc() ? end : buf);
}

int32_t TruncateToInt(double value) {
  if (std::isnan(value)) return 0;
  // Casting a double outside the int range is undefined, so the limits are handled before the
  // cast.
  if (value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

std::string FormatGrouped(double value) {
  std::string s;
  AppendGrouped(value, s);
  return s;
}

void AppendGrouped(double value, std::string& out) {
  if (std::isnan(value)) return void(out += "NaN");
  if (std::isinf(value)) return void(out += value > 0 ? "Infinity" : "-Infinity");
  double r = std::round(value);
  // -0.4 rounds to -0.0, which is not below 0, so it prints as "0".
  bool negative = r < 0;
  double mag = std::fabs(r);
  // Whole digits of the magnitude (fixed notation, no fraction); a whole number a double holds
  // exactly has the digits of the integer, which are quicker to write.
  char buf[400];
  std::to_chars_result written;
  if (mag < 9007199254740992.0) written = std::to_chars(buf, buf + sizeof buf, static_cast<uint64_t>(mag));
  else written = std::to_chars(buf, buf + sizeof buf, mag, std::chars_format::fixed, 0);
  size_t n = written.ec == std::errc() ? static_cast<size_t>(written.ptr - buf) : 0;
  out.reserve(out.size() + n + n / 3 + 1);
  if (negative && mag != 0) out += '-';
  for (size_t i = 0; i < n; ++i) {
    // A comma goes before a digit when the digits left are a multiple of three: 1234567 has n = 7,
    // so commas precede i = 1 and i = 4, giving "1,234,567".
    if (i > 0 && (n - i) % 3 == 0) out += ',';
    out += buf[i];
  }
}

}  // namespace Binding::Numbers
