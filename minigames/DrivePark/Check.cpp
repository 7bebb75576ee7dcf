// `minicars levels check | generate` for DrivePark: the tokens read as the game reads them, then
// in every DrivePark scene: its templates exist, each gap fits the street's cells and leaves a
// press window, and the first gap comes within a few seconds. It grades by the difficulty (cars
// over the tightest press window).
#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <sstream>

#include "core/levelcheck/Puzzle.h"
#include "core/levelcontent/ContentJson.h"
#include "minigames/DrivePark/DrivePark.h"
#include "minigames/DrivePark/model/LevelSet.h"
#include "platform/engine/Resources.h"

namespace DrivePark {

namespace {
// The longest wait allowed before the first gap; exactly 3 s still passes, since Judge refuses
// what is greater.
constexpr float MAX_FIRST_PRESS_SECONDS = 3;

// Entries that are not strings are skipped, and a list with nothing left throws. Callers can
// therefore count on at least one name, and their loops run at least once.
std::vector<std::string> Names(const nlohmann::json& c, const char* field, const std::string& file) {
  std::vector<std::string> out;
  for (const auto& n : c.value(field, nlohmann::json::array()))
    if (n.is_string()) out.push_back(n.get<std::string>());
  if (out.empty()) throw std::runtime_error(file + ": no " + field);
  return out;
}

// A scene's street and its player's tightest car, read from the scene and its templates.
Park::Street LoadStreet(Platform::Resources& resources, const std::string& scene) {
  const std::string file = "Scenes/" + scene;
  const nlohmann::json j = LevelCheck::LoadContentJson(resources, file);
  const nlohmann::json objects = j.value("objects", nlohmann::json::array());
  const nlohmann::json *level = nullptr, *block = nullptr, *camera = nullptr;
  // FindObjectWith gives two results: the scene object as its return value and the component's own
  // JSON through the pointer. The level needs just the component, while the block and the camera
  // are also asked for their object's position.
  if (!LevelCheck::FindObjectWith(objects, "DrivePark.Level", &level)) throw std::runtime_error(file + ": no DrivePark.Level");
  const nlohmann::json* blockObject = LevelCheck::FindObjectWith(objects, "DrivePark.RoadBlock", &block);
  if (!blockObject) throw std::runtime_error(file + ": no DrivePark.RoadBlock");
  const nlohmann::json* cameraObject = LevelCheck::FindObjectWith(objects, "DrivePark.GameCamera", &camera);
  if (!cameraObject) throw std::runtime_error(file + ": no DrivePark.GameCamera");
  Park::Street s;
  s.cellOffset = LevelCheck::NumberField(*block, "cellOffset", file);
  s.cellLength = LevelCheck::NumberField(*block, "cellLength", file);
  s.numCellPerSide = static_cast<int>(LevelCheck::NumberField(*block, "numCellPerSide", file));
  s.width = LevelCheck::NumberField(*block, "width", file);
  s.parkingCarSideDistance = LevelCheck::NumberField(*block, "parkingCarSideDistance", file);
  // Index 2 is z. An object without a position counts as standing at the origin.
  s.blockStart = blockObject->value("position", nlohmann::json::array({0, 0, 0})).at(2).get<float>();
  // The game spawns its first car at the camera's z (see Level::LoadData), so the camera's
  // position stands for the car's start.
  s.carStartZ = cameraObject->value("position", nlohmann::json::array({0, 0, 0})).at(2).get<float>();
  // The loaded templates are not kept; they are loaded here so that a name that cannot be loaded
  // shows up in the check and not in play.
  for (const char* field : {"noParkingCellTemplate", "parkingCellTemplate"})
    if (auto t = block->find(field); t == block->end() || !t->is_string()) throw std::runtime_error(file + ": no " + field);
    else LevelCheck::LoadContentJson(resources, t->get<std::string>());
  // Cleared so that the maxima below come from this scene's parked cars and not from the values a
  // Street starts with.
  s.parkedLength = s.parkedWidth = 0;
  for (const std::string& name : Names(*level, "parkingCarNames", file)) {
    const std::string path = "Prefabs/DrivePark/" + name;
    // FindObjectWith searches a list of objects, so the single template is wrapped in an array of
    // one.
    const nlohmann::json t = nlohmann::json::array({LevelCheck::LoadContentJson(resources, path)});
    const nlohmann::json* box = nullptr;
    if (!LevelCheck::FindObjectWith(t, "BoxCollider", &box)) throw std::runtime_error(path + ": no BoxCollider");
    // Width and length are maximised separately and may come from two templates: boxes of 1.8 x 4
    // and 2 x 3.5 count as 2 x 4.
    s.parkedWidth = std::max(s.parkedWidth, LevelCheck::VectorField(*box, "size", 0, path));
    s.parkedLength = std::max(s.parkedLength, LevelCheck::VectorField(*box, "size", 2, path));
  }
  // The first car is taken whatever its numbers, so the values a Street starts with never compete
  // with a real car.
  bool first = true;
  for (const std::string& name : Names(*level, "carNames", file)) {
    const std::string path = "Prefabs/DrivePark/" + name;
    const nlohmann::json t = nlohmann::json::array({LevelCheck::LoadContentJson(resources, path)});
    const nlohmann::json* car = nullptr;
    if (!LevelCheck::FindObjectWith(t, "DrivePark.Car", &car)) throw std::runtime_error(path + ": no DrivePark.Car");
    // The set's cars drive alike; a faster or longer one makes the street tighter.
    const float speed = LevelCheck::NumberField(*car, "maxSpeed", path), length = LevelCheck::VectorField(*car, "size", 2, path);
    if (first || speed > s.maxSpeed || length > s.carLength) {
      s.maxSpeed = speed;
      s.carLength = length;
      s.carWidth = LevelCheck::VectorField(*car, "size", 0, path);
      s.driftOffsetX = LevelCheck::VectorField(*car, "driftOffset", 0, path);
      s.driftOffsetZ = LevelCheck::VectorField(*car, "driftOffset", 2, path);
      s.driftRotateSpeed = LevelCheck::NumberField(*car, "driftRotateSpeed", path);
    }
    first = false;
  }
  return s;
}

// Tries the level's gaps in each scene and stops at the first failure, with its text in problem.
// The measure and the details are filled in after all scenes have passed, so a failed verdict
// carries neither.
LevelCheck::Verdict Judge(Platform::Resources& resources, const Park::LevelText& l) {
  LevelCheck::Verdict v;
  std::vector<Park::Street> streets;
  // The window starts huge and the wait at zero, so the first real value replaces them; both end
  // up as the worst case over all scenes.
  float tightest = 1e9f, firstPress = 0;
  for (const std::string& scene : Park::SceneNames()) {
    // A scene that cannot be read becomes the verdict's problem instead of an exception that would
    // leave Judge.
    try {
      streets.push_back(LoadStreet(resources, scene));
    } catch (const std::exception& e) {
      v.problem = e.what();
      return v;
    }
    const Park::Street& s = streets.back();
    for (size_t i = 0; i < l.parkGaps.size(); ++i) {
      // The message counts tokens from 1, so the gap at index 0 is reported as token 1.
      const int g = l.parkGaps[i];
      std::ostringstream where;
      where << "token " << i + 1 << ": in scene " << scene << " the gap of " << g << " cells";
      // Tested before the press window, so a gap that cannot fit the street gets its own message.
      if (g > s.numCellPerSide) {
        v.problem = where.str() + " is wider than the street's " + std::to_string(s.numCellPerSide) + " cells";
        return v;
      }
      const float w = Park::PressWindowSeconds(s, g);
      if (w <= 0) {
        v.problem = where.str() + " leaves no moment to press that parks clear of the no-parking cells";
        return v;
      }
      tightest = std::min(tightest, w);
    }
    // GapOf(0) is the gap of the first car, the same lookup Level::GetParkGap makes in play.
    const float first = Park::FirstPressSeconds(s, l.GapOf(0));
    if (first > MAX_FIRST_PRESS_SECONDS) {
      std::ostringstream what;
      // One fixed decimal for both numbers: a wait of 3.26 s reads "3.3 s (at most 3.0 s)".
      what.setf(std::ios::fixed);
      what.precision(1);
      what << "in scene " << scene << " the first gap may come after " << first << " s (at most "
           << MAX_FIRST_PRESS_SECONDS << " s)";
      v.problem = what.str();
      return v;
    }
    firstPress = std::max(firstPress, first);
  }
  // The difficulty is worked out over all the streets together, because the same level text can be
  // played in any of these scenes.
  v.measure = Park::Difficulty(l, streets);
  // The narrowest gap is read straight from min_element, which needs at least one gap in the list.
  // The window is rounded to thousandths and the wait to hundredths: 0.12345 becomes 0.123 and
  // 2.456 becomes 2.46.
  v.details = {{"cars", l.numCars},
               {"narrowestGap", *std::min_element(l.parkGaps.begin(), l.parkGaps.end())},
               {"pressWindowSeconds", std::round(static_cast<double>(tightest) * 1000) / 1000},
               {"firstPressSeconds", std::round(static_cast<double>(firstPress) * 100) / 100}};
  return v;
}

}  // namespace

void RegisterLevelTools() {
  // The list handed over at the end starts at the second scene, and begin() + 1 is valid only
  // while SceneNames has at least one entry.
  const std::vector<std::string>& scenes = Park::SceneNames();
  LevelCheck::Register(LevelCheck::Puzzle<Park::LevelText>{"DrivePark",
                                                            {"difficulty (cars per second of press window)", 0},
                                                            Park::LoadLevelText,
                                                            Judge,
                                                            nullptr,
                                                            Park::MakeGenerator(),
                                                            {scenes.begin() + 1, scenes.end()}});
}

}  // namespace DrivePark
