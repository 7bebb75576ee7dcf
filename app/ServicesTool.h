#pragma once
// `minicars services`: the publisher services as the game uses them, against the server the
// build names (see the development server): the configuration the game settles on, the
// device's identity and event posts.
#include <ostream>
#include <string>
#include <vector>

namespace App {

int RunServices(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err);

}  // namespace App
