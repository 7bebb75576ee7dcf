#include "minigames/RoadFill/puzzle/GenerateCommand.h"

#include <algorithm>

#include "minigames/RoadFill/puzzle/Generator.h"
#include "minigames/RoadFill/puzzle/LevelSet.h"

namespace RoadFill::Puzzle {

namespace {

GenerateOptions ReadOptions(const LevelCheck::Options& flags) {
  GenerateOptions o;
  o.width = static_cast<int>(flags.Int("--width", o.width));
  o.height = static_cast<int>(flags.Int("--height", o.height));
  o.minHoles = static_cast<int>(flags.Int("--min-holes", o.minHoles));
  o.maxHoles = static_cast<int>(flags.Int("--max-holes", std::max(o.minHoles, o.maxHoles)));
  o.blocked = static_cast<int>(flags.Int("--blocked", o.blocked));
  o.seed = static_cast<std::uint32_t>(flags.Int("--seed", o.seed));
  o.maxBoards = static_cast<int>(flags.Int("--max-boards", o.maxBoards));
  o.requireUnique = flags.YesNo("--unique", o.requireUnique);
  o.fov = flags.Decimal("--fov", o.fov);
  if (flags.Has("--fov") && o.fov <= 0.0)
    throw LevelCheck::UsageError("--fov expects a positive decimal number, got '" + flags.Text("--fov", "") + "'");
  return o;
}

}  // namespace

LevelCheck::Generator MakeGenerator() {
  LevelCheck::Generator g;
  g.flags = {"--width", "--height", "--min-holes", "--max-holes", "--blocked", "--unique", "--seed", "--max-boards",
             "--fov"};
  g.usage =
      "[--width W] [--height H] [--min-holes N] [--max-holes N]\n"
      "       [--blocked N] [--unique yes|no] [--seed S] [--max-boards N] [--fov DEGREES]";
  g.make = [](const LevelCheck::Options& flags) { return MakeLevel(ReadOptions(flags)); };
  g.shippedLevels = ShippedLevels;
  return g;
}

int RunGenerateCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (std::find(args.begin(), args.end(), "--write-set") != args.end()) {
    std::vector<Grid> boards;
    for (const LevelSpec& spec : ShippedLevelSpecs()) {
      const GenerateResult r = Generate(spec.options);
      if (!r.found) break;  // the kit's writer names the level
      boards.push_back(r.grid);
    }
    if (const std::vector<std::string> problems = SetProblems(boards); !problems.empty()) {
      for (const std::string& problem : problems) err << "RoadFill: " << problem << '\n';
      return 1;
    }
  }
  return LevelCheck::RunGenerate("RoadFill", MakeGenerator(), args, out, err);
}

}  // namespace RoadFill::Puzzle
