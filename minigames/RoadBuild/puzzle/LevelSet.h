#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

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

// The RoadBuild part of the level collection, in play order.
std::string LevelListJson(const std::vector<LevelSpec>& specs);

// Regenerates <contentDir>/Levels/RoadBuild/<name>.txt for every shipped level, the tutorial
// scripts they name under <contentDir>/Tutorials and <contentDir>/RoadBuildLevels.json.
bool WriteLevelSet(const std::filesystem::path& contentDir, std::ostream& log);

}  // namespace RoadBuild::Puzzle
