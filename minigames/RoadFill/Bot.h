#pragma once
// The RoadFill bot: asks the solver for the road, then draws it with one drag through the cell
// centres as seen on screen (press on the start cell, move cell by cell over a few frames,
// release) and waits for the car to drive it.
#include "minigames/RoadFill/RoadFill.h"
#include "minigames/RoadFill/puzzle/Grid.h"

namespace RoadFill {

// The puzzle grid of a level as loaded.
Puzzle::Grid GridOf(const Level& level);
// Registers the bot for "RoadFill.Level".
void RegisterBot();

}  // namespace RoadFill
