#pragma once
// `minicars data check`: reads the shipped data tables as the game does and reports problems.
#include <ostream>
#include <string>
#include <vector>

namespace App {
int RunData(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
}
