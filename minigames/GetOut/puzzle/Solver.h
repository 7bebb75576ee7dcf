#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "minigames/GetOut/puzzle/Board.h"

namespace GetOut::Puzzle {

// One move: car `carIndex` slides from grid position (fromX, fromY) to (toX, toY) along its axis.
struct Move {
  int carIndex = 0;
  int fromX = 0;
  int fromY = 0;
  int toX = 0;
  int toY = 0;

  bool operator==(const Move&) const = default;
};

// Positions the solver stores at most by default (about 30 MB); every shipped level needs far fewer.
inline constexpr std::uint64_t DEFAULT_MAX_POSITIONS = 1'000'000;

// What the solver found. moves is -1 when the exit can never be cleared or the search gave up.
struct SolveResult {
  bool solvable = false;
  bool gaveUp = false;                 // the position budget ran out before the search ended
  int moves = -1;                      // fewest moves that leave the exit row clear
  std::vector<Move> solution;          // one shortest move list, empty if unsolvable or already clear
  std::uint64_t positionsVisited = 0;  // distinct positions the search stored
};

// Finds the fewest moves (a car slid any distance counts as one) that clear the exit row in front
// of the target car, which itself never moves. Breadth-first search over all car positions.
// The search stores at most maxPositions positions, then gives up (gaveUp, not solvable).
// The board must pass Validate(); throws std::invalid_argument otherwise (see StateSpace).
SolveResult Solve(const Board& board, std::uint64_t maxPositions = DEFAULT_MAX_POSITIONS);

// One line on an unsolved result: "gave up after N positions" or "cannot be solved".
std::string DescribeUnsolved(const SolveResult& result);

// Applies a move to the board's car; does not check that the move is legal.
void ApplyMove(Board& board, const Move& move);

}  // namespace GetOut::Puzzle
