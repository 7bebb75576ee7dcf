#pragma once

#include <string>
#include <vector>

#include "core/levelcheck/LevelSet.h"
#include "minigames/RoadBuild/puzzle/Generator.h"

namespace RoadBuild::Puzzle {

struct LevelSpec {
  std::string name;  // also the data file's base name
  GenerateOptions options;
};

// The shipped levels in play order, from a one-tap introduction to three-colour boards.
const std::vector<LevelSpec>& ShippedLevelSpecs();

// The tutorial script that shows each tap of the solution: the hand over the block, a wait for
// the block's new direction.
std::string TutorialScript(const Board& board, const SolveResult& solve);

// One level from the generator settings, with its report line; not ok when its target is missed.
LevelCheck::MadeLevel MakeLevel(const GenerateOptions& options);

// The shipped set as the kit's level-set writer makes it (`levels generate --write-set`).
std::vector<LevelCheck::LevelRecipe> ShippedLevels();

}  // namespace RoadBuild::Puzzle
