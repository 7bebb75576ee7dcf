/*
 * Connects the level generator to its command-line flags: MakeGenerator fills a table whose make
 * callback turns flags into GenerateOptions for MakeLevel, and whose checkSet callback parses
 * finished levels back into grids so that SetProblems can judge them as a set.
 */
#include "minigames/RoadFill/puzzle/GenerateCommand.h"

#include <algorithm>

#include "minigames/RoadFill/puzzle/Generator.h"
#include "minigames/RoadFill/puzzle/LevelSet.h"

namespace RoadFill::Puzzle {

namespace {

GenerateOptions ReadOptions(const LevelCheck::Options& flags) {
  // The fallback values come from GenerateOptions itself, so its defaults are not repeated here.
  GenerateOptions o;
  o.width = flags.Int("--width", o.width, 1, MAX_SIDE);
  o.height = flags.Int("--height", o.height, 1, MAX_SIDE);
  o.minHoles = flags.Int("--min-holes", o.minHoles, 0, MAX_SIDE * MAX_SIDE);
  // The fallback rises with the minimum: with a default maximum of 4, giving just --min-holes 9
  // makes the maximum 9, so the range is not empty.
  o.maxHoles = flags.Int("--max-holes", std::max(o.minHoles, o.maxHoles), 0, MAX_SIDE * MAX_SIDE);
  o.blocked = flags.Int("--blocked", o.blocked, 0, MAX_SIDE * MAX_SIDE);
  o.seed = flags.Seed("--seed", o.seed);
  o.maxBoards = flags.Int("--max-boards", o.maxBoards, 1, 100'000'000);
  o.requireUnique = flags.YesNo("--unique", o.requireUnique);
  o.fov = flags.PositiveDecimal("--fov", o.fov);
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
  // The shipped boards must not look alike and must grow harder (the board as the game reads it).
  g.checkSet = [](const std::vector<LevelCheck::MadeLevel>& levels) {
    std::vector<Grid> boards;
    for (const LevelCheck::MadeLevel& level : levels) boards.push_back(ParseGridText(level.text));
    return SetProblems(boards);
  };
  return g;
}

}  // namespace RoadFill::Puzzle
