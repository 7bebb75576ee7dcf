// `minicars levels check | generate` for RoadChase: the three tokens read as the game reads
// them, and in every RoadChase scene the level's templates exist and the first chaser shows
// behind the car (and the first peel is in hand) within a few seconds of the start.
#include <algorithm>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "core/levelcontent/ContentJson.h"
#include "core/levelcheck/Puzzle.h"
#include "minigames/RoadChase/RoadChase.h"
#include "minigames/RoadChase/model/LevelSet.h"
#include "platform/engine/Resources.h"

namespace RoadChase {

namespace {
using nlohmann::json;

// A scene's objects by id, with their world positions (the road is laid without turns, so the
// positions of the points the checker reads add up along their parents).
struct Placed {
  // Points into the JSON tree that was handed to Index, so an entry is usable only while that tree
  // lives and stays unmodified.
  const json* object = nullptr;
  float x = 0, z = 0;
  bool turned = false;  // an ancestor is rotated: the sums above do not hold
};

// Walks the object tree depth first, passing the summed offset down: a parent at z 10 with a child
// at z 5 records the child at z 15. Objects without a string id get no entry, but their children
// are still visited with the offset included.
void Index(const json& objects, float x, float z, bool turned, std::map<std::string, Placed>& out) {
  if (!objects.is_array()) return;
  for (const auto& o : objects) {
    if (!o.is_object()) continue;
    float ox = x, oz = z;
    // A missing or malformed position counts as no offset, so the object is taken to lie at its
    // parent's place. Height is ignored, as the road is measured in x and z.
    if (auto p = o.find("position"); p != o.end() && p->is_array() && p->size() == 3 && (*p)[0].is_number() &&
                                     (*p)[2].is_number()) {
      ox += (*p)[0].get<float>();
      oz += (*p)[2].get<float>();
    }
    // An object's own rotation moves its children, not itself. That is why its entry below stores
    // the inherited flag, while the recursion passes down the flag combined with this one.
    bool rotated = false;
    if (auto r = o.find("rotation"); r != o.end() && r->is_array())
      for (const auto& a : *r) rotated = rotated || (a.is_number() && std::fabs(a.get<float>()) > 1e-4f);
    // Where an id occurs twice, the object visited later replaces the earlier one.
    if (auto id = o.find("id"); id != o.end() && id->is_string()) out[id->get<std::string>()] = {&o, ox, oz, turned};
    if (auto c = o.find("children"); c != o.end()) Index(*c, ox, oz, turned || rotated, out);
  }
}

// Resolves a reference of the form "#id": "#road3" looks up the key "road3". The result refers
// into the map, so it must not outlive ids. A missing field arrives here as null and fails the
// string test, so it is reported with the file and field name.
const Placed& Referenced(const std::map<std::string, Placed>& ids, const json& ref, const std::string& what,
                         const std::string& file) {
  if (!ref.is_string() || ref.get<std::string>().empty() || ref.get<std::string>()[0] != '#')
    throw std::runtime_error(file + ": " + what + " is no object reference");
  auto it = ids.find(ref.get<std::string>().substr(1));
  if (it == ids.end()) throw std::runtime_error(file + ": " + what + " names no object of the scene");
  return it->second;
}

// What the checker reads of one scene.
struct SceneLook {
  // Holds the full cross product: 2 player cars and 3 chasers give 6 entries, which differ in
  // speeds and accelerations but share the scene's roads, start and distance.
  std::vector<Model::SceneFacts> starts;  // one a player car and chaser the scene may pick
  int slots = 0;
  float chaserSpeed = 0, playerSpeed = 0;
  float firstPeelSeconds = 0;
};

// Entries that are not strings are skipped; the list counts as missing when none remain. Callers
// can therefore rely on at least one name.
std::vector<std::string> Names(const json& level, const char* field, const std::string& file) {
  std::vector<std::string> names;
  for (const auto& n : level.value(field, json::array()))
    if (n.is_string()) names.push_back(n.get<std::string>());
  if (names.empty()) throw std::runtime_error(file + ": no " + field);
  return names;
}

// Throws at the first thing that is wrong, with the file in its own messages; CheckStarts turns
// the exception into the problem text.
SceneLook LookAt(Platform::Resources& resources, const std::string& scene) {
  const std::string file = "Scenes/" + scene;
  const json j = LevelCheck::LoadContentJson(resources, file);
  const json objects = j.value("objects", json::array());
  std::map<std::string, Placed> ids;  // points into `objects`
  Index(objects, 0, 0, false, ids);
  const json* level = LevelCheck::FindComponent(objects, "RoadChase.Level");
  if (!level) throw std::runtime_error(file + ": no RoadChase.Level");
  SceneLook look;
  const json infos = level->value("chaseInfos", json::array());
  look.slots = static_cast<int>(infos.size());
  // Must come before infos[0] is read below, because indexing a const JSON array past its end is
  // undefined.
  if (look.slots == 0) throw std::runtime_error(file + ": no chaser slots (chaseInfos)");
  Model::SceneFacts base;
  base.activeTime = LevelCheck::NumberField(*level, "activeTime", file);
  base.chaseDistance = LevelCheck::NumberField(infos[0], "chaseDistance", file);
  base.startZ = Referenced(ids, level->value("startPos", json()), "startPos", file).z;
  const std::string peel = level->value("bananaPeelTemplate", "");
  if (peel.empty() || !LevelCheck::ComponentOf(LevelCheck::LoadContentJson(resources, peel), "RoadChase.BananaPeel"))
    throw std::runtime_error(file + ": the banana peel template \"" + peel + "\" has no RoadChase.BananaPeel");
  // The side roads in the level's search order: segments from the last, roads from the last.
  const json segments = level->value("segments", json::array());
  if (segments.empty()) throw std::runtime_error(file + ": no road segments");
  // The order of turnRoads is part of the result. Segments A, B with roads 1, 2 each are stored as
  // B2, B1, A2, A1.
  for (auto s = segments.rbegin(); s != segments.rend(); ++s) {
    const Placed& seg = Referenced(ids, *s, "a segment", file);
    const json* segment = LevelCheck::ComponentOf(*seg.object, "RoadChase.Segment");
    if (!segment) throw std::runtime_error(file + ": a segment without RoadChase.Segment");
    if (LevelCheck::NumberField(*segment, "length", file) <= 0) throw std::runtime_error(file + ": a segment of no length");
    const json roads = segment->value("turnRoads", json::array());
    for (auto r = roads.rbegin(); r != roads.rend(); ++r) {
      const json* road = LevelCheck::ComponentOf(*Referenced(ids, *r, "a turn road", file).object, "RoadChase.TurnRoad");
      if (!road) throw std::runtime_error(file + ": a turn road without RoadChase.TurnRoad");
      const Placed& start = Referenced(ids, road->value("startPoint", json()), "a turn road's startPoint", file);
      const Placed& turn = Referenced(ids, road->value("turnPoint", json()), "a turn road's turnPoint", file);
      // Summed positions are wrong below a rotated ancestor, so such points are refused rather
      // than measured falsely.
      if (start.turned || turn.turned) throw std::runtime_error(file + ": a turn road's points lie under a turned object");
      base.turnRoads.push_back({start.x, start.z, turn.x, turn.z});
    }
  }
  if (base.turnRoads.empty()) throw std::runtime_error(file + ": no turn roads for the chasers");
  // Start values for the minima below. Names throws on an empty list, so at least one pairing is
  // always compared against them.
  look.playerSpeed = 1e9f;
  look.chaserSpeed = 1e9f;
  float cooldown = 0;
  for (const std::string& name : Names(*level, "carNames", file)) {
    const std::string path = "Prefabs/RoadChase/" + name;
    const json carTemplate = LevelCheck::LoadContentJson(resources, path);
    const json* car = LevelCheck::ComponentOf(carTemplate, "RoadChase.Car");
    if (!car) throw std::runtime_error(path + ": no RoadChase.Car");
    for (const std::string& chaserName : Names(*level, "chaseCarNames", file)) {
      const std::string chaserPath = "Prefabs/RoadChase/" + chaserName;
      const json chaserTemplate = LevelCheck::LoadContentJson(resources, chaserPath);
      const json* chaser = LevelCheck::ComponentOf(chaserTemplate, "RoadChase.ChaseCar");
      if (!chaser) throw std::runtime_error(chaserPath + ": no RoadChase.ChaseCar");
      // Starts from the scene-wide facts gathered above, so base has to be complete, turn roads
      // included, before these loops run.
      Model::SceneFacts s = base;
      s.playerSpeed = LevelCheck::NumberField(*car, "speed", path);
      s.chaserSpeed = LevelCheck::NumberField(*chaser, "maxSpeed", chaserPath);
      s.chaserAccel = LevelCheck::NumberField(*chaser, "accel", chaserPath);
      s.chaserDeaccel = LevelCheck::NumberField(*chaser, "deaccel", chaserPath);
      look.starts.push_back(s);
      // The two minima are taken independently and may come from different pairings.
      look.playerSpeed = std::min(look.playerSpeed, s.playerSpeed);
      look.chaserSpeed = std::min(look.chaserSpeed, s.chaserSpeed);
    }
    cooldown = std::max(cooldown, LevelCheck::NumberField(*car, "bananaPeelCooldown", path));
  }
  // Worst case over the player cars: activeTime 2 with cooldowns 3 and 5 gives 7.
  look.firstPeelSeconds = base.activeTime + cooldown;
  return look;
}

// Widens to double before rounding to hundredths, so that 0.1f is reported as 0.1 and not with the
// float's trailing digits.
double Rounded(float v) { return std::round(static_cast<double>(v) * 100) / 100; }

// "" when every scene brings its first chaser into view, and a peel into the car's hands, soon
// enough; the slowest of those starts in `seconds`.
std::string CheckStarts(Platform::Resources& resources, float& seconds) {
  // After a failure this holds the slowest start among those that passed before it, or 0 if there
  // were none.
  seconds = 0;
  for (const std::string& scene : Model::SceneNames()) {
    SceneLook look;
    try {
      look = LookAt(resources, scene);
    } catch (const std::exception& e) {
      // The JSON library's exceptions derive from std::exception too, so a field of the wrong type
      // also ends up as a problem text instead of stopping the tool.
      return e.what();
    }
    // One test per scene is enough for the peel, since firstPeelSeconds already covers the longest
    // cooldown. The chaser's time depends on the pairing and is tested for each below.
    if (std::string late = LevelCheck::LateStart(scene, "peel comes", look.firstPeelSeconds, Model::MAX_FIRST_CHASER_SECONDS);
        !late.empty())
      return late;
    for (const Model::SceneFacts& s : look.starts) {
      const float t = Model::FirstChaserInViewSeconds(s);
      std::ostringstream what;
      what << "chaser comes within " << Model::VIEW_BEHIND << " units behind the car";
      if (std::string late = LevelCheck::LateStart(scene, what.str(), t, Model::MAX_FIRST_CHASER_SECONDS); !late.empty())
        return late;
      seconds = std::max(seconds, t);
    }
  }
  return "";
}

// The scene check does not depend on the level text, so a fault in one scene becomes the problem
// of whichever level is judged. Measure and details are filled in even then.
LevelCheck::Verdict Judge(Platform::Resources& resources, const Model::LevelText& l) {
  LevelCheck::Verdict v;
  float firstChaser = 0;
  v.problem = CheckStarts(resources, firstChaser);
  v.measure = l.numHitTargets;
  v.details = {{"attackable", l.attackable},
               {"angrySeconds", Rounded(l.chaseAngryTime)},
               {"firstChaserSeconds", Rounded(firstChaser)}};
  return v;
}

}  // namespace

void RegisterLevelTools() {
  const std::vector<std::string>& scenes = Model::SceneNames();
  // The scene list given here leaves out the first name, while CheckStarts still looks at all of
  // them. Taking begin() + 1 needs SceneNames to hold at least one entry.
  LevelCheck::Register(LevelCheck::Puzzle<Model::LevelText>{"RoadChase",
                                                            {"wrecks needed", 0},
                                                            Model::LoadLevelText,
                                                            Judge,
                                                            nullptr,
                                                            Model::MakeGenerator(),
                                                            {scenes.begin() + 1, scenes.end()}});
}

}  // namespace RoadChase
