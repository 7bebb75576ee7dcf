#pragma once
// `minicars sounds`: lists the game's sound clips and plays them through the sound system,
// on the SDL audio output (or the null device with --headless, which reports the timings).
#include <ostream>
#include <string>
#include <vector>

namespace App {

int RunSounds(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err);

}  // namespace App
