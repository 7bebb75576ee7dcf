#include "ui/views/UIText.h"

#include "binding/components/ContextBinders.h"
#include "binding/context/Context.h"

namespace UI {

std::string ExpandTemplate(const std::string& t) {
  if (Binding::Context::Root) return Binding::Context::Root->Process(t);
  return t;
}

void SetTemplateText(Platform::Text* label, const std::string& textTemplate) {
  if (!label) return;
  // A bound label observes the values its template reads and redraws when they change.
  if (auto* bound = label->GetGameObject()->GetComponent<Binding::ContextText>()) {
    bound->SetText(textTemplate);
    return;
  }
  label->text = ExpandTemplate(textTemplate);
}

}  // namespace UI
