#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace GetOut::Puzzle {

// The "levels generate" command for GetOut. Options: --width W --height H --exit-row R
// --min-moves M --seed S --cars N (at most N cars are placed), and optionally --max-moves M, --target-column X,
// --long-cars PERCENT, --max-boards N, --tutorial NAME, --fov DEGREES, or --write-set CONTENT_DIR
// to regenerate the shipped level set. Prints the level data text to out and a summary to err;
// returns 0 on success, 1 when no board was found, 2 on bad arguments.
int RunGenerateCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace GetOut::Puzzle
