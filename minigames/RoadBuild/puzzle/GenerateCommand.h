#pragma once
// `levels generate --game RoadBuild`: one new board from the options, or the shipped set.
#include <ostream>
#include <string>
#include <vector>

#include "core/levelcheck/LevelSet.h"

namespace RoadBuild::Puzzle {

// The options: --width W --height H --colors N --min-moves M --max-moves M --min-route N
// --decoys PERCENT --tees PERCENT --double-curves PERCENT --crossings PERCENT --require KIND,...
// --seed S --max-boards N --tutorial NAME --fov DEGREES; and the shipped set.
LevelCheck::Generator MakeGenerator();


}  // namespace RoadBuild::Puzzle
