#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "minigames/ParkingJam/puzzle/Lot.h"

namespace ParkingJam::Puzzle {

struct SolveResult {
  bool solvable = false;
  bool complete = true;                // false when the search stopped at maxPositions
  int moves = -1;                      // fewest swipes that empty the lot, -1 if none
  std::vector<Swipe> solution;         // one shortest swipe list
  std::uint64_t positionsVisited = 0;  // distinct lot states stored
};

// Fewest swipes that drive every car out of the lot: best-first search over lot states, where
// a state is each car's cell along its axis or "gone". A swipe that moves no car is no move.
//
// The road round the lot is not part of the state: a car that reaches the lot's edge counts as
// gone at once. That is sound because on the road a car only ever waits for road cells, ring cars
// have the right of way at merges and the ring never admits more cars than it can clear (see
// Car::MergeIsClear), so every car that drives out reaches the exit; the lot cells it still holds
// while it merges are freed without the player doing anything.
// The lot must pass Validate(); throws std::invalid_argument otherwise.
SolveResult Solve(const Lot& lot, std::size_t maxPositions = 5'000'000);

}  // namespace ParkingJam::Puzzle
