/*
 * Grades levels by how briefly the player may press, and builds them from car counts and gap
 * sizes. Table rows pass through the grading on every scene's street, are sorted from easy to
 * hard, and only then get a scene, so the order doesn't depend on where a level ends up being
 * played. Command-line levels skip the grading, but both routes end in the same range check and
 * text formatting. The sorted set is built on first use and kept for the rest of the run.
 */
#include "minigames/DrivePark/model/LevelSet.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>
#include <stdexcept>

namespace DrivePark::Park {

const std::vector<std::string>& SceneNames() {
  static const std::vector<std::string> names{"DrivePark", "DriveParkDowntown", "DriveParkHarbour"};
  return names;
}

// A scene without its own branch, the first one included, keeps the Street defaults apart from the
// cell length.
Street SceneStreet(const std::string& scene) {
  Street s;
  s.cellLength = 3.4f;
  if (scene == "DriveParkDowntown") {
    s.cellLength = 3.2f, s.numCellPerSide = 6, s.width = 8.4f, s.parkingCarSideDistance = 2.4f;
    s.maxSpeed = 10, s.driftOffsetX = 3.0f, s.driftOffsetZ = 2.2f, s.driftRotateSpeed = 320;
  } else if (scene == "DriveParkHarbour") {
    s.cellLength = 3.6f, s.numCellPerSide = 5, s.width = 10, s.parkingCarSideDistance = 2.8f;
    s.maxSpeed = 11, s.driftOffsetX = 3.6f, s.driftOffsetZ = 2.8f, s.driftRotateSpeed = 300;
  }
  return s;
}

double Difficulty(const LevelText& level, const std::vector<Street>& streets) {
  float tightest = 1e9f;
  // A set, because the press window search is costly and repeated gaps give the same result; the
  // order of the gaps doesn't affect the grade.
  const std::set<int> gaps(level.parkGaps.begin(), level.parkGaps.end());
  for (const Street& street : streets)
    for (int g : gaps) tightest = std::min(tightest, PressWindowSeconds(street, g));
  // One gap with no working press on one street puts the level at the end of the order.
  if (tightest <= 0) return 1e9;
  // Rounded to one decimal: 4 cars over a 0.3 s window give 13.3. Levels that round alike tie.
  return std::round(level.numCars / static_cast<double>(tightest) * 10) / 10;
}

namespace {
LevelText Level(std::initializer_list<int> gaps) {
  LevelText l;
  l.parkGaps = gaps;
  l.numCars = static_cast<int>(l.parkGaps.size());
  return l;
}
}  // namespace

const std::vector<ShippedEntry>& ShippedLevels() {
  static const std::vector<ShippedEntry> levels = [] {
    // Cars to park and their gaps; the scenes are dealt out in turn once the table is in order.
    std::vector<LevelText> table{
        Level({3, 3}),          Level({3, 3, 3}),       Level({3, 3, 3, 3}),    Level({3, 3, 2}),
        Level({3, 2, 2}),       Level({3, 3, 2, 2}),    Level({2, 2, 2}),       Level({3, 2, 2, 2}),
        Level({2, 2, 2, 2}),    Level({3, 2, 2, 2, 2}), Level({2, 2, 2, 2, 2}), Level({2, 2, 2, 2, 2, 2}),
        Level({3, 2, 1}),       Level({2, 2, 1}),       Level({3, 2, 2, 1}),    Level({2, 2, 1, 1}),
        Level({2, 1, 1}),       Level({2, 2, 1, 1, 1}), Level({2, 1, 1, 1}),    Level({1, 1, 1, 1}),
        Level({2, 1, 1, 1, 1}), Level({1, 1, 1, 1, 1}),
    };
    std::vector<Street> streets;
    for (const std::string& scene : SceneNames()) streets.push_back(SceneStreet(scene));
    // Play order is the order of difficulty.
    std::vector<std::pair<double, size_t>> order;
    for (size_t i = 0; i < table.size(); ++i) order.push_back({Difficulty(table[i], streets), i});
    // Stable, so tied levels keep their order in the table.
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<ShippedEntry> set;
    for (size_t i = 0; i < order.size(); ++i)
      set.push_back({SceneNames()[i % SceneNames().size()], table[order[i].second]});
    return set;
  }();
  return levels;
}

// Expects one gap per car, since ReadLevel reads exactly numCars gaps back from the text.
LevelCheck::MadeLevel MakeLevel(const LevelText& level) {
  if (level.numCars < 1 || level.numCars > MAX_CARS) return {false, "", "", "cars to park must be 1 to 50"};
  for (int g : level.parkGaps)
    if (g < 1 || g > MAX_GAP) return {false, "", "", "a gap must be 1 to 16 cells"};
  std::ostringstream summary;
  summary << level.numCars << " cars, gaps";
  for (int g : level.parkGaps) summary << " " << g;
  return {true, FormatLevelText(level), summary.str(), ""};
}

LevelCheck::Generator MakeGenerator() {
  LevelCheck::Generator g;
  g.flags = {"--cars", "--gap", "--last-gap"};
  g.usage = "--cars N --gap CELLS [--last-gap CELLS]";
  g.make = [](const LevelCheck::Options& o) {
    LevelText l;
    l.numCars = o.Int("--cars", 3, 1, MAX_CARS);
    const int first = o.Int("--gap", 2, 1, MAX_GAP);
    const int last = o.Int("--last-gap", first, 1, MAX_GAP);
    l.parkGaps.clear();
    for (int i = 0; i < l.numCars; ++i) {
      // Runs from 0 at the first car to 1 at the last; a lone car takes the first gap and avoids
      // dividing by zero. Five cars from 4 to 2 give 4, 3.5, 3, 2.5, 2, and lround takes halves
      // up: 4 4 3 3 2.
      const double t = l.numCars > 1 ? i / double(l.numCars - 1) : 0;
      l.parkGaps.push_back(static_cast<int>(std::lround(first + (last - first) * t)));
    }
    return MakeLevel(l);
  };
  g.shippedLevels = [] {
    std::vector<LevelCheck::LevelRecipe> recipes;
    const auto& levels = ShippedLevels();
    for (size_t i = 0; i < levels.size(); ++i)
      recipes.push_back({LevelCheck::LevelName("DrivePark", static_cast<int>(i) + 1), [i] {
                           // Looked up when the recipe runs, so the recipe holds just an index,
                           // captured by value because it outlives the loop.
                           const ShippedEntry& e = ShippedLevels()[i];
                           LevelCheck::MadeLevel made = MakeLevel(e.level);
                           made.scene = e.scene;
                           return made;
                         }});
    return recipes;
  };
  return g;
}

}  // namespace DrivePark::Park
