#pragma once
// CarRamp's level generator: one level from its scene, target and boost budget, and the shipped
// set, which moves from the meadow kicker to the steep harbour ramp while the target comes ever
// nearer to the best jump and the boost budget shrinks.
#include <string>

#include "core/levelcheck/LevelSet.h"
#include "minigames/CarRamp/model/Ramp.h"

namespace CarRamp::Ramp {

// How many levels the shipped set has.
inline constexpr int SHIPPED_LEVEL_COUNT = 24;
// The thrust the shipped cars give (units/s²); the checker reads the cars' own.
inline constexpr float DESIGN_BOOST_FORCE = 8;

// The scene the shipped level at index 0..SHIPPED_LEVEL_COUNT-1 is played in: a third of the
// set each, in the order of Layouts.
const Layout& ShippedLayout(int index);
// The shipped level at index 0..SHIPPED_LEVEL_COUNT-1 (play order).
LevelText ShippedLevel(int index);

// The share of the best jump (BestFlight) a level's target asks for, 0..1 and more.
float TargetShare(const Layout& layout, const LevelText& level, float boostForce = DESIGN_BOOST_FORCE);

// One level with its report line; not ok (and why) when its target is beyond the best jump.
LevelCheck::MadeLevel MakeLevel(const Layout& layout, const LevelText& level);

// `levels generate --game CarRamp`: --scene NAME --target METRES --boost SECONDS, and the
// shipped set.
LevelCheck::Generator MakeGenerator();

}  // namespace CarRamp::Ramp
