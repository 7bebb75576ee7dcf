// `minicars levels check | generate` for CarRamp: the two tokens read as the game reads them;
// the level's scene holds the level, the camera rig and the fly detector on the ramp's lip where
// the ramp's layout puts it; every car it may spawn is a CarRamp car; and the target lies within
// the best jump the boost budget allows with the weakest of those cars.
#include <algorithm>
#include <array>
#include <cmath>
#include <nlohmann/json.hpp>
#include <sstream>

#include "core/levelcheck/Puzzle.h"
#include "minigames/CarRamp/CarRamp.h"
#include "minigames/CarRamp/model/LevelSet.h"
#include "platform/engine/Resources.h"

namespace CarRamp {

namespace {
using nlohmann::json;

json ReadJson(Platform::Resources& resources, const std::string& path) {
  auto text = resources.LoadText(path + ".json");
  if (!text) throw std::runtime_error("no " + path + ".json");
  json j = json::parse(text->text, nullptr, false);
  if (j.is_discarded()) throw std::runtime_error(path + ".json: not JSON");
  return j;
}

// Walks a scene's or template's objects (children first-class), calling visit(object, component)
// for every component of `type`, with the object's position summed over its parents.
template <class Visit>
void EachComponent(const json& objects, const std::string& type, Visit visit, std::array<double, 3> at = {0, 0, 0}) {
  if (!objects.is_array()) return;
  for (const json& o : objects) {
    if (!o.is_object()) continue;
    std::array<double, 3> p = at;
    if (auto pos = o.find("position"); pos != o.end() && pos->is_array() && pos->size() == 3)
      for (size_t i = 0; i < 3; ++i) p[i] += (*pos)[i].is_number() ? (*pos)[i].get<double>() : 0;
    if (auto cs = o.find("components"); cs != o.end() && cs->is_array())
      for (const json& c : *cs)
        if (c.is_object() && c.value("type", "") == type) visit(p, c);
    if (auto kids = o.find("children"); kids != o.end()) EachComponent(*kids, type, visit, p);
  }
}

// The scene a level file belongs to, from the shipped level list; the game's own scene for a
// level outside it.
std::string SceneOf(Platform::Resources& resources, const std::string& file) {
  auto text = resources.LoadText("CarRampLevels.json");
  if (!text) return "CarRamp";
  const json j = json::parse(text->text, nullptr, false);
  if (j.is_object())
    for (const json& item : j.value("items", json::array()))
      if (item.is_object() && item.value("data", "") == file) return item.value("scene", "CarRamp");
  return "CarRamp";
}

// The weakest thrust of the cars the scene may spawn; throws what is missing.
float SceneBoostForce(Platform::Resources& resources, const Ramp::Layout& layout) {
  const std::string file = "Scenes/" + layout.scene;
  const json scene = ReadJson(resources, file);
  const json objects = scene.value("objects", json::array());
  std::vector<std::string> cars;
  int levels = 0, cameras = 0, detectors = 0;
  std::string lipProblem;
  EachComponent(objects, "CarRamp.Level", [&](auto, const json& c) {
    ++levels;
    for (const json& n : c.value("carNames", json::array()))
      if (n.is_string()) cars.push_back(n.get<std::string>());
  });
  EachComponent(objects, "CarRamp.GameCamera", [&](auto, const json&) { ++cameras; });
  EachComponent(objects, "CarRamp.CarFlyDetector", [&](std::array<double, 3> p, const json&) {
    ++detectors;
    if (std::fabs(p[2]) > 1.5 || std::fabs(p[1] - layout.lipHeight) > 2.5)
      lipProblem = file + ": the fly detector stands off the ramp's lip (0, " + std::to_string(layout.lipHeight) + ")";
  });
  if (levels != 1) throw std::runtime_error(file + ": expected one CarRamp.Level");
  if (cameras != 1) throw std::runtime_error(file + ": expected one CarRamp.GameCamera");
  if (detectors < 1) throw std::runtime_error(file + ": no CarRamp.CarFlyDetector");
  if (!lipProblem.empty()) throw std::runtime_error(lipProblem);
  if (cars.empty()) throw std::runtime_error(file + ": no car names");
  float weakest = 1e9f;
  for (const std::string& name : cars) {
    const std::string path = "Prefabs/CarRamp/" + name;
    const json t = json::array({ReadJson(resources, path)});
    bool found = false;
    EachComponent(t, "CarRamp.Car", [&](auto, const json& c) {
      found = true;
      weakest = std::min(weakest, c.value("boostForce", 0.0f));
    });
    if (!found) throw std::runtime_error(path + ": no CarRamp.Car");
  }
  return weakest;
}

// v to `per` parts of a unit (10: tenths), printed without float noise.
double Rounded(double v, double per) { return std::round(v * per) / per; }

LevelCheck::Verdict Judge(Platform::Resources& resources, const std::string& scene, const Ramp::LevelText& l) {
  LevelCheck::Verdict v;
  const Ramp::Layout* layout = Ramp::FindLayout(scene);
  if (!layout) {
    v.problem = "no ramp layout for scene " + scene;
    return v;
  }
  float boostForce = 0;
  try {
    boostForce = SceneBoostForce(resources, *layout);
  } catch (const std::exception& e) {
    v.problem = e.what();
    return v;
  }
  const float best = Ramp::BestFlight(*layout, boostForce, l.boostSeconds);
  if (l.targetDistance > best) {
    std::ostringstream what;
    what << "the target of " << l.targetDistance << " m lies beyond the best jump of " << Rounded(best, 10)
         << " m in scene " << scene;
    v.problem = what.str();
    return v;
  }
  v.measure = Rounded(100.0 * l.targetDistance / best, 1);
  // The finger drives the car from the first frame: the player acts at once.
  v.details = {{"scene", scene},
               {"rampAngle", layout->angle},
               {"targetDistance", l.targetDistance},
               {"boostSeconds", Rounded(l.boostSeconds, 10)},
               {"bestJump", Rounded(best, 10)},
               {"firstActionSeconds", 0}};
  return v;
}

}  // namespace

void RegisterLevelTools() {
  // The judge needs the level's scene; the kit hands it the file and the text, and the file
  // is found in the level list.
  struct Loaded {
    std::string file;
    Ramp::LevelText level;
  };
  std::vector<std::string> scenes;
  for (const Ramp::Layout& l : Ramp::Layouts()) scenes.push_back(l.scene);
  LevelCheck::Register(LevelCheck::Puzzle<Loaded>{
      "CarRamp",
      {"target share of the best jump (%)", 0},
      [](std::string_view text, const std::string& file) { return Loaded{file, Ramp::LoadLevelText(text, file)}; },
      [](Platform::Resources& resources, const Loaded& l) { return Judge(resources, SceneOf(resources, l.file), l.level); },
      nullptr,
      Ramp::MakeGenerator(),
      {scenes.begin() + 1, scenes.end()}});
}

}  // namespace CarRamp
