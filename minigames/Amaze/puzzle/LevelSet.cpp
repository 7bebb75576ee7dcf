/*
 * Turns generator settings into finished level texts, either from command-line flags or from a
 * fixed table of levels. Both routes end in the same function, which runs the generator, formats
 * the maze it found and writes a one-line summary. The table is expanded once into named specs,
 * and those specs paired with that function form the recipes for the shipped set.
 */
#include "minigames/Amaze/puzzle/LevelSet.h"

#include <algorithm>
#include <sstream>

namespace Amaze::Puzzle {

namespace {

// One level: inner size, slides carved, the exact swipe count asked for, and the seed. Counts
// grow through the set so that play order is difficulty order.
struct Row {
  int width, height, slides, moves;
  std::uint32_t seed;
};

// The last row, for example, asks for a 12 by 16 maze carved by 28 slides that needs exactly 25
// swipes, drawn from seed 24.
constexpr Row ROWS[] = {
    {4, 4, 2, 2, 1},     {5, 5, 3, 3, 2},     {5, 5, 4, 4, 3},     {5, 6, 5, 5, 4},
    {6, 6, 6, 6, 5},     {6, 7, 7, 7, 6},     {6, 8, 8, 8, 7},     {7, 8, 9, 9, 8},
    {7, 9, 10, 10, 9},   {7, 9, 11, 11, 10},  {8, 10, 12, 12, 11}, {8, 10, 13, 13, 12},
    {8, 11, 14, 14, 13}, {9, 11, 15, 15, 14}, {9, 12, 16, 16, 15}, {9, 12, 17, 17, 16},
    {10, 12, 18, 18, 17}, {10, 13, 19, 19, 18}, {10, 13, 20, 20, 19}, {11, 14, 21, 21, 20},
    {11, 14, 22, 22, 21}, {11, 15, 24, 23, 22}, {12, 15, 26, 24, 23}, {12, 16, 28, 25, 24},
};

// Generous bounds: the generator says what it cannot make; these only keep a value from wrapping.
constexpr int MAX_MOVES = 10'000, MAX_MAZES = 100'000'000;

GenerateOptions ReadOptions(const LevelCheck::Options& flags) {
  GenerateOptions o;
  o.width = flags.Int("--width", o.width, 1, MAX_SIDE);
  o.height = flags.Int("--height", o.height, 1, MAX_SIDE);
  // Read after the sides because the default depends on them: an 8 by 10 maze gets 18 slides
  // unless the flag says otherwise.
  o.slides = flags.Int("--slides", o.width + o.height, 0, MAX_SIDE * MAX_SIDE);
  o.minMoves = flags.Int("--min-moves", o.minMoves, 0, MAX_MOVES);
  o.maxMoves = flags.Int("--max-moves", 0, 0, MAX_MOVES);
  o.seed = flags.Seed("--seed", o.seed);
  o.maxMazes = flags.Int("--max-mazes", o.maxMazes, 1, MAX_MAZES);
  o.fov = flags.PositiveDecimal("--fov", o.fov);
  return o;
}

}  // namespace

const std::vector<LevelSpec>& ShippedLevelSpecs() {
  static const std::vector<LevelSpec> specs =
      LevelCheck::SpecsFromTable<LevelSpec>("Amaze", ROWS, [](const Row& row, int, GenerateOptions& o) {
        o.width = row.width;
        o.height = row.height;
        o.slides = row.slides;
        // Equal bounds make the count exact: a row with 7 moves asks for a maze whose fewest
        // swipes is 7, not 6 or 8.
        o.minMoves = row.moves;
        o.maxMoves = row.moves;
        o.seed = row.seed;
        o.maxMazes = 20000;
      });
  return specs;
}

LevelCheck::MadeLevel MakeLevel(const GenerateOptions& o) {
  const GenerateResult r = Generate(o);
  // On failure only the generator's message is passed on; the best maze it may have kept is not
  // written out.
  if (!r.found) return {false, "", "", r.message};
  std::ostringstream summary;
  summary << o.width << 'x' << o.height << " maze, " << r.maze.FloorCount() << " floor cells, " << r.moves
          << " swipes, " << r.positions << " positions searched, " << r.mazesTried << " mazes tried (seed " << o.seed
          << ")";
  return {true, FormatMaze(r.maze), summary.str(), ""};
}

std::vector<LevelCheck::LevelRecipe> ShippedLevels() { return LevelCheck::Recipes(ShippedLevelSpecs(), MakeLevel); }

LevelCheck::Generator MakeGenerator() {
  LevelCheck::Generator g;
  g.flags = {"--width", "--height", "--slides", "--min-moves", "--max-moves", "--seed", "--max-mazes", "--fov"};
  g.usage =
      "[--width W] [--height H] [--slides N] [--min-moves M]\n"
      "       [--max-moves M] [--seed S] [--max-mazes N] [--fov DEGREES]";
  g.make = [](const LevelCheck::Options& flags) { return MakeLevel(ReadOptions(flags)); };
  g.shippedLevels = ShippedLevels;
  return g;
}

}  // namespace Amaze::Puzzle
