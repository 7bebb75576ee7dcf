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
  float fontSize = 0;  // pixels
  Text::Alignment alignment = Text::MIDDLE_CENTER;
  bool wrap = true;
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

}  // namespace Platform
