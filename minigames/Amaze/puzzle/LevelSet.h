#pragma once
// The shipped Amaze levels: generator settings per level, and the recipes the kit writes them from.
#include <string>
#include <vector>

#include "core/levelcheck/LevelSet.h"
#include "minigames/Amaze/puzzle/Generator.h"

namespace Amaze::Puzzle {

struct LevelSpec {
  std::string name;  // also the data file's base name ("Amaze_01")
  GenerateOptions options;
};

// The shipped levels in play order, from a small first maze to large ones needing many swipes.
const std::vector<LevelSpec>& ShippedLevelSpecs();

// One level from the generator settings, with its report line; not ok when nothing was found.
LevelCheck::MadeLevel MakeLevel(const GenerateOptions& options);

// The shipped set as the kit's level-set writer makes it (`levels generate --write-set`).
std::vector<LevelCheck::LevelRecipe> ShippedLevels();

// `levels generate --game Amaze`: --width W --height H --slides N --min-moves M --max-moves M
// --seed S --max-mazes N --fov DEGREES; and the shipped set.
LevelCheck::Generator MakeGenerator();

}  // namespace Amaze::Puzzle
