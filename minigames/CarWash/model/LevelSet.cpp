/*
 * Turns a target and a car name into level text, for a single requested level or for the fixed
 * table of levels. Both ways go through MakeLevel, which formats the text and reads it back before
 * reporting success. The table's levels are handed out as recipes that build their text only when
 * called.
 */
#include "minigames/CarWash/model/LevelSet.h"

namespace CarWash::Wash {

// The order matters: the table's scene numbers index this list, and RegisterLevelTools passes the
// names after the first separately.
const std::vector<std::string>& SceneNames() {
  static const std::vector<std::string> names{"CarWash", "CarWashYard", "CarWashNight"};
  return names;
}

const std::vector<ShippedEntry>& ShippedTable() {
  // A third of the set in each bay, each faster on its turntable than the last; the cars take
  // turns, and the target rises through the whole set (each car's body reaches 80 cells or more).
  static const std::vector<ShippedEntry> table{
      {12, "Classic", 0}, {15, "Pickup", 0}, {18, "Classic", 0}, {21, "Sport", 0},
      {24, "Pickup", 0}, {27, "Jeep", 0}, {30, "Classic", 0}, {33, "Sport", 0},
      {36, "Pickup", 1}, {39, "Jeep", 1}, {42, "Classic", 1}, {44, "Sport", 1},
      {47, "Pickup", 1}, {50, "Jeep", 1}, {53, "Classic", 1}, {55, "Sport", 1},
      {58, "Pickup", 2}, {60, "Jeep", 2}, {62, "Classic", 2}, {62, "Sport", 2},
      {65, "Pickup", 2}, {68, "Jeep", 2}, {70, "Classic", 2}, {72, "Jeep", 2},
  };
  return table;
}

LevelCheck::MadeLevel MakeLevel(const LevelText& level) {
  const std::string text = FormatLevelText(level);
  try {
    // Only an exception matters here; the parsed level is dropped. A car name such as "my.car"
    // fails in PlainName and comes back as a reason, with no text.
    LoadLevelText(text, "generated level");
  } catch (const std::exception& e) {
    return {false, "", "", e.what()};
  }
  return {true, text, "target " + std::to_string(level.maxScore) + " cells, car " + level.carName, ""};
}

LevelCheck::Generator MakeGenerator() {
  LevelCheck::Generator g;
  g.flags = {"--target", "--car"};
  g.usage = "--target CELLS --car NAME";
  g.make = [](const LevelCheck::Options& o) {
    LevelText l;
    l.maxScore = o.Int("--target", 20, 1, CELL_COUNT);
    l.carName = o.Text("--car", "Classic");
    return MakeLevel(l);
  };
  g.shippedLevels = [] {
    std::vector<LevelCheck::LevelRecipe> levels;
    const auto& table = ShippedTable();
    for (std::size_t i = 0; i < table.size(); ++i) {
      // Copied so that the recipe's capture outlives this loop.
      const ShippedEntry e = table[i];
      levels.push_back({LevelCheck::LevelName("CarWash", static_cast<int>(i) + 1), [e] {
                          LevelCheck::MadeLevel made = MakeLevel({e.maxScore, e.car});
                          // MakeLevel knows no scene, so it is set afterwards: the ninth entry has
                          // scene 1, CarWashYard.
                          made.scene = SceneNames()[static_cast<std::size_t>(e.scene)];
                          return made;
                        }});
    }
    return levels;
  };
  return g;
}

}  // namespace CarWash::Wash
