// `minicars levels check | generate` for the car wash: the two tokens read as the game reads
// them, the car template exists with a painted body, and the target is no larger than the cells
// the body's texture coordinates cover (a larger one could never be reached).
#include <nlohmann/json.hpp>

#include "core/levelcheck/Puzzle.h"
#include "minigames/CarWash/CarWash.h"
#include "minigames/CarWash/model/LevelSet.h"
#include "platform/engine/Mesh.h"
#include "platform/engine/Resources.h"

namespace CarWash {

namespace {

// The object of a template (or one of its children) that carries a component of `type`.
const nlohmann::json* FindObjectWith(const nlohmann::json& o, const std::string& type) {
  if (!o.is_object()) return nullptr;
  if (auto c = o.find("components"); c != o.end() && c->is_array())
    for (const auto& component : *c)
      if (component.is_object() && component.value("type", "") == type) return &o;
  if (auto children = o.find("children"); children != o.end() && children->is_array())
    for (const auto& child : *children)
      if (const nlohmann::json* found = FindObjectWith(child, type)) return found;
  return nullptr;
}

}  // namespace

int ReachableCellsOfCar(Platform::Resources& resources, const std::string& carName, std::string& problem) {
  const std::string path = "Prefabs/CarWash/" + carName;
  auto text = resources.LoadText(path + ".json");
  if (!text) {
    problem = "no car template " + path;
    return 0;
  }
  const nlohmann::json t = nlohmann::json::parse(text->text, nullptr, false);
  const nlohmann::json* body = FindObjectWith(t, "CarWash.PaintCanvas");
  if (t.is_discarded() || !FindObjectWith(t, "CarWash.MousePainter") || !body) {
    problem = path + ": no CarWash.MousePainter and CarWash.PaintCanvas";
    return 0;
  }
  std::string meshName;
  for (const auto& c : body->value("components", nlohmann::json::array()))
    if (c.is_object() && c.value("type", "") == "MeshCollider") meshName = c.value("mesh", "");
  if (meshName.empty()) {
    problem = path + ": the painted body has no mesh collider, so no jet can reach it";
    return 0;
  }
  Platform::MeshData mesh;
  try {
    if (Platform::IsPrimitiveMesh(meshName)) {
      mesh = Platform::MakePrimitiveMesh(meshName);
    } else {
      auto m = resources.LoadText(meshName + ".json");
      if (!m) throw Platform::ContentError(path + ": no mesh " + meshName);
      mesh = Platform::ParseMeshFile(m->text, meshName + ".json");
    }
  } catch (const std::exception& e) {
    problem = e.what();
    return 0;
  }
  return Wash::CountCells(Wash::ReachableCells(mesh.uvs, mesh.indices));
}

namespace {

LevelCheck::Verdict Judge(Platform::Resources& resources, const Wash::LevelText& l) {
  LevelCheck::Verdict v;
  const int reachable = ReachableCellsOfCar(resources, l.carName, v.problem);
  if (v.problem.empty()) v.problem = Wash::TargetProblem(l, reachable);
  v.measure = l.maxScore;
  // The jet is the player's from the first frame: nothing to wait for.
  v.details = {{"reachableCells", reachable}, {"targetCells", l.maxScore}, {"car", l.carName}, {"firstActionSeconds", 0}};
  return v;
}

}  // namespace

void RegisterLevelTools() {
  const std::vector<std::string>& scenes = Wash::SceneNames();
  LevelCheck::Register(LevelCheck::Puzzle<Wash::LevelText>{"CarWash",
                                                           {"target cells", 0},
                                                           Wash::LoadLevelText,
                                                           Judge,
                                                           nullptr,
                                                           Wash::MakeGenerator(),
                                                           {scenes.begin() + 1, scenes.end()}});
}

}  // namespace CarWash
