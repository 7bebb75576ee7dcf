#pragma once
// `levels generate --game RoadFill`: one new board from the options, or the shipped set.
#include <ostream>
#include <string>
#include <vector>

#include "core/levelcheck/LevelSet.h"

namespace RoadFill::Puzzle {

// The options: --width W --height H --min-holes N --max-holes N --blocked N --unique yes|no
// --seed S --max-boards N --fov DEGREES; and the shipped set.
LevelCheck::Generator MakeGenerator();


}  // namespace RoadFill::Puzzle
