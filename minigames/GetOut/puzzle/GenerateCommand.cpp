/*
 * Connects GetOut's level generator to the shared generate command. MakeGenerator bundles the
 * accepted flags, the usage text, a function that makes one level and the shipped set;
 * RunGenerateCommand passes that bundle on with the arguments. Flags become GenerateOptions only
 * when the make function runs.
 */
#include "minigames/GetOut/puzzle/GenerateCommand.h"

#include "minigames/GetOut/puzzle/Generator.h"
#include "minigames/GetOut/puzzle/LevelSet.h"

namespace GetOut::Puzzle {

namespace {

// Generous bounds: the generator says what it cannot make; these only keep a value from wrapping.
constexpr int MAX_MOVES = 10'000, MAX_BOARDS = 100'000'000;

GenerateOptions ReadOptions(const LevelCheck::Options& flags) {
  GenerateOptions o;
  o.width = flags.Int("--width", o.width, 1, MAX_BOARD_SIDE);
  o.height = flags.Int("--height", o.height, 1, MAX_BOARD_SIDE);
  // Width and height must be read before this line and the car count, whose defaults derive from
  // them: 7x7 gives row (7 - 1) / 2 = 3 and 49 / 3 = 16 cars. The upper bound is the largest side,
  // not the chosen height.
  o.exitRow = flags.Int("--exit-row", (o.height - 1) / 2, 0, MAX_BOARD_SIDE - 1);
  o.targetColumn = flags.Int("--target-column", 0, 0, MAX_BOARD_SIDE - 1);
  o.cars = flags.Int("--cars", o.width * o.height / 3, 0, MAX_CARS);
  o.minMoves = flags.Int("--min-moves", o.minMoves, 0, MAX_MOVES);
  o.maxMoves = flags.Int("--max-moves", 0, 0, MAX_MOVES);
  o.seed = flags.Seed("--seed", o.seed);
  o.longCarPercent = flags.Int("--long-cars", o.longCarPercent, 0, 100);
  o.maxBoards = flags.Int("--max-boards", o.maxBoards, 1, MAX_BOARDS);
  o.tutorial = flags.Text("--tutorial", o.tutorial);
  o.fov = flags.PositiveDecimal("--fov", o.fov);
  return o;
}

}  // namespace

LevelCheck::Generator MakeGenerator() {
  LevelCheck::Generator g;
  // Holds the same names ReadOptions asks for; a new option needs an entry here, in the usage text
  // and in ReadOptions.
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
