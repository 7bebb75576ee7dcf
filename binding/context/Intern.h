#pragma once
// Interned text: one shared copy per distinct text, so equal texts compare by address.
#include <string>
#include <string_view>

namespace Binding {

class IStr {
 public:
  IStr();                                // the empty text
  explicit IStr(std::string_view text);  // finds or adds the shared copy
  const std::string& str() const { return *text; }
  std::string_view view() const { return *text; }
  bool operator==(const IStr& other) const { return text == other.text; }

 private:
  const std::string* text;
};

// The shared copy of a text; the view stays valid for the life of the process.
std::string_view Intern(std::string_view text);

}  // namespace Binding
