#pragma once
// RoadChase's level generator: one level from its three values, and the shipped set, which runs
// from chasers that only follow to quick-tempered attackers in the fastest scene.
#include <string>
#include <vector>

#include "core/levelcheck/LevelSet.h"
#include "minigames/RoadChase/model/Chase.h"

namespace RoadChase::Model {

// How many levels the shipped set has.
inline constexpr int SHIPPED_LEVEL_COUNT = 24;

// RoadChase's level scenes, each its own road layout, scenery, chaser slots and speeds: the
// suburb, the desert, the city at night.
const std::vector<std::string>& SceneNames();

// The scene of the shipped level at index 0..SHIPPED_LEVEL_COUNT-1: a third of the set each, in
// the order of SceneNames (the speeds rise from scene to scene).
const std::string& ShippedScene(int index);

// The shipped level at index 0..SHIPPED_LEVEL_COUNT-1 (play order).
LevelText ShippedLevel(int index);

// One level with its report line.
LevelCheck::MadeLevel MakeLevel(const LevelText& level);

// `levels generate --game RoadChase`: --targets N --angry SECONDS --attack yes|no, and the
// shipped set.
LevelCheck::Generator MakeGenerator();

}  // namespace RoadChase::Model
