#pragma once
// Draws the canvas UI's draw list over the 3D scene: coloured and textured quads (filled
// horizontally, vertically or radially), texts, each clipped to its mask rectangle.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/ui/UIDraw.h"
#include "platform/window/Fonts.h"
#include "platform/window/GLCommon.h"

namespace Platform {

class UIRenderer {
 public:
  UIRenderer(TextureCache& textures, Fonts& fonts);
  ~UIRenderer();
  // Draws the items into the game area (viewport pixels of the default framebuffer).
  void Draw(const std::vector<UIDrawItem>& items, int viewportX, int viewportY, int viewportWidth, int viewportHeight);
  int DrawCalls() const { return drawCalls; }

  struct Vertex {
    float x, y, u, v, r, g, b, a;
  };
  // The triangles of one quad item in screen pixels, its fill applied and texture coordinates
  // mapped through a raw image's window (exposed for tests).
  static void QuadGeometry(const UIDrawItem& item, float spriteAspect, std::vector<Vertex>& out, int spriteW = 1,
                           int spriteH = 1);

 private:
  struct TextTexture {
    GLuint id = 0;
    int width = 0, height = 0;
    int lastUsed = 0;
  };
  // A run-time picture's texture, uploaded on first use; it goes when the picture is gone or
  // has not been drawn for a while.
  struct PictureTexture {
    std::weak_ptr<const Bitmap> picture;
    GLuint id = 0;
    int lastUsed = 0;
  };
  const TextTexture* TextFor(const UIDrawItem& item, const std::string& text, int wrapWidth);
  GLuint PictureFor(const std::shared_ptr<const Bitmap>& picture);
  void Flush(GLuint texture);

  TextureCache& textures;
  Fonts& fonts;
  GLuint program = 0, vao = 0, vbo = 0;
  GLint uScreen = -1, uTex = -1;
  size_t capacity = 0;
  std::vector<Vertex> batch;
  std::unordered_map<std::string, TextTexture> texts;
  std::unordered_map<const Bitmap*, PictureTexture> pictures;
  int frame = 0;
  int drawCalls = 0;
};

}  // namespace Platform
