#pragma once
// Waypoint layouts for authoring a track: points along an arc of a circle or an ellipse, or along
// a straight line, each rising evenly from a start to an end height. The game never runs them;
// they place the waypoints a track's scene is saved with.
#include <vector>

#include "platform/math/Math.h"

namespace RoadCrash::Track {

// numPoints (1..MAX_WAYPOINTS, clamped) points from startAngle to endAngle (degrees, 0 along +z,
// 90 along +x) round centre at `radius`, the height going from startY to endY.
std::vector<Platform::Vector3> CirclePoints(float radius, Platform::Vector3 centre, float startAngle, float endAngle,
                                            float startY, float endY, int numPoints);
// The same round an ellipse of half-axes a (along x) and b (along z).
std::vector<Platform::Vector3> EllipsePoints(float a, float b, Platform::Vector3 centre, float startAngle, float endAngle,
                                             float startY, float endY, int numPoints);
// numPoints points from start to end, both included (one point: the start).
std::vector<Platform::Vector3> StraightPoints(Platform::Vector3 start, Platform::Vector3 end, int numPoints);

}  // namespace RoadCrash::Track
