#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace RoadBuild::Puzzle {

// "levels generate --game RoadBuild": --width W --height H --colors N --min-moves M
// [--max-moves M] [--min-route N] [--decoys PERCENT] [--tees PERCENT] [--seed S]
// [--max-boards N] [--tutorial NAME] [--fov DEGREES], or --write-set CONTENT_DIR to regenerate
// the shipped set. Prints the level text to out and a summary to err; 0 on success, 1 when no
// board was found, 2 on bad arguments.
int RunGenerateCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace RoadBuild::Puzzle
