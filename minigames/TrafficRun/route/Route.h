#pragma once
// TrafficRun's route without the engine: the level text (a start, a route of points and arcs, a
// finish, the car and train lanes crossing it), its one reader, and the maths the game, the
// checker and the bot share: route lengths and progress, where the route crosses a lane, and a
// lane's pre-spawn schedule, which is bounded whatever its gaps.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/leveldata/LevelData.h"
#include "platform/math/Math.h"

namespace TrafficRun::Route {

using Platform::Vector3;

inline constexpr int MAX_ROUTE_PARTS = 64;       // point and arc records
inline constexpr int MAX_ARC_POINTS = 64;        // points of one arc
inline constexpr int MAX_LANES = 24;
inline constexpr float MAX_COORDINATE = 1000;    // |x|, |z|, world units
inline constexpr float MAX_SPEED = 100;          // lane speed, units/s
inline constexpr float MAX_GAP = 500;            // units
inline constexpr float MAX_DELAY = 60;           // seconds before a train lane's first train
inline constexpr float LANE_HALF_LENGTH = 45;    // a lane runs along x from -45 to +45 at its z
inline constexpr int MAX_PRESPAWN = 64;          // cars a lane places before the start, at most
inline constexpr float MAX_FIRST_CROSSING_SECONDS = 3;  // the first lane is reached this soon

enum class LaneKind { CAR, TRAIN };

struct Lane {
  LaneKind kind = LaneKind::CAR;
  float z = 0;
  int dir = 1;  // +1 traffic runs towards +x, -1 towards -x
  float speed = 8;
  float minGap = 10, maxGap = 20;  // units between spawns
  float delay = 0;                 // train lanes: seconds before the first train
  Vector3 StartPos() const { return {-dir * LANE_HALF_LENGTH, 0, z}; }
  Vector3 EndPos() const { return {dir * LANE_HALF_LENGTH, 0, z}; }
};

// One record of the route: a point, or an arc of a curve group (its points in order).
struct RoutePart {
  bool arc = false;
  float x = 0, z = 0;  // the point, or the arc's centre
  float radius = 0, startAngle = 0, endAngle = 0;  // degrees
  int count = 0;
};

struct LevelText {
  std::string tutorial = "none";
  float startX = 0, startZ = 0;
  std::vector<RoutePart> parts;
  std::vector<Vector3> waypoints;  // the parts' points in order
  float finishX = 0, finishZ = 0;
  std::vector<Lane> lanes;
};

// The route's lengths: accumLengths[i] is the length up to waypoint i (the first is 0), total the
// sum, endLength the distance from the last waypoint to the finish.
struct Lengths {
  std::vector<float> accumLengths;
  float totalLength = 0;
  float endLength = 0;
};
Lengths MeasureRoute(const std::vector<Vector3>& waypoints, Vector3 endPoint);

// A curve group's points: radius (cos t, 0, sin t) around the centre for `count` angles from
// `startAngle` to `endAngle` (degrees); fewer than 2 points are raised to 2.
std::vector<Vector3> ArcPoints(Vector3 centre, float radius, float startAngle, float endAngle, int count);

// "" when the route's progress can be measured: the route must be longer than its end stretch.
std::string ProgressProblem(const Lengths& l);
// "" when a lane's gaps let it space its cars (not both 0, min <= max).
std::string GapProblem(float minGap, float maxGap);

// The route progress 0..1 of a car at (x, z) heading for waypoint `current`: 0 before the first
// waypoint, the length to the last waypoint passed plus the way since, over (total - end).
float Progress(const Lengths& l, const std::vector<Vector3>& waypoints, int current, float x, float z);

// The time offsets of a lane's pre-spawned cars, from its end back towards its start: with t = 0
// and T = length / speed, a car at offset T - t while t < T, t growing by the next drawn gap /
// speed. `drawGap()` gives a gap in [minGap, maxGap]. At most MAX_PRESPAWN offsets, so a lane
// whose gaps are 0 (which the reader refuses) still ends.
std::vector<float> PreSpawnOffsets(float length, float speed, const std::function<float()>& drawGap);

// Where the polyline start -> waypoints -> finish first meets the line z = `z`: the distance along
// it, and the crossing's x; false when it never does.
struct Crossing {
  float distance = 0;
  float x = 0;
};
bool FirstCrossing(const LevelText& l, float z, Crossing& out);

// The level's traffic measure: cars a second over every lane's crossing, speed / mean gap summed
// (a train counts as many cars as its length covers).
double TrafficDensity(const LevelText& l);

// Reads the text as the game plays it (bounded before allocating); ReadPlayableLevel adds the
// checks that make a level playable (progress measurable, lanes cross the route).
LevelText ReadLevel(LevelData::Reader& r);
LevelText ReadPlayableLevel(LevelData::Reader& r);
LevelText LoadLevelText(std::string_view text, const std::string& file);
std::string FormatLevelText(const LevelText& l);
// Fills `waypoints` from `parts`.
void ExpandRoute(LevelText& l);

}  // namespace TrafficRun::Route
