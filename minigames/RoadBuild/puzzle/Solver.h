#pragma once

#include <cstdint>
#include <vector>

#include "minigames/RoadBuild/puzzle/Board.h"

namespace RoadBuild::Puzzle {

// One tap: the road block at cell (x, y) turns a quarter turn clockwise.
struct Tap {
  int x = 0;
  int y = 0;
  bool operator==(const Tap&) const = default;
};

struct SolveResult {
  bool solvable = false;
  bool budgetExceeded = false;          // the search stopped before it could decide
  int moves = -1;                       // fewest taps that solve the board
  std::vector<Tap> solution;            // those taps, block by block in the order the road reaches them
  std::vector<int> turns;               // quarter turns per block record
  std::uint64_t positionsVisited = 0;   // search nodes: one per decided block direction
};

inline constexpr std::uint64_t DEFAULT_POSITION_BUDGET = 20000000;

// Fewest taps after which every sink is reached by road of its own colour. Taps on one block
// commute, so a solution is a number of quarter turns (0 .. period - 1) per block. Iterative
// deepening on the number of taps; within a bound the reach search runs and each block gets its
// turn only when the road first reaches it, so blocks no road reaches are never tried.
// The board must pass Validate.
SolveResult Solve(const Board& board, std::uint64_t positionBudget = DEFAULT_POSITION_BUDGET);

// The board with the taps applied to its records' directions.
Board ApplyTaps(const Board& board, const std::vector<Tap>& taps);

}  // namespace RoadBuild::Puzzle
