#pragma once
// Scenes: named sets of root objects read from content, loaded and unloaded additively.
// Loads and unloads are asynchronous: requested now, carried out when the engine polls them at
// the start of a later frame.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/engine/GameObject.h"

namespace Platform {

class Engine;
class ObjectTemplate;
class LoadContext;
using Json = nlohmann::json;

class Scene {
 public:
  std::string name;
  bool IsLoaded() const { return loaded; }
  const std::vector<std::unique_ptr<GameObject>>& GetRootGameObjects() const { return roots; }

 private:
  friend class SceneManager;
  friend class GameObject;
  friend class Engine;
  bool loaded = false;
  bool unloading = false;
  uint64_t order = UINT64_MAX;  // load stamp: scenes loaded later come later; the kept-objects scene last
  std::vector<std::unique_ptr<GameObject>> roots;
};

// Progress of a load or unload; isDone turns true in the frame the work is carried out.
struct AsyncOperation {
  bool isDone = false;
  float progress = 0;
  std::string error;  // set when a load failed (no such scene, bad content)
};

class SceneManager {
 public:
  explicit SceneManager(Engine& engine);
  ~SceneManager();
  // Starts loading the scene additively; completes in a later frame.
  std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
  // Loads a scene now (start-up and tools). Throws ContentError on bad content.
  Scene* LoadScene(const std::string& name);
  // Starts unloading; none when the scene is not loaded (or already unloading).
  std::shared_ptr<AsyncOperation> UnloadSceneAsync(Scene* scene);
  Scene* GetSceneByName(const std::string& name) const;
  Scene* GetActiveScene() const { return active; }
  bool SetActiveScene(Scene* scene);
  // Scenes in load order, the kept-objects scene excluded.
  std::vector<Scene*> GetLoadedScenes() const;
  // The scene that keeps objects across scene changes.
  Scene* PersistentScene() const { return persistent.get(); }
  // Builds objects from a content description into a scene (under parent when given).
  GameObject* BuildObject(const Json& desc, Scene* scene, GameObject* parent, LoadContext& ctx);
  // Carries out pending loads and unloads (once per frame, by the engine).
  void Poll();
  void DestroyAll();

 private:
  friend class Engine;
  struct Pending {
    bool load;
    std::string name;
    Scene* scene;
    std::shared_ptr<AsyncOperation> op;
  };
  Scene* DoLoad(const std::string& name);
  GameObject* CreateTree(const Json& desc, Scene* scene, GameObject* parent, LoadContext& ctx,
                         std::vector<std::pair<GameObject*, const Json*>>& built);
  Engine& engine;
  std::vector<std::unique_ptr<Scene>> scenes;
  std::unique_ptr<Scene> persistent;
  Scene* active = nullptr;
  std::vector<Pending> pending;
};

}  // namespace Platform
