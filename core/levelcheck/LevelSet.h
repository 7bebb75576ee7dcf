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

// A file beside the levels: its path below the content folder ("Tutorials/RoadBuild_1.txt").
struct ExtraFile {
  std::string path;
  std::string text;
};

// One level as a generator made it.
struct MadeLevel {
  bool ok = false;
  std::string text;     // the level data text
  std::string summary;  // the report after the name: "5x5, 1 cars, 1 moves, 3 boards tried"
  std::string error;    // why no level was made, when !ok
  // Further files the level brings (its tutorial script), written with the set.
  std::vector<ExtraFile> files = {};
  // The scene the level plays in ("OvertakeCity"); empty: the game's own scene.
  std::string scene = {};
};

// One level of a shipped set: its name (the data file's base name) and how to make it. Each
// recipe keeps its own seed, so the set is the same however the levels are shared out.
struct LevelRecipe {
  std::string name;
  std::function<MadeLevel()> make;
};

// The recipes of a set from its specs (each with a `name` and the `options` to make it with).
template <class Spec, class Make>
std::vector<LevelRecipe> Recipes(const std::vector<Spec>& specs, Make make) {
  std::vector<LevelRecipe> recipes;
  for (const Spec& spec : specs) recipes.push_back({spec.name, [options = spec.options, make] { return make(options); }});
  return recipes;
}

// "<game>_NN": the name of a set's level `number` (from 1), "GetOut_07".
std::string LevelName(const std::string& game, int number);

// The recipes of a set of `count` levels named "<game>_NN" in order: level `index` (from 0) is
// made by `make(index)`.
std::vector<LevelRecipe> NumberedRecipes(const std::string& game, int count, const std::function<MadeLevel(int)>& make);

// The scene of level `index` (from 0) of a set of `count` levels shared out over `scenes` in
// equal runs, in their order (the last run may be shorter); `scenes` must not be empty.
const std::string& SceneInRuns(int index, int count, const std::vector<std::string>& scenes);

// A shipped set's specs from its table, one a row, named "<game>_NN" in order: `fill(row,
// number, options)` sets the options of level `number` (from 1).
template <class Spec, class Row, std::size_t N, class Fill>
std::vector<Spec> SpecsFromTable(const std::string& game, const Row (&rows)[N], Fill fill) {
  std::vector<Spec> specs(N);
  for (std::size_t i = 0; i < N; ++i) {
    specs[i].name = LevelName(game, static_cast<int>(i) + 1);
    fill(rows[i], static_cast<int>(i) + 1, specs[i].options);
  }
  return specs;
}


// The recipes "<game>_01".."<game>_NN" of a set of `count` levels: level i (from 0) is make(i),
// played in its SceneInRuns of `scenes` when they are named.
std::vector<LevelRecipe> ShippedRecipes(const std::string& game, int count, const std::function<MadeLevel(int index)>& make,
                                        const std::vector<std::string>& scenes = {});


// The list of a set (the level collection includes "<game>Levels"), in play order: each name with
// its scene (`scenes[i]`, or the game's own when that is missing or empty).
std::string LevelListJson(const std::string& game, const std::vector<std::string>& names,
                          const std::vector<std::string>& scenes = {});

// The faults of a set as a whole (two levels alike, an order the grading does not rise in), from
// the made levels in play order; empty when the set may be written.
using SetCheck = std::function<std::vector<std::string>(const std::vector<MadeLevel>& levels)>;

// Makes every level on all cores, then writes <contentDir>/Levels/<game>/<name>.txt a level,
// <contentDir>/<game>Levels.json and the levels' extra files, logging "<name>: <summary>" a level.
// When a level cannot be made or `check` finds faults, nothing is written, each reason is logged
// ("<game>: ...") and the answer is false.
bool WriteLevelSet(const std::string& game, const std::vector<LevelRecipe>& levels,
                   const std::filesystem::path& contentDir, std::ostream& log, const SetCheck& check = nullptr);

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
  // An integer from min to max (so a huge value is refused rather than wrapped).
  int Int(const std::string& flag, int fallback, int min, int max) const;
  std::uint32_t Seed(const std::string& flag, std::uint32_t fallback) const;  // 0 to 4294967295
  double Decimal(const std::string& flag, double fallback) const;
  double PositiveDecimal(const std::string& flag, double fallback) const;  // above 0 (a field of view)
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
  // Optional: the rule the shipped set must meet as a whole, run before it is written.
  SetCheck checkSet;
};

// `levels generate --game GAME [options] | --write-set CONTENT_DIR`: prints the level's data text
// to out and "<game>: <summary>" to err. Returns 0 when made, 1 when no level was found, 2 on
// bad options.
int RunGenerate(const std::string& game, const Generator& generator, const std::vector<std::string>& args,
                std::ostream& out, std::ostream& err);

}  // namespace LevelCheck
