#pragma once
// The concrete binders: a label's text, a label's font, an image's fill, a toggle's state.
#include "binding/components/ContextComponents.h"
#include "platform/ui/UI.h"

namespace Binding {

// Shows a template ("[/s.LEVEL_TITLE]") expanded below the component's path.
class ContextText : public ContextBindComponent {
 public:
  Platform::Handle<Platform::Text> text;
  std::string sourceText;
  std::string bindString;
  static void Describe(Platform::Fields<ContextText>& f);
  void OnCreated() override;
  std::string GetBindString() override { return bindString; }
  void UpdateValue(Context* context) override;
  // Changes what the label shows and observes the new template.
  void SetText(const std::string& templ);
  const std::string& GetText() const { return sourceText; }
};

// The application's current font and its font materials (the localization provides it).
class IFontProvider {
 public:
  virtual ~IFontProvider() = default;
  // The font name for Text::font in the current language.
  virtual std::string GetCurrentFont() = 0;
  // The current language's material for a material name ("normal"); "" when it has none.
  virtual std::string GetFontMaterial(const std::string& materialName) = 0;
};

// Sets a label's font and font material from the application's current language.
class ContextTextFont : public ContextBindComponent {
 public:
  Platform::Handle<Platform::Text> text;
  std::string bindString = "[lang]";
  std::string materialName = "normal";
  static void Describe(Platform::Fields<ContextTextFont>& f);
  void OnCreated() override;
  std::string GetBindString() override { return bindString; }
  void UpdateValue(Context* context) override;
};

// An image's fill amount (0..1) from a number or a key.
class ContextImageFill : public ContextBindComponent {
 public:
  Platform::Handle<Platform::Image> image;
  std::string bindString;
  std::string sourceContext = "0";
  float defaultValue = 0;
  static void Describe(Platform::Fields<ContextImageFill>& f);
  void OnCreated() override;
  std::string GetBindString() override { return bindString; }
  void UpdateValue(Context* context) override;

 private:
  OptionalSource source;
};

// A toggle that is on exactly when the integer read (or the constant) is 1.
class ContextToggle : public ContextBindComponent {
 public:
  Platform::Handle<Platform::Toggle> toggle;
  std::string bindString;
  std::string sourceContext = "0";
  int defaultValue = 0;
  static void Describe(Platform::Fields<ContextToggle>& f);
  void OnCreated() override;
  std::string GetBindString() override { return bindString; }
  void UpdateValue(Context* context) override;

 private:
  OptionalSource source;
};

// Registers the binding component types by name.
void RegisterComponents();

}  // namespace Binding
