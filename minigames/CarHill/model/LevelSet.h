#pragma once
// CarHill's level generator: one level from its target distance, and the shipped set, which
// rises in distance through three sceneries of ever steeper hills.
#include <string>
#include <vector>

#include "core/levelcheck/LevelSet.h"
#include "minigames/CarHill/model/Hill.h"

namespace CarHill::Hill {

// How many levels the shipped set has.
inline constexpr int SHIPPED_LEVEL_COUNT = 24;

// CarHill's level scenes, each its own hills, zones and scenery, from the gentlest to the
// steepest: the meadow, the desert dunes, the snowy mountains.
const std::vector<std::string>& SceneNames();

// The scene of the shipped level at index 0..SHIPPED_LEVEL_COUNT-1: a third of the set each, in
// the order of SceneNames.
std::string ShippedScene(int index);

// The shipped level at index 0..SHIPPED_LEVEL_COUNT-1 (play order).
LevelText ShippedLevel(int index);

// One level with its report line; not ok (and why) when its target is out of bounds.
LevelCheck::MadeLevel MakeLevel(const LevelText& level);

// `levels generate --game CarHill`: --target D [--tutorial NAME], and the shipped set.
LevelCheck::Generator MakeGenerator();

}  // namespace CarHill::Hill
