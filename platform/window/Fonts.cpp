/*
 * Finds the system's font files once, then picks, draws and measures text with them. The
 * constructor starts SDL_ttf and records at most one Latin and one CJK family; Pick chooses among
 * these or a font of the game, and Open caches the handles. Render and Measure both go through
 * Pick, so a text is measured with the font that draws it. Render draws plain white letters first
 * and then merges a shadow or rim beneath them pixel by pixel.
 */
#include "platform/window/Fonts.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>

#include "platform/storage/Files.h"

namespace Platform {

namespace {
// Debian's font packages (fonts-dejavu-core, fonts-noto-cjk) and a few other usual places.
const char* LATIN[][2] = {
    {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"},
    {"/usr/share/fonts/TTF/DejaVuSans.ttf", "/usr/share/fonts/TTF/DejaVuSans-Bold.ttf"},
    {"/usr/share/fonts/dejavu/DejaVuSans.ttf", "/usr/share/fonts/dejavu/DejaVuSans-Bold.ttf"},
};
// Each row is a regular and a bold file. Pick recognises this family by the letters "CJK" in the
// regular path, so a path added here must contain them.
const char* CJK[][2] = {
    {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc"},
    {"/usr/share/fonts/noto-cjk/NotoSansCJK-Regular.ttc", "/usr/share/fonts/noto-cjk/NotoSansCJK-Bold.ttc"},
    {"/usr/share/fonts/google-noto-cjk/NotoSansCJK-Regular.ttc",
     "/usr/share/fonts/google-noto-cjk/NotoSansCJK-Bold.ttc"},
};

// Decodes UTF-8; malformed bytes become U+FFFD so a bad text never stops drawing.
std::vector<Uint32> CodePoints(const std::string& s) {
  std::vector<Uint32> out;
  for (size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the sequence length; 0 marks a byte that cannot start a character, such
    // as a stray continuation byte.
    int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + static_cast<size_t>(n) > s.size()) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // The mask strips the length bits from the lead byte, and each further byte adds six bits: E2
    // 82 AC gives 0x02, then 0x82, then 0x20AC, the euro sign.
    Uint32 cp = n == 1 ? c : c & (0x7F >> n);
    for (int k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + static_cast<size_t>(k)]) & 0x3F);
    out.push_back(cp);
    i += static_cast<size_t>(n);
  }
  return out;
}

std::string Lower(std::string s) {
  // The unsigned parameter matters: std::tolower is undefined for the negative values a signed
  // char could hold.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

bool IsBold(const std::string& font) { return Lower(font).find("bold") != std::string::npos; }
}  // namespace

Fonts::Effect Fonts::EffectOf(const std::string& materialName) {
  std::string m = Lower(materialName);
  // Tested first, so a name holding both words gets the outline.
  if (m.find("outline") != std::string::npos) return Effect::OUTLINE;
  if (m.find("shadow") != std::string::npos) return Effect::SHADOW;
  return Effect::NONE;
}

namespace {
}  // namespace

Fonts::Fonts(std::string folder) : extraFolder(std::move(folder)) {
  // On failure families stays empty, so Available is false and no text is drawn.
  if (TTF_WasInit() == 0 && TTF_Init() != 0) return;
  started = true;
  for (auto& f : LATIN)
    if (FileExists(f[0])) {
      // Without a bold file the regular one stands in, so the bold path can be opened whenever the
      // regular one can.
      families.push_back({f[0], FileExists(f[1]) ? f[1] : f[0], 0});
      break;
    }
  for (auto& f : CJK)
    if (FileExists(f[0])) {
      families.push_back({f[0], FileExists(f[1]) ? f[1] : f[0], 0});
      break;
    }
}

Fonts::~Fonts() {
  // Fonts have to be closed before TTF_Quit shuts the library down.
  for (auto& [key, font] : open) TTF_CloseFont(font);
  if (started) TTF_Quit();
}

std::string Fonts::Describe() const {
  if (families.empty()) return "no font files found: texts are not drawn";
  std::string s;
  for (auto& f : families) s += (s.empty() ? "" : ", ") + f.regular;
  return s;
}

TTF_Font* Fonts::Open(const std::string& file, long index, int sizePx) {
  // A handle is kept for each file, face and size. The map owns it until the destructor, so
  // callers must not close it.
  auto key = std::make_tuple(file, index, sizePx);
  if (auto it = open.find(key); it != open.end()) return it->second;
  TTF_Font* f = TTF_OpenFontIndex(file.c_str(), sizePx, index);
  open[key] = f;  // a failure is remembered too, so it is not retried every frame
  return f;
}

TTF_Font* Fonts::Pick(const std::string& text, const std::string& font, int sizePx) {
  sizePx = std::clamp(sizePx, 1, 512);
  // A font of the game's own ("Fonts/<name>.ttf" in the content) comes first.
  if (!font.empty() && !extraFolder.empty()) {
    std::string own = JoinPath(extraFolder, font + ".ttf");
    // This font is used without checking that it has the text's characters; if it is absent or
    // does not open, the system families are tried.
    if (FileExists(own))
      if (TTF_Font* f = Open(own, 0, sizePx)) return f;
  }
  bool bold = IsBold(font);
  std::vector<Uint32> cps = CodePoints(text);
  TTF_Font* best = nullptr;
  size_t bestCovered = 0;
  // The family the font name asks for comes first ("Noto Sans CJK SC" also picks the simplified
  // Chinese face of the collection); the others stand in for characters it lacks.
  std::vector<Family> order;
  for (auto& fam : families) {
    bool cjk = fam.regular.find("CJK") != std::string::npos;
    bool asked = font.rfind(cjk ? "Noto Sans CJK" : "DejaVu Sans", 0) == 0;
    Family f = fam;
    if (cjk && asked) {
      // The order must match the face indices inside the collection file: "Noto Sans CJK SC" finds
      // " SC" at position 2 and opens face 2.
      static const char* FACES[] = {"JP", "KR", "SC", "TC", "HK"};
      for (long i = 0; i < 5; ++i)
        if (font.find(std::string(" ") + FACES[i]) != std::string::npos) f.index = i;
    }
    // The asked family goes to the front. For a name that matches neither prefix the order stays
    // as found, Latin first.
    order.insert(asked ? order.begin() : order.end(), f);
  }
  for (auto& fam : order) {
    TTF_Font* f = Open(bold ? fam.bold : fam.regular, fam.index, sizePx);
    if (!f) continue;
    size_t covered = 0;
    // Control characters such as line breaks have no glyph to look for, so they count as covered
    // and do not rule a font out.
    for (Uint32 cp : cps) covered += (cp < 0x20 || TTF_GlyphIsProvided32(f, cp)) ? 1 : 0;
    if (covered == cps.size()) return f;
    // Strictly greater, so on a tie the earlier family stays. If the first covers 7 of 10
    // characters and the second 9, the second is returned.
    if (!best || covered > bestCovered) {
      best = f;
      bestCovered = covered;
    }
  }
  return best;
}

Bitmap Fonts::Render(const std::string& text, const std::string& font, int sizePx, int wrapWidth, int align,
                     Effect effect) {
  Bitmap out;
  TTF_Font* f = Pick(text, font, sizePx);
  if (!f || text.empty()) return out;
  TTF_SetFontWrappedAlign(f, align);
  SDL_Color white{255, 255, 255, 255};
  auto render = [&](int outlinePx) {
    // The outline is a setting of the cached handle, which other calls share, so it goes back to 0
    // straight after drawing. A negative wrap width is raised to 0 because the unsigned cast would
    // make it huge.
    TTF_SetFontOutline(f, outlinePx);
    SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), white, static_cast<Uint32>(std::max(0, wrapWidth)));
    TTF_SetFontOutline(f, 0);
    if (!s) return static_cast<SDL_Surface*>(nullptr);
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    return rgba;
  };
  SDL_Surface* s = render(0);
  if (!s) return out;
  out.width = s->w;
  out.height = s->h;
  out.rgba.resize(static_cast<size_t>(s->w) * static_cast<size_t>(s->h) * 4);
  SDL_LockSurface(s);
  // Copied row by row because the surface's pitch may be larger than the width times 4.
  for (int y = 0; y < s->h; ++y)
    std::memcpy(&out.rgba[static_cast<size_t>(y) * static_cast<size_t>(s->w) * 4],
                static_cast<uint8_t*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch, static_cast<size_t>(s->w) * 4);
  SDL_UnlockSurface(s);
  SDL_FreeSurface(s);
  if (effect == Effect::SHADOW) {
    // A dark copy of the letters below and to the right, the white letters on top.
    int off = std::max(1, sizePx / 16);
    Bitmap merged;
    merged.width = out.width + off;
    merged.height = out.height + off;
    merged.rgba.assign(static_cast<size_t>(merged.width) * static_cast<size_t>(merged.height) * 4, 0);
    auto alphaAt = [&](int x, int y) {
      // Outside the letters counts as transparent, since the merged image is larger than the plain
      // one and the shadow lookup is shifted.
      if (x < 0 || y < 0 || x >= out.width || y >= out.height) return 0.0f;
      return out.rgba[static_cast<size_t>((y * out.width + x) * 4 + 3)] / 255.0f;
    };
    for (int y = 0; y < merged.height; ++y)
      for (int x = 0; x < merged.width; ++x) {
        // The white letter lies over a black shadow of 80% strength. Colour is stored without
        // premultiplied alpha, so grey is t / a: a bare shadow pixel gets grey 0 and alpha 204,
        // and half a letter over full shadow gets a = 0.9 and grey 142.
        float t = alphaAt(x, y), sh = alphaAt(x - off, y - off) * 0.8f;
        float a = t + sh * (1 - t);
        uint8_t* dst = &merged.rgba[static_cast<size_t>((y * merged.width + x) * 4)];
        dst[0] = dst[1] = dst[2] = static_cast<uint8_t>(std::lround(255 * (a > 0 ? t / a : 0)));
        dst[3] = static_cast<uint8_t>(std::lround(255 * a));
      }
    return merged;
  }
  // If the outlined glyphs cannot be drawn, the plain letters are returned below. At size 48 the
  // rim is 4 pixels wide.
  if (effect == Effect::OUTLINE) {
    // A dark rim under the letters: the outlined glyphs, shifted by the rim width, with the
    // white letters on top.
    int rim = std::max(1, sizePx / 12);
    if (SDL_Surface* o = render(rim)) {
      Bitmap merged;
      merged.width = o->w;
      merged.height = o->h;
      merged.rgba.assign(static_cast<size_t>(o->w) * static_cast<size_t>(o->h) * 4, 0);
      // The outlined surface is larger; centring the plain letters in it lines the two up.
      int dx = (o->w - out.width) / 2, dy = (o->h - out.height) / 2;
      SDL_LockSurface(o);
      for (int y = 0; y < o->h; ++y)
        for (int x = 0; x < o->w; ++x) {
          const uint8_t* src = static_cast<uint8_t*>(o->pixels) + static_cast<ptrdiff_t>(y) * o->pitch + x * 4;
          uint8_t* dst = &merged.rgba[static_cast<size_t>((y * o->w + x) * 4)];
          float a = src[3] / 255.0f, lum = 0;
          // Maps the pixel back into the plain letters: with an outlined width of 108 and a plain
          // width of 100, dx is 4. Pixels outside them keep lum 0 and stay black rim.
          int ix = x - dx, iy = y - dy;
          if (ix >= 0 && iy >= 0 && ix < out.width && iy < out.height) {
            float t = out.rgba[static_cast<size_t>((iy * out.width + ix) * 4 + 3)] / 255.0f;
            lum = t;
            a = t + a * (1 - t);
          }
          auto v = static_cast<uint8_t>(std::lround(255 * (a > 0 ? lum / a : 0)));
          dst[0] = dst[1] = dst[2] = v;
          dst[3] = static_cast<uint8_t>(std::lround(255 * a));
        }
      SDL_UnlockSurface(o);
      SDL_FreeSurface(o);
      return merged;
    }
  }
  return out;
}

Vector2 Fonts::Measure(const std::string& text, const std::string& font, int sizePx, int wrapWidth) {
  TTF_Font* f = Pick(text, font, sizePx);
  if (!f || text.empty()) return {0, 0};
  // A single line needs no drawing to be measured. Wrapped or multi-line text is rendered instead,
  // so its line breaks are exactly those of Render; the extra pixels of a shadow or rim are not
  // counted.
  if (wrapWidth <= 0 && text.find('\n') == std::string::npos) {
    int w = 0, h = 0;
    TTF_SizeUTF8(f, text.c_str(), &w, &h);
    return {static_cast<float>(w), static_cast<float>(TTF_FontLineSkip(f))};
  }
  Bitmap b = Render(text, font, sizePx, wrapWidth, TTF_WRAPPED_ALIGN_LEFT, Effect::NONE);
  return {static_cast<float>(b.width), static_cast<float>(b.height)};
}

Vector2 FontTextMeasurer::Measure(const std::string& text, const std::string& font, float sizePx, float wrapWidthPx) {
  // The size is rounded but the wrap width is cut down: 17.6 becomes 18 and 200.9 becomes 200. A
  // width below 1 becomes 0, which means no wrapping.
  return fonts.Measure(text, font, static_cast<int>(std::lround(sizePx)), static_cast<int>(wrapWidthPx));
}

}  // namespace Platform
