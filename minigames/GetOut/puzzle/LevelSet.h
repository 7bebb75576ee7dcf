#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "minigames/GetOut/puzzle/Generator.h"

namespace GetOut::Puzzle {

// One shipped level: its name (also the data file's base name) and the generator settings.
struct LevelSpec {
  std::string name;
  GenerateOptions options;
};

// The shipped levels in play order, from one-move introductions to expert boards.
const std::vector<LevelSpec>& ShippedLevelSpecs();

// Generates one shipped level's data text; throws std::runtime_error if its target is missed.
std::string GenerateLevelText(const LevelSpec& spec);

// The GetOut part of the level collection (an asset the game's "LevelCollection" includes), in play order.
std::string LevelListJson(const std::vector<LevelSpec>& specs);

// Regenerates every shipped level into <contentDir>/Levels/GetOut/<name>.txt and writes
// <contentDir>/GetOutLevels.json; logs one line per level. Returns false on any failure.
bool WriteLevelSet(const std::filesystem::path& contentDir, std::ostream& log);

}  // namespace GetOut::Puzzle
