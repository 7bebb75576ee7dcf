#pragma once

#include <string>
#include <vector>

#include "minigames/GetOut/puzzle/Board.h"
#include "minigames/GetOut/puzzle/Solver.h"

namespace GetOut::Puzzle::Testing {

// Plays a move list on its own cell grid, independent of the solver's packed positions. Returns
// an empty string when every move slides one car along its axis over free cells only, the exit
// is clear after the last move and after no earlier one; otherwise what went wrong.
std::string CheckSolution(const Board& board, const std::vector<Move>& moves);

}  // namespace GetOut::Puzzle::Testing
