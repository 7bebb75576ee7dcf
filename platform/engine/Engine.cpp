#include "platform/engine/Engine.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_set>

#include "platform/engine/HeadlessBackend.h"
#include "platform/storage/Files.h"

namespace Platform {

namespace {
Engine* current = nullptr;
}

void Backend::ShowToast(Engine& engine, const std::string& text) { engine.GetLog().Info("[Toast] " + text); }

bool HeadlessBackend::PollEvents(Engine& engine) {
  if (!closeRequested) return true;
  closeRequested = false;
  // As on a phone: the game goes to the background first, then the run ends.
  engine.SetApplicationFocus(false);
  engine.SetApplicationPause(true);
  return false;
}

float HeadlessBackend::FrameSeconds(Engine& engine) {
  return 1.0f / static_cast<float>(engine.targetFrameRate > 0 ? engine.targetFrameRate : 60);
}

void HeadlessBackend::ShowToast(Engine& engine, const std::string& text) {
  toasts.push_back(text);
  Backend::ShowToast(engine, text);
}

Engine& Engine::Current() {
  if (!current) throw std::logic_error("no engine is running");
  return *current;
}

Engine* Engine::CurrentOrNull() { return current; }

Engine::Engine(EngineOptions options) : dataDir(std::move(options.dataDir)), random(options.seed) {
  previous = current;
  current = this;
  time.fixedDeltaTime = options.fixedDeltaTime;
  RegisterEngineComponents();
  backend = options.backend ? std::move(options.backend) : std::make_unique<HeadlessBackend>();
  resources = std::make_unique<Resources>(options.contentDir);
  if (!dataDir.empty()) {
    if (!MakeFolders(dataDir)) log.Error("cannot create the data folder " + dataDir);
    prefs = std::make_unique<Preferences>(JoinPath(dataDir, "prefs.json"),
                                          [this](const std::string& e) { log.Error(e); });
  } else {
    prefs = std::make_unique<Preferences>();
  }
  physics = std::make_unique<PhysicsWorld>();
  physicsScene = std::make_unique<PhysicsScene>(*physics);
  scenes = std::make_unique<SceneManager>(*this);
  backend->Attach(*this);
}

Engine::~Engine() {
  current = this;
  routines.clear();
  scenes->DestroyAll();
  for (auto it = singletons.rbegin(); it != singletons.rend(); ++it) it->destroy(it->ptr);
  singletons.clear();
  singletonIndex.clear();
  services.clear();
  framePumps.clear();
  scenes.reset();
  current = previous;
}

std::vector<Scene*> Engine::AllScenes() {
  std::vector<Scene*> out = scenes->GetLoadedScenes();
  out.push_back(scenes->PersistentScene());
  return out;
}

void Engine::CollectComponents(std::vector<Component*>& out) {
  out.clear();
  std::vector<GameObject*> stack;
  for (Scene* s : AllScenes()) {
    for (auto it = s->roots.rbegin(); it != s->roots.rend(); ++it) stack.push_back(it->get());
    while (!stack.empty()) {
      GameObject* o = stack.back();
      stack.pop_back();
      if (!o->activeSelf || o->IsDestroyed()) continue;
      for (auto& c : o->components)
        if (c->live && !c->IsDestroyed()) out.push_back(c.get());
      for (auto it = o->children.rbegin(); it != o->children.rend(); ++it) stack.push_back(it->get());
    }
  }
}

template <class F>
void Engine::ForEachLive(F&& f) {
  std::vector<Component*> list;
  list.reserve(liveComponentCount);
  CollectComponents(list);
  for (Component* c : list)
    if (c->live && !c->IsDestroyed()) f(c);
  liveComponentCount = list.size();
}

void Engine::Step(float realSeconds) {
  time.frameCount++;
  time.unscaledDeltaTime = realSeconds;
  time.deltaTime = std::min(realSeconds, time.maximumDeltaTime) * time.timeScale;
  time.unscaledTime += realSeconds;
  time.time += time.deltaTime;

  std::vector<PointerAction> actions = input.BeginFrame();
  scenes->Poll();

  fixedAccumulator += time.deltaTime;
  int steps = 0;
  while (fixedAccumulator >= time.fixedDeltaTime && time.fixedDeltaTime > 0 && steps < 8) {
    time.inFixedTimeStep = true;
    float fdt = time.fixedDeltaTime;
    ForEachLive([fdt](Component* c) { c->FixedUpdate(fdt); });
    physicsScene->FixedStep(fdt);
    time.inFixedTimeStep = false;
    fixedAccumulator -= time.fixedDeltaTime;
    ++steps;
  }
  if (steps == 8) fixedAccumulator = 0;  // a stall: drop the backlog instead of spiralling
  // Interpolating bodies show the pose between their last two steps, by the time left over.
  if (time.fixedDeltaTime > 0) physicsScene->Interpolate(float(fixedAccumulator / time.fixedDeltaTime));

  SyncColliders();
  events.Process(actions);

  ForEachLive([](Component* c) {
    if (!c->started) {
      c->started = true;
      c->Start();
    }
  });
  float dt = time.deltaTime;
  ForEachLive([dt](Component* c) {
    if (c->started) c->Update(dt);
  });
  for (auto& pump : framePumps) pump();
  RunRoutines();
  ForEachLive([dt](Component* c) {
    if (c->started) c->LateUpdate(dt);
  });
  backend->Render(*this);
  FlushDestroyed();
}

bool Engine::RunFrame() {
  // The user closed the game: components hear of it once, as when the application quits.
  if (!backend->PollEvents(*this)) Quit();
  if (quitRequested) return false;
  Step(backend->FrameSeconds(*this));
  backend->Pace(*this);
  return !quitRequested;
}

void Engine::StepFrames(int n) {
  for (int i = 0; i < n; ++i) {
    backend->PollEvents(*this);
    Step(backend->FrameSeconds(*this));
  }
}

GameObject* Engine::CreateGameObject(const std::string& name, GameObject* parent) {
  Scene* scene = parent ? parent->scene : scenes->GetActiveScene();
  if (!scene) scene = scenes->PersistentScene();
  auto owned = std::make_unique<GameObject>(*this, name);
  GameObject* o = owned.get();
  o->scene = scene;
  o->parent = parent;
  o->hooksAllowed = true;
  if (parent) parent->children.push_back(std::move(owned));
  else scene->roots.push_back(std::move(owned));
  return o;
}

GameObject* Engine::Instantiate(const ObjectTemplate& t, GameObject* parent) {
  Scene* scene = parent ? parent->scene : scenes->GetActiveScene();
  if (!scene) scene = scenes->PersistentScene();
  LoadContext ctx(*resources, t.file);
  GameObject* o = scenes->BuildObject(t.root, scene, parent, ctx);
  o->AllowHooksTree();
  if (o->IsActiveInHierarchy()) o->Activate();
  return o;
}

GameObject* Engine::Instantiate(const ObjectTemplate& t, Vector3 position, Quaternion rotation, GameObject* parent) {
  Scene* scene = parent ? parent->scene : scenes->GetActiveScene();
  if (!scene) scene = scenes->PersistentScene();
  LoadContext ctx(*resources, t.file);
  GameObject* o = scenes->BuildObject(t.root, scene, parent, ctx);
  o->SetPosition(position);
  o->SetRotation(rotation);
  o->AllowHooksTree();
  if (o->IsActiveInHierarchy()) o->Activate();
  return o;
}

void Engine::Destroy(GameObject* object) {
  if (!object || object->IsDestroyed()) return;
  object->MarkTreeDestroyed();
  destroyRaw.push_back(object);
}

void Engine::DestroyNow(GameObject* object) {
  if (!object) return;
  object->MarkTreeDestroyed();
  destroyRaw.push_back(object);
  FlushDestroyed();
}

void Engine::FlushDestroyed() {
  while (!destroyRaw.empty()) {
    auto batch = std::move(destroyRaw);
    destroyRaw.clear();
    // An object whose ancestor is also going is freed with that ancestor.
    std::unordered_set<GameObject*> queued(batch.begin(), batch.end());
    std::vector<GameObject*> tops;
    for (GameObject* o : batch) {
      bool covered = false;
      for (GameObject* p = o->parent; p; p = p->parent)
        if (queued.count(p)) {
          covered = true;
          break;
        }
      if (!covered && std::find(tops.begin(), tops.end(), o) == tops.end()) tops.push_back(o);
    }
    for (GameObject* o : tops) {
      // Hooks first (disable, then destroy), children before their parent.
      std::vector<GameObject*> order;
      std::vector<GameObject*> stack{o};
      while (!stack.empty()) {
        GameObject* x = stack.back();
        stack.pop_back();
        order.push_back(x);
        for (auto& ch : x->children) stack.push_back(ch.get());
      }
      for (auto it = order.rbegin(); it != order.rend(); ++it)
        for (auto& c : (*it)->components)
          if (c->live) {
            c->live = false;
            c->OnDisable();
          }
      for (auto it = order.rbegin(); it != order.rend(); ++it)
        for (auto& c : (*it)->components)
          if (c->created) {
            c->created = false;
            c->OnDestroy();
          }
      auto& owner = o->parent ? o->parent->children : o->scene->roots;
      auto pos = std::find_if(owner.begin(), owner.end(), [&](auto& p) { return p.get() == o; });
      if (pos != owner.end()) owner.erase(pos);  // frees the subtree
    }
  }
}

void Engine::DontDestroyOnLoad(GameObject* object) {
  while (object->parent) object = object->parent;
  if (object->scene == scenes->PersistentScene()) return;
  auto& from = object->scene->roots;
  auto it = std::find_if(from.begin(), from.end(), [&](auto& p) { return p.get() == object; });
  if (it == from.end()) return;
  auto owned = std::move(*it);
  from.erase(it);
  Scene* persistentScene = scenes->PersistentScene();
  std::vector<GameObject*> stack{object};
  while (!stack.empty()) {
    GameObject* x = stack.back();
    stack.pop_back();
    x->scene = persistentScene;
    for (auto& ch : x->children) stack.push_back(ch.get());
  }
  persistentScene->roots.push_back(std::move(owned));
}

void Engine::StartRoutine(Component* owner, Routine routine) {
  if (!owner || owner->IsDestroyed() || !routine.Valid()) return;
  auto r = std::make_unique<Routine>(std::move(routine));
  try {
    r->Begin();
    if (r->Done()) {
      r->Tick();  // rethrows an error of the first step
      return;
    }
  } catch (const std::exception& e) {
    log.Error("routine of " + owner->GetGameObject()->name + " failed: " + e.what());
    return;
  }
  routines.push_back({Handle<Component>(owner), owner, std::move(r)});
}

void Engine::StopRoutines(Component* owner) {
  for (auto& e : routines)
    if (e.ownerRaw == owner) e.owner.Reset();  // dropped at the next routine pass
}

void Engine::RunRoutines() {
  size_t count = routines.size();
  for (size_t i = 0; i < count; ++i) {
    if (!routines[i].owner) continue;
    Routine* r = routines[i].routine.get();
    try {
      if (r->Tick()) routines[i].owner.Reset();
    } catch (const std::exception& e) {
      log.Error("routine of " + routines[i].ownerRaw->GetGameObject()->name + " failed: " + e.what());
      routines[i].owner.Reset();
    }
  }
  routines.erase(std::remove_if(routines.begin(), routines.end(), [](const RoutineEntry& e) { return !e.owner; }),
                 routines.end());
}

void Engine::SetApplicationFocus(bool focused) {
  ForEachLive([focused](Component* c) { c->OnApplicationFocus(focused); });
}

void Engine::SetApplicationPause(bool paused) {
  ForEachLive([paused](Component* c) { c->OnApplicationPause(paused); });
}

void Engine::Quit() {
  if (quitRequested) return;
  ForEachLive([](Component* c) { c->OnApplicationQuit(); });
  quitRequested = true;
}

void Engine::RegisterCollider(Collider* c) { physicsScene->Register(c); }

void Engine::UnregisterCollider(Collider* c) { physicsScene->Unregister(c); }

void Engine::SyncColliders() { physicsScene->Sync(); }

}  // namespace Platform
