// `minicars levels check | generate` for CarHill: the two tokens read as the game reads them, a
// named tutorial that waits only for taps, and the level's scene as the game will build it (its
// patch templates with their ground meshes, its cars moving from the start), with the steepness
// of its hills and how soon the car meets the first one.
#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "core/level/Tutorial.h"
#include "core/levelcheck/Puzzle.h"
#include "core/levelcontent/ContentJson.h"
#include "minigames/CarHill/CarHill.h"
#include "minigames/CarHill/model/LevelSet.h"
#include "platform/engine/Mesh.h"
#include "platform/engine/Resources.h"

namespace CarHill {

namespace {
// A level as the checker sees it: the data and the file it came from (which names its scene).
struct Checked {
  Hill::LevelText level;
  std::string file;
};

Checked Load(std::string_view text, const std::string& file) { return {Hill::LoadLevelText(text, file), file}; }

nlohmann::json LoadContent(Platform::Resources& resources, const std::string& path) {
  auto text = resources.LoadText(path + ".json");
  if (!text) throw std::runtime_error("no " + path + ".json");
  return LevelCheck::ParseContentJson(text->text, path + ".json");
}

std::vector<std::string> Names(const nlohmann::json& component, const char* field, const std::string& file) {
  std::vector<std::string> names;
  for (const auto& n : component.value(field, nlohmann::json::array()))
    if (n.is_string()) names.push_back(n.get<std::string>());
  if (names.empty()) throw std::runtime_error(file + ": no \"" + field + "\"");
  return names;
}

// What a scene gives every level played in it.
struct SceneFacts {
  float steepness = 0;         // degrees, the steepest patch
  float firstHillSeconds = 0;  // the slowest car on the patch whose first hill is furthest
};

Hill::PatchShape MeasurePatchTemplate(Platform::Resources& resources, const std::string& path) {
  const nlohmann::json t = nlohmann::json::array({LoadContent(resources, path)});
  if (t[0].value("layer", "") != "Ground") throw std::runtime_error(path + ".json: the patch is not on layer \"Ground\"");
  const nlohmann::json* collider = LevelCheck::FindComponent(t, "MeshCollider");
  if (!collider || !collider->contains("mesh") || !(*collider)["mesh"].is_string())
    throw std::runtime_error(path + ".json: no MeshCollider with a mesh");
  const std::string mesh = (*collider)["mesh"].get<std::string>();
  auto text = resources.LoadText(mesh + ".json");
  if (!text) throw std::runtime_error(path + ".json: no mesh " + mesh);
  const Platform::MeshData data = Platform::ParseMeshFile(text->text, mesh + ".json");
  return Hill::MeasurePatch(data.positions, data.indices);
}

SceneFacts MeasureScene(Platform::Resources& resources, const std::string& scene) {
  const std::string file = "Scenes/" + scene;
  const nlohmann::json j = LoadContent(resources, file);
  const nlohmann::json objects = j.value("objects", nlohmann::json::array());
  const nlohmann::json* level = LevelCheck::FindComponent(objects, "CarHill.Level");
  if (!level) throw std::runtime_error(file + ": no CarHill.Level");
  const float length = LevelCheck::NumberField(*level, "terrainPatchOffset", file);
  const float count = LevelCheck::NumberField(*level, "patchCount", file);
  if (!(length > 0) || count < 1) throw std::runtime_error(file + ": needs a positive terrainPatchOffset and patchCount");
  const nlohmann::json* start = LevelCheck::FindObjectById(objects, level->value("carStartPoint", ""));
  const nlohmann::json position = start ? start->value("position", nlohmann::json::array({0, 0, 0})) : nlohmann::json();
  if (!position.is_array() || position.size() != 3 || !position[2].is_number())
    throw std::runtime_error(file + ": no carStartPoint with a position");
  const float startZ = position[2].get<float>();
  SceneFacts facts;
  float furthestRise = 0;
  for (const std::string& name : Names(*level, "patchNames", file)) {
    const Hill::PatchShape shape = MeasurePatchTemplate(resources, "Prefabs/CarHill/" + name);
    facts.steepness = std::max(facts.steepness, shape.steepness);
    // A flat patch puts the first hill on the next one.
    furthestRise = std::max(furthestRise, shape.rises ? shape.firstRiseZ : length + shape.firstRiseZ);
  }
  float slowest = 1e30f;
  for (const std::string& name : Names(*level, "carNames", file)) {
    const std::string path = "Prefabs/CarHill/" + name;
    const nlohmann::json t = nlohmann::json::array({LoadContent(resources, path)});
    const nlohmann::json* car = LevelCheck::FindComponent(t, "CarHill.Car");
    if (!car) throw std::runtime_error(path + ".json: no CarHill.Car");
    if (!LevelCheck::FindComponent(t, "CarHill.CarGroundDetector"))
      throw std::runtime_error(path + ".json: no CarHill.CarGroundDetector");
    const float minSpeed = LevelCheck::NumberField(*car, "minSpeed", path + ".json");
    if (!(minSpeed > 0)) throw std::runtime_error(path + ".json: the car must run by itself (minSpeed above 0)");
    slowest = std::min(slowest, minSpeed);
  }
  facts.firstHillSeconds = std::max(0.0f, furthestRise - startZ) / slowest;
  return facts;
}

// The scene the shipped collection plays the file in; empty when it is not there.
std::string SceneOf(Platform::Resources& resources, const std::string& file) {
  auto text = resources.LoadText("CarHillLevels.json");
  if (!text) return "";
  const nlohmann::json j = nlohmann::json::parse(text->text, nullptr, false);
  if (!j.is_object()) return "";
  for (const auto& item : j.value("items", nlohmann::json::array()))
    if (item.is_object() && item.value("data", "") == file) return item.value("scene", "");
  return "";
}

LevelCheck::Verdict Judge(Platform::Resources& resources, const Checked& c) {
  LevelCheck::Verdict v;
  v.measure = c.level.targetDistance;
  v.problem = Base::CheckTutorialWaits(resources, c.level.tutorial, [](const std::vector<std::string>& words,
                                                                      const std::string&) {
    return words.size() >= 2 && words[1] == "Tap" ? "" : "CarHill waits only for \"Wait Tap\"";
  });
  if (!v.problem.empty()) return v;
  // A level outside the collection may be played in any of the game's scenes.
  std::vector<std::string> scenes{SceneOf(resources, c.file)};
  if (scenes.front().empty()) scenes = Hill::SceneNames();
  SceneFacts worst;
  for (const std::string& scene : scenes) {
    const SceneFacts f = MeasureScene(resources, scene);
    if (f.firstHillSeconds > Hill::MAX_FIRST_HILL_SECONDS) {
      v.problem = "in scene " + scene + " the car meets its first hill after " +
                  std::to_string(static_cast<int>(std::ceil(f.firstHillSeconds))) + " s (at most " +
                  std::to_string(static_cast<int>(Hill::MAX_FIRST_HILL_SECONDS)) + " s)";
      return v;
    }
    worst.steepness = std::max(worst.steepness, f.steepness);
    worst.firstHillSeconds = std::max(worst.firstHillSeconds, f.firstHillSeconds);
  }
  auto round = [](float x) { return std::round(static_cast<double>(x) * 10) / 10; };
  v.details = {{"scene", scenes.size() == 1 ? scenes.front() : "any"},
               {"steepnessDegrees", round(worst.steepness)},
               {"firstHillSeconds", round(worst.firstHillSeconds)}};
  return v;
}

}  // namespace

void RegisterLevelTools() {
  const std::vector<std::string>& scenes = Hill::SceneNames();
  LevelCheck::Register(LevelCheck::Puzzle<Checked>{"CarHill",
                                                  {"target distance", 0},
                                                  Load,
                                                  Judge,
                                                  nullptr,
                                                  Hill::MakeGenerator(),
                                                  {scenes.begin() + 1, scenes.end()}});
}

}  // namespace CarHill
