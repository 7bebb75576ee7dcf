#include "minigames/Overtake/road/LevelSet.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace Overtake::Road {

namespace {
// Rounds half to even, as the set was first tabled.
float Round(double v) {
  return static_cast<float>(std::nearbyint(v));
}
}  // namespace

const std::vector<std::string>& SceneNames() {
  static const std::vector<std::string> names{"Overtake", "OvertakeCoast", "OvertakeCity"};
  return names;
}

std::string ShippedScene(int index) { return LevelCheck::SceneShare(SceneNames(), SHIPPED_LEVEL_COUNT, index); }

LevelText ShippedLevel(int index) {
  const double t = index / double(SHIPPED_LEVEL_COUNT - 1);
  LevelText l;
  l.tutorial = index == 0 ? "Overtake_1" : "none";
  l.targetOvertake = static_cast<int>(Round(3 + 27 * t));
  l.minRightGap = Round(28 - 20 * t);
  l.maxRightGap = Round(l.minRightGap + 10 - 4 * t);
  // Oncoming traffic from the third level on, ever closer. It closes at the player's and its own
  // speed together (60 units a second and more), so even the densest lane leaves a car-free
  // stretch of well over a second between two oncoming cars.
  if (index >= 2) {
    const double u = (index - 2) / double(SHIPPED_LEVEL_COUNT - 3);
    l.minLeftGap = Round(180 - 70 * u);
    l.maxLeftGap = Round(l.minLeftGap + 20);
  }
  return l;
}

LevelCheck::MadeLevel MakeLevel(const LevelText& level) {
  std::vector<std::string> problems = Validate(level);
  if (!problems.empty()) {
    std::string all;
    for (const std::string& p : problems) all += (all.empty() ? "" : "; ") + p;
    return {false, "", "", all};
  }
  std::ostringstream summary;
  summary.setf(std::ios::fixed);
  summary.precision(1);
  summary << "target " << level.targetOvertake << ", right-lane gaps " << level.minRightGap << "-" << level.maxRightGap;
  if (level.LeftLaneHasCars())
    summary << ", oncoming gaps " << level.minLeftGap << "-" << level.maxLeftGap;
  else
    summary << ", no oncoming traffic";
  return {true, FormatLevelText(level), summary.str(), ""};
}

LevelCheck::Generator MakeGenerator() {
  LevelCheck::Generator g;
  g.flags = {"--target", "--right-min", "--right-max", "--left-min", "--left-max", "--tutorial"};
  g.usage = "--target N --right-min GAP --right-max GAP [--left-min GAP --left-max GAP] [--tutorial NAME]";
  g.make = [](const LevelCheck::Options& o) {
    LevelText l;
    l.tutorial = o.Text("--tutorial", l.tutorial);
    l.targetOvertake = o.Int("--target", 10, 0, 1'000'000);
    l.minRightGap = static_cast<float>(o.Decimal("--right-min", 20));
    l.maxRightGap = static_cast<float>(o.Decimal("--right-max", 30));
    l.minLeftGap = static_cast<float>(o.Decimal("--left-min", -1));
    l.maxLeftGap = static_cast<float>(o.Decimal("--left-max", -1));
    return MakeLevel(l);
  };
  g.shippedLevels = [] {
    return LevelCheck::ShippedRecipes("Overtake", SHIPPED_LEVEL_COUNT, [](int i) { return MakeLevel(ShippedLevel(i)); },
                                      SceneNames());
  };
  return g;
}

}  // namespace Overtake::Road
