/*
 * Tests board generation from both ends: small option sets run directly through Generate, and the
 * shipped level table compared with the files in the content directory. Both rely on a seed fully
 * determining the board, so results are compared as formatted text. Boards are also parsed back
 * and judged by the solver.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "minigames/RoadFill/puzzle/Generator.h"
#include "minigames/RoadFill/puzzle/LevelSet.h"

namespace RoadFill::Puzzle {
namespace {

std::filesystem::path ContentDir() {
  // A set but empty variable counts as unset and falls back to the compiled-in path.
  const char* fromEnvironment = std::getenv("MINICARS_CONTENT_DIR");
  return fromEnvironment != nullptr && *fromEnvironment != '\0' ? fromEnvironment : MINICARS_CONTENT_DIR;
}

std::string ReadFile(const std::filesystem::path& path) {
  // Binary mode keeps line endings untouched for the exact comparisons below. A file that cannot
  // be opened reads as empty text, so it shows up as a mismatch.
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST(RoadFillGenerator, MakesTheSameUniqueBoardFromTheSameSeed) {
  for (std::uint32_t seed : {1u, 7u, 42u}) {
    GenerateOptions o;
    o.width = 5;
    o.height = 6;
    o.minHoles = 1;
    o.maxHoles = 3;
    o.seed = seed;
    GenerateResult a = Generate(o), b = Generate(o);
    ASSERT_TRUE(a.found) << a.message;
    EXPECT_EQ(FormatGrid(a.grid), FormatGrid(b.grid));
    // 30 is the 5x6 cell count; cells that are not road are holes.
    const int holes = 30 - a.grid.RoadCount();
    EXPECT_GE(holes, 1);
    EXPECT_LE(holes, 3);
    EXPECT_TRUE(a.solve.unique);
    EXPECT_TRUE(IsWinning(a.grid, a.solve.solution));
    // What the generator writes reads back as the same board.
    Grid again = ParseGridText(FormatGrid(a.grid));
    EXPECT_EQ(again.cells, a.grid.cells);
    EXPECT_EQ(again.start, a.grid.start);
    EXPECT_EQ(again.end, a.grid.end);
  }
}

TEST(RoadFillGenerator, RefusesOptionsWithoutABoardAndReportsAMiss) {
  GenerateOptions o;
  o.width = 1;
  o.height = 1;
  EXPECT_THROW(Generate(o), std::invalid_argument);
  // A valid size again, so the next throw can only come from the reversed hole range.
  o.width = 3;
  o.height = 3;
  o.minHoles = 4;
  o.maxHoles = 2;
  EXPECT_THROW(Generate(o), std::invalid_argument);
  // A full 3x3 board never has a single road, whatever the walk.
  o.minHoles = o.maxHoles = 0;
  o.maxBoards = 200;
  GenerateResult r = Generate(o);
  EXPECT_FALSE(r.found);
  // The whole budget is spent before the miss is reported, through found and message instead of an
  // exception.
  EXPECT_EQ(r.boardsTried, 200);
  EXPECT_NE(r.message.find("unique"), std::string::npos);
}

// The shipped files are what the level table generates, in growing board size, each solvable.
TEST(RoadFillLevels, TheShippedSetIsTheGeneratedSet) {
  const auto& specs = ShippedLevelSpecs();
  ASSERT_GE(specs.size(), 20u);
  EXPECT_EQ(ReadFile(ContentDir() / "RoadFillLevels.json"), LevelListJson(specs));
  int lastCells = 0;
  for (const LevelSpec& spec : specs) {
    SCOPED_TRACE(spec.name);
    const std::string text = ReadFile(ContentDir() / "Levels" / "RoadFill" / (spec.name + ".txt"));
    // Regenerates each level, so a change to what a seed produces fails here until the files are
    // rewritten.
    EXPECT_EQ(text, GenerateLevelText(spec));
    Grid g = ParseGridText(text);
    // Equal sizes may follow each other; only shrinking fails.
    EXPECT_GE(g.width * g.height, lastCells);
    lastCells = g.width * g.height;
    SolveResult r = Solve(g);
    EXPECT_TRUE(r.solvable);
    // Uniqueness is demanded only where the spec asked the generator for it.
    if (spec.options.requireUnique) {
      EXPECT_TRUE(r.unique);
    }
  }
}

}  // namespace
}  // namespace RoadFill::Puzzle
