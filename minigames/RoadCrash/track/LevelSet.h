#pragma once
// RoadCrash's level generator: one level from its mode and count, and the shipped set, which runs
// from a short chase on the meadow oval to long chases and a two-lap race round the city block.
#include <string>
#include <vector>

#include "core/levelcheck/LevelSet.h"
#include "minigames/RoadCrash/track/Track.h"

namespace RoadCrash::Track {

// RoadCrash's level scenes, each its own track, scenery and speeds: the meadow oval, the canyon,
// the city block.
const std::vector<std::string>& SceneNames();

// One level of the shipped set: where it is played and what it asks.
struct ShippedEntry {
  std::string scene;
  LevelText level;
};

// The shipped set in play order.
const std::vector<ShippedEntry>& ShippedLevels();

// One level with its report line.
LevelCheck::MadeLevel MakeLevel(const LevelText& level);

// `levels generate --game RoadCrash`: --mode CHASE|HIT|TIME_ATTACK --count N, and the shipped set.
LevelCheck::Generator MakeGenerator();

}  // namespace RoadCrash::Track
