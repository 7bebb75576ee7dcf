#pragma once
// Helpers for the bracket groups of bind strings.
#include <string>
#include <string_view>
#include <vector>

namespace Binding::ContextUtils {

// "[" any characters other than "]" "]", the inside captured.
inline constexpr const char* CONTEXT_KEY_EXPR = "\\[([^\\]]*)\\]";

// "[a.b]tail" -> "a.b"; a text that does not begin with a closed group is returned unchanged.
std::string RemoveContextStringBrackets(std::string_view text);
// The inside of every group in order, skipping empty ones and ones already in keys; appended to keys.
std::vector<std::string>& GetUniqueKeysFromContextString(std::string_view text, std::vector<std::string>& keys);
std::vector<std::string> GetUniqueKeysFromContextString(std::string_view text);

}  // namespace Binding::ContextUtils
