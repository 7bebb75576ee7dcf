/*
 * Compiles shader programs and turns bitmaps into OpenGL textures, with a cache that tries each
 * image path once. Shader errors throw with the driver's log, while an image that does not load is
 * reported and replaced by a white pixel. An OpenGL context must be current when the cache is
 * made, when it loads an image and when it is destroyed.
 */
#include "platform/window/GLCommon.h"

#include <stdexcept>
#include <vector>

#include "platform/engine/Resources.h"
#include "platform/storage/Files.h"

namespace Platform {

namespace {
GLuint CompileShader(GLenum kind, const char* source) {
  GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {0};
    // The buffer is zeroed and one byte longer than the limit passed, so the text is terminated in
    // any case.
    glGetShaderInfoLog(s, sizeof log - 1, nullptr, log);
    glDeleteShader(s);
    throw std::runtime_error(std::string("shader does not compile: ") + log);
  }
  return s;
}
}  // namespace

GLuint CompileProgram(const char* vertexSource, const char* fragmentSource) {
  GLuint vs = CompileShader(GL_VERTEX_SHADER, vertexSource);
  GLuint fs = CompileShader(GL_FRAGMENT_SHADER, fragmentSource);
  GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  // The linked program no longer needs its shader objects; as they are still attached, OpenGL
  // frees them together with the program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {0};
    glGetProgramInfoLog(p, sizeof log - 1, nullptr, log);
    glDeleteProgram(p);
    throw std::runtime_error(std::string("shader program does not link: ") + log);
  }
  return p;
}

GLuint UploadTexture(const Bitmap& image, bool mipmaps) {
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
  // The mipmap filter needs the chain generated below. Without one the texture would be
  // incomplete, so plain linear filtering is set instead.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  if (mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
  return id;
}

TextureCache::TextureCache(Resources& res, std::function<void(const std::string&)> reportFn)
    : resources(res), report(std::move(reportFn)) {
  Bitmap w;
  w.width = w.height = 1;
  w.rgba = {255, 255, 255, 255};
  white = UploadTexture(w, false);
  whiteEntry.id = white;
}

TextureCache::~TextureCache() {
  // Paths that failed to load share the white texture's id, which is deleted once after the loop.
  for (auto& [path, e] : entries)
    if (e.id != white) glDeleteTextures(1, &e.id);
  glDeleteTextures(1, &white);
}

const TextureCache::Entry& TextureCache::Find(const std::string& path) {
  if (path.empty()) return whiteEntry;
  auto it = entries.find(path);
  if (it != entries.end()) return it->second;
  // Images are PNG files; a path without an extension names "<path>.png".
  std::string relative = path;
  // Only a dot after the last slash counts as an extension: "cars.v2/red" becomes
  // "cars.v2/red.png", while "cars/red.png" stays as it is.
  auto slash = relative.find_last_of('/');
  if (relative.find('.', slash == std::string::npos ? 0 : slash) == std::string::npos) relative += ".png";
  std::string error;
  // Starts as the white entry and is stored even on failure, so a bad path is reported once and
  // not loaded again.
  Entry e = whiteEntry;
  std::string file = resources.FilePath(relative);
  if (auto image = LoadPng(file, &error)) {
    FlipRows(*image);  // texture coordinates run bottom to top
    e = {UploadTexture(*image, true), image->width, image->height};
  } else {
    report("texture \"" + path + "\": " + error);
  }
  return entries.emplace(path, e).first->second;
}

GLuint TextureCache::Get(const std::string& path) { return Find(path).id; }

void TextureCache::Size(const std::string& path, int& width, int& height) {
  const Entry& e = Find(path);
  width = e.width;
  height = e.height;
}

}  // namespace Platform
