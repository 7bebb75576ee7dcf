#include "minigames/GetOut/puzzle/GenerateCommand.h"

#include "minigames/GetOut/puzzle/Generator.h"
#include "minigames/GetOut/puzzle/LevelSet.h"

namespace GetOut::Puzzle {

namespace {

GenerateOptions ReadOptions(const LevelCheck::Options& flags) {
  GenerateOptions o;
  o.width = static_cast<int>(flags.Int("--width", o.width));
  o.height = static_cast<int>(flags.Int("--height", o.height));
  o.exitRow = static_cast<int>(flags.Int("--exit-row", (o.height - 1) / 2));
  o.targetColumn = static_cast<int>(flags.Int("--target-column", 0));
  o.cars = static_cast<int>(flags.Int("--cars", o.width * o.height / 3));
  o.minMoves = static_cast<int>(flags.Int("--min-moves", o.minMoves));
  o.maxMoves = static_cast<int>(flags.Int("--max-moves", 0));
  o.seed = static_cast<std::uint32_t>(flags.Int("--seed", o.seed));
  o.longCarPercent = static_cast<int>(flags.Int("--long-cars", o.longCarPercent));
  o.maxBoards = static_cast<int>(flags.Int("--max-boards", o.maxBoards));
  o.tutorial = flags.Text("--tutorial", o.tutorial);
  o.fov = flags.Decimal("--fov", o.fov);
  if (flags.Has("--fov") && o.fov <= 0.0)
    throw LevelCheck::UsageError("--fov expects a positive decimal number, got '" + flags.Text("--fov", "") + "'");
  return o;
}

}  // namespace

LevelCheck::Generator MakeGenerator() {
  LevelCheck::Generator g;
  g.flags = {"--width", "--height", "--exit-row", "--target-column", "--cars", "--min-moves", "--max-moves",
             "--seed", "--long-cars", "--max-boards", "--tutorial", "--fov"};
  g.usage =
      "[--width W] [--height H] [--exit-row R] [--target-column X]\n"
      "       [--cars N] [--min-moves M] [--max-moves M] [--seed S] [--long-cars PERCENT]\n"
      "       [--max-boards N] [--tutorial NAME] [--fov DEGREES]";
  g.make = [](const LevelCheck::Options& flags) { return MakeLevel(ReadOptions(flags)); };
  g.shippedLevels = ShippedLevels;
  return g;
}

int RunGenerateCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return LevelCheck::RunGenerate("GetOut", MakeGenerator(), args, out, err);
}

}  // namespace GetOut::Puzzle
