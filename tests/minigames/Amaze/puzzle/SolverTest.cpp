#include <gtest/gtest.h>

#include <random>

#include "minigames/Amaze/puzzle/Generator.h"
#include "minigames/Amaze/puzzle/Solver.h"

namespace Amaze::Puzzle {
namespace {

// Plays the swipes from the maze's start; true when they paint everything.
bool Replays(const Maze& m, const std::vector<int>& swipes) {
  Position p = StartPosition(m);
  for (std::size_t i = 0; i < swipes.size(); ++i) {
    const int before = p.x * 1000 + p.y;
    ApplySwipe(m, p, swipes[i]);
    // A swipe into a wall wastes a move, unless it is the one that lets the level see the win.
    if (p.x * 1000 + p.y == before && !(i + 1 == swipes.size() && IsPainted(m, p))) return false;
  }
  return IsPainted(m, p);
}

// Depth-limited search over every swipe sequence: the slow, obviously right answer.
bool PaintableWithin(const Maze& m, const Position& p, int depth) {
  if (IsPainted(m, p)) return true;
  if (depth == 0) return false;
  for (int d = 0; d < 4; ++d) {
    if (m.SlideDistance(p.x, p.y, d) == 0) continue;
    Position q = p;
    ApplySwipe(m, q, d);
    if (PaintableWithin(m, q, depth - 1)) return true;
  }
  return false;
}

TEST(AmazeSolver, SmallMazesHaveTheirKnownFewestSwipes) {
  struct Case {
    const char* text;
    int moves;  // -1: no swipes paint it all
  } cases[] = {
      {"4 1 50 0 0 0 1 0000", 1},
      {"4 1 50 0 1 0 1 0000", 2},           // one way, then back over the start cell
      {"3 2 50 0 1 0 1 110 000", 3},        // west, east, north: crossing the start adds nothing
      {"3 3 50 0 1 1 0 111 101 111", 1},    // painted from the outset: the win waits for a swipe
      {"3 3 50 0 0 0 0 010 000 010", -1},   // the car never leaves the left column
      {"3 3 50 0 0 0 0 000 000 000", -1},   // an open room: the car only runs round its edge
  };
  for (const Case& c : cases) {
    const Maze m = ParseMazeText(c.text);
    const SolveResult r = Solve(m);
    EXPECT_EQ(r.moves, c.moves) << c.text;
    EXPECT_EQ(r.solvable, c.moves >= 0) << c.text;
    EXPECT_FALSE(r.gaveUp);
    if (r.solvable) {
      EXPECT_TRUE(Replays(m, r.solution)) << c.text;
    }
  }
}

TEST(AmazeSolver, AgreesWithExhaustiveSearchOnRandomMazes) {
  std::mt19937 rng(42);
  GenerateOptions o;
  for (int i = 0; i < 40; ++i) {
    o.width = 3 + i % 3;
    o.height = 3 + (i / 3) % 3;
    o.slides = 3 + i % 5;
    Maze m = CarveMaze(o, rng);
    // Open a few extra cells so that some mazes are no longer walks (and may be unsolvable).
    for (int k = 0; k < i % 4; ++k) m.SetWall(UniformInt(rng, 0, o.width - 1), UniformInt(rng, 0, o.height - 1), false);
    const SolveResult r = Solve(m);
    if (!r.solvable) {
      EXPECT_FALSE(PaintableWithin(m, StartPosition(m), 9)) << FormatMaze(m);
      continue;
    }
    EXPECT_TRUE(Replays(m, r.solution)) << FormatMaze(m);
    EXPECT_TRUE(PaintableWithin(m, StartPosition(m), r.moves)) << FormatMaze(m);
    if (r.moves > 0) {
      EXPECT_FALSE(PaintableWithin(m, StartPosition(m), r.moves - 1)) << FormatMaze(m);
    }
  }
}

TEST(AmazeSolver, SolvesFromPaintAlreadyOnTheFloorAndGivesUpAtItsBudget) {
  const Maze m = ParseMazeText("3 2 50 0 1 0 1 110 000");
  Position p = StartPosition(m);
  ApplySwipe(m, p, 3);  // the car at the left end, the bottom row half painted
  const SolveResult r = SolveFrom(m, p);
  EXPECT_EQ(r.solution, (std::vector<int>{1, 0}));
  GenerateOptions o;
  o.width = o.height = 6;
  o.minMoves = 6;
  const GenerateResult big = Generate(o);
  ASSERT_TRUE(big.found);
  const SolveResult cut = Solve(big.maze, 3);
  EXPECT_TRUE(cut.gaveUp);
  EXPECT_FALSE(cut.solvable);
}

}  // namespace
}  // namespace Amaze::Puzzle
