#pragma once
// `minicars save show FILE [--levels NAME,...]`: prints a save file as JSON.
#include <ostream>
#include <string>
#include <vector>

namespace App {
int RunSaveShow(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
}
