#pragma once
// The RoadBuild bot: taps the blocks of the solver's fewest-tap solution as a player would
// (press and release on the block seen on screen), waiting while a block turns and while the
// cars drive home.
#include "minigames/RoadBuild/RoadBuild.h"
#include "minigames/RoadBuild/puzzle/Board.h"

namespace RoadBuild {

// The puzzle board of a level as it stands now (blocks at their current directions).
Puzzle::Board BoardOf(const Level& level);
// Registers the bot for "RoadBuild.Level".
void RegisterBot();

}  // namespace RoadBuild
