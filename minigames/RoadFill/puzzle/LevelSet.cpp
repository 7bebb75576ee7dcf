#include "minigames/RoadFill/puzzle/LevelSet.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

#include "minigames/RoadFill/puzzle/Similarity.h"

namespace RoadFill::Puzzle {

namespace {

struct Row {
  int width;
  int height;
  int blocked;  // cells closed before the road is walked
  int minHoles;
  int maxHoles;
  std::uint32_t seed;
};

// Play order is the order of the positions the solver visits to find the one road and rule out
// every other, each level at least a tenth above the one before; no two boards share more than
// 68 % of their cells under any turn, mirror or shift (the level set refuses more than 70 %).
// Every board has exactly one road. The seeds were picked from a wide pool of generated boards.
constexpr Row ROWS[] = {
    {3, 3, 2, 2, 3, 1},  // 9 positions
    {3, 4, 3, 3, 4, 2},  // 12 positions
    {3, 4, 1, 1, 2, 1},  // 17 positions
    {4, 5, 3, 3, 4, 8},  // 23 positions
    {5, 6, 9, 9, 11, 7},  // 32 positions
    {4, 4, 0, 0, 1, 6},  // 43 positions
    {5, 7, 6, 6, 8, 4},  // 59 positions
    {5, 5, 0, 0, 2, 4},  // 81 positions
    {6, 8, 7, 7, 10, 8},  // 111 positions
    {6, 7, 8, 8, 11, 9},  // 125 positions
    {6, 6, 8, 8, 10, 6},  // 140 positions
    {7, 8, 8, 8, 11, 13},  // 158 positions
    {4, 6, 0, 0, 1, 1},  // 186 positions
    {7, 7, 7, 7, 10, 16},  // 235 positions
    {6, 7, 9, 9, 12, 1},  // 269 positions
    {8, 8, 9, 9, 13, 63},  // 388 positions
    {7, 7, 7, 7, 10, 7},  // 597 positions
    {5, 6, 0, 0, 2, 3},  // 791 positions
    {6, 8, 3, 3, 6, 33},  // 983 positions
    {7, 8, 6, 6, 9, 12},  // 1665 positions
    {7, 9, 6, 6, 10, 47},  // 3297 positions
    {7, 8, 8, 8, 11, 11},  // 3921 positions
    {6, 7, 0, 0, 3, 7},  // 6631 positions
    {8, 8, 6, 6, 10, 56},  // 12124 positions
};

// Decorations: one above the board (anchor TOP) and one below it (anchor BOTTOM), in turn.
constexpr const char* TOP_DECORATIONS[] = {"Decor/TreesTop", "Decor/HousesTop"};
constexpr const char* BOTTOM_DECORATIONS[] = {"Decor/LampsBottom", "Decor/BushesBottom"};
constexpr int ANCHOR_TOP = 5;
constexpr int ANCHOR_BOTTOM = 7;

}  // namespace

const std::vector<LevelSpec>& ShippedLevelSpecs() {
  static const std::vector<LevelSpec> specs =
      LevelCheck::SpecsFromTable<LevelSpec>("RoadFill", ROWS, [](const Row& row, int, GenerateOptions& o) {
        o.width = row.width;
        o.height = row.height;
        o.minHoles = row.minHoles;
        o.maxHoles = row.maxHoles;
        o.blocked = row.blocked;
        o.seed = row.seed;
        o.requireUnique = true;
      });
  return specs;
}

namespace {

Grid Decorated(const LevelSpec& spec, Grid grid) {
  // The seed, not the list position, picks the scenery. The top changes with each seed and the
  // bottom with every second one, so four seeds in a row show all four pairs: seed 1 gives
  // HousesTop with LampsBottom, seed 2 gives TreesTop with BushesBottom.
  const auto number = static_cast<int>(spec.options.seed);
  grid.decorations.push_back({ANCHOR_TOP, TOP_DECORATIONS[number % 2]});
  grid.decorations.push_back({ANCHOR_BOTTOM, BOTTOM_DECORATIONS[(number / 2) % 2]});
  return grid;
}

}  // namespace

std::vector<std::string> SetProblems(const std::vector<Grid>& boards) {
  std::vector<std::string> problems;
  std::int64_t last = -1;
  for (std::size_t i = 0; i < boards.size(); ++i) {
    const std::int64_t positions = Solve(boards[i]).positionsVisited;
    if (positions <= last) {
      problems.push_back("board " + std::to_string(i + 1) + ": " + std::to_string(positions) +
                         " solver positions, not above the " + std::to_string(last) + " of the board before");
    }
    last = positions;
    for (std::size_t j = 0; j < i; ++j) {
      const double shared = SharedCells(boards[i], boards[j]);
      if (shared > MAX_SHARED_CELLS) {
        problems.push_back("boards " + std::to_string(j + 1) + " and " + std::to_string(i + 1) + " share " +
                           std::to_string(static_cast<int>(shared * 100)) + " % of their cells");
      }
    }
  }
  return problems;
}

// The decorations follow from the seed, so the recipe needs nothing but the settings.
LevelCheck::MadeLevel MakeLevel(const GenerateOptions& options) {
  const GenerateResult result = Generate(options);
  if (!result.found) return {false, "", "", result.message};
  LevelSpec spec;
  spec.options = options;
  std::ostringstream summary;
  summary << options.width << 'x' << options.height << ", " << options.width * options.height - result.grid.RoadCount()
          << " holes, " << result.solve.moves << " moves, " << result.solve.positionsVisited << " positions, "
          << (result.solve.unique ? "one road" : "several roads") << ", " << result.boardsTried << " boards tried (seed "
          << options.seed << ")";
  return {true, FormatGrid(Decorated(spec, result.grid)), summary.str(), ""};
}

std::string GenerateLevelText(const LevelSpec& spec) {
  const LevelCheck::MadeLevel level = MakeLevel(spec.options);
  if (!level.ok) throw std::runtime_error(spec.name + ": " + level.error);
  return level.text;
}

std::vector<LevelCheck::LevelRecipe> ShippedLevels() { return LevelCheck::Recipes(ShippedLevelSpecs(), MakeLevel); }

}  // namespace RoadFill::Puzzle
