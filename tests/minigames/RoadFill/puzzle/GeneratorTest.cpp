#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "tests/support/ContentFiles.h"
#include "minigames/RoadFill/puzzle/Generator.h"
#include "minigames/RoadFill/puzzle/LevelSet.h"
#include "minigames/RoadFill/puzzle/Similarity.h"

namespace RoadFill::Puzzle {
namespace {

std::filesystem::path ContentDir() { return TestSupport::ShippedContentDir(); }
std::string ReadFile(const std::filesystem::path& path) { return TestSupport::ReadWholeFile(path); }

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

// The shipped files are what the level table generates, each with one road, rising in the solver
// positions they take, and no two near copies under a turn, a mirror or a shift.
TEST(RoadFillLevels, TheShippedSetIsTheGeneratedSet) {
  const auto& specs = ShippedLevelSpecs();
  ASSERT_GE(specs.size(), 20u);
  std::vector<std::string> names;
  for (const LevelSpec& spec : specs) names.push_back(spec.name);
  EXPECT_EQ(ReadFile(ContentDir() / "RoadFillLevels.json"), LevelCheck::LevelListJson("RoadFill", names));
  std::vector<Grid> boards;
  for (const LevelSpec& spec : specs) {
    SCOPED_TRACE(spec.name);
    const std::string text = ReadFile(ContentDir() / "Levels" / "RoadFill" / (spec.name + ".txt"));
    EXPECT_EQ(text, GenerateLevelText(spec));
    boards.push_back(ParseGridText(text));
    SolveResult r = Solve(boards.back());
    EXPECT_TRUE(r.solvable);
    EXPECT_TRUE(r.unique);
  }
  for (const std::string& problem : SetProblems(boards)) ADD_FAILURE() << problem;
}

// Near copies are found under every turn and mirror and at any shift; other boards are not.
TEST(RoadFillLevels, SharedCellsFindsTurnedMirroredAndShiftedCopies) {
  const Grid a = ParseGridText("4 3 45 0 1 0 1110 1011 2111");
  struct Case {
    const char* text;
    double shared;
  } cases[] = {
      {"4 3 45 0 1 0 1110 1011 2111", 1.0},           // itself
      {"4 3 45 0 2 2 1112 1101 0111", 1.0},           // turned half round
      {"4 3 45 0 1 2 2111 1011 1110", 1.0},           // mirrored top to bottom
      {"3 4 45 0 0 2 211 101 111 110", 1.0},          // a quarter turn
      {"3 4 45 0 0 2 211 101 101 111", 10 / 12.0},    // a quarter turn with two cells changed
      {"5 3 45 0 2 0 01110 01011 02111", 12 / 15.0},  // shifted one column into a wider board
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(SharedCells(a, ParseGridText(c.text)), c.shared, 1e-9) << c.text;
  }
  // Two 5x5 boards that once shipped as levels 7 and 9: 92 % alike after a quarter turn.
  EXPECT_NEAR(SharedCells(ParseGridText("5 5 50 0 4 1 11111 11111 01111 21111 01111"),
                          ParseGridText("5 5 50 0 3 4 11111 11111 11111 11111 11012")),
              0.92, 1e-9);
  std::vector<Grid> copies{ParseGridText("5 5 50 0 4 1 11111 11111 01111 21111 01111"),
                           ParseGridText("5 5 50 0 3 4 11111 11111 11111 11111 11012")};
  const std::vector<std::string> problems = SetProblems(copies);
  ASSERT_FALSE(problems.empty());
  EXPECT_NE(problems.back().find("boards 1 and 2 share 92 %"), std::string::npos) << problems.back();
}

}  // namespace
}  // namespace RoadFill::Puzzle
