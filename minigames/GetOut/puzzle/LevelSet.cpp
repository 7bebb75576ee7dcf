#include "minigames/GetOut/puzzle/LevelSet.h"

#include <sstream>
#include <stdexcept>

namespace GetOut::Puzzle {

namespace {

// One row of the level table. Every level but the last asks for an exact move count
// (min = max) so that play order is difficulty order; the last one takes the hardest board found.
// Seeds are the level number unless another seed reached the target much faster.
struct Row {
  int width;
  int height;
  int exitRow;
  int targetColumn;
  int cars;
  int minMoves;
  int maxMoves;
  std::uint32_t seed;
};

constexpr Row ROWS[] = {
    // Introductions on 5x5: about one more car and one more move per level.
    {5, 5, 2, 0, 1, 1, 1, 1},
    {5, 5, 2, 0, 2, 2, 2, 2},
    {5, 5, 2, 0, 3, 3, 3, 3},
    {5, 5, 2, 0, 5, 4, 4, 4},
    {5, 5, 2, 0, 5, 5, 5, 5},
    {5, 5, 2, 0, 6, 6, 6, 6},
    {5, 5, 2, 0, 7, 7, 7, 7},
    {5, 5, 2, 0, 8, 8, 8, 8},
    // Taller and wider boards.
    {5, 6, 3, 0, 7, 9, 9, 9},
    {6, 6, 2, 0, 8, 10, 10, 10},
    {6, 6, 3, 1, 9, 11, 11, 11},
    {5, 6, 2, 0, 9, 12, 12, 12},
    {6, 6, 2, 0, 10, 13, 13, 13},
    {6, 6, 3, 0, 10, 14, 14, 14},
    {6, 6, 2, 1, 11, 15, 15, 15},
    {5, 6, 3, 0, 9, 15, 15, 16},
    {6, 6, 2, 0, 11, 16, 16, 17},
    {6, 6, 3, 0, 12, 17, 17, 18},
    {6, 6, 2, 0, 11, 18, 18, 19},
    {7, 6, 2, 0, 13, 19, 19, 20},
    {6, 6, 2, 0, 12, 20, 20, 21},
    {6, 7, 3, 0, 12, 21, 21, 22},
    {6, 6, 3, 0, 11, 22, 22, 23},
    {7, 6, 3, 0, 14, 23, 23, 24},
    {6, 7, 3, 0, 13, 24, 24, 25},
    {6, 6, 2, 0, 11, 25, 25, 26},
    // Expert boards on 7x7.
    {7, 7, 3, 0, 16, 26, 26, 27},
    {7, 6, 2, 0, 15, 27, 27, 2804},
    {6, 7, 3, 0, 13, 28, 28, 29},
    {7, 7, 3, 0, 16, 29, 29, 30},
    {7, 7, 3, 0, 17, 30, 30, 31},
    {7, 7, 3, 0, 17, 32, 32, 3201},
    {7, 7, 3, 0, 18, 34, 34, 33},
    {7, 7, 3, 0, 18, 36, 36, 3401},
    {7, 7, 3, 0, 18, 38, 38, 35},
    {7, 7, 3, 0, 18, 40, 40, 36},
    {7, 7, 3, 0, 19, 42, 42, 3704},
    {7, 7, 3, 0, 19, 44, 44, 38},
    {7, 7, 3, 0, 19, 46, 46, 3906},
    {7, 7, 3, 0, 19, 48, 48, 40},
    {7, 7, 3, 0, 19, 50, 50, 4101},
    {7, 7, 3, 0, 19, 52, 52, 4211},
    {7, 7, 3, 0, 19, 60, 0, 4207},
};

}  // namespace

const std::vector<LevelSpec>& ShippedLevelSpecs() {
  static const std::vector<LevelSpec> specs =
      LevelCheck::SpecsFromTable<LevelSpec>("GetOut", ROWS, [](const Row& row, int number, GenerateOptions& o) {
        o.width = row.width;
        o.height = row.height;
        o.exitRow = row.exitRow;
        o.targetColumn = row.targetColumn;
        o.cars = row.cars;
        o.minMoves = row.minMoves;
        o.maxMoves = row.maxMoves;
        o.seed = row.seed;
        // The first two levels carry the introductory tutorials.
        o.tutorial = number <= 2 ? "GetOut_" + std::to_string(number) : "none";
      });
  return specs;
}

LevelCheck::MadeLevel MakeLevel(const GenerateOptions& options) {
  const GenerateResult result = Generate(options);
  if (!result.found) return {false, "", "", result.message};
  std::ostringstream summary;
  summary << options.width << 'x' << options.height << " board, " << result.board.cars.size() << " cars, "
          << result.moves << " moves, " << result.positions << " connected positions, " << result.boardsTried
          << " boards tried (seed " << options.seed << ")";
  return {true, FormatBoard(result.board), summary.str(), ""};
}

std::string GenerateLevelText(const LevelSpec& spec) {
  LevelCheck::MadeLevel level = MakeLevel(spec.options);
  if (!level.ok) throw std::runtime_error(spec.name + ": " + level.error);
  return level.text;
}

std::vector<LevelCheck::LevelRecipe> ShippedLevels() { return LevelCheck::Recipes(ShippedLevelSpecs(), MakeLevel); }

}  // namespace GetOut::Puzzle
