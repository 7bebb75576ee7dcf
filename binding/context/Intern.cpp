#include "binding/context/Intern.h"

#include <unordered_set>

namespace Binding {
namespace {
struct Hash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
struct Eq {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const { return a == b; }
};
// Node-based set: element addresses never move, so the views and pointers handed out stay valid
// (also during static destruction: the table is never destroyed).
std::unordered_set<std::string, Hash, Eq>& Table() {
  static auto* table = new std::unordered_set<std::string, Hash, Eq>();
  return *table;
}
const std::string* Find(std::string_view text) {
  auto& t = Table();
  auto it = t.find(text);
  if (it == t.end()) it = t.emplace(text).first;
  return &*it;
}
}  // namespace

IStr::IStr() : text(Find({})) {}
IStr::IStr(std::string_view s) : text(Find(s)) {}

std::string_view Intern(std::string_view text) { return *Find(text); }

}  // namespace Binding
