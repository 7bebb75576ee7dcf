#pragma once
// Localization's strings in the data-binding tree: text ids under the root's node "s", section
// strings under "s." + section, the current code under the root key "lang".
#include "core/localization/Localization.h"

namespace Binding {
class Context;
}

class ContextTextTree : public ILocalizedTextTree {
 public:
  // Over the tree's root (created when it does not exist yet), or over the given container.
  explicit ContextTextTree(Binding::Context* root = nullptr);
  void SetString(const std::string& section, const std::string& key, const std::string& value) override;
  void SetLanguage(const std::string& code) override;
  std::string Process(const std::string& templ) override;

 private:
  Binding::Context* Root();
  Binding::Context* StringsNode();
  Binding::Context* fixedRoot;
};
