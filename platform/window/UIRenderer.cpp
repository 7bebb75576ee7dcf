/*
 * Paints a list of UI items over the frame as tinted, textured triangles, in list order, so later
 * items cover earlier ones. Each item's corners become vertices in one shared batch, which is sent
 * with that item's texture and emptied before the next item starts. Rendered texts and uploaded
 * pictures are kept as textures between frames, stamped with the frame that last used them and
 * swept at the end of a draw. Construction, drawing and destruction all call OpenGL, so its
 * context must be current for each.
 */
#include "platform/window/UIRenderer.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace Platform {

namespace {
// Positions arrive in viewport pixels with y up from the bottom left. On an 800 x 600 screen,
// (400, 300) becomes (0, 0), the centre of clip space.
const char* UI_VERTEX = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
  gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
  vUv = aUv;
  vColor = aColor;
}
)";
const char* UI_FRAGMENT = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 fragColor;
void main() { fragColor = vColor * texture(uTex, vUv); }
)";

// A point of the quad from its own coordinates (0..1 across, 0..1 up).
Vector2 At(const Vector2 c[4], float u, float v) {
  // Only corners 0, 1 and 3 are read: the origin, the end of the up edge and the end of the across
  // edge. Working along the edges keeps rotated rectangles right.
  Vector2 across = c[3] - c[0], up = c[1] - c[0];
  return c[0] + across * u + up * v;
}

constexpr int TEXT_KEEP_FRAMES = 120;  // unused text textures are freed after this many frames
}  // namespace

UIRenderer::UIRenderer(TextureCache& tex, Fonts& f) : textures(tex), fonts(f) {
  program = CompileProgram(UI_VERTEX, UI_FRAGMENT);
  uScreen = glGetUniformLocation(program, "uScreen");
  uTex = glGetUniformLocation(program, "uTex");
  glGenVertexArrays(1, &vao);
  glGenBuffers(1, &vbo);
  glBindVertexArray(vao);
  // The buffer must be bound before the attribute pointers are set, since each pointer records the
  // buffer bound at that moment. Storage is allocated later, in Flush.
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  const GLsizei stride = sizeof(Vertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, x)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, u)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, r)));
  glBindVertexArray(0);
}

UIRenderer::~UIRenderer() {
  // A text that rendered to nothing has id 0 here, which glDeleteTextures ignores.
  for (auto& [key, t] : texts) glDeleteTextures(1, &t.id);
  for (auto& [key, p] : pictures) glDeleteTextures(1, &p.id);
  glDeleteBuffers(1, &vbo);
  glDeleteVertexArrays(1, &vao);
  glDeleteProgram(program);
}

// Appends triangles to out without clearing it, and may append none, as for an empty fill; Flush
// then skips the draw. A spriteAspect of 0 turns the shape fitting off.
void UIRenderer::QuadGeometry(const UIDrawItem& item, float spriteAspect, std::vector<Vertex>& out, int spriteW,
                              int spriteH) {
  const Vector2* c = item.corners;
  Color col = item.color;
  // preserveAspect: the sprite's shape, as large as fits, centred.
  float u0 = 0, u1 = 1, v0 = 0, v1 = 1;
  if (item.preserveAspect && spriteAspect > 0) {
    float w = (c[3] - c[0]).Magnitude(), h = (c[1] - c[0]).Magnitude();
    if (w > 0 && h > 0) {
      float rectAspect = w / h;
      // A 200 x 100 rectangle with a square sprite has rectAspect 2, so k is 0.5 and the sprite
      // spans u 0.25 to 0.75 at full height.
      if (rectAspect > spriteAspect) {
        float k = spriteAspect / rectAspect;
        u0 = 0.5f - k / 2;
        u1 = 0.5f + k / 2;
      } else {
        float k = rectAspect / spriteAspect;
        v0 = 0.5f - k / 2;
        v1 = 0.5f + k / 2;
      }
    }
  }
  // Geometry point from sprite coordinates (s, t in 0..1 of the sprite).
  // A raw image shows the window uvRect of its picture (scale, then offset).
  const Vector4 uv = item.texture ? item.uvRect : Vector4{1, 1, 0, 0};
  // The same (s, t) gives both the place in the fitted window and the texture coordinate, so a
  // partial fill cuts the picture off instead of squeezing it.
  auto vert = [&](float s, float t) {
    Vector2 p = At(c, u0 + (u1 - u0) * s, v0 + (v1 - v0) * t);
    return Vertex{p.x, p.y, s * uv.x + uv.z, t * uv.y + uv.w, col.r, col.g, col.b, col.a};
  };
  auto quad = [&](float s0, float t0, float s1, float t1) {
    Vertex a = vert(s0, t0), b = vert(s0, t1), cc = vert(s1, t1), d = vert(s1, t0);
    out.insert(out.end(), {a, b, cc, a, cc, d});
  };
  float amount = Clamp01(item.fillAmount);
  const Vector4& b = item.border;
  // Slices are placed on the rectangle itself, so preserveAspect, uvRect and the fill amount play
  // no part. Without a border or a sprite size, the item falls through to the single quad below.
  if (item.imageType == Image::SLICED && (b.x > 0 || b.y > 0 || b.z > 0 || b.w > 0) && spriteW > 0 && spriteH > 0) {
    // Nine quads: the corners keep their size in pixels, the edges stretch one way, the middle both.
    float w = (c[3] - c[0]).Magnitude(), h = (c[1] - c[0]).Magnitude();
    if (w <= 0 || h <= 0) return;
    float l = b.x * item.borderScale, bo = b.y * item.borderScale, r = b.z * item.borderScale, t = b.w * item.borderScale;
    // A rectangle smaller than its borders shrinks them alike, so the corners stay round.
    float k = std::min({1.0f, w / std::max(l + r, 1e-3f), h / std::max(bo + t, 1e-3f)});
    // With w 100, both side borders 80 and height to spare, k is 0.625: the cuts meet at 0.5 and
    // the middle column has no width.
    float xs[4] = {0, l * k / w, 1 - r * k / w, 1};
    float ys[4] = {0, bo * k / h, 1 - t * k / h, 1};
    // Texture cuts use the unscaled border, as they are measured in sprite pixels: a border of 16
    // on a 64 pixel sprite cuts at 0.25 and 0.75.
    float us[4] = {0, b.x / static_cast<float>(spriteW), 1 - b.z / static_cast<float>(spriteW), 1};
    float vs[4] = {0, b.y / static_cast<float>(spriteH), 1 - b.w / static_cast<float>(spriteH), 1};
    auto sv = [&](int i, int j) {
      Vector2 p = At(c, xs[i], ys[j]);
      return Vertex{p.x, p.y, us[i], vs[j], col.r, col.g, col.b, col.a};
    };
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i) {
        Vertex a = sv(i, j), bb = sv(i, j + 1), cc = sv(i + 1, j + 1), d = sv(i + 1, j);
        out.insert(out.end(), {a, bb, cc, a, cc, d});
      }
    return;
  }
  if (item.imageType != Image::FILLED || amount >= 1) {
    quad(0, 0, 1, 1);
    return;
  }
  if (amount <= 0) return;
  if (item.fillMethod == Image::HORIZONTAL) {
    // Origin 1 fills from the far side: an amount of 0.25 covers s from 0.75 to 1.
    if (item.fillOrigin == 1) quad(1 - amount, 0, 1, 1);
    else quad(0, 0, amount, 1);
    return;
  }
  if (item.fillMethod == Image::VERTICAL) {
    if (item.fillOrigin == 1) quad(0, 1 - amount, 1, 1);
    else quad(0, 0, 1, amount);
    return;
  }
  // Radial: a sweep around the centre from the origin side, clockwise or not, cut to the square.
  const float start[] = {-90, 0, 90, 180};  // bottom, right, top, left (degrees, y up)
  float a0 = start[Clamp(item.fillOrigin, 0, 3)];
  // Angles grow anticlockwise with y up, so a clockwise sweep is negative. A quarter clockwise
  // from the top runs from 90 to 0 degrees.
  float sweep = amount * 360 * (item.fillClockwise ? -1.0f : 1.0f);
  std::vector<float> angles{a0};
  // The square's corners inside the sweep keep the edge straight.
  for (int k = -8; k <= 8; ++k) {
    // Corners from -675 to 765 degrees cover the widest reach of any sweep, -450 to 540.
    float corner = 45.0f + 90.0f * static_cast<float>(k);
    // Distance from the start along the sweep. From 90 with a sweep of -90, the corner at 45 gives
    // 45 and is kept; corners exactly at either end are left out, as the ends are added anyway.
    float rel = (corner - a0) * (sweep < 0 ? -1.0f : 1.0f);
    if (rel > 0 && rel < std::fabs(sweep)) angles.push_back(corner);
  }
  // The start angle stays first and the corners follow in sweep order, or the fan's triangles
  // would overlap.
  std::sort(angles.begin() + 1, angles.end(), [&](float x, float y) { return sweep < 0 ? x > y : x < y; });
  angles.push_back(a0 + sweep);
  auto edge = [&](float deg) {
    float dx = std::cos(deg * DEG2RAD), dy = std::sin(deg * DEG2RAD);
    // Stretches the ray until its longer component is 0.5, which lands on the square's side: at 45
    // degrees it reaches (1, 1).
    float t = 0.5f / std::max(std::fabs(dx), std::fabs(dy));
    return vert(Clamp01(0.5f + dx * t), Clamp01(0.5f + dy * t));
  };
  Vertex centre = vert(0.5f, 0.5f);
  for (size_t i = 0; i + 1 < angles.size(); ++i) out.insert(out.end(), {centre, edge(angles[i]), edge(angles[i + 1])});
}

// Returns the cached texture for this text and look, rendering it on first use, or null when there
// is nothing to show. The pointer refers to a cache entry, so use it before the sweep at the end
// of Draw.
const UIRenderer::TextTexture* UIRenderer::TextFor(const UIDrawItem& item, const std::string& text, int wrapWidth) {
  int size = static_cast<int>(std::lround(item.fontSize));
  int column = static_cast<int>(item.alignment) % 3;
  int align = column == 0 ? TTF_WRAPPED_ALIGN_LEFT : column == 1 ? TTF_WRAPPED_ALIGN_CENTER : TTF_WRAPPED_ALIGN_RIGHT;
  Fonts::Effect effect = Fonts::EffectOf(item.materialName);
  // Everything that alters the rendered pixels belongs in the key. Colour is absent because the
  // vertices apply it, so recolouring a text reuses its texture.
  std::string key = item.font;
  key += '\x1f';
  key += std::to_string(size);
  key += '\x1f';
  key += std::to_string(wrapWidth);
  key += '\x1f';
  key += std::to_string(align);
  key += std::to_string(static_cast<int>(effect));
  key += '\x1f';
  key += text;
  auto it = texts.find(key);
  if (it == texts.end()) {
    Bitmap b = fonts.Render(text, item.font, size, wrapWidth, align, effect);
    TextTexture t;
    if (b.width > 0 && b.height > 0) {
      FlipRows(b);  // textures run bottom to top
      t.id = UploadTexture(b, false);
      t.width = b.width;
      t.height = b.height;
    }
    // An empty result is stored too, with id 0, so it is not rendered again every frame.
    it = texts.emplace(key, t).first;
  }
  it->second.lastUsed = frame;
  return it->second.id ? &it->second : nullptr;
}

// Returns the texture of a picture, uploading it once per bitmap object. The pointer must not be
// null, and a bitmap whose byte count does not match its size at 4 bytes a pixel gets the white
// texture.
GLuint UIRenderer::PictureFor(const std::shared_ptr<const Bitmap>& picture) {
  if (picture->width <= 0 || picture->height <= 0 ||
      picture->rgba.size() != static_cast<size_t>(picture->width) * static_cast<size_t>(picture->height) * 4)
    return textures.White();
  PictureTexture& entry = pictures[picture.get()];
  // The same address may hold a new picture once the old one is gone.
  if (entry.id && entry.picture.lock() != picture) {
    glDeleteTextures(1, &entry.id);
    entry.id = 0;
  }
  if (!entry.id) {
    Bitmap flipped = *picture;
    FlipRows(flipped);  // texture coordinates run bottom to top
    entry.id = UploadTexture(flipped, false);
    entry.picture = picture;
  }
  entry.lastUsed = frame;
  return entry.id;
}

// Relies on Draw having bound the program, vertex array and buffer.
void UIRenderer::Flush(GLuint texture) {
  if (batch.empty()) return;
  size_t bytes = batch.size() * sizeof(Vertex);
  if (bytes > capacity) {
    // Capacity is in bytes and at least doubles, so growing batches seldom reallocate: from 1000,
    // a need of 1100 gives 2000 and a need of 5000 gives 5000.
    capacity = std::max(bytes, capacity * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), batch.data());
  glBindTexture(GL_TEXTURE_2D, texture);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(batch.size()));
  batch.clear();
  ++drawCalls;
}

void UIRenderer::Draw(const std::vector<UIDrawItem>& items, int vx, int vy, int vw, int vh) {
  // Advances before any lookup, so whatever is drawn now is stamped with the current frame and
  // survives the sweep below.
  ++frame;
  drawCalls = 0;
  glViewport(vx, vy, vw, vh);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Alpha has its own factors so that coverage adds up: 0.5 over 0.5 leaves 0.75, where the colour
  // factors would leave 0.5.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_SCISSOR_TEST);
  glUseProgram(program);
  glUniform2f(uScreen, static_cast<float>(vw), static_cast<float>(vh));
  glUniform1i(uTex, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(vao);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  for (const UIDrawItem& item : items) {
    if (item.clipped) {
      if (item.clip.width <= 0 || item.clip.height <= 0) continue;
      // Clip rectangles are relative to the viewport, while the scissor takes framebuffer pixels,
      // hence the added vx and vy.
      glScissor(vx + static_cast<int>(std::floor(item.clip.x)), vy + static_cast<int>(std::floor(item.clip.y)),
                static_cast<int>(std::ceil(item.clip.width)), static_cast<int>(std::ceil(item.clip.height)));
    } else {
      // The scissor box persists between items, so an unclipped one must reset it.
      glScissor(vx, vy, vw, vh);
    }
    if (item.kind == UIDrawItem::QUAD && item.texture) {
      QuadGeometry(item, 0, batch);
      Flush(PictureFor(item.texture));
      continue;
    }
    if (item.kind == UIDrawItem::QUAD) {
      int w = 1, h = 1;
      textures.Size(item.sprite, w, h);
      QuadGeometry(item, item.sprite.empty() ? 0 : static_cast<float>(w) / static_cast<float>(h), batch, w, h);
      Flush(textures.Get(item.sprite));
      continue;
    }
    // Text: laid out in the rectangle's own frame (it may be rotated), then placed by alignment.
    const Vector2* c = item.corners;
    Vector2 across = c[3] - c[0], up = c[1] - c[0];
    float rw = across.Magnitude(), rh = up.Magnitude();
    if (rw <= 0 || rh <= 0) continue;
    // The lines come broken by the UI layout (between words only); the font draws them as they are.
    std::string joined;
    for (size_t i = 0; i < item.lines.size(); ++i) joined += (i ? "\n" : "") + item.lines[i];
    // Lines already broken pass width 0, which also keeps the rectangle's width out of the cache
    // key, so resizing it alone needs no new texture.
    const TextTexture* t = item.lines.empty() ? TextFor(item, item.text, item.wrap ? static_cast<int>(rw) : 0)
                                              : TextFor(item, joined, 0);
    if (!t) continue;
    int column = static_cast<int>(item.alignment) % 3, line = static_cast<int>(item.alignment) / 3;
    float tw = static_cast<float>(t->width), th = static_cast<float>(t->height);
    // Text wider than its rectangle gives a negative offset when centred or right-aligned: 140 in
    // 100, centred, starts at -20 and overhangs both sides equally.
    float x0 = column == 0 ? 0 : column == 1 ? (rw - tw) / 2 : rw - tw;
    float y0 = line == 0 ? rh - th : line == 1 ? (rh - th) / 2 : 0;
    // Whole pixels keep glyphs sharp when the rectangle is not rotated.
    x0 = std::round(x0);
    y0 = std::round(y0);
    // Unit vectors along the edges, so text keeps its rendered pixel size however large the
    // rectangle is.
    Vector2 ex = across * (1 / rw), ey = up * (1 / rh);
    auto vert = [&](float x, float y, float u, float v) {
      Vector2 p = c[0] + ex * x + ey * y;
      return Vertex{p.x, p.y, u, v, item.color.r, item.color.g, item.color.b, item.color.a};
    };
    Vertex a = vert(x0, y0, 0, 0), b = vert(x0, y0 + th, 0, 1), cc = vert(x0 + tw, y0 + th, 1, 1),
           d = vert(x0 + tw, y0, 1, 0);
    batch.insert(batch.end(), {a, b, cc, a, cc, d});
    Flush(t->id);
  }
  // The scissor would also limit later draws and clears, so it must not stay on.
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
  // Texts not drawn for a while go, so changing numbers do not pile up textures.
  for (auto it = texts.begin(); it != texts.end();) {
    // A text last drawn in frame 10 is freed in frame 131, the first with a difference above 120.
    if (frame - it->second.lastUsed > TEXT_KEEP_FRAMES) {
      glDeleteTextures(1, &it->second.id);
      it = texts.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = pictures.begin(); it != pictures.end();) {
    // A picture whose bitmap is gone is freed at once, without waiting out the frame count.
    if (frame - it->second.lastUsed > TEXT_KEEP_FRAMES || it->second.picture.expired()) {
      glDeleteTextures(1, &it->second.id);
      it = pictures.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace Platform
