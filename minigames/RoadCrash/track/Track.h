#pragma once
// RoadCrash's closed waypoint loop without the engine: the distances, directions and path
// coordinates built from the waypoint positions, the walks along the loop, and the two-token
// level text. The game, the checker, the bot and the tests share it.
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/leveldata/LevelData.h"
#include "platform/math/Math.h"

namespace RoadCrash::Track {

using Platform::Vector3;

// Waypoints closer than this (across the ground) give no direction: a content error.
constexpr float MIN_WAYPOINT_GAP = 0.01f;
// Most waypoints a track may have.
constexpr int MAX_WAYPOINTS = 4096;

// A track that cannot be driven (too few waypoints, two in one place); the message names the
// scene and the waypoint.
class TrackError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The loop: waypoint i leads to waypoint (i + 1) mod n. Directions lie in the ground plane.
struct Loop {
  std::vector<Vector3> positions;
  std::vector<float> accumDistances;  // path distance of each waypoint from waypoint 0
  std::vector<float> distances;       // ground length of the segment from waypoint i to the next
  std::vector<Vector3> forwards;      // unit, along the segment
  std::vector<Vector3> rights;        // unit, (forward.z, 0, -forward.x)
  float totalDistance = 0;
  int Count() const { return static_cast<int>(positions.size()); }
};

// Builds the loop from the waypoint positions in order. Throws TrackError naming `scene` and the
// waypoint when there are fewer than 3 or more than MAX_WAYPOINTS waypoints, a position is not
// finite, or a waypoint lies on the next one (a direction of length 0).
Loop BuildLoop(const std::vector<Vector3>& positions, const std::string& scene);

// A place on the loop: a waypoint, a distance along its forward and one along its right.
struct PathPosition {
  int id = 0;
  float forward = 0;
  float right = 0;
};

// position[id] + forward[id] * forward + right[id] * right (at the height of waypoint id).
Vector3 PositionOf(const Loop& loop, int id, float forward, float right);
// The path distance of (id, forward): accumDistances[id] + forward.
float PathDistance(const Loop& loop, int id, float forward);
// Moves (id, forward) to the waypoint whose segment holds it, wrapping round the loop both ways.
// Whole laps are taken off first, so it steps past at most Count() waypoints; `steps` (when
// given) receives how many it stepped. A non-finite forward becomes 0.
void Correct(const Loop& loop, int& id, float& forward, int* steps = nullptr);
// Locates a world point on the loop, searching from `id` as the car's own search does: forwards
// while the point lies beyond the segment, backwards while before it, stopping in the gap at the
// outside of a corner. It visits at most Count() waypoints; `steps` receives how many.
PathPosition Locate(const Loop& loop, Vector3 position, int id, int* steps = nullptr);
// The signed gap from path distance `from` to `to`, the short way round: in (-T/2, T/2].
float WrappedGap(float from, float to, float totalDistance);

// ---- level data ----

enum class GameMode : int { CHASE = 0, HIT = 1, TIME_ATTACK = 2 };
// "CHASE", "HIT", "TIME_ATTACK".
const char* ModeName(GameMode mode);

// Most rivals or obstacles a level may have, and most laps.
constexpr int MAX_TARGETS = 40;
constexpr int MAX_LAPS = 20;

struct LevelText {
  GameMode mode = GameMode::CHASE;
  int count = 1;  // rivals (CHASE), obstacles (HIT) or laps (TIME_ATTACK)
};

// Reads the mode name and the count and nothing more; throws LevelData::ParseError naming the
// token that is missing or bad.
LevelText ReadLevel(LevelData::Reader& reader);
// The level as the game plays it (ReadLevel: every readable level can be played).
LevelText ReadPlayableLevel(LevelData::Reader& reader);
LevelText LoadLevelText(std::string_view text, const std::string& source = "");
// The text as the generator writes it ("CHASE 3").
std::string FormatLevelText(const LevelText& level);

}  // namespace RoadCrash::Track
