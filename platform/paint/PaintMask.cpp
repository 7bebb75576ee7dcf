/*
 * Keeps a square grid of paint bytes and remembers which rows changed since they were last
 * collected. Stamp and Reset write the bytes, widen the row range and raise the version. A drawer
 * compares the version and then calls TakeChangedRows, which hands the range over and empties it.
 * At and PaintedFraction read the same bytes without touching that state.
 */
#include "platform/paint/PaintMask.h"

#include <algorithm>
#include <cmath>

namespace Platform {

PaintMask::PaintMask(int resolution) : side(std::clamp(resolution, 1, MAX_RESOLUTION)) {
  texels.assign(static_cast<size_t>(side) * static_cast<size_t>(side), 0);
  // first = side with last = -1 is the empty range; the min and max in Stamp turn it into a real
  // one at the first changed row.
  changedFirst = side;
  changedLast = -1;
}

void PaintMask::Reset() {
  std::fill(texels.begin(), texels.end(), uint8_t{0});
  ++version;
  changedFirst = 0;
  changedLast = side - 1;
}

bool PaintMask::Stamp(Vector2 uv, const Brush& brush, bool erase) {
  // Written as !(x > 0) so a NaN size or strength is refused along with zero and negative ones.
  if (!(brush.size > 0) || !(brush.strength > 0) || !std::isfinite(uv.x) || !std::isfinite(uv.y)) return false;
  const float radius = brush.size * 0.5f * static_cast<float>(side);  // texels
  const float cx = uv.x * static_cast<float>(side), cy = uv.y * static_cast<float>(side);
  // A stamp wholly off the texture paints nothing (and far coordinates never reach an int).
  const float n = static_cast<float>(side);
  if (cx + radius < 0 || cy + radius < 0 || cx - radius > n || cy - radius > n || radius > 4 * n) return false;
  const int x0 = std::max(0, static_cast<int>(std::floor(cx - radius)));
  const int x1 = std::min(side - 1, static_cast<int>(std::ceil(cx + radius)));
  const int y0 = std::max(0, static_cast<int>(std::floor(cy - radius)));
  const int y1 = std::min(side - 1, static_cast<int>(std::ceil(cy + radius)));
  const float strength = std::min(brush.strength, 1.0f);
  const float hard = std::clamp(brush.hardness, 0.0f, 1.0f) * radius;
  bool changed = false;
  for (int y = y0; y <= y1; ++y) {
    bool rowChanged = false;
    for (int x = x0; x <= x1; ++x) {
      const float dx = static_cast<float>(x) + 0.5f - cx, dy = static_cast<float>(y) + 0.5f - cy;
      const float d = std::sqrt(dx * dx + dy * dy);
      if (d >= radius) continue;
      // Full strength inside the hard core, fading smoothly to nothing at the rim.
      float w = d <= hard ? 1.0f : 1.0f - (d - hard) / std::max(radius - hard, 1e-6f);
      // Smoothstep of the linear fade: 0.5 stays 0.25 * 2 = 0.5, while 0.25 drops to 0.0625 * 2.5
      // = 0.156.
      w = w * w * (3 - 2 * w) * strength;
      uint8_t& t = texels[static_cast<size_t>(y) * static_cast<size_t>(side) + static_cast<size_t>(x)];
      // At strength 0.5 the core gains lround(127.5) = 128 a stamp, so the second stamp saturates
      // at 255.
      const int delta = static_cast<int>(std::lround(w * 255));
      const int v = erase ? std::max(0, t - delta) : std::min(255, t + delta);
      if (v != t) {
        t = static_cast<uint8_t>(v);
        rowChanged = true;
      }
    }
    if (rowChanged) {
      changed = true;
      changedFirst = std::min(changedFirst, y);
      changedLast = std::max(changedLast, y);
    }
  }
  if (changed) ++version;
  return changed;
}

float PaintMask::At(Vector2 uv) const {
  if (!std::isfinite(uv.x) || !std::isfinite(uv.y)) return 0;
  uv = {std::clamp(uv.x, 0.0f, 1.0f), std::clamp(uv.y, 0.0f, 1.0f)};
  // uv 1 floors to `side`, one past the end, so the clamp puts it in the last texel.
  const int x = std::clamp(static_cast<int>(std::floor(uv.x * static_cast<float>(side))), 0, side - 1);
  const int y = std::clamp(static_cast<int>(std::floor(uv.y * static_cast<float>(side))), 0, side - 1);
  return texels[static_cast<size_t>(y) * static_cast<size_t>(side) + static_cast<size_t>(x)] / 255.0f;
}

float PaintMask::PaintedFraction() const {
  uint64_t sum = 0;
  for (uint8_t t : texels) sum += t;
  return static_cast<float>(static_cast<double>(sum) / (255.0 * static_cast<double>(texels.size())));
}

void PaintMask::TakeChangedRows(int& first, int& last) {
  first = changedFirst;
  last = changedLast;
  changedFirst = side;
  changedLast = -1;
}

}  // namespace Platform
