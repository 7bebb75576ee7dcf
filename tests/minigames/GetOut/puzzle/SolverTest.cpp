#include <gtest/gtest.h>

#include "Replay.h"
#include "minigames/GetOut/puzzle/Solver.h"

namespace GetOut::Puzzle {
namespace {

struct SolveCase {
  const char* name;
  const char* text;
  bool solvable;
  int moves;
};

// Test names and failure messages show the case name.
void PrintTo(const SolveCase& c, std::ostream* out) {
  *out << c.name;
}

class SolverTest : public testing::TestWithParam<SolveCase> {};

TEST_P(SolverTest, FindsTheFewestMovesAndALegalSolution) {
  const SolveCase& c = GetParam();
  const Board board = ParseBoardText(c.text);
  const SolveResult result = Solve(board);
  EXPECT_EQ(result.solvable, c.solvable);
  EXPECT_EQ(result.moves, c.moves);
  EXPECT_GE(result.positionsVisited, 1u);
  if (c.solvable) {
    EXPECT_EQ(static_cast<int>(result.solution.size()), c.moves);
    EXPECT_EQ(Testing::CheckSolution(board, result.solution), "");
  } else {
    EXPECT_TRUE(result.solution.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Boards, SolverTest,
                         testing::Values(
                             // Nothing covers the exit row in front of the target: no move needed.
                             SolveCase{"AlreadyClear", "none 6 6 55.0 0 0 2 2 3 0 Car3 5 0 0 Car2 0 0 1 Car2", true, 0},
                             // One vertical car across the exit row; sliding it two cells still counts as one move.
                             SolveCase{"OneBlocker", "none 6 6 55.0 0 0 2 3 2 0 Car2", true, 1},
                             // The Car3 in column 2 can only clear the row by moving up to rows 3-5; the Car2 on row 5
                             // must leave column 2 to the right (the Car2 at its left sits against the edge), which
                             // needs the vertical Car2 in column 4 to step down first: 3 moves, in that order.
                             SolveCase{"ChainOfThree",
                                       "none 6 6 55.0 0 0 2 2 0 0 Car3 2 5 1 Car2 4 4 0 Car2 0 5 3 Car2", true, 3},
                             // A horizontal car in front of the target can never leave the exit row.
                             SolveCase{"HorizontalCarOnExitRow", "none 6 6 55.0 0 0 2 3 2 1 Car2", false, -1},
                             // A Car3 filling a 3-row column cannot move at all.
                             SolveCase{"PinnedCar", "none 4 3 50.0 0 0 1 2 0 0 Car3", false, -1},
                             // A target car on the top row of a non-square grid, away from the left edge.
                             SolveCase{"TargetOnTopRow", "none 7 5 55.0 0 2 4 6 3 2 Car2 5 0 0 Car3", true, 1}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(Solver, GivesUpAtItsPositionBudgetAndSaysSo) {
  const Board board = ParseBoardText("none 6 6 55.0 0 0 2 2 0 0 Car3 2 5 1 Car2 4 4 0 Car2 0 5 3 Car2");
  const SolveResult cut = Solve(board, 3);
  EXPECT_TRUE(cut.gaveUp);
  EXPECT_FALSE(cut.solvable);
  EXPECT_EQ(cut.moves, -1);
  EXPECT_TRUE(cut.solution.empty());
  EXPECT_EQ(cut.positionsVisited, 3u);
  EXPECT_EQ(DescribeUnsolved(cut), "the solver gave up after 3 positions");
  const SolveResult whole = Solve(board);
  EXPECT_FALSE(whole.gaveUp);
  EXPECT_EQ(whole.moves, 3);
  EXPECT_EQ(DescribeUnsolved(Solve(ParseBoardText("none 6 6 55.0 0 0 2 3 2 1 Car2"))), "the board cannot be solved");
}

TEST(Solver, RefusesAnInvalidBoard) {
  EXPECT_THROW(Solve(ParseBoardText("none 6 6 55.0 0 0 2 1 1 0 Car2")), std::invalid_argument);
}

TEST(Solver, ApplyingTheSolutionClearsTheExit) {
  Board board = ParseBoardText("none 6 6 55.0 0 0 2 2 0 0 Car3 2 5 1 Car2 4 4 0 Car2 0 5 3 Car2");
  for (const Move& move : Solve(board).solution) {
    ApplyMove(board, move);
  }
  EXPECT_TRUE(IsExitClear(board));
  EXPECT_EQ(Solve(board).moves, 0);
}

}  // namespace
}  // namespace GetOut::Puzzle
