/*
 * Produces CarHill levels as text, either one from command options or the whole shipped set. Both
 * ways build a LevelText and pass it to MakeLevel, the one place here that checks the distance and
 * formats the result. MakeGenerator bundles the two routes for the level tools.
 */
#include "minigames/CarHill/model/LevelSet.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace CarHill::Hill {

const std::vector<std::string>& SceneNames() {
  static const std::vector<std::string> names{"CarHill", "CarHillDesert", "CarHillSnow"};
  return names;
}

std::string ShippedScene(int index) { return LevelCheck::SceneInRuns(index, SHIPPED_LEVEL_COUNT, SceneNames()); }

// Index 0 asks for a distance of 380 and index 23, the last, for 380 + 26 * 23 = 978.
LevelText ShippedLevel(int index) {
  LevelText l;
  l.tutorial = index == 0 ? "CarHill_1" : "none";
  // Longer rides level by level; the sceneries' hills grow steeper on top (ShippedScene).
  l.targetDistance = static_cast<float>(380 + 26 * index);
  return l;
}

LevelCheck::MadeLevel MakeLevel(const LevelText& level) {
  // Written as a negated range test so that a NaN distance, which fails both comparisons, is
  // refused too.
  if (!(level.targetDistance >= MIN_TARGET_DISTANCE && level.targetDistance <= MAX_TARGET_DISTANCE)) {
    std::ostringstream what;
    what << "the target distance must be " << MIN_TARGET_DISTANCE << " to " << MAX_TARGET_DISTANCE;
    return {false, "", "", what.str()};
  }
  std::ostringstream summary;
  summary.setf(std::ios::fixed);
  summary.precision(1);
  summary << "target distance " << level.targetDistance;
  return {true, FormatLevelText(level), summary.str(), ""};
}

LevelCheck::Generator MakeGenerator() {
  LevelCheck::Generator g;
  g.flags = {"--target", "--tutorial"};
  g.usage = "--target DISTANCE [--tutorial NAME]";
  g.make = [](const LevelCheck::Options& o) {
    LevelText l;
    l.tutorial = o.Text("--tutorial", l.tutorial);
    l.targetDistance = static_cast<float>(o.Decimal("--target", 300));
    return MakeLevel(l);
  };
  g.shippedLevels = [] {
    return LevelCheck::ShippedRecipes("CarHill", SHIPPED_LEVEL_COUNT, [](int i) { return MakeLevel(ShippedLevel(i)); },
                                      SceneNames());
  };
  return g;
}

}  // namespace CarHill::Hill
