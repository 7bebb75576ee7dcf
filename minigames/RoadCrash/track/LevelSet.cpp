/*
 * Holds the ordered table of shipped levels and turns a mode and count into level text with a
 * report line. The generator has two ways in: one builds a level from command options, the other
 * lists a recipe for each table entry. Both end in MakeLevel, but only the shipped recipes fill in
 * a scene.
 */
#include "minigames/RoadCrash/track/LevelSet.h"

namespace RoadCrash::Track {

const std::vector<std::string>& SceneNames() {
  static const std::vector<std::string> names{"RoadCrash", "RoadCrashCanyon", "RoadCrashCity"};
  return names;
}

const std::vector<ShippedEntry>& ShippedLevels() {
  using enum GameMode;
  // An entry's place in this list gives the number in its level name, so inserting one in the
  // middle renumbers all that follow.
  static const std::vector<ShippedEntry> levels{
      {"RoadCrash", {CHASE, 2}},        {"RoadCrash", {HIT, 7}},          {"RoadCrash", {CHASE, 3}},
      {"RoadCrash", {HIT, 10}},         {"RoadCrash", {CHASE, 4}},        {"RoadCrash", {HIT, 13}},
      {"RoadCrash", {CHASE, 5}},        {"RoadCrashCanyon", {HIT, 15}},   {"RoadCrashCanyon", {CHASE, 6}},
      {"RoadCrashCanyon", {HIT, 18}},   {"RoadCrashCanyon", {TIME_ATTACK, 1}}, {"RoadCrashCanyon", {HIT, 19}},
      {"RoadCrashCanyon", {CHASE, 7}},  {"RoadCrashCanyon", {HIT, 21}},   {"RoadCrashCanyon", {CHASE, 8}},
      {"RoadCrashCanyon", {HIT, 24}},   {"RoadCrashCity", {CHASE, 9}},    {"RoadCrashCity", {HIT, 27}},
      {"RoadCrashCity", {CHASE, 10}},   {"RoadCrashCity", {HIT, 30}},     {"RoadCrashCity", {CHASE, 11}},
      {"RoadCrashCity", {HIT, 33}},     {"RoadCrashCity", {CHASE, 12}},   {"RoadCrashCity", {TIME_ATTACK, 2}},
  };
  return levels;
}

// A CHASE level with count 3 gives the text "CHASE 3" with a line end, and the report "CHASE, 3
// rivals".
LevelCheck::MadeLevel MakeLevel(const LevelText& level) {
  const char* what = level.mode == GameMode::CHASE ? " rivals" : level.mode == GameMode::HIT ? " obstacles" : " laps";
  return {true, FormatLevelText(level), std::string(ModeName(level.mode)) + ", " + std::to_string(level.count) + what, ""};
}

LevelCheck::Generator MakeGenerator() {
  LevelCheck::Generator g;
  g.flags = {"--mode", "--count"};
  g.usage = "--mode CHASE|HIT|TIME_ATTACK --count N";
  g.make = [](const LevelCheck::Options& o) {
    LevelText l;
    const std::string mode = o.Text("--mode", "CHASE");
    if (mode == "CHASE") l.mode = GameMode::CHASE;
    else if (mode == "HIT") l.mode = GameMode::HIT;
    else if (mode == "TIME_ATTACK") l.mode = GameMode::TIME_ATTACK;
    else return LevelCheck::MadeLevel{false, "", "", "--mode must be CHASE, HIT or TIME_ATTACK"};
    // The mode has to be settled before the count is read, because the upper bound depends on it:
    // 20 for laps, 40 for rivals or obstacles.
    l.count = o.Int("--count", 3, 1, l.mode == GameMode::TIME_ATTACK ? MAX_LAPS : MAX_TARGETS);
    return MakeLevel(l);
  };
  g.shippedLevels = [] {
    std::vector<LevelCheck::LevelRecipe> levels;
    const auto& all = ShippedLevels();
    for (size_t i = 0; i < all.size(); ++i) {
      // The recipe keeps a copy of the index and looks the entry up when it runs, so it holds no
      // reference to the loop variable. The table is static and outlives it.
      levels.push_back({LevelCheck::LevelName("RoadCrash", static_cast<int>(i) + 1), [i] {
                          const ShippedEntry& e = ShippedLevels()[i];
                          LevelCheck::MadeLevel made = MakeLevel(e.level);
                          made.scene = e.scene;
                          return made;
                        }});
    }
    return levels;
  };
  return g;
}

}  // namespace RoadCrash::Track
