#pragma once
// The shipped RoadFill levels: the generator settings of each, the rules the set keeps, and the
// recipes the kit's level-set writer makes them from.
#include <string>
#include <vector>

#include "core/levelcheck/LevelSet.h"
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

// One level from the generator settings, with its report line; not ok when no board fits.
LevelCheck::MadeLevel MakeLevel(const GenerateOptions& options);

// The level's data text: the generated board with its corner decorations; throws
// std::runtime_error if no board fits the settings.
std::string GenerateLevelText(const LevelSpec& spec);

// The shipped set as the kit's level-set writer makes it (`levels generate --write-set`).
std::vector<LevelCheck::LevelRecipe> ShippedLevels();

}  // namespace RoadFill::Puzzle
