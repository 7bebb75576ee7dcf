#include "binding/context/ContextUtils.h"

#include <algorithm>

namespace Binding::ContextUtils {

std::string RemoveContextStringBrackets(std::string_view text) {
  if (text.empty() || text.front() != '[') return std::string(text);
  size_t close = text.find(']', 1);
  if (close == std::string_view::npos) return std::string(text);
  return std::string(text.substr(1, close - 1));
}

// The same matches as CONTEXT_KEY_EXPR, scanned by hand: a "[" starts a match, the inside runs
// to the first "]", and an unclosed "[" matches nothing.
std::vector<std::string>& GetUniqueKeysFromContextString(std::string_view text, std::vector<std::string>& keys) {
  size_t pos = 0;
  while (true) {
    size_t open = text.find('[', pos);
    if (open == std::string_view::npos) break;
    size_t close = text.find(']', open + 1);
    if (close == std::string_view::npos) break;
    std::string_view inside = text.substr(open + 1, close - open - 1);
    // "[a[b]" captures "a[b": only "]" is excluded from the capture.
    if (!inside.empty() && std::find(keys.begin(), keys.end(), inside) == keys.end()) keys.emplace_back(inside);
    pos = close + 1;
  }
  return keys;
}

std::vector<std::string> GetUniqueKeysFromContextString(std::string_view text) {
  std::vector<std::string> keys;
  GetUniqueKeysFromContextString(text, keys);
  return keys;
}

}  // namespace Binding::ContextUtils
