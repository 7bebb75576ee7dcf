#include "core/localization/ContextTextTree.h"

#include "binding/context/Context.h"

namespace {
// The node "s", looked up each time: the tree may have been rebuilt since the last write.
Binding::Context* StringsNode() {
  if (!Binding::Context::Root) Binding::Context::Init();
  return Binding::Context::Root->Get("s");
}
}  // namespace

ContextTextTree::ContextTextTree() { StringsNode(); }

void ContextTextTree::SetString(const std::string& section, const std::string& key, const std::string& value) {
  Binding::Context* s = StringsNode();
  if (!s) return;  // "s" is a leaf: nothing can be written below it
  Binding::Context* target = section.empty() ? s : s->Get(section);
  if (target) target->SetData(key, value);
}

void ContextTextTree::SetLanguage(const std::string& code) {
  if (!Binding::Context::Root) Binding::Context::Init();
  Binding::Context::Root->SetData("lang", code);
}

std::string ContextTextTree::Process(const std::string& templ) {
  Binding::Context* s = StringsNode();
  return s ? s->Process(templ) : templ;
}
