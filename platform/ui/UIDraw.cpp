/*
 * Turns the canvas trees into a flat, back-to-front list of draw items, and breaks and sizes text
 * for its rectangle. CollectUIDrawList brings the layout up to date, orders the root canvases and
 * walks down each tree, handing opacity and clip rectangle from parent to child. Text found on the
 * way goes through LayoutText, which breaks it with BreakLines and measures it with MeasureText.
 * Layouts and sprite borders stay in static caches that outlive one engine, so their keys include
 * the measurer or the file path.
 */
#include "platform/ui/UIDraw.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <tuple>
#include <unordered_map>

#include "platform/engine/Engine.h"

namespace Platform {

namespace {
// The axis-aligned box around the corners, so a rotated shape gets a box larger than itself:
// (0,5), (5,10), (10,5), (5,0) gives {0, 0, 10, 10}.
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

  // Depth first, own graphics before the children's, so children draw over their parent. Alpha and
  // clip are passed by value: what one object changes reaches its own subtree but not its
  // siblings.
  void Visit(const GameObject* o, float alpha, bool clipped, Rect clip) {
    // Returning here also skips the children, so an inactive object hides its whole subtree.
    if (!o->IsActiveSelf() || o->IsDestroyed()) return;
    // Nested groups multiply: 0.5 inside 0.5 leaves 0.25. The group also fades graphics on its own
    // object.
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
          // Other image types keep the item's zero border.
          if (img->type == Image::SLICED && !img->sprite.empty()) {
            item.border = SpriteBorder(img->sprite);
            item.borderScale = canvasScale;
          }
          // The amount is already clamped to 0..1, so this also drops negative values.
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
          // Letter height follows the object's own vertical scale: font size 20 with canvas scale
          // 1.5 and localScale.y 2 is 60 pixels. A negative scale counts as zero.
          float scale = canvasScale * std::max(0.0f, o->localScale.y);
          item.fontSize = txt->fontSize * scale;
          item.alignment = txt->alignment;
          item.wrap = txt->wrap;
          TextFit fit;
          fit.wrap = txt->wrap;
          fit.bestFit = txt->bestFit;
          fit.maxPx = (txt->maxFontSize > 0 ? txt->maxFontSize : txt->fontSize) * scale;
          // Capped at the maximum, so the best-fit range cannot be inverted.
          fit.minPx = std::min(txt->minFontSize * scale, fit.maxPx);
          // The rectangle's own size (it may be rotated); the text scale only sizes the letters.
          float sx = std::max(0.0f, o->localScale.x), sy = std::max(0.0f, o->localScale.y);
          // Lengths of the bottom and left edges, which rotation does not change.
          float rw = (item.corners[3] - item.corners[0]).Magnitude(), rh = (item.corners[1] - item.corners[0]).Magnitude();
          // On an axis with zero scale the limit passed is 0, which LayoutText takes as unlimited.
          TextLayout layout = LayoutText(txt->text, txt->font, item.fontSize, sx > 0 ? rw : 0, sy > 0 ? rh : 0, fit);
          // Best fit may have chosen another size; the lines were broken for this one, so both
          // must be taken together.
          item.fontSize = layout.sizePx;
          item.lines = std::move(layout.lines);
          item.fits = layout.fits;
        } else {
          continue;
        }
        if (item.color.a > 0) out.push_back(std::move(item));
      }
    }
    // Done after the object's own graphics were emitted, so a mask cuts its children but not
    // itself. A mask inside another can only narrow the area, and a rotated one clips to its
    // bounding box.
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
  // Must precede the walk, which reads corners and scale factors.
  UpdateCanvasLayout();
  std::vector<Canvas*> canvases;
  for (Canvas* c : engine.FindObjectsOfType<Canvas>()) {
    // A canvas inside another canvas's tree is drawn as part of that tree.
    GameObject* p = c->GetGameObject()->GetParent();
    // Skipped here, a nested canvas is reached by its root's walk, where its own sortingOrder and
    // scale factor play no part.
    if (p && p->GetComponentInParent<Canvas>()) continue;
    if (c->IsActiveAndEnabled()) canvases.push_back(c);
  }
  // Stable, so canvases with equal sortingOrder keep the order in which they were found.
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  for (Canvas* c : canvases) {
    Walk w{out, c->ScaleFactor()};
    w.Visit(c->GetGameObject(), 1, false, Rect{});
  }
}

// The estimate for "Hello" at 20 pixels is 5 * 20 * 0.55 = 55 wide and 24 high. With a wrap width
// of 30 it becomes 2 lines, 30 wide and 48 high.
Vector2 MeasureText(const std::string& text, const std::string& font, float sizePx, float wrapWidthPx) {
  if (auto* e = Engine::CurrentOrNull())
    if (auto* m = e->GetService<ITextMeasurer>()) return m->Measure(text, font, sizePx, wrapWidthPx);
  // Count code points, not bytes, so that Cyrillic and CJK texts are not measured double.
  int longest = 0, lines = 1, run = 0;
  for (unsigned char ch : text) {
    // UTF-8 continuation bytes have the form 10xxxxxx; skipping them counts a character once, at
    // its lead byte.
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

namespace {

// Reads the sequence length from the lead byte's high bits. A byte that cannot start a sequence
// counts as 1, so a scan over malformed text still advances.
size_t CodePointLength(unsigned char lead) {
  return lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
}

// The caller must ensure that n bytes exist from i. Example: E3 80 82 gives (3 << 12) | (0 << 6) |
// 2 = 0x3002.
uint32_t DecodeAt(const std::string& s, size_t i, size_t n) {
  auto b = [&](size_t k) { return static_cast<uint32_t>(static_cast<unsigned char>(s[i + k])); };
  if (n == 1) return b(0);
  if (n == 2) return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
  if (n == 3) return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
  return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
}

// Scripts written without spaces: a line may break between any two of their characters.
bool BreaksAround(uint32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF);
}

// Pieces a line may end after: a word with the spaces that follow it, a word up to its hyphen,
// one CJK character.
std::vector<std::string> BreakUnits(const std::string& paragraph) {
  // "well-known fact" gives "well-", "known " and "fact". Joined together, the units give back the
  // paragraph, spaces included.
  std::vector<std::string> units;
  std::string cur;
  bool inSpaces = false;
  for (size_t i = 0; i < paragraph.size();) {
    // A sequence cut off by the end of the string is shortened, so DecodeAt does not read past it.
    size_t n = std::min(CodePointLength(static_cast<unsigned char>(paragraph[i])), paragraph.size() - i);
    uint32_t c = DecodeAt(paragraph, i, n);
    std::string ch = paragraph.substr(i, n);
    i += n;
    if (c == ' ') {
      cur += ch;
      inSpaces = true;
      continue;
    }
    // A unit with trailing spaces is closed only when the next other character arrives, which
    // keeps a run of spaces in one piece.
    if (inSpaces && !cur.empty()) {
      units.push_back(cur);
      cur.clear();
    }
    inSpaces = false;
    if (BreaksAround(c)) {
      if (!cur.empty()) units.push_back(cur);
      cur = ch;
      // Closing punctuation stays with the character before it.
      if (i < paragraph.size()) {
        size_t m = std::min(CodePointLength(static_cast<unsigned char>(paragraph[i])), paragraph.size() - i);
        uint32_t next = DecodeAt(paragraph, i, m);
        if (next == 0x3001 || next == 0x3002 || next == 0xFF0C || next == 0xFF01 || next == 0xFF1F) continue;
      }
      units.push_back(cur);
      cur.clear();
      continue;
    }
    cur += ch;
    if (c == '-') {
      units.push_back(cur);
      cur.clear();
    }
  }
  if (!cur.empty()) units.push_back(cur);
  return units;
}

std::string TrimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

struct Measured {
  std::vector<std::string> lines;
  float width = 0, height = 0;
};

// Splits at "\n" first, then fills lines greedily, unit by unit. Even an empty text yields one
// line, so it still has a height.
Measured BreakLines(const std::string& text, const std::string& font, float sizePx, float widthPx, bool wrap) {
  Measured m;
  auto width = [&](const std::string& s) { return MeasureText(s, font, sizePx, 0).x; };
  std::vector<std::string> paragraphs;
  std::string cur;
  for (char ch : text) {
    if (ch == '\n') {
      paragraphs.push_back(cur);
      cur.clear();
    } else {
      cur += ch;
    }
  }
  paragraphs.push_back(cur);
  for (const std::string& p : paragraphs) {
    if (!wrap || widthPx <= 0) {
      m.lines.push_back(p);
      continue;
    }
    std::string line;
    for (const std::string& unit : BreakUnits(p)) {
      std::string candidate = line + unit;
      // The first unit is taken whatever its width, so an overlong word gets a line of its own and
      // shows up as overflow in m.width. Trailing spaces do not count: at an estimated 11 pixels
      // per character, "aa bb" (55) in a width of 50 becomes "aa" and "bb".
      if (line.empty() || width(TrimRight(candidate)) <= widthPx) {
        line = candidate;
      } else {
        m.lines.push_back(TrimRight(line));
        line = unit;
      }
    }
    // An empty paragraph has no units and adds an empty line here, which preserves blank lines.
    m.lines.push_back(TrimRight(line));
  }
  for (const std::string& l : m.lines) m.width = std::max(m.width, width(l));
  // One sample sets the height for all lines, so spacing does not depend on the letters in them.
  float lineHeight = MeasureText("Ag", font, sizePx, 0).y;
  m.height = lineHeight * static_cast<float>(m.lines.size());
  return m;
}

}  // namespace

TextLayout LayoutText(const std::string& text, const std::string& font, float sizePx, float widthPx, float heightPx,
                      const TextFit& fit) {
  // Views lay out every frame; the same text in the same box is answered from a cache.
  using Key = std::tuple<std::string, std::string, float, float, float, bool, bool, float, float, const void*>;
  static std::map<Key, TextLayout> cache;
  // Part of the key because another measurer can give other widths; null stands for the estimate.
  const void* measurer = nullptr;
  if (auto* e = Engine::CurrentOrNull()) measurer = e->GetService<ITextMeasurer>();
  Key key{text, font, sizePx, widthPx, heightPx, fit.wrap, fit.bestFit, fit.minPx, fit.maxPx, measurer};
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  if (cache.size() > 4096) cache.clear();

  // A limit of zero or less does not restrict. Half a pixel of tolerance lets a width of 100.4
  // pass in a box of 100.
  auto fitsBox = [&](const Measured& m) {
    return (widthPx <= 0 || m.width <= widthPx + 0.5f) && (heightPx <= 0 || m.height <= heightPx + 0.5f);
  };
  TextLayout out;
  if (!fit.bestFit || fit.maxPx <= 0) {
    Measured m = BreakLines(text, font, sizePx, widthPx, fit.wrap);
    out.sizePx = sizePx;
    out.fits = fitsBox(m);
    out.lines = std::move(m.lines);
  } else {
    // Whole pixels from the largest size down: the first that fits wins.
    float size = std::floor(fit.maxPx);
    float minimum = std::max(1.0f, std::floor(fit.minPx));
    for (;;) {
      Measured m = BreakLines(text, font, size, widthPx, fit.wrap);
      bool ok = fitsBox(m);
      // At the minimum the layout is accepted even if it overflows, with fits set to false; this
      // also ends the loop.
      if (ok || size <= minimum) {
        out.sizePx = size;
        out.fits = ok;
        out.lines = std::move(m.lines);
        break;
      }
      // Steps are about 4% of the size but at least one pixel: 2 at size 60, 1 at size 40. Large
      // sizes are therefore not all tried, which saves layout passes.
      size = std::max(minimum, size - std::max(1.0f, std::floor(size * 0.04f)));
    }
  }
  cache.emplace(std::move(key), out);
  return out;
}

// The first answer for a file is kept, including the zeros for a missing or bad one, so an error
// is logged once and later changes to the file are not seen.
Vector4 SpriteBorder(const std::string& sprite) {
  // Keyed by the file, so engines over different content folders do not share answers.
  static std::unordered_map<std::string, Vector4> cache;
  Engine* e = Engine::CurrentOrNull();
  if (!e) return {0, 0, 0, 0};
  std::string file = e->GetResources().FilePath(sprite + ".border.json");
  if (auto it = cache.find(file); it != cache.end()) return it->second;
  Vector4 border{0, 0, 0, 0};
  {
    std::ifstream in(file);
    if (in) {
      std::stringstream text;
      text << in.rdbuf();
      try {
        Json j = Json::parse(text.str());
        const Json& b = j.at("border");
        // Thrown into the catch below, so a wrong shape is logged like a parse error. The border
        // is assigned only after all four numbers convert, so a failure leaves it zero.
        if (!b.is_array() || b.size() != 4) throw std::runtime_error("\"border\" must be four numbers");
        border = {b[0].get<float>(), b[1].get<float>(), b[2].get<float>(), b[3].get<float>()};
      } catch (const std::exception& ex) {
        e->GetLog().Error(file + ": " + ex.what());
      }
    }
  }
  cache.emplace(file, border);
  return border;
}

}  // namespace Platform
