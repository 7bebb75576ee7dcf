#pragma once
// The reach search as a machine that can stop wherever it first looks at a block whose turn is
// not decided yet, so the solver decides turns only for blocks the road actually reaches.
#include <cstdint>
#include <vector>

#include "minigames/RoadBuild/puzzle/Board.h"

namespace RoadBuild::Puzzle {

class SearchMachine {
 public:
  // Blocks must pass Validate. Sources and sinks are decided; road blocks start undecided
  // unless decided is true (then each keeps its record's direction).
  SearchMachine(const Board& board, bool decided, bool keepRoutes);

  static constexpr int DONE = -1;
  // Runs until the search ends (DONE) or needs the direction of an undecided block (its index).
  int Advance();
  // Fixes block i at direction dir (0..3).
  void Decide(int block, int dir) { rotation[static_cast<std::size_t>(block)] = static_cast<std::int8_t>(dir); }
  int Direction(int block) const { return rotation[static_cast<std::size_t>(block)]; }

  int found = 0;
  std::vector<Route> routes;
  std::vector<int> roadColor;  // per cell, only kept with keepRoutes

 private:
  struct State {
    int x, y, side;
  };
  int Cell(int x, int y) const { return cells[static_cast<std::size_t>(y * width + x)]; }
  int Slot(int x, int y, int side) const { return (y * width + x) * 4 + side; }
  void Trace(int x, int y, int block, int link);

  const Board* board;
  int width, height;
  bool keepRoutes;
  std::vector<int> cells;               // block index per cell, -1 empty
  std::vector<std::int8_t> rotation;    // per block, -1 undecided
  std::vector<std::int8_t> markers;     // colour per (cell, side), -1 none
  std::vector<std::int32_t> backtrack;  // block * 16 + link that led into (cell, side), -1 none
  std::vector<State> stack;
  // The popped state being expanded: its links with start = side, from index `next` on.
  bool expanding = false;
  State current{0, 0, 0};
  int currentBlock = -1;
  int currentColor = -1;
  int next = 0;
};

}  // namespace RoadBuild::Puzzle
