#pragma once
#include <string>
#include <vector>

#include "core/levelcheck/LevelSet.h"
#include "minigames/ParkingJam/puzzle/Generator.h"

namespace ParkingJam::Puzzle {

// One shipped level: its name (the data file's base name) and its generator settings.
struct LevelSpec {
  std::string name;
  GenerateOptions options;
};

// The shipped levels in play order, from a one-car introduction to crowded lots.
const std::vector<LevelSpec>& ShippedLevelSpecs();

// One level from the generator settings, with its report line; not ok when its target is missed.
LevelCheck::MadeLevel MakeLevel(const GenerateOptions& options);

// The shipped set as the kit's level-set writer makes it (`levels generate --write-set`).
std::vector<LevelCheck::LevelRecipe> ShippedLevels();

// `levels generate --game ParkingJam`: --width W --height H --cars N --obstacles N --long-cars
// PERCENT --min-moves M --max-moves M --min-extra E --seed S --max-boards N --climbs N --fov DEGREES.
LevelCheck::Generator MakeGenerator();

}  // namespace ParkingJam::Puzzle
