#pragma once
// The shipped Amaze levels: generator settings per level, and the writer that regenerates them.
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "minigames/Amaze/puzzle/Generator.h"

namespace Amaze::Puzzle {

struct LevelSpec {
  std::string name;  // also the data file's base name ("Amaze_01")
  GenerateOptions options;
};

// The shipped levels in play order, from a small first maze to large ones needing many swipes.
const std::vector<LevelSpec>& ShippedLevelSpecs();

// The Amaze level collection (included from "LevelCollection"), in play order.
std::string LevelListJson(const std::vector<LevelSpec>& specs);

// Regenerates every shipped level into <contentDir>/Levels/Amaze/<name>.txt and writes
// <contentDir>/AmazeLevels.json; logs one line per level. False on any failure.
bool WriteLevelSet(const std::filesystem::path& contentDir, std::ostream& log);

// `levels generate --game Amaze`: --width W --height H --slides N --min-moves M [--max-moves M]
// [--seed S] [--max-mazes N] [--fov DEGREES], or --write-set CONTENT_DIR. Prints the level text
// to out and a summary to err; 0 on success, 1 when nothing was found, 2 on bad arguments.
int RunGenerateCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace Amaze::Puzzle
