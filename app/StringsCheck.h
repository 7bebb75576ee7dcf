#pragma once
// `minicars strings check`: every shipped language complete against EN, and every text id that
// content names defined. Exit 0 when all is well, 2 on problems.
#include <ostream>
#include <string>
#include <vector>

namespace App {
int RunStringsCheck(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
}
