#pragma once
// Localization on the context tree: its strings go under "s" (sections under "s.<section>"),
// its code under "lang", and its font and materials feed the font binder.
#include "binding/components/ContextBinders.h"
#include "core/localization/Localization.h"

namespace Binding {

// Writes through keys one at a time, so a text id or section that contains "." stays one key.
class LocalizedTextTree : public ILocalizedTextTree {
 public:
  void SetString(const std::string& section, const std::string& key, const std::string& value) override;
  void SetLanguage(const std::string& code) override;
  std::string Process(const std::string& templ) override;
};

// The current language's font and materials, for ContextTextFont.
class LocalizationFonts : public IFontProvider {
 public:
  explicit LocalizationFonts(const Localization& l) : localization(l) {}
  std::string GetCurrentFont() override { return localization.GetFont().asset; }
  std::string GetFontMaterial(const std::string& name) override { return localization.GetFontMaterial(name); }

 private:
  const Localization& localization;
};

}  // namespace Binding
