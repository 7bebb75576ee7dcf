#pragma once
// CarRamp's level data and ramp layouts without the engine: the two-token level text (target
// distance, boost seconds), the ramp each level scene is built around, and how far a jump off
// it can carry. The game, the checker, the bot and the tests share it.
#include <string>
#include <string_view>
#include <vector>

#include "core/leveldata/LevelData.h"

namespace CarRamp::Ramp {

// Bounds of the level text, checked as it is read.
inline constexpr int MAX_TARGET_DISTANCE = 1000;   // metres
inline constexpr double MAX_BOOST_SECONDS = 30;    // seconds

// One level's data: token 0 the target distance, token 1 the boost budget.
struct LevelText {
  int targetDistance = 1;     // metres past the ramp's lip that fill the progress bar
  float boostSeconds = 0;     // seconds of thrust in the air
};

// Reads the two tokens and nothing more; throws LevelData::ParseError naming the token.
LevelText ReadLevel(LevelData::Reader& reader);
// The level as the game plays it (ReadLevel: every value is bounded as it is read).
LevelText ReadPlayableLevel(LevelData::Reader& reader);
// Tokenizes and reads a level text; `source` names it in messages.
LevelText LoadLevelText(std::string_view text, const std::string& source = "");
// The text as the generator writes it ("40 2.5").
std::string FormatLevelText(const LevelText& level);

// A level scene's ramp: the run-up ends at the ramp's foot, the lip stands at z = 0 and the
// landing ground lies beyond it. The content script builds each scene from these numbers and
// the checker finds them again in the scene (the fly detector on the lip).
struct Layout {
  std::string scene;
  float angle = 0;          // degrees of the ramp's top at the lip
  float lipHeight = 0;      // metres above the run-up
  float landingHeight = 0;  // metres of the landing ground (the run-up is at 0)
  float runUp = 0;          // metres from the start to the ramp's foot
};

// The three level scenes, in play order: a meadow kicker, a desert ramp over a dry river bed,
// a steep harbour ramp over the water onto the pier.
const std::vector<Layout>& Layouts();
// The layout of a scene, or null.
const Layout* FindLayout(const std::string& scene);

// The launch speed every jump leaves the ramp with (the car's speed is clamped to it).
inline constexpr float LAUNCH_SPEED = 22.5f;

// Metres past the lip where a car launched off the layout's lip at LAUNCH_SPEED comes down on
// the landing ground, thrusting `boostForce` (units/s²) along its launch heading for
// `boostSeconds`: the best jump the level allows, before any roll after landing.
float BestFlight(const Layout& layout, float boostForce, float boostSeconds);

}  // namespace CarRamp::Ramp
