#pragma once
#include <ostream>
#include <string>
#include <vector>

namespace RoadFill::Puzzle {

// `minicars levels generate --game RoadFill ...`: prints one new level's data text, or with
// --write-set CONTENT_DIR regenerates the shipped set. Returns 0, 1 (nothing found) or 2 (usage).
int RunGenerateCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace RoadFill::Puzzle
