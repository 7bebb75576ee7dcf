#pragma once
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "minigames/ParkingJam/puzzle/Generator.h"

namespace ParkingJam::Puzzle {

// One shipped level: its name (the data file's base name) and its generator settings.
struct LevelSpec {
  std::string name;
  GenerateOptions options;
};

// The shipped levels in play order, from a one-car introduction to crowded lots.
const std::vector<LevelSpec>& ShippedLevelSpecs();

// The ParkingJam part of the level collection (included by "LevelCollection"), in play order.
std::string LevelListJson(const std::vector<LevelSpec>& specs);

// Regenerates every shipped level into <contentDir>/Levels/ParkingJam/<name>.txt and writes
// <contentDir>/ParkingJamLevels.json; logs one line per level. False on any failure.
bool WriteLevelSet(const std::filesystem::path& contentDir, std::ostream& log);

// `levels generate --game ParkingJam`: --width W --height H --cars N --obstacles N --long-cars PERCENT
// --min-moves M --max-moves M --seed S --max-boards N --fov DEGREES, or --write-set CONTENT_DIR.
// Prints the level text to out and a summary to err; 0 on success, 1 when nothing was found,
// 2 on bad arguments.
int RunGenerateCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace ParkingJam::Puzzle
