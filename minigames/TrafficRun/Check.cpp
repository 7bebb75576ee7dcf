// `minicars levels check | generate` for TrafficRun: the route read as the game reads it, the
// templates it spawns exist, a named tutorial exists, and the car reaches its first lane within
// a few seconds; graded by traffic density.
#include <cmath>
#include <nlohmann/json.hpp>
#include <sstream>

#include "core/level/Tutorial.h"
#include "core/levelcheck/Puzzle.h"
#include "core/levelcontent/ContentJson.h"
#include "minigames/TrafficRun/TrafficRun.h"
#include "minigames/TrafficRun/route/LevelSet.h"
#include "platform/engine/Resources.h"

namespace TrafficRun {

namespace {
// The player cars every TrafficRun scene names in its "Player" group, and the templates the level
// spawns by name.
const char* const PLAYER_TEMPLATES[] = {"Prefabs/TrafficRun/Player/Red", "Prefabs/TrafficRun/Player/Yellow"};
const char* const SPAWNED_TEMPLATES[] = {"Prefabs/TrafficRun/Road/CarLane", "Prefabs/TrafficRun/Road/TrainLane",
                                         "Prefabs/TrafficRun/FinishLine", "Prefabs/TrafficRun/TrackAlarm"};

// The slowest player car's top speed, or an error.
std::string SlowestCar(Platform::Resources& resources, float& speed) {
  speed = 1e9f;
  for (const char* path : PLAYER_TEMPLATES) {
    try {
      const nlohmann::json t = nlohmann::json::array({LevelCheck::LoadContentJson(resources, path)});
      const nlohmann::json* c = LevelCheck::FindComponent(t, "TrafficRun.Car");
      if (!c) return std::string(path) + ": no TrafficRun.Car";
      speed = std::min(speed, LevelCheck::NumberField(*c, "maxSpeed", path));
    } catch (const std::exception& e) {
      return e.what();
    }
  }
  if (!(speed > 0)) return "a player car's maxSpeed is not above 0";
  return "";
}

LevelCheck::Verdict Judge(Platform::Resources& resources, const Route::LevelText& l) {
  LevelCheck::Verdict v;
  if (l.tutorial != "none")
    v.problem = Base::CheckTutorialWaits(resources, l.tutorial, [](const std::vector<std::string>&, const std::string&) {
      return std::string("TrafficRun's tutorials have no waits");
    });
  for (const char* path : SPAWNED_TEMPLATES)
    if (v.problem.empty() && !resources.LoadText(std::string(path) + ".json")) v.problem = std::string("no template ") + path;
  float speed = 0;
  if (v.problem.empty()) v.problem = SlowestCar(resources, speed);
  if (!v.problem.empty()) return v;
  if (l.lanes.empty()) {
    v.problem = "no lanes: nothing to cross";
    return v;
  }
  float first = 1e9f;
  for (const Route::Lane& lane : l.lanes) {
    Route::Crossing c;
    if (Route::FirstCrossing(l, lane.z - 2, c)) first = std::min(first, c.distance);
  }
  const float seconds = first / speed;
  if (seconds > Route::MAX_FIRST_CROSSING_SECONDS) {
    std::ostringstream s;
    s.precision(2);
    s << "the car reaches its first lane after " << seconds << " s (at most " << Route::MAX_FIRST_CROSSING_SECONDS
      << " s)";
    v.problem = s.str();
    return v;
  }
  int trains = 0;
  for (const Route::Lane& lane : l.lanes) trains += lane.kind == Route::LaneKind::TRAIN;
  const Route::Lengths lengths = Route::MeasureRoute(l.waypoints, {l.finishX, 0, l.finishZ});
  v.measure = std::round(Route::TrafficDensity(l) * 100) / 100;
  v.details = {{"lanes", l.lanes.size()},
               {"trainLanes", trains},
               {"routeLength", std::round(lengths.totalLength + lengths.endLength)},
               {"firstLaneSeconds", std::round(static_cast<double>(seconds) * 100) / 100}};
  return v;
}
}  // namespace

void RegisterLevelTools() {
  const std::vector<std::string>& scenes = Route::ShippedNames();
  LevelCheck::Register(LevelCheck::Puzzle<Route::LevelText>{
      "TrafficRun", {"traffic density (cars a second over the crossings)", 0}, Route::LoadLevelText, Judge, nullptr,
      Route::MakeGenerator(), scenes});
}

}  // namespace TrafficRun
