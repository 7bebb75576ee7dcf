#pragma once
// Command-line reading shared by the subcommands.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace App {

// Most bytes a level file given on the command line is read with (shipped ones are under 1 KB);
// a larger one is refused at once.
constexpr uintmax_t MAX_LEVEL_FILE_BYTES = 1u << 20;

// The content folder: --content-dir, else $MINICARS_CONTENT_DIR, else the source tree's.
std::string DefaultContentDir();

class Args {
 public:
  explicit Args(std::vector<std::string> a) : args(std::move(a)) {}
  bool Flag(const std::string& name);
  // Value after --name; error text set when it is missing.
  std::optional<std::string> Value(const std::string& name);
  // What is left (positional arguments, unknown options).
  std::vector<std::string> Rest() const { return args; }
  std::string error;

 private:
  std::vector<std::string> args;
};

}  // namespace App
