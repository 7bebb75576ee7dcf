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

// The shipped levels in play order, from a 3x3 introduction to large boards with one road.
const std::vector<LevelSpec>& ShippedLevelSpecs();

// The level's data text: the generated board with its corner decorations; throws
// std::runtime_error if no board fits the settings.
std::string GenerateLevelText(const LevelSpec& spec);

// The RoadFill part of the level collection, in play order.
std::string LevelListJson(const std::vector<LevelSpec>& specs);

// Regenerates every shipped level into <contentDir>/Levels/RoadFill/<name>.txt and writes
// <contentDir>/RoadFillLevels.json; logs one line per level. Returns false on any failure.
bool WriteLevelSet(const std::filesystem::path& contentDir, std::ostream& log);

}  // namespace RoadFill::Puzzle
