#include "binding/components/LocalizationBinding.h"

namespace Binding {

void LocalizedTextTree::SetString(const std::string& section, const std::string& key, const std::string& value) {
  Context::Init();
  std::vector<std::string> keys{"s"};
  if (!section.empty()) keys.push_back(section);
  Context* node = Context::Root->Get(keys);
  if (!node || key.empty()) return;
  // In place when the key exists, so the labels observing it redraw.
  ContextData text = ContextData::String(value);
  if (!node->TryUpdate(key, text)) node->SetLeaf(key, text);
}

void LocalizedTextTree::SetLanguage(const std::string& code) {
  Context::Init();
  Context::Root->SetData("lang", code);
}

std::string LocalizedTextTree::Process(const std::string& templ) {
  Context::Init();
  Context* s = Context::Root->Get(std::vector<std::string>{"s"});
  return s ? s->Process(templ) : templ;
}

}  // namespace Binding
