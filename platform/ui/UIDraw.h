#pragma once
// What the canvas UI draws this frame, as a flat list in screen pixels: the window back end
// renders it over the 3D scene, headless tests read it to see what a player would see.
#include <string>
#include <vector>

#include "platform/ui/UI.h"

namespace Platform {

struct UIDrawItem {
  enum Kind { QUAD, TEXT } kind = QUAD;
  Vector2 corners[4];  // pixels, origin bottom-left: bottom-left, top-left, top-right, bottom-right
  Color color;         // alpha already multiplied by the canvas groups above
  Rect clip{0, 0, 0, 0};
  bool clipped = false;  // false: the whole screen
  const GameObject* source = nullptr;  // the object the graphic sits on (valid during the frame)
  // Images.
  std::string sprite;
  Image::Type imageType = Image::SIMPLE;
  Image::FillMethod fillMethod = Image::HORIZONTAL;
  int fillOrigin = 0;
  bool fillClockwise = true;
  float fillAmount = 1;
  bool preserveAspect = false;
  // Raw images: the run-time picture (none: the sprite path decides) and its window.
  std::shared_ptr<const Bitmap> texture;
  Vector4 uvRect{1, 1, 0, 0};
  // Texts.
  std::string text;
  std::string font;
  std::string materialName;
  float fontSize = 0;  // pixels, after best fit
  Text::Alignment alignment = Text::MIDDLE_CENTER;
  bool wrap = true;
  std::vector<std::string> lines;  // the text as laid out in its rectangle (LayoutText)
  bool fits = true;                // every line fits the rectangle's width and all lines its height
  // Sliced images: the sprite's border (left, bottom, right, top) in sprite pixels, and how many
  // screen pixels one sprite pixel of the border takes (corners keep their shape at any size).
  Vector4 border{0, 0, 0, 0};
  float borderScale = 1;
};

// Every active canvas in sorting order, its graphics in hierarchy order (back to front).
void CollectUIDrawList(std::vector<UIDrawItem>& out);

// Measures text as the renderer will draw it (the window back end registers one with the
// engine; without one a fixed advance of 0.55 × size per character is assumed).
class ITextMeasurer {
 public:
  virtual ~ITextMeasurer() = default;
  // Size in pixels of a text drawn at sizePx; wrapWidthPx <= 0 means one line.
  virtual Vector2 Measure(const std::string& text, const std::string& font, float sizePx, float wrapWidthPx) = 0;
};

// The registered measurer's answer, or the fixed-advance estimate.
Vector2 MeasureText(const std::string& text, const std::string& font, float sizePx, float wrapWidthPx = 0);

// A text broken into lines for a rectangle of widthPx x heightPx.
struct TextLayout {
  float sizePx = 0;
  std::vector<std::string> lines;
  bool fits = true;  // every line within the width, all lines within the height
};
struct TextFit {
  bool wrap = true;  // break lines between words to stay within the width
  bool bestFit = false;
  float minPx = 0, maxPx = 0;  // best fit's range in pixels
};
// Lines break only at spaces, after hyphens and between CJK characters, never inside a word;
// "\n" always breaks. With best fit the size shrinks (from maxPx to minPx) until the text fits.
// Measured through MeasureText, so the window and headless runs lay out alike.
TextLayout LayoutText(const std::string& text, const std::string& font, float sizePx, float widthPx, float heightPx,
                      const TextFit& fit);

// A sliced sprite's border (left, bottom, right, top) in pixels of its picture, read once from
// "<sprite>.border.json" next to the PNG ({"border": [l, b, r, t]}); all zero without one. A bad
// file is logged with its name and counts as none.
Vector4 SpriteBorder(const std::string& sprite);

}  // namespace Platform
