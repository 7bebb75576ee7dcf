#include "ui/views/UIText.h"

namespace UI {

std::string ExpandTemplate(const std::string& t) {
  std::string out;
  size_t i = 0;
  while (i < t.size()) {
    size_t open = t.find('[', i);
    if (open == std::string::npos) {
      out.append(t, i, std::string::npos);
      break;
    }
    size_t close = t.find(']', open);
    if (close == std::string::npos) {
      out.append(t, i, std::string::npos);
      break;
    }
    out.append(t, i, open - i);
    std::string inner = t.substr(open + 1, close - open - 1);
    size_t colon = inner.find_first_of(":@");
    if (colon != std::string::npos) inner.resize(colon);
    size_t dot = inner.rfind('.');
    out += dot == std::string::npos ? inner : inner.substr(dot + 1);
    i = close + 1;
  }
  return out;
}

void SetTemplateText(Platform::Text* label, const std::string& textTemplate) {
  if (label) label->text = ExpandTemplate(textTemplate);
}

}  // namespace UI
