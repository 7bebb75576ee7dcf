#include "minigames/RoadBuild/puzzle/GenerateCommand.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "minigames/RoadBuild/puzzle/Generator.h"
#include "minigames/RoadBuild/puzzle/LevelSet.h"

namespace RoadBuild::Puzzle {

namespace {

GenerateOptions ReadOptions(const LevelCheck::Options& flags) {
  GenerateOptions o;
  o.width = static_cast<int>(flags.Int("--width", o.width));
  o.height = static_cast<int>(flags.Int("--height", o.height));
  o.colors = static_cast<int>(flags.Int("--colors", o.colors));
  o.minMoves = static_cast<int>(flags.Int("--min-moves", o.minMoves));
  o.maxMoves = static_cast<int>(flags.Int("--max-moves", o.maxMoves));
  o.minRoute = static_cast<int>(flags.Int("--min-route", o.minRoute));
  o.decoyPercent = static_cast<int>(flags.Int("--decoys", o.decoyPercent));
  o.teePercent = static_cast<int>(flags.Int("--tees", o.teePercent));
  o.doubleCurvePercent = static_cast<int>(flags.Int("--double-curves", o.doubleCurvePercent));
  o.crossPercent = static_cast<int>(flags.Int("--crossings", o.crossPercent));
  const std::string list = flags.Text("--require", "");
  for (std::size_t at = 0; at < list.size();) {
    const std::size_t comma = std::min(list.find(',', at), list.size());
    if (comma > at) o.requiredKinds.push_back(list.substr(at, comma - at));
    at = comma + 1;
  }
  o.seed = static_cast<std::uint32_t>(flags.Int("--seed", o.seed));
  o.maxBoards = static_cast<int>(flags.Int("--max-boards", o.maxBoards));
  o.tutorial = flags.Text("--tutorial", o.tutorial);
  o.fov = flags.Decimal("--fov", o.fov);
  if (flags.Has("--fov") && o.fov <= 0.0)
    throw LevelCheck::UsageError("--fov expects a positive decimal number, got '" + flags.Text("--fov", "") + "'");
  return o;
}

// The scripts of the tutorials the shipped levels name, each from its level's solution.
bool WriteTutorials(const std::filesystem::path& contentDir, std::ostream& log) {
  std::error_code error;
  std::filesystem::create_directories(contentDir / "Tutorials", error);
  for (const LevelSpec& spec : ShippedLevelSpecs()) {
    if (spec.options.tutorial == "none") continue;
    const GenerateResult r = Generate(spec.options);
    if (!r.found) return false;  // the set was just written from the same settings
    const std::filesystem::path path = contentDir / "Tutorials" / (spec.options.tutorial + ".txt");
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << TutorialScript(r.board, r.solve);
    if (!file) {
      log << "RoadBuild: cannot write " << path.string() << '\n';
      return false;
    }
  }
  return true;
}

}  // namespace

LevelCheck::Generator MakeGenerator() {
  LevelCheck::Generator g;
  g.flags = {"--width", "--height", "--colors", "--min-moves", "--max-moves", "--min-route", "--decoys", "--tees",
             "--double-curves", "--crossings", "--require", "--seed", "--max-boards", "--tutorial", "--fov"};
  g.usage =
      "[--width W] [--height H] [--colors N] [--min-moves M]\n"
      "       [--max-moves M] [--min-route N] [--decoys PERCENT] [--tees PERCENT] [--double-curves PERCENT]\n"
      "       [--crossings PERCENT] [--require KIND,KIND...] [--seed S] [--max-boards N] [--tutorial NAME]\n"
      "       [--fov DEGREES]";
  g.make = [](const LevelCheck::Options& flags) { return MakeLevel(ReadOptions(flags)); };
  g.shippedLevels = ShippedLevels;
  return g;
}

int RunGenerateCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const int code = LevelCheck::RunGenerate("RoadBuild", MakeGenerator(), args, out, err);
  const auto set = std::find(args.begin(), args.end(), "--write-set");
  if (code != 0 || set == args.end() || set + 1 == args.end()) return code;
  return WriteTutorials(*(set + 1), err) ? 0 : 1;
}

}  // namespace RoadBuild::Puzzle
