// `minicars levels check | generate` for RoadCrash: the two tokens read as the game reads them,
// and every RoadCrash track drivable: its waypoints make a loop, the offsets cars and obstacles
// take fit its width, the start/finish line and the speed pads are triggers, the templates the
// level spawns exist, and the first rival, obstacle or line comes into view within 3 s.
#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <sstream>

#include "core/levelcheck/Puzzle.h"
#include "core/levelcontent/ContentJson.h"
#include "minigames/RoadCrash/RoadCrash.h"
#include "minigames/RoadCrash/track/LevelSet.h"
#include "platform/engine/Resources.h"

namespace RoadCrash {

namespace {
using nlohmann::json;

// Nearer than this (along the loop) a rival, obstacle or the line is in plain view.
constexpr float VIEW_DISTANCE = 30;
// Longest wait for the first thing to do, seconds.
constexpr float MAX_FIRST_SECONDS = 3;

struct Problem : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Calls visit(object, component) for every component of `type` under `objects`, with the
// object's position summed over its parents (the tracks' groups carry no rotation or scale).
template <class Visit>
void ForEachComponent(const json& objects, const std::string& type, Vector3 origin, Visit&& visit) {
  if (!objects.is_array()) return;
  for (const auto& o : objects) {
    if (!o.is_object()) continue;
    Vector3 at = origin;
    if (auto p = o.find("position"); p != o.end() && p->is_array() && p->size() == 3 && (*p)[0].is_number())
      at += Vector3{(*p)[0].get<float>(), (*p)[1].get<float>(), (*p)[2].get<float>()};
    if (auto c = o.find("components"); c != o.end() && c->is_array())
      for (const auto& component : *c)
        if (component.is_object() && component.value("type", "") == type) visit(o, component, at);
    if (auto children = o.find("children"); children != o.end()) ForEachComponent(*children, type, at, visit);
  }
}

// The object of `id` among `objects` and their children, or null.
const json* FindObject(const json& objects, const std::string& id) {
  if (!objects.is_array()) return nullptr;
  for (const auto& o : objects) {
    if (!o.is_object()) continue;
    if (o.value("id", "") == id) return &o;
    if (auto children = o.find("children"); children != o.end())
      if (const json* found = FindObject(*children, id)) return found;
  }
  return nullptr;
}

const json* FindObjectIn(const json& object, const std::string& id) {
  if (object.value("id", "") == id) return &object;
  auto children = object.find("children");
  return children == object.end() ? nullptr : FindObject(*children, id);
}

std::vector<std::string> Names(const json& component, const char* field, const std::string& file) {
  std::vector<std::string> names;
  for (const auto& n : component.value(field, json::array()))
    if (n.is_string()) names.push_back(n.get<std::string>());
  if (names.empty()) throw Problem(file + ": no \"" + field + "\"");
  return names;
}

bool HasTrigger(const json& object) {
  for (const auto& c : object.value("components", json::array()))
    if (c.is_object() && c.value("type", "") == "BoxCollider" && c.value("isTrigger", false)) return true;
  return false;
}

// What a scene sets that decides how long its levels take.
struct SceneFacts {
  float length = 0;          // of the loop
  float playerSpeed = 0;     // the slowest player car's top speed
  float rivalSpeed = 0;      // the fastest rival's top speed
  float playerStart = 0, rivalStart = 0, rivalGap = 0, obstacleStart = 0, obstacleGap = 0;
};

// The car templates' slowest (or fastest) top speed; each car's offsets must fit the road.
float CarSpeeds(Platform::Resources& resources, const std::vector<std::string>& names, const char* type, float halfWidth,
                bool fastest) {
  float speed = fastest ? 0 : 1e9f;
  for (const std::string& name : names) {
    const std::string path = "Prefabs/RoadCrash/" + name;
    const json t = json::array({LevelCheck::LoadContentJson(resources, path)});
    bool found = false;
    ForEachComponent(t, type, {}, [&](const json&, const json& car, Vector3) {
      found = true;
      const float top = LevelCheck::NumberField(car, "topSpeed", path);
      if (!(top > 0)) throw Problem(path + ": topSpeed must be above 0");
      speed = fastest ? std::max(speed, top) : std::min(speed, top);
      if (std::fabs(LevelCheck::NumberField(car, "minOffsetX", path)) > halfWidth || std::fabs(LevelCheck::NumberField(car, "maxOffsetX", path)) > halfWidth)
        throw Problem(path + ": its offsets leave the road");
    });
    if (!found) throw Problem(path + ": no " + type);
  }
  return speed;
}

SceneFacts ReadScene(Platform::Resources& resources, const std::string& scene) {
  const std::string file = "Scenes/" + scene;
  const json j = LevelCheck::LoadContentJson(resources, file);
  const json objects = j.value("objects", json::array());
  const json* level = nullptr;
  ForEachComponent(objects, "RoadCrash.Level", {}, [&](const json&, const json& c, Vector3) { level = &c; });
  if (!level) throw Problem(file + ": no RoadCrash.Level");
  // The track: the waypoint children in order make the loop.
  std::vector<Vector3> waypoints;
  float width = 0;
  ForEachComponent(objects, "RoadCrash.WaypointPath", {}, [&](const json& o, const json& c, Vector3 at) {
    width = LevelCheck::NumberField(c, "width", file);
    const std::string root = c.value("waypointRoot", "");
    const json* r = root.size() > 1 ? FindObjectIn(o, root.substr(1)) : nullptr;
    if (!r) throw Problem(file + ": the WaypointPath has no waypointRoot");
    Vector3 base = at;
    if (r != &o)
      if (auto p = r->find("position"); p != r->end() && p->is_array() && p->size() == 3)
        base += Vector3{(*p)[0].get<float>(), (*p)[1].get<float>(), (*p)[2].get<float>()};
    for (const auto& w : r->value("children", json::array())) {
      Vector3 p = base;
      if (auto q = w.find("position"); q != w.end() && q->is_array() && q->size() == 3)
        p += Vector3{(*q)[0].get<float>(), (*q)[1].get<float>(), (*q)[2].get<float>()};
      waypoints.push_back(p);
    }
  });
  if (waypoints.empty()) throw Problem(file + ": no RoadCrash.WaypointPath with waypoints");
  Track::Loop loop;
  try {
    loop = Track::BuildLoop(waypoints, file);
  } catch (const Track::TrackError& e) {
    throw Problem(e.what());
  }
  if (!(width >= 4)) throw Problem(file + ": the road is narrower than 4");
  const float half = width / 2;
  // Triggers: the start/finish line and at least one speed pad under the pad root.
  int lines = 0, pads = 0;
  ForEachComponent(objects, "RoadCrash.StartFinishLine", {}, [&](const json& o, const json&, Vector3) {
    if (!HasTrigger(o)) throw Problem(file + ": the start/finish line is no trigger");
    ++lines;
  });
  if (lines != 1) throw Problem(file + ": it needs one start/finish line, it has " + std::to_string(lines));
  const std::string padRoot = level->value("speedPadRoot", "");
  const json* root = padRoot.size() > 1 ? FindObject(objects, padRoot.substr(1)) : nullptr;
  if (!root) throw Problem(file + ": no speedPadRoot");
  ForEachComponent(root->value("children", json::array()), "RoadCrash.SpeedPad", {}, [&](const json& o, const json&, Vector3) {
    if (!HasTrigger(o)) throw Problem(file + ": a speed pad is no trigger");
    ++pads;
  });
  if (pads == 0) throw Problem(file + ": no speed pads under the speedPadRoot");
  for (const auto& x : level->value("aiCarOffsetXs", json::array()))
    if (!x.is_number() || std::fabs(x.get<float>()) > half) throw Problem(file + ": a rival offset leaves the road");
  if (std::fabs(LevelCheck::NumberField(*level, "crashObjectOffsetXMin", file)) > half ||
      std::fabs(LevelCheck::NumberField(*level, "crashObjectOffsetXMax", file)) > half)
    throw Problem(file + ": an obstacle offset leaves the road");
  for (const std::string& name : Names(*level, "crashObjectNames", file)) {
    const json t = json::array({LevelCheck::LoadContentJson(resources, "Prefabs/RoadCrash/" + name)});
    bool found = false;
    ForEachComponent(t, "RoadCrash.CrashObject", {}, [&](const json&, const json&, Vector3) { found = true; });
    if (!found) throw Problem("Prefabs/RoadCrash/" + name + ": no RoadCrash.CrashObject");
  }
  const std::string crosshair = level->value("crosshairTemplate", "");
  if (crosshair.empty() || !resources.LoadText(crosshair + ".json")) throw Problem(file + ": no crosshairTemplate");
  SceneFacts s;
  s.length = loop.totalDistance;
  s.playerSpeed = CarSpeeds(resources, Names(*level, "playerCarNames", file), "RoadCrash.PlayerCar", half, false);
  s.rivalSpeed = CarSpeeds(resources, Names(*level, "aiCarNames", file), "RoadCrash.AICar", half, true);
  if (!(s.playerSpeed > s.rivalSpeed)) throw Problem(file + ": the player's car is no faster than the rivals");
  s.playerStart = LevelCheck::NumberField(*level, "playerStartDistance", file);
  s.rivalStart = LevelCheck::NumberField(*level, "aiCarStartDistance", file);
  s.rivalGap = LevelCheck::NumberField(*level, "aiCarGap", file);
  s.obstacleStart = LevelCheck::NumberField(*level, "crashObjectStartDistance", file);
  s.obstacleGap = LevelCheck::NumberField(*level, "crashObjectGap", file);
  return s;
}

// The gap ahead from the player's start to a path distance, round the loop.
float AheadOfStart(const SceneFacts& s, float distance) {
  float gap = std::fmod(distance - s.playerStart, s.length);
  if (gap < 0) gap += s.length;
  return gap;
}

// Seconds until the first thing to do is in view, and the estimated seconds of the whole level.
void Estimate(const SceneFacts& s, const Track::LevelText& l, float& first, float& total) {
  float gap = 0, closing = s.playerSpeed, rest = 0;
  switch (l.mode) {
    case Track::GameMode::CHASE:
      gap = AheadOfStart(s, s.rivalStart);
      closing = s.playerSpeed - s.rivalSpeed;
      rest = s.rivalGap * static_cast<float>(l.count - 1);
      break;
    case Track::GameMode::HIT:
      gap = AheadOfStart(s, s.obstacleStart);
      rest = s.obstacleGap * static_cast<float>(l.count - 1);
      break;
    case Track::GameMode::TIME_ATTACK:
      gap = AheadOfStart(s, 0);
      rest = s.length * static_cast<float>(l.count);
      break;
  }
  first = std::max(0.0f, gap - VIEW_DISTANCE) / closing;
  total = (gap + rest) / closing;
}

LevelCheck::Verdict Judge(Platform::Resources& resources, const Track::LevelText& l) {
  LevelCheck::Verdict v;
  float slowest = 0, firstWorst = 0;
  json seconds = json::object();
  for (const std::string& scene : Track::SceneNames()) {
    SceneFacts s;
    try {
      s = ReadScene(resources, scene);
    } catch (const std::runtime_error& e) {  // a Problem, or a content file the kit could not read
      v.problem = e.what();
      return v;
    }
    float first = 0, total = 0;
    Estimate(s, l, first, total);
    if (first > MAX_FIRST_SECONDS) {
      std::ostringstream what;
      what.setf(std::ios::fixed);
      what.precision(1);
      what << "in scene " << scene << " the first thing to do comes into view after " << first << " s (at most "
           << MAX_FIRST_SECONDS << " s)";
      v.problem = what.str();
      return v;
    }
    slowest = std::max(slowest, total);
    firstWorst = std::max(firstWorst, first);
    seconds[scene] = std::round(static_cast<double>(total) * 10) / 10;
  }
  v.measure = std::round(static_cast<double>(slowest) * 10) / 10;
  v.details = {{"mode", Track::ModeName(l.mode)}, {"count", l.count}, {"seconds", seconds},
               {"firstSeconds", std::round(static_cast<double>(firstWorst) * 100) / 100}};
  return v;
}

}  // namespace

void RegisterLevelTools() {
  const std::vector<std::string>& scenes = Track::SceneNames();
  LevelCheck::Register(LevelCheck::Puzzle<Track::LevelText>{"RoadCrash",
                                                             {"estimated seconds", 0},
                                                             Track::LoadLevelText,
                                                             Judge,
                                                             nullptr,
                                                             Track::MakeGenerator(),
                                                             {scenes.begin() + 1, scenes.end()}});
}

}  // namespace RoadCrash
