#include "platform/ui/UIDraw.h"

#include <algorithm>

#include "platform/engine/Engine.h"

namespace Platform {

namespace {
Rect Bounds(const Vector2 c[4]) {
  float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  for (int i = 1; i < 4; ++i) {
    x0 = std::min(x0, c[i].x);
    x1 = std::max(x1, c[i].x);
    y0 = std::min(y0, c[i].y);
    y1 = std::max(y1, c[i].y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

Rect Intersect(Rect a, Rect b) {
  float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

struct Walk {
  std::vector<UIDrawItem>& out;
  float canvasScale;

  void Visit(const GameObject* o, float alpha, bool clipped, Rect clip) {
    if (!o->IsActiveSelf() || o->IsDestroyed()) return;
    if (auto* g = o->GetComponent<CanvasGroup>(); g && g->IsEnabled()) alpha *= Clamp01(g->alpha);
    auto* rect = o->GetComponent<RectTransform>();
    if (rect && alpha > 0) {
      for (auto& c : o->GetComponents()) {
        auto* graphic = dynamic_cast<Graphic*>(c.get());
        if (!graphic || c->IsDestroyed() || !c->IsEnabled()) continue;
        UIDrawItem item;
        rect->GetScreenCorners(item.corners);
        item.color = graphic->color;
        item.color.a *= alpha;
        item.clipped = clipped;
        item.clip = clip;
        item.source = o;
        if (auto* img = dynamic_cast<Image*>(graphic)) {
          item.kind = UIDrawItem::QUAD;
          item.sprite = img->sprite;
          item.imageType = img->type;
          item.fillMethod = img->fillMethod;
          item.fillOrigin = img->fillOrigin;
          item.fillClockwise = img->fillClockwise;
          item.fillAmount = Clamp01(img->fillAmount);
          item.preserveAspect = img->preserveAspect;
          if (item.imageType == Image::FILLED && item.fillAmount <= 0) continue;
        } else if (auto* raw = dynamic_cast<RawImage*>(graphic)) {
          item.kind = UIDrawItem::QUAD;
          item.texture = raw->texture;
          item.uvRect = raw->uvRect;
        } else if (auto* txt = dynamic_cast<Text*>(graphic)) {
          if (txt->text.empty()) continue;
          item.kind = UIDrawItem::TEXT;
          item.text = txt->text;
          item.font = txt->font;
          item.materialName = txt->materialName;
          item.fontSize = txt->fontSize * canvasScale * std::max(0.0f, o->localScale.y);
          item.alignment = txt->alignment;
          item.wrap = txt->wrap;
        } else {
          continue;
        }
        if (item.color.a > 0) out.push_back(std::move(item));
      }
    }
    if (rect) {
      if (auto* m = o->GetComponent<RectMask2D>(); m && m->IsEnabled()) {
        Vector2 corners[4];
        rect->GetScreenCorners(corners);
        Rect r = Bounds(corners);
        clip = clipped ? Intersect(clip, r) : r;
        clipped = true;
      }
    }
    for (auto& ch : o->GetChildren()) Visit(ch.get(), alpha, clipped, clip);
  }
};
}  // namespace

void CollectUIDrawList(std::vector<UIDrawItem>& out) {
  out.clear();
  Engine& engine = Engine::Current();
  UpdateCanvasLayout();
  std::vector<Canvas*> canvases;
  for (Canvas* c : engine.FindObjectsOfType<Canvas>()) {
    // A canvas inside another canvas's tree is drawn as part of that tree.
    GameObject* p = c->GetGameObject()->GetParent();
    if (p && p->GetComponentInParent<Canvas>()) continue;
    if (c->IsActiveAndEnabled()) canvases.push_back(c);
  }
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  for (Canvas* c : canvases) {
    Walk w{out, c->ScaleFactor()};
    w.Visit(c->GetGameObject(), 1, false, Rect{});
  }
}

Vector2 MeasureText(const std::string& text, const std::string& font, float sizePx, float wrapWidthPx) {
  if (auto* e = Engine::CurrentOrNull())
    if (auto* m = e->GetService<ITextMeasurer>()) return m->Measure(text, font, sizePx, wrapWidthPx);
  // Count code points, not bytes, so that Cyrillic and CJK texts are not measured double.
  int longest = 0, lines = 1, run = 0;
  for (unsigned char ch : text) {
    if ((ch & 0xC0) == 0x80) continue;
    if (ch == '\n') {
      longest = std::max(longest, run);
      run = 0;
      ++lines;
      continue;
    }
    ++run;
  }
  longest = std::max(longest, run);
  float width = longest * sizePx * 0.55f;
  if (wrapWidthPx > 0 && width > wrapWidthPx) {
    int wrapped = static_cast<int>(width / wrapWidthPx) + 1;
    lines += wrapped - 1;
    width = wrapWidthPx;
  }
  return {width, lines * sizePx * 1.2f};
}

}  // namespace Platform
