#pragma once
// The format codes of template groups ("[v:,]", "[name:U]", "[x:E=none]").
#include <string>
#include <string_view>

namespace Binding::StringUtils {

// Applies the codes of format to text one character at a time, left to right.
std::string ApplyFormat(std::string_view text, std::string_view format);
// The same, rewriting text in place (reuses its buffer).
void ApplyFormatTo(std::string& text, std::string_view format);
// The default value named by the format's E code ("E=none" -> "none"); false without one.
bool FormatDefault(std::string_view format, std::string& out);
// Fills "{0}", "{1}", ... of pattern with args; stray braces and indexes without an argument
// stay as they are.
std::string CompositeFormat(std::string_view pattern, std::string_view argsCommaSeparated);

}  // namespace Binding::StringUtils
