// Scene and object-template JSON, built into a headless engine as the scene manager does
// (with the engine's and the canvas UI's components; the game's own read their fields the same way).
#include "fuzz/targets/FuzzSupport.h"
#include "platform/engine/Components.h"
#include "platform/engine/Engine.h"
#include "platform/engine/HeadlessBackend.h"
#include "platform/engine/SceneManager.h"
#include "platform/ui/UI.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Platform::Engine* engine = [] {
    // The engine's own components and the canvas UI: what every scene is made of.
    Platform::RegisterEngineComponents();
    Platform::RegisterUIComponents();
    Platform::EngineOptions o;
    o.contentDir = MINICARS_CONTENT_DIR;
    o.backend = std::make_unique<Platform::HeadlessBackend>();
    return new Platform::Engine(std::move(o));
  }();
  Platform::Json desc = Platform::Json::parse(Fuzz::Bytes(data, size), nullptr, false);
  if (desc.is_discarded()) return 0;
  Platform::Scene* scene = engine->Scenes().PersistentScene();
  try {
    Platform::LoadContext ctx(engine->GetResources(), "Scenes/Fuzz.json");
    const Platform::Json& root = desc.is_object() && desc.contains("objects") && desc["objects"].is_array() &&
                                         !desc["objects"].empty()
                                     ? desc["objects"][0]
                                     : desc;
    if (Platform::GameObject* o = engine->Scenes().BuildObject(root, scene, nullptr, ctx)) engine->Destroy(o);
  } catch (const Platform::ContentError&) {
  }
  engine->RunFrame();
  return 0;
}
