#pragma once
// Text through SDL2_ttf with the system's fonts: DejaVu Sans for Latin (Vietnamese too) and
// Cyrillic, Noto Sans CJK for Chinese, Japanese and Korean. The font files are looked for at
// run time; a text uses the family its font name asks for ("DejaVu Sans", "Noto Sans CJK SC",
// as the languages name them) when that has all of its characters, else the first that has
// them all (else the one that has most). Without any font file texts are not drawn and sizes are estimated.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/Bitmap.h"
#include "platform/ui/UIDraw.h"

typedef struct _TTF_Font TTF_Font;

namespace Platform {

class Fonts {
 public:
  // extraFolder: a folder searched first for "<font name>.ttf" (the content's Fonts folder).
  explicit Fonts(std::string extraFolder);
  ~Fonts();
  // Whether at least one font file was found.
  bool Available() const { return !families.empty(); }
  // Where the fonts were found, for the log.
  std::string Describe() const;
  enum class Effect { NONE, OUTLINE, SHADOW };
  // The effect a font material names: "...outline..." a dark rim, "...shadow..." a dark drop
  // shadow, anything else plain.
  static Effect EffectOf(const std::string& materialName);
  // White text with alpha coverage, rows top to bottom; wrapWidth <= 0 draws one line per "\n".
  // Empty when no font can draw it.
  Bitmap Render(const std::string& text, const std::string& font, int sizePx, int wrapWidth, int align,
                Effect effect);
  // Size in pixels the text takes as Render draws it.
  Vector2 Measure(const std::string& text, const std::string& font, int sizePx, int wrapWidth);

 private:
  struct Family {
    std::string regular, bold;
    long index = 0;
  };
  TTF_Font* Open(const std::string& file, long index, int sizePx);
  TTF_Font* Pick(const std::string& text, const std::string& font, int sizePx);
  std::vector<Family> families;
  std::string extraFolder;
  std::map<std::tuple<std::string, long, int>, TTF_Font*> open;
  bool started = false;
};

// The measurer the UI layout asks, answered by the fonts the window draws with.
class FontTextMeasurer : public ITextMeasurer {
 public:
  explicit FontTextMeasurer(Fonts& f) : fonts(f) {}
  Vector2 Measure(const std::string& text, const std::string& font, float sizePx, float wrapWidthPx) override;

 private:
  Fonts& fonts;
};

}  // namespace Platform
