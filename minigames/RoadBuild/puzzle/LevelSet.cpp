#include "minigames/RoadBuild/puzzle/LevelSet.h"

#include <algorithm>
#include <sstream>
#include <string_view>

namespace RoadBuild::Puzzle {

namespace {

// Every level asks for an exact number of taps, one more than the level before, so that play
// order is difficulty order. Double curves and crossings are asked for where a level names them.
struct Row {
  int width, height, colors, minRoute, decoys, tees, doubleCurves, crossings, moves;
  std::uint32_t seed;
  const char* required;  // kinds the board must show, comma-separated
};

constexpr Row ROWS[] = {
    // One colour on small boards: the first two carry the tutorials.
    {4, 4, 1, 2, 0, 0, 0, 25, 1, 1, ""},
    {4, 4, 1, 3, 20, 0, 0, 25, 2, 2, ""},
    {4, 4, 1, 3, 30, 10, 0, 25, 3, 3, ""},
    {4, 5, 1, 4, 30, 10, 40, 25, 4, 4, "DoubleCurve"},
    {5, 5, 1, 4, 30, 15, 0, 25, 5, 5, ""},
    {5, 5, 1, 5, 40, 15, 30, 25, 6, 6, "DoubleCurve"},
    {5, 5, 1, 6, 40, 20, 0, 25, 7, 7, ""},
    // Two colours: roads cross and compete for lanes.
    {5, 5, 2, 3, 30, 10, 0, 60, 8, 8, "Cross"},
    {5, 6, 2, 3, 30, 15, 30, 25, 9, 9, "DoubleCurve"},
    {5, 6, 2, 4, 30, 15, 0, 25, 10, 10, ""},
    {5, 6, 2, 4, 40, 15, 0, 60, 11, 11, "Cross"},
    {6, 6, 2, 4, 30, 15, 30, 25, 12, 12, "DoubleCurve"},
    {6, 6, 2, 5, 40, 20, 0, 25, 13, 13, ""},
    {6, 6, 2, 5, 40, 20, 0, 60, 14, 14, "Cross"},
    {6, 7, 2, 5, 40, 20, 30, 25, 15, 15, ""},
    {6, 7, 2, 6, 40, 20, 0, 25, 16, 16, ""},
    // Three colours on larger boards.
    {6, 6, 3, 3, 30, 15, 0, 60, 17, 17, "Cross"},
    {6, 7, 3, 4, 30, 15, 30, 25, 18, 18, "DoubleCurve"},
    {6, 7, 3, 4, 40, 15, 0, 25, 19, 19, ""},
    {6, 7, 3, 4, 40, 20, 0, 60, 20, 20, "Cross"},
    {7, 7, 3, 4, 30, 15, 30, 25, 21, 21, "DoubleCurve"},
    {7, 7, 3, 5, 40, 20, 0, 25, 22, 22, ""},
    {7, 7, 3, 5, 40, 20, 30, 60, 23, 23, "Cross,DoubleCurve"},
    {7, 8, 3, 5, 40, 20, 0, 25, 24, 24, ""},
};

}  // namespace

const std::vector<LevelSpec>& ShippedLevelSpecs() {
  static const std::vector<LevelSpec> specs =
      LevelCheck::SpecsFromTable<LevelSpec>("RoadBuild", ROWS, [](const Row& row, int number, GenerateOptions& o) {
        o.width = row.width;
        o.height = row.height;
        o.colors = row.colors;
        o.minRoute = row.minRoute;
        o.decoyPercent = row.decoys;
        o.teePercent = row.tees;
        o.doubleCurvePercent = row.doubleCurves;
        o.crossPercent = row.crossings;
        for (std::string_view kinds = row.required; !kinds.empty();) {
          const std::size_t comma = std::min(kinds.find(','), kinds.size());
          o.requiredKinds.emplace_back(kinds.substr(0, comma));
          kinds.remove_prefix(std::min(comma + 1, kinds.size()));
        }
        o.minMoves = o.maxMoves = row.moves;
        o.seed = row.seed;
        o.tutorial = number <= 2 ? "RoadBuild_" + std::to_string(number) : "none";
      });
  return specs;
}

// Follows the directions in a copy, because a block tapped twice must be waited for at two
// different directions: from 2, first 3, then 0. Each tap in solve must lie on a block of this
// board, as the lookup has no other answer.
std::string TutorialScript(const Board& board, const SolveResult& solve) {
  std::ostringstream t;
  std::vector<int> dirs;
  for (const Block& k : board.blocks) dirs.push_back(k.dir);
  for (const Tap& tap : solve.solution) {
    int& dir = dirs[static_cast<std::size_t>(std::find_if(board.blocks.begin(), board.blocks.end(),
                                                          [&](const Block& k) { return k.x == tap.x && k.y == tap.y; }) -
                                             board.blocks.begin())];
    dir = (dir + 1) % 4;
    // Adding .5 aims the hand at the middle of the cell: x = 2 is written as 2.5.
    t << "ShowHandTap " << tap.x << ".5 " << tap.y << ".5\n";
    t << "Wait Block " << tap.x << ' ' << tap.y << ' ' << dir << '\n';
    t << "HideHand\n";
  }
  return t.str();
}

LevelCheck::MadeLevel MakeLevel(const GenerateOptions& options) {
  const GenerateResult r = Generate(options);
  if (!r.found) return {false, "", "", r.message};
  std::ostringstream summary;
  summary << r.board.width << 'x' << r.board.height << ", " << options.colors << " colours, " << r.board.blocks.size()
          << " blocks, " << r.solve.moves << " taps, " << r.boardsTried << " boards tried (seed " << options.seed << ")";
  LevelCheck::MadeLevel level{true, FormatBoard(r.board), summary.str(), "", {}};
  // A level that names a tutorial brings its script, made from the level's solution.
  if (options.tutorial != "none")
    level.files.push_back({"Tutorials/" + options.tutorial + ".txt", TutorialScript(r.board, r.solve)});
  return level;
}

std::vector<LevelCheck::LevelRecipe> ShippedLevels() { return LevelCheck::Recipes(ShippedLevelSpecs(), MakeLevel); }

}  // namespace RoadBuild::Puzzle
