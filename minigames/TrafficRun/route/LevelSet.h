#pragma once
// TrafficRun's level generator: one level from a route shape and its traffic, and the shipped
// set, which runs from one quiet road to four busy crossings of roads and railways, in three
// route shapes (straight through the city, an S through the country, a zigzag through the port).
#include <string>
#include <vector>

#include "core/levelcheck/LevelSet.h"
#include "minigames/TrafficRun/route/Route.h"

namespace TrafficRun::Route {

inline constexpr int SHIPPED_LEVEL_COUNT = 24;

enum class Shape { STRAIGHT = 0, S_CURVE = 1, ZIGZAG = 2 };

// What a level is made from: its route shape, how many crossings it has (1..4) and a difficulty
// 0..1 that shortens the gaps and raises the speeds.
struct Spec {
  Shape shape = Shape::STRAIGHT;
  int crossings = 1;
  double difficulty = 0;
  bool mirrored = false;
};

// The level a spec describes.
LevelText MakeLevelText(const Spec& spec);

// The shipped levels' names ("TrafficRun_01" ...), each also its scene's name.
const std::vector<std::string>& ShippedNames();
// The shipped level at index 0..SHIPPED_LEVEL_COUNT-1 (play order: rising traffic density).
LevelText ShippedLevel(int index);
// The shape of the shipped level at the index (its scene's scenery follows it).
Shape ShippedShape(int index);

LevelCheck::MadeLevel MakeLevel(const LevelText& level);

// `levels generate --game TrafficRun`: --shape straight|s|zigzag --crossings N --difficulty D,
// and the shipped set.
LevelCheck::Generator MakeGenerator();

}  // namespace TrafficRun::Route
