/*
 * Builds levels for the generator, either one from command options or the whole shipped set. Both
 * ways end in MakeLevel, which formats the values and reads them back, so the reader's bounds are
 * the ones that decide. ShippedLevel and ShippedScene derive everything from the index, so
 * changing SHIPPED_LEVEL_COUNT or the scene names reshapes the whole set.
 */
#include "minigames/RoadChase/model/LevelSet.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace RoadChase::Model {

const std::vector<std::string>& SceneNames() {
  static const std::vector<std::string> names{"RoadChase", "RoadChaseDesert", "RoadChaseNight"};
  return names;
}

const std::string& ShippedScene(int index) { return LevelCheck::SceneInRuns(index, SHIPPED_LEVEL_COUNT, SceneNames()); }

LevelText ShippedLevel(int index) {
  const double t = index / double(SHIPPED_LEVEL_COUNT - 1);
  LevelText l;
  // The first two levels of a scene teach it with chasers that only follow; from then on an angry
  // chaser attacks, ever sooner.
  const int inScene = index % (SHIPPED_LEVEL_COUNT / static_cast<int>(SceneNames().size()));
  // False at indices 0, 1, 8 and 16, with 24 levels in three scenes of 8.
  l.attackable = index >= 2 && !(inScene == 0 && index > 0);
  // Runs from 5 at the first index to 18 at the last; index 8 gives 9.52, rounded to 10.
  l.numHitTargets = static_cast<int>(std::nearbyint(5 + 13 * t));
  // Rounded to quarter seconds, from 4 down to 1.5; index 8 gives 3.13, stored as 3.25.
  l.chaseAngryTime = static_cast<float>(std::nearbyint((4.0 - 2.5 * t) * 4) / 4);
  return l;
}

LevelCheck::MadeLevel MakeLevel(const LevelText& level) {
  // The text read back as the game reads it: a value out of bounds is refused here already.
  try {
    LoadLevelText(FormatLevelText(level), "level");
  } catch (const LevelData::ParseError& e) {
    return {false, "", "", e.what()};
  }
  std::ostringstream summary;
  summary.setf(std::ios::fixed);
  summary.precision(2);
  summary << level.numHitTargets << " wrecks, "
          << (level.attackable ? "angry chasers attack after " : "chasers never attack, angry after ")
          << level.chaseAngryTime << " s";
  return {true, FormatLevelText(level), summary.str(), ""};
}

LevelCheck::Generator MakeGenerator() {
  LevelCheck::Generator g;
  g.flags = {"--targets", "--angry", "--attack"};
  g.usage = "--targets N [--angry SECONDS] [--attack yes|no]";
  g.make = [](const LevelCheck::Options& o) {
    LevelText l;
    l.numHitTargets = o.Int("--targets", 5, 1, MAX_HIT_TARGETS);
    // No upper limit is given here; MakeLevel's read-back applies it.
    l.chaseAngryTime = static_cast<float>(o.PositiveDecimal("--angry", 2));
    l.attackable = o.YesNo("--attack", true);
    return MakeLevel(l);
  };
  g.shippedLevels = [] {
    std::vector<LevelCheck::LevelRecipe> levels;
    for (int i = 0; i < SHIPPED_LEVEL_COUNT; ++i)
      levels.push_back({LevelCheck::LevelName("RoadChase", i + 1), [i] {
                          // The index is captured by copy, so the recipe still makes its own level
                          // after the loop has ended.
                          LevelCheck::MadeLevel made = MakeLevel(ShippedLevel(i));
                          made.scene = ShippedScene(i);
                          return made;
                        }});
    return levels;
  };
  return g;
}

}  // namespace RoadChase::Model
