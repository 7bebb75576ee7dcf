#pragma once
// The shipped RoadFill levels: the generator settings of each, and the writer of the level files
// and of the "RoadFillLevels" collection.
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "minigames/RoadFill/puzzle/Generator.h"

namespace RoadFill::Puzzle {

// One shipped level: its name (also the data file's base name) and the generator settings.
struct LevelSpec {
  std::string name;
  GenerateOptions options;
};

// The most cells two shipped boards may share under any turn, mirror or shift (SharedCells).
inline constexpr double MAX_SHARED_CELLS = 0.70;

// The shipped levels in play order, each with one road and more solver positions than the last.
const std::vector<LevelSpec>& ShippedLevelSpecs();

// What keeps boards in play order from making a level set: two that share more than
// MAX_SHARED_CELLS, or one whose solver positions do not rise above the board before; one line
// each, empty when they make one. Names the boards by their index from 1.
std::vector<std::string> SetProblems(const std::vector<Grid>& boards);

// The level's data text: the generated board with its corner decorations; throws
// std::runtime_error if no board fits the settings.
std::string GenerateLevelText(const LevelSpec& spec);

// The RoadFill part of the level collection, in play order.
std::string LevelListJson(const std::vector<LevelSpec>& specs);

// Regenerates every shipped level into <contentDir>/Levels/RoadFill/<name>.txt and writes
// <contentDir>/RoadFillLevels.json; logs one line per level. Returns false on any failure.
bool WriteLevelSet(const std::filesystem::path& contentDir, std::ostream& log);

}  // namespace RoadFill::Puzzle
