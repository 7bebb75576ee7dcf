#pragma once
// Overtake's level generator: one level from its target and lane gaps, and the shipped set, which
// runs from a tutorial without oncoming traffic to dense traffic both ways and long targets.
#include <string>
#include <vector>

#include "core/levelcheck/LevelSet.h"
#include "minigames/Overtake/road/Road.h"

namespace Overtake::Road {

// How many levels the shipped set has.
inline constexpr int SHIPPED_LEVEL_COUNT = 24;

// Overtake's level scenes, each its own road, scenery and speeds: the countryside, the coast, the
// city.
const std::vector<std::string>& SceneNames();

// The scene the shipped level at index 0..SHIPPED_LEVEL_COUNT-1 is played in: a third of the set
// each, in the order of SceneNames.
std::string ShippedScene(int index);

// The shipped level at index 0..SHIPPED_LEVEL_COUNT-1 (play order).
LevelText ShippedLevel(int index);

// One level with its report line; not ok (and the reason) when it cannot be played or won.
LevelCheck::MadeLevel MakeLevel(const LevelText& level);

// `levels generate --game Overtake`: --target N --right-min G --right-max G [--left-min G
// --left-max G] [--tutorial NAME] (a negative gap: no cars in that lane), and the shipped set.
LevelCheck::Generator MakeGenerator();

}  // namespace Overtake::Road
