#pragma once
// RGBA images: PNG files in and out (libpng), for textures, sprites and screenshots.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Platform {

struct Bitmap {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // rows top to bottom, 4 bytes a pixel
};

// Reads a PNG file; nullopt with the reason in error when it is missing or not a valid PNG.
std::optional<Bitmap> LoadPng(const std::string& path, std::string* error = nullptr);
// Decodes PNG bytes (named `source` in the error); images of more than maxPixels pixels are
// refused before anything is allocated for them.
std::optional<Bitmap> DecodePng(const std::string& bytes, const std::string& source, std::string* error = nullptr,
                                size_t maxPixels = 64u * 1024u * 1024u);
// Writes an image as PNG, atomically (a half-written file never replaces an old one).
bool SavePng(const std::string& path, const Bitmap& image, std::string* error = nullptr);
// Turns bottom-to-top rows (as OpenGL reads them back) into top-to-bottom ones, in place.
void FlipRows(Bitmap& image);

}  // namespace Platform
