#include "minigames/ParkingJam/puzzle/LevelSet.h"

#include <sstream>

namespace ParkingJam::Puzzle {

namespace {
// One row of the level table. A lot needs at least one swipe per car; the first levels ask for
// no more, from level 5 on some cars must first be moved out of another's way (`extra` swipes
// beyond one per car), and every level asks for one swipe more than the one before.
struct Row {
  int width, height, cars, obstacles, longCarPercent, extra;
  std::uint32_t seed;
};

constexpr Row ROWS[] = {
    {3, 4, 1, 0, 0, 0, 1},      {3, 4, 2, 0, 0, 0, 2},      {4, 4, 3, 0, 0, 0, 3},
    {4, 5, 4, 1, 0, 0, 4},      {5, 7, 4, 4, 0, 1, 5},      {5, 7, 5, 4, 20, 1, 6},
    {6, 7, 6, 5, 20, 1, 7},     {6, 7, 6, 5, 20, 2, 103},     {7, 8, 8, 6, 20, 1, 9},
    {7, 8, 8, 8, 25, 2, 10},    {7, 8, 9, 8, 25, 2, 11},    {7, 9, 9, 8, 25, 3, 12},
    {7, 9, 10, 9, 25, 3, 13},   {8, 9, 11, 9, 25, 3, 14},   {8, 9, 11, 9, 25, 4, 15},
    {8, 9, 12, 10, 25, 4, 16},  {8, 10, 13, 10, 25, 4, 17}, {8, 10, 14, 10, 25, 4, 18},
    {8, 10, 14, 10, 30, 5, 19}, {9, 10, 15, 11, 30, 5, 20}, {9, 10, 16, 11, 30, 5, 21},
    {9, 11, 17, 12, 30, 5, 22}, {9, 11, 18, 12, 30, 5, 105}, {9, 11, 19, 13, 30, 5, 107},
};
}  // namespace

const std::vector<LevelSpec>& ShippedLevelSpecs() {
  static const std::vector<LevelSpec> specs =
      LevelCheck::SpecsFromTable<LevelSpec>("ParkingJam", ROWS, [](const Row& row, int, GenerateOptions& o) {
        o.width = row.width;
        o.height = row.height;
        o.cars = row.cars;
        o.obstacles = row.obstacles;
        o.longCarPercent = row.longCarPercent;
        o.minMoves = o.maxMoves = row.cars + row.extra;
        o.minExtra = row.extra;
        o.seed = row.seed;
        o.maxBoards = 20000;
        o.climbs = row.extra > 0 ? 1 : 3;  // a lot that needs room-making swipes is rare: take the first
      });
  return specs;
}

LevelCheck::MadeLevel MakeLevel(const GenerateOptions& o) {
  const GenerateResult r = Generate(o);
  if (!r.found) return {false, "", "", r.message};
  const int cars = static_cast<int>(r.lot.Cars().size());
  std::ostringstream summary;
  summary << o.width << 'x' << o.height << " lot, " << cars << " cars, " << r.moves << " swipes (" << r.moves - cars
          << " to make room), " << r.positionsVisited << " positions, " << r.boardsTried << " lots tried (seed "
          << o.seed << ")";
  return {true, FormatLot(r.lot), summary.str(), ""};
}

std::vector<LevelCheck::LevelRecipe> ShippedLevels() { return LevelCheck::Recipes(ShippedLevelSpecs(), MakeLevel); }

namespace {
// Generous bounds: the generator says what it cannot make; these only keep a value from wrapping.
constexpr int MAX_MOVES = 10'000, MAX_BOARDS = 100'000'000;

GenerateOptions ReadOptions(const LevelCheck::Options& flags) {
  GenerateOptions o;
  o.width = flags.Int("--width", o.width, 1, MAX_LOT_SIDE);
  o.height = flags.Int("--height", o.height, 1, MAX_LOT_SIDE);
  o.cars = flags.Int("--cars", o.cars, 0, MAX_LOT_CARS);
  o.obstacles = flags.Int("--obstacles", o.obstacles, 0, MAX_RECORDS);
  o.longCarPercent = flags.Int("--long-cars", o.longCarPercent, 0, 100);
  o.minMoves = flags.Int("--min-moves", o.minMoves, 0, MAX_MOVES);
  o.maxMoves = flags.Int("--max-moves", o.maxMoves, 0, MAX_MOVES);
  o.minExtra = flags.Int("--min-extra", o.minExtra, 0, MAX_MOVES);
  o.seed = flags.Seed("--seed", o.seed);
  o.maxBoards = flags.Int("--max-boards", o.maxBoards, 1, MAX_BOARDS);
  o.climbs = flags.Int("--climbs", o.climbs, 0, MAX_BOARDS);
  o.fov = flags.PositiveDecimal("--fov", o.fov);
  return o;
}
}  // namespace

LevelCheck::Generator MakeGenerator() {
  LevelCheck::Generator g;
  g.flags = {"--width", "--height", "--cars", "--obstacles", "--long-cars", "--min-moves", "--max-moves",
             "--min-extra", "--seed", "--max-boards", "--climbs", "--fov"};
  g.usage =
      "[--width W] [--height H] [--cars N] [--obstacles N] [--long-cars PERCENT]\n"
      "       [--min-moves M] [--max-moves M] [--min-extra E] [--seed S] [--max-boards N] [--climbs N]\n"
      "       [--fov DEGREES]";
  g.make = [](const LevelCheck::Options& flags) { return MakeLevel(ReadOptions(flags)); };
  g.shippedLevels = ShippedLevels;
  return g;
}

}  // namespace ParkingJam::Puzzle
