#pragma once
// The GetOut bot: follows the solver's shortest solution, pressing on a car, dragging along the
// ground and releasing, and waits for each car to settle before the next move.
#include "minigames/GetOut/GetOut.h"
#include "minigames/GetOut/puzzle/Board.h"

namespace GetOut {

// The puzzle board of a level as it stands now.
Puzzle::Board BoardOf(const Level& level);
// Registers the bot for "GetOut.Level".
void RegisterBot();

}  // namespace GetOut
