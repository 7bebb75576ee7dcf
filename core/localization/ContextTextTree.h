#pragma once
// Localization's strings in the data-binding tree: text ids under the root's node "s", section
// strings under "s." + section, the current code under the root key "lang".
#include "core/localization/Localization.h"

class ContextTextTree : public ILocalizedTextTree {
 public:
  // Creates the tree's root when it does not exist yet.
  ContextTextTree();
  void SetString(const std::string& section, const std::string& key, const std::string& value) override;
  void SetLanguage(const std::string& code) override;
  std::string Process(const std::string& templ) override;
};
