#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "core/levelcheck/LevelSet.h"

namespace GetOut::Puzzle {

// The "levels generate" options for GetOut: --width W --height H --exit-row R --min-moves M
// --seed S --cars N (at most N cars are placed), and optionally --max-moves M, --target-column X,
// --long-cars PERCENT, --max-boards N, --tutorial NAME, --fov DEGREES; and the shipped set.
LevelCheck::Generator MakeGenerator();

// `levels generate --game GetOut ...` (LevelCheck::RunGenerate with MakeGenerator()).
int RunGenerateCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace GetOut::Puzzle
