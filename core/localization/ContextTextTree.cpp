#include "core/localization/ContextTextTree.h"

#include <vector>

#include "binding/context/Context.h"

ContextTextTree::ContextTextTree(Binding::Context* root) : fixedRoot(root) { StringsNode(); }

Binding::Context* ContextTextTree::Root() {
  if (fixedRoot) return fixedRoot;
  // The tree's root is looked up each time: it may have been rebuilt since the last write.
  if (!Binding::Context::Root) Binding::Context::Init();
  return Binding::Context::Root.get();
}

Binding::Context* ContextTextTree::StringsNode() { return Root()->Get(std::vector<std::string>{"s"}); }

// Keys are written one at a time rather than as a path, so a key that holds "." stays one key.
void ContextTextTree::SetString(const std::string& section, const std::string& key, const std::string& value) {
  std::vector<std::string> keys{"s"};
  if (!section.empty()) keys.push_back(section);
  Binding::Context* node = Root()->Get(keys);
  if (!node || key.empty()) return;  // a leaf in the way: nothing can be written below it
  // In place when the key exists, so the labels observing it redraw.
  Binding::ContextData text = Binding::ContextData::String(value);
  if (!node->TryUpdate(key, text)) node->SetLeaf(key, text);
}

void ContextTextTree::SetLanguage(const std::string& code) { Root()->SetData("lang", code); }

std::string ContextTextTree::Process(const std::string& templ) {
  Binding::Context* s = StringsNode();
  return s ? s->Process(templ) : templ;
}
