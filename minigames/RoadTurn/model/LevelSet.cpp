/*
 * Holds the shipped levels as a table of scenes and queue lengths, and turns those lengths, or
 * ones given with --cars, into checked level text. Both routes go through MakeLevel, which tests
 * the limits before FormatLevelText writes the text; the shipped route then adds the scene's name.
 * Malformed option text throws, while unplayable lengths come back as a result that is not ok.
 */
#include "minigames/RoadTurn/model/LevelSet.h"

#include <sstream>
#include <stdexcept>

namespace RoadTurn::Model {

namespace {
struct Row {
  // Index into SceneNames, so reordering the names there moves levels to other scenes.
  int scene;
  std::vector<int> cars;  // per turn lane, in visiting order
};

// Queues grow within a scene; each next scene's traffic is faster and closer, so its queues start
// shorter again while the traffic met per level keeps rising (levels check prints it).
const std::vector<Row>& Rows() {
  static const std::vector<Row> rows{
      {0, {2}},          {0, {3}},          {0, {2, 2}},       {0, {3, 3}},       {0, {2, 2, 2}},
      {0, {3, 2, 3}},    {0, {3, 3, 3}},    {1, {3, 2}},       {1, {2, 2, 2}},    {1, {3, 2, 2}},
      {1, {2, 2, 2, 2}}, {1, {3, 2, 2, 3}}, {1, {3, 3, 3, 3}}, {1, {4, 3, 3, 4}}, {2, {4, 4, 5}},
      {2, {5, 4, 5}},    {2, {5, 5, 5}},    {2, {6, 5, 5}},    {2, {6, 6, 6}},    {2, {7, 6, 6}},
      {2, {7, 7, 7}},    {2, {8, 8, 8}},
  };
  return rows;
}
}  // namespace

const std::vector<std::string>& SceneNames() {
  static const std::vector<std::string> names{"RoadTurn", "RoadTurnCity", "RoadTurnCoast"};
  return names;
}

int ShippedLevelCount() { return static_cast<int>(Rows().size()); }

LevelText ShippedLevel(int index) {
  LevelText l;
  // at() throws std::out_of_range on a bad index; a negative one wraps to a huge size_t and is
  // caught too.
  l.carCounts = Rows().at(static_cast<size_t>(index)).cars;
  return l;
}

const std::string& ShippedScene(int index) {
  return SceneNames().at(static_cast<size_t>(Rows().at(static_cast<size_t>(index)).scene));
}

LevelCheck::MadeLevel MakeLevel(const LevelText& level) {
  if (level.carCounts.empty() || static_cast<int>(level.carCounts.size()) > MAX_TURN_LANES)
    return {false, "", "", "1 to " + std::to_string(MAX_TURN_LANES) + " turn lanes"};
  for (int c : level.carCounts)
    if (c < 0 || c > MAX_WAITING_CARS)
      return {false, "", "", "0 to " + std::to_string(MAX_WAITING_CARS) + " cars a turn lane"};
  // One queue may be empty as long as another holds cars: 3,0 passes and gives the text "2 3 0".
  if (level.TotalTurn() == 0) return {false, "", "", "no car waits to turn"};
  std::ostringstream summary;
  summary << level.carCounts.size() << " turn lanes, " << level.TotalTurn() << " cars to turn";
  return {true, FormatLevelText(level), summary.str(), ""};
}

LevelCheck::Generator MakeGenerator() {
  LevelCheck::Generator g;
  g.flags = {"--cars"};
  g.usage = "--cars N[,N...] (cars waiting in each turn lane)";
  g.make = [](const LevelCheck::Options& o) {
    LevelText l;
    std::stringstream list(o.Text("--cars", "3"));
    std::string item;
    while (std::getline(list, item, ',')) {
      int n = 0;
      if (!Base::ParseInt(item, n)) throw LevelCheck::UsageError("--cars: \"" + item + "\" is no number");
      if (static_cast<int>(l.carCounts.size()) >= MAX_TURN_LANES)
        throw LevelCheck::UsageError("--cars: at most " + std::to_string(MAX_TURN_LANES) + " turn lanes");
      // The range is left to MakeLevel, so 41 gets through here and is refused there with a
      // reason.
      l.carCounts.push_back(n);
    }
    return MakeLevel(l);
  };
  g.shippedLevels = [] {
    return LevelCheck::NumberedRecipes("RoadTurn", ShippedLevelCount(), [](int i) {
      LevelCheck::MadeLevel made = MakeLevel(ShippedLevel(i));
      // MakeLevel sees only queue lengths, so the scene has to be filled in here.
      made.scene = ShippedScene(i);
      return made;
    });
  };
  return g;
}

}  // namespace RoadTurn::Model
