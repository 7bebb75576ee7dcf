#pragma once
// The RoadFill solver: a search for a road from the start cell over every road cell that ends on
// the end cell (a Hamiltonian path), which also tells whether that road is the only one.
#include <cstdint>
#include <vector>

#include "minigames/RoadFill/puzzle/Grid.h"

namespace RoadFill::Puzzle {

struct SolveOptions {
  std::int64_t maxPositions = 20'000'000;  // search positions before giving up
  int maxSolutions = 2;                    // stop after this many roads (2 is enough to tell uniqueness)
};

struct SolveResult {
  bool solvable = false;
  bool unique = false;    // exactly one road, known only when `complete`
  bool complete = true;   // false when the position budget ran out first
  int solutions = 0;      // roads found, up to maxSolutions
  int moves = -1;         // steps of the road (cells - 1), -1 when no road was found
  std::vector<Cell> solution;  // the first road found, start to end
  std::int64_t positionsVisited = 0;
};

// Searches every road; prunes on checkerboard parity, cells left with fewer than two ways in and
// out, and unvisited cells cut off from the road's head.
SolveResult Solve(const Grid& grid, const SolveOptions& options = {});

}  // namespace RoadFill::Puzzle
