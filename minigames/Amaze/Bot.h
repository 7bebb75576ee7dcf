#pragma once
// The Amaze bot: reads the maze and paint on screen, plans the fewest swipes with the solver, and
// swipes (press, move past the swipe threshold, release), waiting for each slide to end.
#include "minigames/Amaze/Amaze.h"
#include "minigames/Amaze/puzzle/Solver.h"

namespace Amaze {

// The maze the level read, in the puzzle's inner coordinates, with the car where it now stands.
Puzzle::Maze MazeOf(const Level& level);
// The car's cell and the painted cells as the level shows them now.
Puzzle::Position PositionOf(const Level& level);
// Registers the bot for "Amaze.Level".
void RegisterBot();

}  // namespace Amaze
