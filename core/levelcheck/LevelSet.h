#pragma once
// The kit's `levels generate`: a game supplies how to make one level from the command's options
// and the recipes of its shipped set; the kit reads the options, writes the data texts and the
// "<Game>Levels" list the level collection includes, and prints one report line a level.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace LevelCheck {

// One level as a generator made it.
struct MadeLevel {
  bool ok = false;
  std::string text;     // the level data text
  std::string summary;  // the report after the name: "5x5, 1 cars, 1 moves, 3 boards tried"
  std::string error;    // why no level was made, when !ok
};

// One level of a shipped set: its name (the data file's base name) and how to make it. Each
// recipe keeps its own seed, so the set is the same however the levels are shared out.
struct LevelRecipe {
  std::string name;
  std::function<MadeLevel()> make;
};

// The list of a set (the level collection includes "<game>Levels"), in play order.
std::string LevelListJson(const std::string& game, const std::vector<std::string>& names);

// Makes every level on all cores, then writes <contentDir>/Levels/<game>/<name>.txt a level and
// <contentDir>/<game>Levels.json, logging "<name>: <summary>" a level. When a level cannot be
// made, nothing is written, the reason is logged and the answer is false.
bool WriteLevelSet(const std::string& game, const std::vector<LevelRecipe>& levels,
                   const std::filesystem::path& contentDir, std::ostream& log);

// A fault in the command's options; the command prints it with the usage.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The "--flag value" pairs of one command line: every flag takes exactly one value.
class Options {
 public:
  // Throws UsageError for a flag not in `known`, or one without a value.
  Options(const std::vector<std::string>& args, const std::vector<std::string>& known);
  bool Has(const std::string& flag) const { return values_.contains(flag); }
  // The flag's value, or the fallback when it is not given; UsageError when it is no such value.
  std::int64_t Int(const std::string& flag, std::int64_t fallback) const;
  double Decimal(const std::string& flag, double fallback) const;
  std::string Text(const std::string& flag, const std::string& fallback) const;
  bool YesNo(const std::string& flag, bool fallback) const;  // "yes" or "no"

 private:
  std::map<std::string, std::string> values_;
};

// What a game hands the generate command.
struct Generator {
  std::vector<std::string> flags;  // the options `make` reads ("--width", ...)
  std::string usage;               // those options as the usage line shows them
  // One level from the options; throws UsageError, or std::invalid_argument for options that
  // describe no playable level.
  std::function<MadeLevel(const Options& options)> make;
  // The shipped set, made by `--write-set CONTENT_DIR`.
  std::function<std::vector<LevelRecipe>()> shippedLevels;
};

// `levels generate --game GAME [options] | --write-set CONTENT_DIR`: prints the level's data text
// to out and "<game>: <summary>" to err. Returns 0 when made, 1 when no level was found, 2 on
// bad options.
int RunGenerate(const std::string& game, const Generator& generator, const std::vector<std::string>& args,
                std::ostream& out, std::ostream& err);

}  // namespace LevelCheck
