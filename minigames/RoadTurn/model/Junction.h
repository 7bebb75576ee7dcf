#pragma once
// RoadTurn without the engine: the level text (how many turn lanes are in play and how many cars
// wait in each), the quarter turn a car drives from its queue into the main road, and the figures
// of a main-road lane's traffic. The game, the checker, the bot and the tests share it.
#include <string>
#include <string_view>
#include <vector>

#include "core/leveldata/LevelData.h"
#include "platform/math/Math.h"

namespace RoadTurn::Model {

using Platform::Vector3;

inline constexpr int MAX_TURN_LANES = 16;     // turn lanes a level text may name
inline constexpr int MAX_WAITING_CARS = 40;   // cars in one queue

// A level: token 0 the number of turn lanes in play, then the cars waiting in each.
struct LevelText {
  std::vector<int> carCounts;
  std::string file;       // the text's name, for messages about it as a whole
  std::string laneToken;  // token 0 as written
  int TotalTurn() const;
};

// Reads the level text: 1..MAX_TURN_LANES lanes, 0..MAX_WAITING_CARS cars each, nothing after.
LevelText ReadLevel(LevelData::Reader& r);
// ReadLevel as the game and the tools read it.
LevelText LoadLevelText(std::string_view text, const std::string& file);
// The text names at most as many turn lanes as the scene has (`sceneLanes`); otherwise a
// ParseError at token 0.
void CheckLaneCount(const LevelText& level, int sceneLanes);
// "N c0 c1 ..." with a line end.
std::string FormatLevelText(const LevelText& level);

// A quarter turn from a queue into the main road, fixed when the car sets off.
struct Turn {
  float velRot = 0;       // degrees per second of yaw
  float turnRadius = 0;
  float turnPivot = 0;    // from the point on the circle forward to the car's origin
  Vector3 turnCenter;
  float turnStartAngle = 0;  // yaw at the start, degrees
  float turnStartPositionAngle = 0, turnEndPositionAngle = 0;  // degrees
  float moveTime = 0;     // seconds
};

// What a turn lane tells its front car.
struct TurnSetup {
  float right = 0, back = 0, turnOffset = 0, a = 0;
};

// The turn of the front car (length `carLength`) of a queue `laneWidth` wide whose front car
// stands `turnPointOffset` before the turn point, into a road lane `roadLaneWidth` wide.
TurnSetup SetupTurn(float carLength, float laneWidth, float roadLaneWidth, float turnPointOffset);

// The turn of a car at `position` facing `yaw` (degrees); `lineDirection` is +1 for a queue that
// runs towards +x from its turn point, `spawnDirection` +1 for a road lane that drives to +z;
// `speed` in degrees per second.
Turn MakeTurn(Vector3 position, float yaw, const TurnSetup& s, float speed, int lineDirection, int spawnDirection);

// The car's position and yaw (degrees) `t` seconds into the turn (t is capped at moveTime).
void TurnPose(const Turn& turn, float t, Vector3& position, float& yaw);

// A main-road lane's traffic as its scene sets it.
struct LaneTraffic {
  float speed = 0;       // units per second
  float carGap = 0;      // between two cars of a group
  int minBlockCount = 1, maxBlockCount = 1;  // cars per group
  float minBlockGap = 0, maxBlockGap = 0;    // extra space after a group
  float carLength = 0;   // the mean length of its cars
  // Cars passing a point per second, on average.
  float CarsPerSecond() const;
  // Seconds the longest group takes to pass a point.
  float LongestGroupSeconds() const;
  // Seconds the shortest gap between two groups stays open at a point.
  float ShortestGapSeconds() const;
};

}  // namespace RoadTurn::Model
