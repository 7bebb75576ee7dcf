#pragma once
// The car wash's level generator: one level from its target and car, and the shipped set, which
// runs through three wash bays (each its own turntable speed and view) and four cars with their
// own dirt, the target rising level by level.
#include <string>
#include <vector>

#include "core/levelcheck/LevelSet.h"
#include "minigames/CarWash/model/Wash.h"

namespace CarWash::Wash {

// The level scenes: the garage bay, the yard, the night bay.
const std::vector<std::string>& SceneNames();

struct ShippedEntry {
  int maxScore;
  const char* car;
  int scene;  // index into SceneNames
};
// The shipped set in play order.
const std::vector<ShippedEntry>& ShippedTable();

// One level with its report line; not ok (and the reason) when the text is no level.
LevelCheck::MadeLevel MakeLevel(const LevelText& level);

// `levels generate --game CarWash`: --target N --car NAME, and the shipped set.
LevelCheck::Generator MakeGenerator();

}  // namespace CarWash::Wash
