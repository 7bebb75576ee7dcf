#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "minigames/ParkingJam/puzzle/Lot.h"

namespace ParkingJam::Puzzle {

struct SolveResult {
  bool solvable = false;
  bool gaveUp = false;                 // the search stopped at maxPositions: neither solved nor proved hopeless
  int moves = -1;                      // fewest swipes that empty the lot, -1 if none
  std::vector<Swipe> solution;         // one shortest swipe list
  std::uint64_t positionsVisited = 0;  // distinct lot states stored
};

// Fewest swipes that drive every car out of the lot: best-first search over lot states, where
// a state is each car's cell along its axis or "gone". A swipe that moves no car is no move.
//
// The road round the lot is not part of the state: a car that reaches the lot's edge counts as
// gone at once. That is sound because every car that drives out reaches the exit by itself: on
// the road a car only waits for road cells held by the cars ahead of it, and the game lets no car
// onto the road while the cars there would fill more than half of it (Level::RoadHasRoomFor), so
// the queue can never close round the ring and stall. A car waiting at the edge to drive out
// frees its lot cells without the player doing anything.
// The lot must pass Validate(); throws std::invalid_argument otherwise. Lot states take 24 bytes
// each plus their share of the state table (about 32 bytes in all).
SolveResult Solve(const Lot& lot, std::size_t maxPositions = 1'000'000);

}  // namespace ParkingJam::Puzzle
