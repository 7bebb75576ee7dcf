#pragma once
// CarHill without the engine: the two-token level text, the car's speed rules (on the ground, in
// the air, at a landing) and the curve that weighs forward travel by height. The game, its
// checker, its bot and the tests share them.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/leveldata/LevelData.h"
#include "platform/math/Math.h"

namespace CarHill::Hill {

using Platform::Vector2;
using Platform::Vector3;

// A landing falling slower than this (units/s) changes nothing.
inline constexpr float IMPACT_VELOCITY_Y = 10;
// The fastest fall; a faster one is clamped, units/s.
inline constexpr float MAX_VELOCITY_Y = 100;
// Rising faster than this in the air earns the driver's bubble, units/s.
inline constexpr float GOOD_VELOCITY_Y = 25;
// Below this speed (units/s) a car is at rest: its velocity has no direction worth keeping.
inline constexpr float REST_SPEED = 0.5f;

// Shortest and longest target distance a level may ask for (weighted units).
inline constexpr double MIN_TARGET_DISTANCE = 1;
inline constexpr double MAX_TARGET_DISTANCE = 100000;

// One level's data: the tutorial's name or "none" and the weighted distance that wins.
struct LevelText {
  std::string tutorial = "none";
  float targetDistance = 0;
};

// Reads the two tokens and nothing more; throws LevelData::ParseError naming the token that is
// missing or bad (a target outside MIN_TARGET_DISTANCE..MAX_TARGET_DISTANCE).
LevelText ReadLevel(LevelData::Reader& reader);
// Tokenises and reads a level text; `source` names it in messages.
LevelText LoadLevelText(std::string_view text, const std::string& source = "");
// The text as the generator writes it (one line, the distance with one decimal).
std::string FormatLevelText(const LevelText& level);

// The velocity of a car on the ground: along its present motion at `runSpeed`. A car at rest
// has no motion to follow and sets off along `forward` (its own facing), so it never stays put.
Vector3 GroundVelocity(Vector3 velocity, Vector3 forward, float runSpeed);

// In the air: a fall faster than MAX_VELOCITY_Y is slowed to it, the forward speed scaled by the
// same factor (the sideways speed kept); true when the velocity changed.
bool ClampFall(Vector3& velocity);

// The run speed after a frame on the ground: it grows by accel (units/s²) while pressing, else
// decays at `drag` (1/s) down to minSpeed.
float RunSpeedOnGround(float runSpeed, bool pressing, float accel, float drag, float minSpeed, float dt);

// What a car meets as it lands.
struct Landing {
  float flyVelY = 0;  // vertical speed just before, units/s
  bool pressing = false;
  bool inBoostZone = false;
  bool inDragZone = false;
};

// The run speed after a landing: a soft landing keeps it; a hard one in a drag zone resets it
// when pressing, elsewhere adds boostSpeed when pressing in a boost zone, keeps it when pressing
// outside one and resets it when not pressing.
float RunSpeedAfterLanding(float runSpeed, float minSpeed, float boostSpeed, const Landing& landing);

// A piecewise linear curve through keys (x, value) sorted by x, flat beyond its ends; 1 when
// it has no keys.
float EvaluateCurve(const std::vector<Vector2>& keys, float x);

// A terrain patch as the checker measures its collision mesh (patch coordinates, z along the
// track): its steepest slope and where the first hill starts.
struct PatchShape {
  float steepness = 0;    // degrees from level, over all triangles
  bool rises = false;     // some triangle rises more than RISE_DEGREES
  float firstRiseZ = 0;   // the smallest z of such a triangle
};
// A slope gentler than this is level ground, degrees.
inline constexpr float RISE_DEGREES = 5;
// Measures a triangle mesh (three indices a triangle; indices outside `positions` are skipped).
PatchShape MeasurePatch(const std::vector<Vector3>& positions, const std::vector<uint32_t>& indices);

// Longest time a level may take before the car reaches its first hill at its minimum speed, s.
inline constexpr float MAX_FIRST_HILL_SECONDS = 3;

}  // namespace CarHill::Hill
