#pragma once
// The running engine: scenes, objects, time, routines, input, physics, preferences, log and
// random source, driven one frame at a time by a back end. One engine is current at a time;
// tests make a fresh one each, so every single instance starts fresh.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/engine/Backend.h"
#include "platform/engine/Basics.h"
#include "platform/engine/Components.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Input.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Routine.h"
#include "platform/engine/SceneManager.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/storage/Preferences.h"

namespace Platform {

class Engine;

// Sees each frame's input just before the frame uses it and the application's focus and pause
// changes: a replay records a run through it, or plays one back by replacing them.
class FrameObserver {
 public:
  virtual ~FrameObserver() = default;
  // May change the frame's real seconds, its queued pointer actions and its back press.
  virtual void BeforeFrame(Engine& engine, float& realSeconds, std::vector<PointerAction>& actions, bool& back) = 0;
  // The frame has run (objects destroyed in it are gone).
  virtual void AfterFrame(Engine&) {}
  // A focus (focus true) or pause (focus false) change; returning false drops it.
  virtual bool OnLifecycle(Engine&, bool /*focus*/, bool /*value*/) { return true; }
};

struct EngineOptions {
  std::string contentDir;  // resource root
  std::string dataDir;     // persistent data folder; empty keeps preferences in memory only
  uint64_t seed = 0;       // random source seed
  float fixedDeltaTime = 0.02f;  // seconds per fixed step (1/50 s)
  std::unique_ptr<Backend> backend;  // none: headless
};

class Engine {
 public:
  explicit Engine(EngineOptions options);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& Current();
  static Engine* CurrentOrNull();

  Time& GetTime() { return time; }
  SceneManager& Scenes() { return *scenes; }
  Resources& GetResources() { return *resources; }
  Input& GetInput() { return input; }
  EventSystem& Events() { return events; }
  PhysicsWorld& Physics() { return *physics; }
  // Colliders, bodies, wheels and their contacts (see platform/engine/Physics.h).
  PhysicsScene& GetPhysicsScene() { return *physicsScene; }
  // Seconds per fixed step (FixedUpdate and the physics step); default 1/50 s.
  void SetFixedDeltaTime(float seconds) { time.fixedDeltaTime = seconds; }
  float FixedDeltaTime() const { return time.fixedDeltaTime; }
  Preferences& Prefs() { return *prefs; }
  Random& GetRandom() { return random; }
  Log& GetLog() { return log; }
  Backend& GetBackend() { return *backend; }
  const std::string& DataFolder() const { return dataDir; }
  Vector2 ScreenSize() const { return backend->ScreenSize(); }

  int targetFrameRate = 60;

  // One frame of realSeconds: events, scene loads, fixed steps, pointer hooks, updates,
  // routines, late updates, drawing, destruction. The order is documented in docs/architecture.md.
  void Step(float realSeconds);
  // Wall-clock microseconds the last Step took (benchmarks: the engine's part of a frame).
  double LastStepMicros() const { return lastStepMicros; }
  // One frame with the back end's clock and pacing; false when the user asked to quit.
  bool RunFrame();
  // Headless convenience: n frames at the target frame rate.
  void StepFrames(int n);

  // Objects.
  GameObject* CreateGameObject(const std::string& name, GameObject* parent = nullptr);
  GameObject* Instantiate(const ObjectTemplate& t, GameObject* parent = nullptr);
  GameObject* Instantiate(const ObjectTemplate& t, Vector3 position, Quaternion rotation, GameObject* parent = nullptr);
  // Requests destruction: handles stop resolving now; hooks run and memory goes at frame end.
  void Destroy(GameObject* object);
  void DontDestroyOnLoad(GameObject* object);
  // Components of type T (or derived from it) on objects of the loaded scenes, in hierarchy
  // order (parents first); includeInactive adds those under inactive objects. The engine keeps a
  // list per component type, so this costs what the matching components cost, not the scene.
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    std::vector<Component*> found;
    CollectOfType(std::type_index(typeid(T)), &MatchesType<T>, includeInactive, found);
    std::vector<T*> out;
    out.reserve(found.size());
    for (Component* c : found) out.push_back(dynamic_cast<T*>(c));
    return out;
  }
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) {
    auto all = FindObjectsOfType<T>(includeInactive);
    return all.empty() ? nullptr : all.front();
  }
  // Live components (enabled on active objects), in the order frames visit them.
  size_t LiveComponentCount() const { return liveList.size() - liveHoles; }

  // Single instances owned by this engine (created on first use, destroyed with it, newest first).
  template <class T>
  T& Singleton() {
    auto key = std::type_index(typeid(T));
    auto it = singletonIndex.find(key);
    if (it != singletonIndex.end()) return *static_cast<T*>(singletons[it->second].ptr);
    T* obj = new T();
    singletons.push_back({obj, [](void* p) { delete static_cast<T*>(p); }, key});
    singletonIndex[key] = singletons.size() - 1;
    return *obj;
  }
  template <class T>
  T* FindSingleton() {
    auto it = singletonIndex.find(std::type_index(typeid(T)));
    return it == singletonIndex.end() ? nullptr : static_cast<T*>(singletons[it->second].ptr);
  }
  // Services: interfaces that a subsystem provides when it exists (null when absent).
  template <class T>
  void SetService(T* service) { services[std::type_index(typeid(T))] = service; }
  template <class T>
  T* GetService() const {
    auto it = services.find(std::type_index(typeid(T)));
    return it == services.end() ? nullptr : static_cast<T*>(it->second);
  }

  // Per-frame work of an engine-layer service (the HTTP client moves its transfers on), run
  // just before routines resume so a routine sees a finished request in the same frame.
  void AddFramePump(std::function<void()> pump) { framePumps.push_back(std::move(pump)); }

  // Routines (see Routine.h).
  void StartRoutine(Component* owner, Routine routine);
  void StopRoutines(Component* owner);
  int RoutineCount() const { return static_cast<int>(routines.size()); }

  // The frame observer (null: none); the caller keeps it alive while it is set.
  void SetFrameObserver(FrameObserver* observer) { frameObserver = observer; }
  FrameObserver* GetFrameObserver() const { return frameObserver; }

  // Application focus and pause (window focus, going to the background) and quitting.
  void SetApplicationFocus(bool focused);
  void SetApplicationPause(bool paused);
  void Quit();
  bool QuitRequested() const { return quitRequested; }
  // Commits every save handed to the background writer (done on pause, focus loss, quit and at
  // the end), logging any that failed.
  void FlushSaves();

  // Colliders keep their bodies in step with their objects.
  void RegisterCollider(Collider* c);
  void UnregisterCollider(Collider* c);
  void SyncColliders();

  // Destroys what was requested now (scene unloads and teardown).
  void FlushDestroyed();
  void DestroyNow(GameObject* object);

 private:
  friend class Component;
  friend class GameObject;
  std::vector<Scene*> AllScenes();
  // The live list, and the lists of components by dynamic type, kept up to date as
  // components are enabled, disabled, attached and freed.
  void AddLive(Component* c);
  void RemoveLive(Component* c);
  void AddTyped(Component* c);
  void RemoveTyped(Component* c);
  // An object moved in the hierarchy (new parent, kept across scenes): the live list is re-sorted.
  void TreeOrderChanged() { liveOrderDirty = true; }
  // Drops holes and puts the live list in hierarchy order (between phases only).
  void TidyLiveList();
  template <class T>
  static bool MatchesType(Component* c) { return dynamic_cast<T*>(c) != nullptr; }
  void CollectOfType(std::type_index key, bool (*matches)(Component*), bool includeInactive,
                     std::vector<Component*>& out);
  // Hierarchy order: by scene (load order, the kept-objects scene last), then depth-first with
  // an object's components (in attach order) before its children (in sibling order). Costs the
  // depth of the two objects, whatever the number of siblings.
  static bool TreeLess(const Component* a, const Component* b);
  static void SortByTree(std::vector<Component*>& list);
  void RunRoutines();
  template <class F>
  void ForEachLive(F&& f);

  std::string dataDir;
  Time time;
  Log log;
  Random random;
  std::unique_ptr<Backend> backend;
  std::unique_ptr<Resources> resources;
  std::unique_ptr<Preferences> prefs;
  void ReportSaveErrors();
  std::unique_ptr<PhysicsWorld> physics;
  std::unique_ptr<PhysicsScene> physicsScene;
  std::unique_ptr<SceneManager> scenes;
  Input input;
  EventSystem events;
  struct RoutineEntry {
    Handle<Component> owner;
    Component* ownerRaw;
    std::unique_ptr<Routine> routine;
  };
  std::vector<RoutineEntry> routines;
  std::vector<Handle<GameObject>> destroyQueue;
  std::vector<GameObject*> destroyRaw;
  std::vector<Component*> liveList;  // in hierarchy order up to liveSorted; holes are null
  size_t liveHoles = 0;
  size_t liveSorted = 0;
  bool liveOrderDirty = false;
  int phaseDepth = 0;  // nested passes over the live list (a hook that quits the game)
  struct TypeBucket {
    std::type_index type;
    std::vector<Component*> items;
  };
  std::vector<TypeBucket> typeBuckets;
  std::unordered_map<std::type_index, int> typeBucketIndex;
  // Per queried type: for each bucket, unknown (0), matching (1) or not (2).
  std::unordered_map<std::type_index, std::vector<uint8_t>> typeQueries;
  struct SingletonSlot {
    void* ptr;
    void (*destroy)(void*);
    std::type_index type;
  };
  std::vector<SingletonSlot> singletons;
  std::unordered_map<std::type_index, size_t> singletonIndex;
  std::unordered_map<std::type_index, void*> services;
  std::vector<std::function<void()>> framePumps;
  double fixedAccumulator = 0;
  double lastStepMicros = 0;
  bool quitRequested = false;
  FrameObserver* frameObserver = nullptr;
  Engine* previous = nullptr;
};

}  // namespace Platform
