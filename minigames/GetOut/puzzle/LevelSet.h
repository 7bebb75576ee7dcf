#pragma once

#include <string>
#include <vector>

#include "core/levelcheck/LevelSet.h"
#include "minigames/GetOut/puzzle/Generator.h"

namespace GetOut::Puzzle {

// One shipped level: its name (also the data file's base name) and the generator settings.
struct LevelSpec {
  std::string name;
  GenerateOptions options;
};

// The shipped levels in play order, from one-move introductions to expert boards.
const std::vector<LevelSpec>& ShippedLevelSpecs();

// One level from the generator settings, with its report line; not ok when its target is missed.
LevelCheck::MadeLevel MakeLevel(const GenerateOptions& options);

// Generates one shipped level's data text; throws std::runtime_error if its target is missed.
std::string GenerateLevelText(const LevelSpec& spec);

// The shipped set as the kit's level-set writer makes it (`levels generate --write-set`).
std::vector<LevelCheck::LevelRecipe> ShippedLevels();

}  // namespace GetOut::Puzzle
