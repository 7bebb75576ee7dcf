#pragma once
// `minicars levels check | solve | generate`: the level designers' tools.
#include <ostream>
#include <string>
#include <vector>

namespace App {
int RunLevels(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
}
