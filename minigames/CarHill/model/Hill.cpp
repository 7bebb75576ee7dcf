/*
 * Works out CarHill's rules as plain functions over the values passed in. Level text is parsed and
 * written back, the run speed is stepped on the ground and at a landing, and a mesh is reduced to
 * its slope figures. Nothing is kept between calls, so a caller hands in the current speed and
 * stores the result for the next call.
 */
#include "minigames/CarHill/model/Hill.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace CarHill::Hill {

LevelText ReadLevel(LevelData::Reader& r) {
  LevelText l;
  l.tutorial = r.Word("a tutorial name or \"none\"");
  l.targetDistance = static_cast<float>(r.Decimal("the target distance", MIN_TARGET_DISTANCE, MAX_TARGET_DISTANCE));
  r.End();
  return l;
}

LevelText LoadLevelText(std::string_view text, const std::string& source) {
  return LevelData::ReadText(text, source, ReadLevel);
}

std::string FormatLevelText(const LevelText& l) {
  std::ostringstream o;
  o.setf(std::ios::fixed);
  o.precision(1);
  o << l.tutorial << " " << l.targetDistance << "\n";
  return o.str();
}

Vector3 GroundVelocity(Vector3 velocity, Vector3 forward, float runSpeed) {
  const Vector3 along = velocity.Magnitude() > REST_SPEED ? velocity : forward;
  return along.Normalized() * runSpeed;
}

bool ClampFall(Vector3& v) {
  if (v.y >= -MAX_VELOCITY_Y) return false;
  // v.y is negative here, so s lies between 0 and 1: a fall of -125 with v.z at 50 gives 0.8,
  // hence -100 and 40.
  const float s = -MAX_VELOCITY_Y / v.y;
  v.y *= s;
  v.z *= s;
  return true;
}

float RunSpeedOnGround(float runSpeed, bool pressing, float accel, float drag, float minSpeed, float dt) {
  if (pressing) return runSpeed + accel * dt;
  return std::max(minSpeed, runSpeed * (1 - drag * dt));
}

float RunSpeedAfterLanding(float runSpeed, float minSpeed, float boostSpeed, const Landing& l) {
  if (l.flyVelY >= -IMPACT_VELOCITY_Y) return runSpeed;
  // Tested before the boost zone, so a landing in both zones earns no boost.
  if (l.inDragZone) return l.pressing ? minSpeed : runSpeed;
  if (!l.pressing) return minSpeed;
  return l.inBoostZone ? runSpeed + boostSpeed : runSpeed;
}

float EvaluateCurve(const std::vector<Vector2>& keys, float x) {
  if (keys.empty()) return 1;
  if (x <= keys.front().x) return keys.front().y;
  if (x >= keys.back().x) return keys.back().y;
  // The end tests above leave x strictly between the outer keys, so hi is neither begin() nor
  // end() and hi - 1 is valid.
  auto hi = std::upper_bound(keys.begin(), keys.end(), x, [](float v, const Vector2& k) { return v < k.x; });
  const Vector2 b = *hi, a = *(hi - 1);
  const float span = b.x - a.x;
  return span > 0 ? a.y + (b.y - a.y) * (x - a.x) / span : b.y;
}

PatchShape MeasurePatch(const std::vector<Vector3>& positions, const std::vector<uint32_t>& indices) {
  PatchShape shape;
  const size_t n = positions.size();
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    if (indices[i] >= n || indices[i + 1] >= n || indices[i + 2] >= n) continue;
    const Vector3 a = positions[indices[i]], b = positions[indices[i + 1]], c = positions[indices[i + 2]];
    const Vector3 normal = Vector3::Cross(b - a, c - a);
    const float m = normal.Magnitude();
    if (m <= 0) continue;
    // fabs makes the winding irrelevant, and min keeps rounding from pushing the ratio above 1,
    // where acos gives NaN. A normal of (0, 1, 1) reads 45 degrees.
    const float degrees = std::acos(std::min(1.0f, std::fabs(normal.y) / m)) * Platform::RAD2DEG;
    shape.steepness = std::max(shape.steepness, degrees);
    if (degrees > RISE_DEGREES) {
      const float z = std::min({a.z, b.z, c.z});
      if (!shape.rises || z < shape.firstRiseZ) shape.firstRiseZ = z;
      shape.rises = true;
    }
  }
  return shape;
}

}  // namespace CarHill::Hill
