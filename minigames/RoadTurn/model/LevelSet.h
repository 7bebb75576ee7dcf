#pragma once
// RoadTurn's level generator: one level from its queue lengths, and the shipped set, which runs
// through three junction scenes from short queues in light traffic to long queues in fast,
// dense traffic.
#include <string>
#include <vector>

#include "core/levelcheck/LevelSet.h"
#include "minigames/RoadTurn/model/Junction.h"

namespace RoadTurn::Model {

// RoadTurn's level scenes, each its own junctions, scenery and traffic: the village, the city,
// the coast highway.
const std::vector<std::string>& SceneNames();

// How many levels the shipped set has.
int ShippedLevelCount();

// The shipped level at index 0..ShippedLevelCount()-1 (play order) and its scene.
LevelText ShippedLevel(int index);
const std::string& ShippedScene(int index);

// One level with its report line; not ok (and the reason) when it has nothing to play.
LevelCheck::MadeLevel MakeLevel(const LevelText& level);

// `levels generate --game RoadTurn`: --cars "N,N,..." (cars per turn lane), and the shipped set.
LevelCheck::Generator MakeGenerator();

}  // namespace RoadTurn::Model
