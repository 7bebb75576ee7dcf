#pragma once
// The font binder's font and materials from localization: a given Localization, or the running
// application's current language.
#include "binding/components/ContextBinders.h"
#include "core/localization/Localization.h"

namespace Binding {

class LocalizationFonts : public IFontProvider {
 public:
  explicit LocalizationFonts(const Localization& l) : localization(l) {}
  std::string GetCurrentFont() override { return localization.GetFont().asset; }
  std::string GetFontMaterial(const std::string& name) override { return localization.GetFontMaterial(name); }

 private:
  const Localization& localization;
};

// The current engine's GameApplication (InstallContextServices registers it).
class ApplicationFonts : public IFontProvider {
 public:
  std::string GetCurrentFont() override;
  std::string GetFontMaterial(const std::string& name) override;
};

}  // namespace Binding
