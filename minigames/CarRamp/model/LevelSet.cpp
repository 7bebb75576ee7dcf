/*
 * Turns an index or command-line options into a CarRamp level that a car with the design thrust
 * can finish. ShippedLevel picks a boost budget, asks BestFlight how far that carries and sets the
 * target to a share of it. MakeLevel flies the jump again as a gate, so shipped recipes and
 * hand-made levels pass the same test before their text is written.
 */
#include "minigames/CarRamp/model/LevelSet.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace CarRamp::Ramp {

const Layout& ShippedLayout(int index) {
  const auto& all = Layouts();
  // Rounded up so that an uneven set still fits its scenes: 24 levels on 3 layouts give 8 each, so
  // index 7 is in the first and 8 opens the second. ShippedLevel splits the set by its own sum and
  // must agree.
  const int perScene = (SHIPPED_LEVEL_COUNT + static_cast<int>(all.size()) - 1) / static_cast<int>(all.size());
  return all[static_cast<size_t>(std::clamp(index / perScene, 0, static_cast<int>(all.size()) - 1))];
}

LevelText ShippedLevel(int index) {
  const double t = index / double(SHIPPED_LEVEL_COUNT - 1);
  const int scene = std::min(index * 3 / SHIPPED_LEVEL_COUNT, 2), k = index - scene * SHIPPED_LEVEL_COUNT / 3;
  LevelText l;
  // Tenths of a second: each scene opens with more thrust than its flight can use up and then
  // gives less, level by level; the steep harbour ramp's long flights lose it more slowly.
  static constexpr double FIRST_TENTHS[] = {30, 26, 22}, TENTHS_A_LEVEL[] = {1, 1, 0.5};
  // At index 10, scene is 1 and k is 2: 26 - 2 = 24 tenths, or 2.4 s. Half tenths round up, so
  // index 17 goes from 21.5 to 2.2 s.
  l.boostSeconds = static_cast<float>(std::round(FIRST_TENTHS[scene] - TENTHS_A_LEVEL[scene] * k) / 10);
  // The target asks for a rising share of the best jump: an easy half at first, nearly all of
  // it at the end.
  const double share = 0.5 + 0.42 * t;
  // Dropping the fraction keeps the target within reach. Index 0 flies about 56 m on 3 s of boost,
  // and half of that gives 28 m.
  l.targetDistance = std::max(1, static_cast<int>(share * BestFlight(ShippedLayout(index), DESIGN_BOOST_FORCE, l.boostSeconds)));
  return l;
}

float TargetShare(const Layout& layout, const LevelText& level, float boostForce) {
  const float best = BestFlight(layout, boostForce, level.boostSeconds);
  return best > 0 ? level.targetDistance / best : 1e9f;
}

LevelCheck::MadeLevel MakeLevel(const Layout& layout, const LevelText& level) {
  const float best = BestFlight(layout, DESIGN_BOOST_FORCE, level.boostSeconds);
  std::ostringstream summary;
  summary.setf(std::ios::fixed);
  summary.precision(1);
  summary << layout.scene << ": target " << level.targetDistance << " m, boost " << level.boostSeconds
          << " s, best jump " << best << " m";
  if (level.targetDistance > best) return {false, "", "", summary.str() + ": the target lies beyond the best jump"};
  LevelCheck::MadeLevel made{true, FormatLevelText(level), summary.str(), ""};
  made.scene = layout.scene;
  return made;
}

LevelCheck::Generator MakeGenerator() {
  LevelCheck::Generator g;
  g.flags = {"--scene", "--target", "--boost"};
  g.usage = "[--scene CarRamp|CarRampDesert|CarRampHarbour] --target METRES --boost SECONDS";
  g.make = [](const LevelCheck::Options& o) {
    const std::string scene = o.Text("--scene", "CarRamp");
    const Layout* layout = FindLayout(scene);
    if (!layout) return LevelCheck::MadeLevel{false, "", "", "no CarRamp scene \"" + scene + "\""};
    LevelText l;
    l.targetDistance = o.Int("--target", 30, 1, MAX_TARGET_DISTANCE);
    l.boostSeconds = static_cast<float>(o.Decimal("--boost", 2));
    if (l.boostSeconds < 0 || l.boostSeconds > MAX_BOOST_SECONDS)
      return LevelCheck::MadeLevel{false, "", "", "--boost lies outside 0..30 seconds"};
    return MakeLevel(*layout, l);
  };
  g.shippedLevels = [] {
    std::vector<LevelCheck::LevelRecipe> levels;
    // Each recipe copies its index because it may run after the loop has ended; the level is
    // worked out only then.
    for (int i = 0; i < SHIPPED_LEVEL_COUNT; ++i)
      levels.push_back({LevelCheck::LevelName("CarRamp", i + 1), [i] { return MakeLevel(ShippedLayout(i), ShippedLevel(i)); }});
    return levels;
  };
  return g;
}

}  // namespace CarRamp::Ramp
