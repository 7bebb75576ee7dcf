#pragma once
// A paint mask: one byte per texel over a texture's uv square, 0 (unpainted) to 255 (fully
// painted). Brushes are stamped at a texture coordinate; the window uploads the same bytes, so
// what tests and bots read is what the player sees.
#include <cstdint>
#include <vector>

#include "platform/math/Math.h"

namespace Platform {

// A round brush: `size` is its diameter in uv units (1 = the texture's width), `strength` 0..1
// how much one stamp paints at its middle, `hardness` 0..1 the share of the radius painted at
// full strength before it fades to the rim.
struct Brush {
  float size = 0.1f;
  float strength = 1;
  float hardness = 0.5f;
  template <class F>
  static void Describe(F& f) {
    f("size", &Brush::size)("strength", &Brush::strength)("hardness", &Brush::hardness);
  }
};

class PaintMask {
 public:
  static constexpr int MAX_RESOLUTION = 1024;
  // A clean mask of `resolution` texels a side (clamped to 1..MAX_RESOLUTION).
  explicit PaintMask(int resolution = 128);
  int Resolution() const { return side; }
  // Every texel back to unpainted.
  void Reset();
  // Stamps the brush centred at uv (u right, v up; the texture repeats nowhere, texels outside
  // 0..1 are left alone); erase takes paint off instead. True when any texel changed.
  bool Stamp(Vector2 uv, const Brush& brush, bool erase);
  // The paint at a texture coordinate, 0..1 (clamped to the edge texels).
  float At(Vector2 uv) const;
  // The painted share of all texels, 0..1.
  float PaintedFraction() const;
  // Row-major bytes, row 0 at v = 0.
  const std::vector<uint8_t>& Texels() const { return texels; }
  // Counts the changes, so a drawer uploads only after one; the changed texel rows since the
  // last TakeChangedRows (an empty range when none).
  uint64_t Version() const { return version; }
  void TakeChangedRows(int& first, int& last);

 private:
  int side;
  std::vector<uint8_t> texels;
  uint64_t version = 0;
  int changedFirst, changedLast;
};

}  // namespace Platform
