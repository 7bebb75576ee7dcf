// `minicars levels check | generate` for RoadTurn: the level text read as the game reads it,
// no more turn lanes than the level's scene has, a car to send from the first moment, a gap in
// the traffic of every junction in play within a few seconds, and the traffic a level's cars
// must turn through, which the shipped set rises in.
#include <algorithm>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "core/levelcheck/Puzzle.h"
#include "minigames/RoadTurn/RoadTurn.h"
#include "minigames/RoadTurn/model/LevelSet.h"
#include "platform/engine/Resources.h"

namespace RoadTurn {

namespace {
using nlohmann::json;

constexpr float MAX_FIRST_GAP_SECONDS = 3;  // the longest group may keep a junction closed this long

json LoadJson(Platform::Resources& resources, const std::string& path) {
  auto text = resources.LoadText(path + ".json");
  if (!text) throw std::runtime_error("no " + path + ".json");
  json j = json::parse(text->text, nullptr, false);
  if (j.is_discarded()) throw std::runtime_error(path + ".json: not JSON");
  return j;
}

// A scene's objects by id, with their positions summed down the tree (the level's points sit
// under unrotated parents).
struct SceneObjects {
  std::map<std::string, const json*> byId;
  std::map<std::string, Vector3> position;
  std::vector<const json*> all;
  void Add(const json& objects, Vector3 origin) {
    if (!objects.is_array()) return;
    for (const json& o : objects) {
      if (!o.is_object()) continue;
      Vector3 p = origin;
      if (auto at = o.find("position"); at != o.end() && at->is_array() && at->size() == 3)
        p = p + Vector3{(*at)[0].get<float>(), (*at)[1].get<float>(), (*at)[2].get<float>()};
      if (auto id = o.find("id"); id != o.end() && id->is_string()) {
        byId[id->get<std::string>()] = &o;
        position[id->get<std::string>()] = p;
      }
      all.push_back(&o);
      if (auto children = o.find("children"); children != o.end()) Add(*children, p);
    }
  }
  static const json* Component(const json& o, const std::string& type) {
    if (auto c = o.find("components"); c != o.end() && c->is_array())
      for (const json& component : *c)
        if (component.is_object() && component.value("type", "") == type) return &component;
    return nullptr;
  }
  // The object a "#id" field names.
  const json* Ref(const json& component, const char* field, std::string& id) const {
    auto f = component.find(field);
    if (f == component.end() || !f->is_string() || f->get<std::string>().rfind('#', 0) != 0) return nullptr;
    id = f->get<std::string>().substr(1);
    auto it = byId.find(id);
    return it == byId.end() ? nullptr : it->second;
  }
};

float Number(const json& component, const char* field, float fallback) {
  auto f = component.find(field);
  return f != component.end() && f->is_number() ? f->get<float>() : fallback;
}

// What the checker needs of one turn lane of a scene: the traffic its turning cars meet.
struct Junction {
  float carsPerSecond = 0;     // of the road lanes the turn crosses or joins
  float longestGroupSeconds = 0;
};

struct SceneFacts {
  std::vector<Junction> junctions;  // in visiting order
};

float MeanCarLength(Platform::Resources& resources, const json& level) {
  float sum = 0;
  int n = 0;
  for (const json& name : level.value("carLaneNames", json::array())) {
    if (!name.is_string()) continue;
    const std::string path = "Prefabs/RoadTurn/" + name.get<std::string>();
    const json t = LoadJson(resources, path);
    const json* box = SceneObjects::Component(t, "BoxCollider");
    if (!box || !box->contains("size") || !(*box)["size"].is_array() || (*box)["size"].size() != 3)
      throw std::runtime_error(path + ": no box collider size");
    sum += std::max((*box)["size"][0].get<float>(), (*box)["size"][2].get<float>());
    ++n;
  }
  if (n == 0) throw std::runtime_error("no car lane names");
  return sum / static_cast<float>(n);
}

SceneFacts ReadScene(Platform::Resources& resources, const std::string& scene) {
  const std::string file = "Scenes/" + scene;
  const json j = LoadJson(resources, file);
  SceneObjects objects;
  if (auto all = j.find("objects"); all != j.end()) objects.Add(*all, {});
  const json* level = nullptr;
  for (const json* o : objects.all)
    if ((level = SceneObjects::Component(*o, "RoadTurn.Level"))) break;
  if (!level) throw std::runtime_error(file + ": no RoadTurn.Level");
  const float carLength = MeanCarLength(resources, *level);
  // Every road lane with its traffic and the x of its middle.
  struct Lane {
    float x;
    Model::LaneTraffic traffic;
  };
  std::map<std::string, Lane> lanes;
  for (auto& [id, o] : objects.byId) {
    const json* c = SceneObjects::Component(*o, "RoadTurn.RoadLane");
    if (!c) continue;
    std::string spawnId;
    if (!objects.Ref(*c, "spawnPoint", spawnId)) throw std::runtime_error(file + ": road lane " + id + " has no spawn point");
    Model::LaneTraffic t;
    t.speed = Number(*c, "speed", 8);
    t.carGap = Number(*c, "carGap", 2);
    t.minBlockCount = static_cast<int>(Number(*c, "minBlockCount", 1));
    t.maxBlockCount = static_cast<int>(Number(*c, "maxBlockCount", 3));
    t.minBlockGap = Number(*c, "minBlockGap", 6);
    t.maxBlockGap = Number(*c, "maxBlockGap", 12);
    t.carLength = carLength;
    if (t.speed <= 0 || t.carLength + t.carGap <= 0) throw std::runtime_error(file + ": road lane " + id + " has no speed or spacing");
    lanes[id] = {objects.position[spawnId].x, t};
  }
  SceneFacts facts;
  const json turnLanes = level->value("turnLanes", json::array());
  for (const json& ref : turnLanes) {
    if (!ref.is_string() || ref.get<std::string>().rfind('#', 0) != 0) throw std::runtime_error(file + ": a turn lane is no reference");
    auto o = objects.byId.find(ref.get<std::string>().substr(1));
    const json* c = o == objects.byId.end() ? nullptr : SceneObjects::Component(*o->second, "RoadTurn.TurnLane");
    if (!c) throw std::runtime_error(file + ": " + ref.get<std::string>() + " is no turn lane");
    std::string pointId, roadId;
    if (!objects.Ref(*c, "turnPoint", pointId) || !objects.Ref(*c, "roadLane", roadId) || !lanes.contains(roadId))
      throw std::runtime_error(file + ": turn lane " + o->first + " has no turn point or road lane");
    const float from = objects.position[pointId].x, to = lanes[roadId].x;
    Junction junction;
    // The lane the turn joins, and those it crosses on its way: the turn point is the joined
    // lane's near edge, so they lie beyond it on the queue's side.
    const float queueSide = from > to ? 1.0f : -1.0f;
    for (auto& [id, lane] : lanes)
      if (id == roadId || (lane.x - from) * queueSide > 0) {
        junction.carsPerSecond += lane.traffic.CarsPerSecond();
        junction.longestGroupSeconds = std::max(junction.longestGroupSeconds, lane.traffic.LongestGroupSeconds());
      }
    facts.junctions.push_back(junction);
  }
  return facts;
}

// The scene a level file plays in, from the game's level list; a text of its own plays in the
// game's first scene.
std::string SceneOf(Platform::Resources& resources, const std::string& file) {
  auto text = resources.LoadText("RoadTurnLevels.json");
  if (text) {
    const json list = json::parse(text->text, nullptr, false);
    if (list.is_object())
      for (const json& item : list.value("items", json::array()))
        if (item.is_object() && item.value("data", "") == file) return item.value("scene", "RoadTurn");
  }
  return Model::SceneNames().front();
}

double Round2(double v) { return std::round(v * 100) / 100; }

LevelCheck::Verdict Judge(Platform::Resources& resources, const Model::LevelText& l) {
  LevelCheck::Verdict v;
  const std::string scene = SceneOf(resources, l.file);
  SceneFacts facts;
  try {
    facts = ReadScene(resources, scene);
    Model::CheckLaneCount(l, static_cast<int>(facts.junctions.size()));
  } catch (const std::exception& e) {
    v.problem = e.what();
    return v;
  }
  if (l.TotalTurn() == 0) {
    v.problem = l.file + ": no car waits to turn";
    return v;
  }
  if (l.carCounts.front() == 0) {
    v.problem = l.file + ": the first turn lane is empty, so the level starts with nothing to do";
    return v;
  }
  double load = 0, densest = 0;
  for (size_t i = 0; i < l.carCounts.size(); ++i) {
    const Junction& j = facts.junctions[i];
    if (l.carCounts[i] > 0 && j.longestGroupSeconds > MAX_FIRST_GAP_SECONDS) {
      std::ostringstream what;
      what.precision(2);
      what << l.file << ": in scene " << scene << " turn lane " << i << " may wait " << j.longestGroupSeconds
           << " s for a gap (at most " << MAX_FIRST_GAP_SECONDS << " s)";
      v.problem = what.str();
      return v;
    }
    load += l.carCounts[i] * j.carsPerSecond;
    densest = std::max(densest, static_cast<double>(j.carsPerSecond));
  }
  v.measure = Round2(load);
  v.details = {{"scene", scene}, {"cars", l.TotalTurn()}, {"turnLanes", l.carCounts.size()},
               {"carsPerSecond", Round2(densest)}};
  return v;
}

}  // namespace

void RegisterLevelTools() {
  const std::vector<std::string>& scenes = Model::SceneNames();
  LevelCheck::Register(LevelCheck::Puzzle<Model::LevelText>{"RoadTurn",
                                                            {"traffic met", 0},
                                                            Model::LoadLevelText,
                                                            Judge,
                                                            nullptr,
                                                            Model::MakeGenerator(),
                                                            {scenes.begin() + 1, scenes.end()}});
}

}  // namespace RoadTurn
