/*
 * Converts between PNG data and an in-memory bitmap of 8-bit RGBA pixels, four bytes each with no
 * padding between rows, using libpng's simplified API. Loading reads the whole file and hands the
 * bytes to the decoder, which also takes PNG data from memory; saving encodes in memory before
 * touching the disk. Failures come back as an empty optional or false, with a message if the
 * caller passed an error string.
 */
#include "platform/render/Bitmap.h"

#include <png.h>

#include <algorithm>
#include <cstring>

#include "platform/storage/Files.h"

namespace Platform {

std::optional<Bitmap> LoadPng(const std::string& path, std::string* error) {
  auto bytes = ReadFile(path);
  if (!bytes) {
    if (error) *error = "cannot read " + path;
    return std::nullopt;
  }
  return DecodePng(*bytes, path, error);
}

std::optional<Bitmap> DecodePng(const std::string& bytes, const std::string& source, std::string* error, size_t maxPixels) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
    if (error) *error = source + ": not a PNG image (" + png.message + ")";
    return std::nullopt;
  }
  // Only the header has been read so far, so an oversized image is refused before its pixel buffer
  // is allocated. Widening first keeps the product from wrapping at 32 bits.
  if (static_cast<size_t>(png.width) * static_cast<size_t>(png.height) > maxPixels) {
    if (error)
      *error = source + ": the image is too large (" + std::to_string(png.width) + "x" + std::to_string(png.height) + ")";
    png_image_free(&png);
    return std::nullopt;
  }
  // Must be set before PNG_IMAGE_SIZE, which derives the byte count from the format; libpng
  // converts other colour types to it.
  png.format = PNG_FORMAT_RGBA;
  Bitmap image;
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  image.rgba.resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr)) {
    if (error) *error = source + ": damaged PNG image (" + png.message + ")";
    png_image_free(&png);
    return std::nullopt;
  }
  return image;
}

bool SavePng(const std::string& path, const Bitmap& image, std::string* error) {
  // The encoder reads height rows of width * 4 bytes unchecked, so a 2x3 image must hold exactly
  // 24.
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4) {
    if (error) *error = "cannot write " + path + ": the image is empty or its size does not match";
    return false;
  }
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  // With a null buffer this pass only computes the encoded size; the second fills the buffer.
  if (!png_image_write_to_memory(&png, nullptr, &size, 0, image.rgba.data(), 0, nullptr)) {
    if (error) *error = "cannot encode " + path + ": " + png.message;
    return false;
  }
  std::string out(size, '\0');
  if (!png_image_write_to_memory(&png, out.data(), &size, 0, image.rgba.data(), 0, nullptr)) {
    if (error) *error = "cannot encode " + path + ": " + png.message;
    return false;
  }
  out.resize(size);
  return WriteFileAtomically(path, out, error);
}

void FlipRows(Bitmap& image) {
  size_t row = static_cast<size_t>(image.width) * 4;
  // Stops halfway, or rows would swap back; with height 5, rows 0/4 and 1/3 swap and row 2 stays.
  for (int y = 0; y < image.height / 2; ++y) {
    auto a = image.rgba.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(y) * row);
    auto b = image.rgba.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(image.height - 1 - y) * row);
    std::swap_ranges(a, a + static_cast<std::ptrdiff_t>(row), b);
  }
}

}  // namespace Platform
