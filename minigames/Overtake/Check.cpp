// `minicars levels check | generate` for Overtake: the six tokens read as the game reads them,
// the target can be reached, a named tutorial exists and waits only for taps, and the first car
// comes into view within a few seconds in every Overtake scene.
#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <sstream>

#include "core/levelcontent/ContentJson.h"
#include "core/level/Tutorial.h"
#include "core/levelcheck/Puzzle.h"
#include "minigames/Overtake/Overtake.h"
#include "minigames/Overtake/road/LevelSet.h"
#include "platform/engine/Resources.h"

namespace Overtake {

namespace {
std::string CheckTutorial(Platform::Resources& resources, const std::string& name) {
  return Base::CheckTutorialWaits(resources, name, [](const std::vector<std::string>& words, const std::string&) {
    return words.size() >= 2 && words[1] == "Tap" ? "" : "Overtake waits only for \"Wait Tap\"";
  });
}

// The speeds of a scene, one entry a player car it may pick.
std::vector<Road::SceneSpeeds> LoadSceneSpeeds(Platform::Resources& resources, const std::string& scene) {
  const std::string file = "Scenes/" + scene;
  const nlohmann::json j = LevelCheck::LoadContentJson(resources, file);
  const auto objects = j.find("objects");
  const nlohmann::json* level = objects == j.end() ? nullptr : LevelCheck::FindComponent(*objects, "Overtake.Level");
  if (!level) throw std::runtime_error(file + ": no Overtake.Level");
  Road::SceneSpeeds base;
  base.trafficSpeed = LevelCheck::NumberField(*level, "trafficCarSpeed", file);
  base.carGap = LevelCheck::NumberField(*level, "carGap", file);
  std::vector<Road::SceneSpeeds> all;
  for (const auto& name : level->value("playerCarNames", nlohmann::json::array())) {
    if (!name.is_string()) continue;
    const std::string path = "Prefabs/Overtake/" + name.get<std::string>();
    const nlohmann::json t = nlohmann::json::array({LevelCheck::LoadContentJson(resources, path)});
    const nlohmann::json* car = LevelCheck::FindComponent(t, "Overtake.Car");
    if (!car) throw std::runtime_error(path + ": no Overtake.Car");
    Road::SceneSpeeds s = base;
    s.playerSpeed = LevelCheck::NumberField(*car, "maxSpeed", path);
    s.startOffset = LevelCheck::NumberField(*car, "startOffset", path);
    all.push_back(s);
  }
  if (all.empty()) throw std::runtime_error(file + ": no player car names");
  return all;
}

// "" when the first car comes into view soon enough in every scene; the slowest such start in
// `seconds`.
std::string CheckFirstCar(Platform::Resources& resources, const Road::LevelText& l, float& seconds) {
  seconds = 0;
  for (const std::string& scene : Road::SceneNames()) {
    std::vector<Road::SceneSpeeds> speeds;
    try {
      speeds = LoadSceneSpeeds(resources, scene);
    } catch (const std::exception& e) {
      return e.what();
    }
    for (const Road::SceneSpeeds& s : speeds) {
      const float t = Road::FirstCarInViewSeconds(l, s);
      std::ostringstream what;
      what << "car comes within " << Road::VIEW_DISTANCE << " units";
      if (std::string late = LevelCheck::LateStart(scene, what.str(), t, Road::MAX_FIRST_CAR_SECONDS); !late.empty())
        return late;
      seconds = std::max(seconds, t);
    }
  }
  return "";
}

LevelCheck::Verdict Judge(Platform::Resources& resources, const Road::LevelText& l) {
  LevelCheck::Verdict v;
  v.problem = Road::ReachProblem(l);
  if (v.problem.empty()) v.problem = CheckTutorial(resources, l.tutorial);
  float firstCar = 0;
  if (v.problem.empty()) v.problem = CheckFirstCar(resources, l, firstCar);
  v.measure = l.targetOvertake;
  v.details = {{"oncoming", l.LeftLaneHasCars()}, {"firstCarSeconds", std::round(static_cast<double>(firstCar) * 100) / 100}};
  return v;
}

}  // namespace

void RegisterLevelTools() {
  const std::vector<std::string>& scenes = Road::SceneNames();
  LevelCheck::Register(LevelCheck::Puzzle<Road::LevelText>{"Overtake",
                                                            {"target overtakes", 0},
                                                            Road::LoadLevelText,
                                                            Judge,
                                                            nullptr,
                                                            Road::MakeGenerator(),
                                                            {scenes.begin() + 1, scenes.end()}});
}

}  // namespace Overtake
