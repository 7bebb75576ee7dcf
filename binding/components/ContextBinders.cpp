/*
 * Turns values found in a context into what UI widgets show: label text, font, image fill and
 * toggle state. Each binder finds its widget in OnCreated and prepares the string it observes. The
 * base class then resolves the path, subscribes to the keys in GetBindString and calls UpdateValue
 * when the widget has to be written.
 */
#include "binding/components/ContextBinders.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"

namespace Binding {

// A template because each binder registers the flags through its own class's member pointers.
template <class C>
static void DescribeBindFlags(Platform::Fields<C>& f) {
  f("dynamicBind", &C::dynamicBind)("updateWhileDisabled", &C::updateWhileDisabled)("removeAfterBind", &C::removeAfterBind);
}

// ---- ContextText ----

void ContextText::Describe(Platform::Fields<ContextText>& f) {
  DescribeBindFlags(f);
  // bindString is left out because OnCreated derives it from sourceText.
  f("text", &ContextText::text)("sourceText", &ContextText::sourceText);
}

void ContextText::OnCreated() {
  // A reference that is already set wins; otherwise the Text on the same object is used.
  if (!text) text = GetGameObject()->GetComponent<Platform::Text>();
  bindString = sourceText;
}

void ContextText::UpdateValue(Context* context) {
  if (Platform::Text* label = text.Get()) label->text = context->Process(sourceText);
}

// Both strings must change before RefreshContext, which observes bindString and expands
// sourceText. After a one-time binder has switched itself off, the label no longer follows.
void ContextText::SetText(const std::string& templ) {
  sourceText = templ;
  bindString = templ;
  fullContextDirty = true;
  RefreshContext();
}

// ---- ContextTextFont ----

void ContextTextFont::Describe(Platform::Fields<ContextTextFont>& f) {
  DescribeBindFlags(f);
  f("text", &ContextTextFont::text)("bindString", &ContextTextFont::bindString)("materialName", &ContextTextFont::materialName);
}

void ContextTextFont::OnCreated() {
  if (!text) text = GetGameObject()->GetComponent<Platform::Text>();
}

// The context is not read: the observed key only decides when this runs, and the values come from
// the font service. Without a label or a service nothing changes.
void ContextTextFont::UpdateValue(Context*) {
  Platform::Text* label = text.Get();
  IFontProvider* fonts = GetGameObject()->GetEngine().GetService<IFontProvider>();
  if (!label || !fonts) return;
  label->font = fonts->GetCurrentFont();
  label->materialName = fonts->GetFontMaterial(materialName);
}

// ---- ContextImageFill ----

void ContextImageFill::Describe(Platform::Fields<ContextImageFill>& f) {
  DescribeBindFlags(f);
  f("image", &ContextImageFill::image)("bindString", &ContextImageFill::bindString)(
      "sourceContext", &ContextImageFill::sourceContext)("defaultValue", &ContextImageFill::defaultValue);
}

void ContextImageFill::OnCreated() {
  if (!image) image = GetGameObject()->GetComponent<Platform::Image>();
  // A number such as "0.5" becomes the constant and leaves bindString alone; any other non-empty
  // text becomes the key and replaces bindString.
  SetupOptionalBindFloat(sourceContext, source, bindString);
  defaultValue = source.floatDefault;
}

void ContextImageFill::UpdateValue(Context* context) {
  Platform::Image* img = image.Get();
  if (!img) return;
  float v = GetOptionalBindFloat(context, source);
  // NaN is handled first because clamp would let it through. 1.7 fills to 1 and -0.2 to 0.
  img->fillAmount = std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
}

// ---- ContextToggle ----

void ContextToggle::Describe(Platform::Fields<ContextToggle>& f) {
  DescribeBindFlags(f);
  f("toggle", &ContextToggle::toggle)("bindString", &ContextToggle::bindString)("sourceContext", &ContextToggle::sourceContext)(
      "defaultValue", &ContextToggle::defaultValue);
}

void ContextToggle::OnCreated() {
  if (!toggle) toggle = GetGameObject()->GetComponent<Platform::Toggle>();
  SetupOptionalBindInt(sourceContext, source, bindString);
  defaultValue = source.intDefault;
}

void ContextToggle::UpdateValue(Context* context) {
  // Other integers, such as 2, switch it off too.
  if (Platform::Toggle* t = toggle.Get()) t->SetIsOn(GetOptionalBindInt(context, source) == 1);
}

// Registers the two path components as well as the four binders.
void RegisterComponents() {
  auto& r = Platform::TypeRegistry::Global();
  r.Register<ContextPathComponent>("ContextPathComponent");
  r.Register<ContextPathLinkComponent>("ContextPathLinkComponent");
  r.Register<ContextText>("ContextText");
  r.Register<ContextTextFont>("ContextTextFont");
  r.Register<ContextImageFill>("ContextImageFill");
  r.Register<ContextToggle>("ContextToggle");
}

}  // namespace Binding
