#pragma once
// Shared OpenGL helpers of the window back end: shader programs and the texture cache.
#include <functional>
#include <string>
#include <unordered_map>

#include "platform/render/Bitmap.h"
#include "platform/window/GL.h"

namespace Platform {

class Resources;

// Compiles and links a program; throws std::runtime_error with the driver's log on failure.
GLuint CompileProgram(const char* vertexSource, const char* fragmentSource);
// Uploads an RGBA image as a texture with linear filtering (mipmapped when mipmaps is set).
GLuint UploadTexture(const Bitmap& image, bool mipmaps);

// Textures by resource path ("Textures/Wood", "UI/Button.png"): the PNG file under the content
// folder, loaded once. A missing or bad file is reported once and drawn plain white.
class TextureCache {
 public:
  TextureCache(Resources& resources, std::function<void(const std::string&)> report);
  ~TextureCache();
  // The texture for a path; the white texture for an empty path or a file that failed.
  GLuint Get(const std::string& path);
  // Size in pixels of the texture at a path (1 x 1 for the white texture).
  void Size(const std::string& path, int& width, int& height);
  GLuint White() const { return white; }

 private:
  struct Entry {
    GLuint id;
    int width, height;
  };
  const Entry& Find(const std::string& path);
  Resources& resources;
  std::function<void(const std::string&)> report;
  std::unordered_map<std::string, Entry> entries;
  Entry whiteEntry{0, 1, 1};
  GLuint white = 0;
};

}  // namespace Platform
