#include <gtest/gtest.h>

#include "minigames/RoadFill/puzzle/Solver.h"

namespace RoadFill::Puzzle {
namespace {

TEST(RoadFillSolver, FindsTheRoadAndTellsWhetherItIsTheOnlyOne) {
  struct Case {
    const char* text;
    bool solvable;
    bool unique;
    int moves;
  } cases[] = {
      {"3 3 45 0 0 0 211 001 111", true, true, 6},   // a ring with one way round
      {"3 3 45 0 0 0 111 111 112", true, false, 8},  // corner to corner of a full 3x3: several ways
      {"3 3 45 0 0 0 111 121 111", true, false, 8},  // corner to centre: a spiral either way round
      {"2 2 45 0 0 0 12 11", false, false, -1},      // start and end diagonal: colours forbid it
      {"3 1 45 0 1 0 112", false, false, -1},        // the start in the middle of a corridor
      {"4 1 45 0 0 0 1121", false, false, -1},       // the end passed before the last cell
      {"3 3 45 0 0 0 111 111 111", false, false, -1},  // no end cell
  };
  for (const Case& c : cases) {
    Grid g = ParseGridText(c.text);
    SolveResult r = Solve(g);
    SCOPED_TRACE(c.text);
    EXPECT_EQ(r.solvable, c.solvable);
    EXPECT_EQ(r.unique, c.unique);
    EXPECT_EQ(r.moves, c.moves);
    EXPECT_TRUE(r.complete);
    if (r.solvable) {
      EXPECT_TRUE(IsWinning(g, r.solution));
    }
  }
}

TEST(RoadFillSolver, AnExhaustedBudgetIsReportedAsIncomplete) {
  // An open 6x6 board has a great many roads corner to corner's neighbour.
  Grid g = ParseGridText("6 6 45 0 0 0 111111 111111 111111 111111 111111 121111");
  SolveOptions few;
  few.maxPositions = 5;
  SolveResult r = Solve(g, few);
  EXPECT_FALSE(r.complete);
  EXPECT_FALSE(r.unique);
  EXPECT_LE(r.positionsVisited, 6);
  SolveResult all = Solve(g);
  EXPECT_TRUE(all.complete);
  EXPECT_TRUE(all.solvable);
  EXPECT_FALSE(all.unique);
  EXPECT_TRUE(IsWinning(g, all.solution));
}

}  // namespace
}  // namespace RoadFill::Puzzle
