/*
 * Asks the application instance for the font or material on each call and keeps no copy.
 */
#include "binding/components/LocalizationBinding.h"

#include "core/application/GameApplication.h"

namespace Binding {

std::string ApplicationFonts::GetCurrentFont() { return GameApplication::Instance().GetFont().asset; }

std::string ApplicationFonts::GetFontMaterial(const std::string& name) {
  return GameApplication::Instance().GetFontMaterial(name);
}

}  // namespace Binding
