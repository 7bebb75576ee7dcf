// A run of one of the program's commands inside the test, with its exit code and what it printed.
#pragma once
#include <sstream>
#include <string>
#include <vector>

#include "app/Play.h"

namespace TestSupport {

struct Outcome {
  int code;
  std::string out, err;
};

// Runs `command` (App::RunPlay, App::RunLevels, ...) on `args`.
template <class Command>
Outcome Run(Command command, const std::vector<std::string>& args) {
  std::ostringstream out, err;
  int code = command(args, out, err);
  return {code, out.str(), err.str()};
}

// `minicars play ARGS --headless`.
inline Outcome Play(std::vector<std::string> args) {
  args.push_back("--headless");
  return Run(App::RunPlay, args);
}

}  // namespace TestSupport
