/*
 * Connects the board generator to the shared level command: ReadOptions turns flags into
 * GenerateOptions, and MakeGenerator bundles that step with MakeLevel, the usage text and the
 * shipped levels.
 */
#include "minigames/RoadBuild/puzzle/GenerateCommand.h"

#include <algorithm>

#include "minigames/RoadBuild/puzzle/Generator.h"
#include "minigames/RoadBuild/puzzle/LevelSet.h"

namespace RoadBuild::Puzzle {

namespace {

// A missing flag falls back to the value GenerateOptions starts with. The ranges are only a first
// bound: Generate is stricter and throws for sides below 2, for 0 or more than COLOR_COUNT
// colours, and for a minimum of 0 moves or route cells.
GenerateOptions ReadOptions(const LevelCheck::Options& flags) {
  GenerateOptions o;
  constexpr int CELLS = MAX_SIDE * MAX_SIDE;
  o.width = flags.Int("--width", o.width, 1, MAX_SIDE);
  o.height = flags.Int("--height", o.height, 1, MAX_SIDE);
  o.colors = flags.Int("--colors", o.colors, 0, CELLS);
  o.minMoves = flags.Int("--min-moves", o.minMoves, 0, 10'000);
  o.maxMoves = flags.Int("--max-moves", o.maxMoves, 0, 10'000);
  o.minRoute = flags.Int("--min-route", o.minRoute, 0, CELLS);
  o.decoyPercent = flags.Int("--decoys", o.decoyPercent, 0, 100);
  o.teePercent = flags.Int("--tees", o.teePercent, 0, 100);
  o.doubleCurvePercent = flags.Int("--double-curves", o.doubleCurvePercent, 0, 100);
  o.crossPercent = flags.Int("--crossings", o.crossPercent, 0, 100);
  const std::string list = flags.Text("--require", "");
  for (std::size_t at = 0; at < list.size();) {
    // The min turns "not found" into the end of the text; otherwise comma + 1 would wrap to 0 and
    // the loop would start over. "T,,Cross" yields T and Cross, as empty items are dropped. Spaces
    // are kept as part of a name.
    const std::size_t comma = std::min(list.find(',', at), list.size());
    if (comma > at) o.requiredKinds.push_back(list.substr(at, comma - at));
    at = comma + 1;
  }
  o.seed = flags.Seed("--seed", o.seed);
  o.maxBoards = flags.Int("--max-boards", o.maxBoards, 1, 100'000'000);
  o.tutorial = flags.Text("--tutorial", o.tutorial);
  o.fov = flags.PositiveDecimal("--fov", o.fov);
  return o;
}

}  // namespace

LevelCheck::Generator MakeGenerator() {
  LevelCheck::Generator g;
  // These are the names ReadOptions asks for, so a new flag has to be added here, there and in the
  // usage text.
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

}  // namespace RoadBuild::Puzzle
