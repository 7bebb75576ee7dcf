/*
 * Spaces points evenly along an arc or a straight line and returns them in order from start to
 * end. The circle is an ellipse with equal half-axes, and every layout uses the same fraction, 0
 * at the first point and 1 at the last, to blend its angle, height or position.
 */
#include "minigames/RoadCrash/track/Generators.h"

#include <cmath>

#include "minigames/RoadCrash/track/Track.h"

namespace RoadCrash::Track {

using Platform::Vector3;

namespace {
int Count(int numPoints) { return numPoints < 1 ? 1 : (numPoints > MAX_WAYPOINTS ? MAX_WAYPOINTS : numPoints); }
// 0 at the first of n points, 1 at the last.
float At(int i, int n) { return n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 0.0f; }
}  // namespace

std::vector<Vector3> EllipsePoints(float a, float b, Vector3 centre, float startAngle, float endAngle, float startY,
                                   float endY, int numPoints) {
  const int n = Count(numPoints);
  std::vector<Vector3> points;
  points.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    // Both ends get a point, so a full turn from 0 to 360 puts the last point on the first, which
    // BuildLoop rejects. Eight points round a closed circle run from 0 to 315, 45 degrees apart.
    const float t = At(i, n);
    const float angle = Platform::Lerp(startAngle, endAngle, t) * Platform::DEG2RAD;
    points.push_back({centre.x + a * std::sin(angle), Platform::Lerp(startY, endY, t), centre.z + b * std::cos(angle)});
  }
  return points;
}

std::vector<Vector3> CirclePoints(float radius, Vector3 centre, float startAngle, float endAngle, float startY, float endY,
                                  int numPoints) {
  return EllipsePoints(radius, radius, centre, startAngle, endAngle, startY, endY, numPoints);
}

std::vector<Vector3> StraightPoints(Vector3 start, Vector3 end, int numPoints) {
  const int n = Count(numPoints);
  std::vector<Vector3> points;
  points.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) points.push_back(Vector3::Lerp(start, end, At(i, n)));
  return points;
}

}  // namespace RoadCrash::Track
