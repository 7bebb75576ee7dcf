/*
 * Runs a game one frame at a time and owns the objects, routines and services in it. Step fixes
 * the order of a frame: input, scene polling, fixed steps, pointer events, Start, Update,
 * routines, LateUpdate, drawing, then freeing. Components reach those phases through one live
 * list, which is tidied into hierarchy order between passes and keeps null holes while a pass
 * runs. Destruction has two parts: objects are marked at once, and FlushDestroyed later runs their
 * hooks and frees them. Saves go through SaveWriter, which is flushed on focus loss, pause, quit
 * and teardown.
 */
#include "platform/engine/Engine.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <unordered_set>

#include "platform/engine/HeadlessBackend.h"
#include "platform/storage/Files.h"
#include "platform/storage/SaveWriter.h"

namespace Platform {

namespace {
// Top of a chain of engines linked through `previous`: a constructor puts its engine here and the
// destructor puts the earlier one back, so nested engines must end in reverse order of creation.
Engine* current = nullptr;
}

void Backend::ShowToast(Engine& engine, const std::string& text) { engine.GetLog().Info("[Toast] " + text); }

// A close request is used up by one call: the flag is cleared, the two lifecycle changes are sent,
// and false is returned once. Later calls return true again until another request comes.
bool HeadlessBackend::PollEvents(Engine& engine) {
  if (!closeRequested) return true;
  closeRequested = false;
  // As on a phone: the game goes to the background first, then the run ends.
  engine.SetApplicationFocus(false);
  engine.SetApplicationPause(true);
  return false;
}

// Simulated time, not measured: a target of 50 gives 0.02 s for every frame. A target of zero or
// less counts as 60, which also avoids dividing by zero.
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

// The order matters. Folder recovery may throw, so it comes before `current` changes, because the
// destructor that restores it doesn't run for a half-built engine. The back end is attached last,
// when every other subsystem exists.
Engine::Engine(EngineOptions options) : dataDir(std::move(options.dataDir)), random(options.seed) {
  if (!dataDir.empty()) {
    if (!MakeFolders(dataDir)) log.Error("cannot create the data folder " + dataDir);
    // Saves a killed run handed over but did not commit come back before anything reads them;
    // another game running on the folder stops this one here (FolderInUse), before it is current.
    for (auto& line : SaveWriter::RecoverFolder(dataDir)) log.Warning(line);
  }
  previous = current;
  current = this;
  time.fixedDeltaTime = options.fixedDeltaTime;
  RegisterEngineComponents();
  backend = options.backend ? std::move(options.backend) : std::make_unique<HeadlessBackend>();
  resources = std::make_unique<Resources>(options.contentDir);
  if (!dataDir.empty()) {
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

// Routines go first so none can resume on a freed component. Objects follow while the scene
// manager, singletons and services still exist for their destroy hooks, and saves are flushed last
// so that those written during teardown are included.
Engine::~Engine() {
  // Hooks and destructors run below may call Current(), which has to give this engine even if
  // another was made current since.
  current = this;
  routines.clear();
  scenes->DestroyAll();
  // Newest first, so a singleton that used an older one while being built can still reach it in
  // its destructor.
  for (auto it = singletons.rbegin(); it != singletons.rend(); ++it) it->destroy(it->ptr);
  singletons.clear();
  singletonIndex.clear();
  services.clear();
  framePumps.clear();
  scenes.reset();
  // The log's listeners may have gone with their owners by now: failures go to stderr.
  std::string error;
  if (!SaveWriter::Flush(&error)) std::fprintf(stderr, "minicars: saves not written: %s\n", error.c_str());
  SaveWriter::TakeErrors();
  if (!dataDir.empty()) SaveWriter::ReleaseFolder(dataDir);  // another game may use it now
  current = previous;
}

void Engine::FlushSaves() {
  std::string error;
  if (!SaveWriter::Flush(&error)) log.Error("saves not written: " + error);
  ReportSaveErrors();
}

void Engine::ReportSaveErrors() {
  for (auto& e : SaveWriter::TakeErrors()) log.Error(e);
}

std::vector<Scene*> Engine::AllScenes() {
  std::vector<Scene*> out = scenes->GetLoadedScenes();
  out.push_back(scenes->PersistentScene());
  return out;
}

// Appends past liveSorted, so the newcomer sits in the unsorted tail until the next TidyLiveList.
// liveSlot holds its index, which lets RemoveLive work without a search.
void Engine::AddLive(Component* c) {
  c->liveSlot = static_cast<int>(liveList.size());
  liveList.push_back(c);
}

// Leaves a hole instead of erasing: a pass may be walking the list by index, and shifting the
// entries would make it skip one.
void Engine::RemoveLive(Component* c) {
  liveList[static_cast<size_t>(c->liveSlot)] = nullptr;
  c->liveSlot = -1;
  ++liveHoles;
}

// Files the component under its dynamic type. Buckets are never removed, so an index stored in
// typeBucket or in a typeQueries entry stays valid even when the bucket becomes empty.
void Engine::AddTyped(Component* c) {
  std::type_index key(typeid(*c));
  auto [it, fresh] = typeBucketIndex.try_emplace(key, static_cast<int>(typeBuckets.size()));
  if (fresh) typeBuckets.push_back({key, {}});
  auto& items = typeBuckets[static_cast<size_t>(it->second)].items;
  c->typeBucket = it->second;
  c->typeSlot = static_cast<int>(items.size());
  items.push_back(c);
}

// Constant-time removal: the last item moves into the gap, so the order in a bucket means nothing
// and queries sort their results. The component's own indices are reset last because it may itself
// be the last item.
void Engine::RemoveTyped(Component* c) {
  auto& items = typeBuckets[static_cast<size_t>(c->typeBucket)].items;
  Component* last = items.back();
  items[static_cast<size_t>(c->typeSlot)] = last;
  last->typeSlot = c->typeSlot;
  items.pop_back();
  c->typeBucket = c->typeSlot = -1;
}

bool Engine::TreeLess(const Component* a, const Component* b) {
  const GameObject* x = a->gameObject;
  const GameObject* y = b->gameObject;
  if (x == y) return a->treeOrder < b->treeOrder;
  // An object without a scene sorts after those of every scene.
  uint64_t sx = x->scene ? x->scene->order : UINT64_MAX;
  uint64_t sy = y->scene ? y->scene->order : UINT64_MAX;
  if (sx != sy) return sx < sy;
  int dx = 0, dy = 0;
  for (const GameObject* p = x->parent; p; p = p->parent) ++dx;
  for (const GameObject* p = y->parent; p; p = p->parent) ++dy;
  // An object's own components come before those of everything under it.
  for (; dx > dy; --dx) {
    x = x->parent;
    // Climbing from a's object reached b's object, so b is on an ancestor and comes first. The
    // loop below is the mirror case.
    if (x == y) return false;
  }
  for (; dy > dx; --dy) {
    y = y->parent;
    if (x == y) return true;
  }
  // Both are now at equal depth; they climb together until they are siblings, or roots, which
  // share the null parent. For a grandchild under sibling 2 against a child at sibling 1, the
  // first climbs one level and 2 is compared with 1.
  while (x->parent != y->parent) {
    x = x->parent;
    y = y->parent;
  }
  return x->treeOrder < y->treeOrder;
}

void Engine::SortByTree(std::vector<Component*>& list) { std::sort(list.begin(), list.end(), &Engine::TreeLess); }

// Restores three things: no holes, hierarchy order, and liveSlot equal to each component's index.
// It moves entries, so it must not run while a pass is using the list.
void Engine::TidyLiveList() {
  if (liveHoles > 0) {
    size_t write = 0, sortedKept = 0;
    for (size_t read = 0; read < liveList.size(); ++read) {
      Component* c = liveList[read];
      if (!c) continue;
      // Closing holes keeps the relative order, so the sorted part only shrinks by the holes
      // inside it. With 4 sorted entries of 5 and a hole at index 1, 3 remain sorted.
      if (read < liveSorted) ++sortedKept;
      c->liveSlot = static_cast<int>(write);
      liveList[write++] = c;
    }
    liveList.resize(write);
    liveSorted = sortedKept;
    liveHoles = 0;
  }
  // A move in the hierarchy can change the order of components already in the sorted part, so
  // merging the tail isn't enough and the whole list is sorted.
  if (liveOrderDirty) {
    SortByTree(liveList);
    for (size_t i = 0; i < liveList.size(); ++i) liveList[i]->liveSlot = static_cast<int>(i);
  } else if (liveSorted < liveList.size()) {
    // Components that went live since the last pass are sorted among themselves and each finds
    // its place in the sorted part by a binary search; one backward pass then moves the sorted
    // part's tail up to make room, so only the components after the first newcomer move.
    auto sorted = liveList.begin() + static_cast<std::ptrdiff_t>(liveSorted);
    if (!std::is_sorted(sorted, liveList.end(), &Engine::TreeLess)) std::sort(sorted, liveList.end(), &Engine::TreeLess);
    if (liveSorted == 0 || TreeLess(liveList[liveSorted - 1], *sorted)) {
      // The usual case: all of them come after the others (a scene loaded last, an object added
      // at the end).
      for (size_t i = liveSorted; i < liveList.size(); ++i) liveList[i]->liveSlot = static_cast<int>(i);
    } else {
      // Example: sorted A C E G with newcomers D H gives places 2 and 4. Going backwards, H goes
      // to index 5, G and E move to 4 and 3, and D lands at 2. Slots are then renumbered from
      // index 2, as nothing before it moved.
      std::vector<Component*> added(sorted, liveList.end());
      std::vector<size_t> places(added.size());
      auto from = liveList.begin();
      for (size_t j = 0; j < added.size(); ++j) {
        // Each search starts where the previous one ended, which is valid because the newcomers
        // are sorted too.
        from = std::upper_bound(from, sorted, added[j], &Engine::TreeLess);
        places[j] = static_cast<size_t>(from - liveList.begin());
      }
      size_t read = liveSorted, write = liveList.size();
      for (size_t j = added.size(); j-- > 0;) {
        while (read > places[j]) liveList[--write] = liveList[--read];
        liveList[--write] = added[j];
      }
      for (size_t i = places.front(); i < liveList.size(); ++i) liveList[i]->liveSlot = static_cast<int>(i);
    }
  }
  liveSorted = liveList.size();
  liveOrderDirty = false;
}

// Finds the matching buckets, then filters their components. The answer for each bucket is cached
// per queried type, so the dynamic_cast test runs once per pair of types rather than once per
// component.
void Engine::CollectOfType(std::type_index key, bool (*matches)(Component*), bool includeInactive,
                           std::vector<Component*>& out) {
  auto& status = typeQueries[key];
  // Buckets added since the last query of this type start as unknown; earlier answers are kept.
  status.resize(typeBuckets.size(), 0);
  for (size_t b = 0; b < typeBuckets.size(); ++b) {
    const auto& items = typeBuckets[b].items;
    if (status[b] == 0) {
      if (items.empty()) continue;  // decided when the type has a component again
      // One component answers for the whole bucket, since all its items have the same dynamic
      // type.
      status[b] = matches(items.front()) ? 1 : 2;
    }
    if (status[b] != 1) continue;
    for (Component* c : items) {
      const GameObject* o = c->gameObject;
      if (c->IsDestroyed() || o->IsDestroyed() || !o->scene || !o->scene->loaded) continue;
      if (!includeInactive && !o->IsActiveInHierarchy()) continue;
      out.push_back(c);
    }
  }
  if (out.size() > 1) SortByTree(out);
}

template <class F>
void Engine::ForEachLive(F&& f) {
  // Only the outermost pass may tidy. A nested one would shift entries under the loop that is
  // still running, so it takes the list as it is, holes included.
  if (phaseDepth == 0) TidyLiveList();
  struct Depth {
    int& d;
    explicit Depth(int& x) : d(x) { ++d; }
    ~Depth() { --d; }
  } depth(phaseDepth);
  // Components that go live during the pass wait for the next one.
  size_t count = liveList.size();
  // Walks by index because a hook may add components and make the vector reallocate. The entry is
  // read again and checked each time, since an earlier hook in the same pass may have disabled or
  // destroyed it.
  for (size_t i = 0; i < count; ++i) {
    Component* c = liveList[i];
    if (c && c->live && !c->IsDestroyed()) f(c);
  }
}

void Engine::Step(float realSeconds) {
  auto stepStart = std::chrono::steady_clock::now();
  // Called before time and input are read, because the observer may replace the frame's seconds,
  // pointer actions and back press.
  if (frameObserver) frameObserver->BeforeFrame(*this, realSeconds, input.Queued(), input.BackQueued());
  time.frameCount++;
  time.unscaledDeltaTime = realSeconds;
  // The cap applies before the scale: with a maximum of 0.1 and a timeScale of 0.5, a frame of 0.3
  // real seconds advances the game by 0.05. unscaledTime still gains the full 0.3.
  time.deltaTime = std::min(realSeconds, time.maximumDeltaTime) * time.timeScale;
  time.unscaledTime += realSeconds;
  time.time += time.deltaTime;

  std::vector<PointerAction> actions = input.BeginFrame();
  scenes->Poll();

  // With steps of 0.02, an accumulated 0.045 runs two steps and leaves 0.005, so bodies are drawn
  // a quarter of the way between their last two poses. The rest carries over to the next frame.
  fixedAccumulator += time.deltaTime;
  int steps = 0;
  physicsScene->RestorePoses();  // the fixed steps work on simulated poses, not drawn ones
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

  // Updates and fixed steps may have moved objects, so colliders are synced before the pointer
  // events are processed.
  SyncColliders();
  events.Process(actions);

  // Start has a pass of its own, so it has run on all the components in this pass before any of
  // them gets its Update. One that goes live during this pass is still unstarted, and the checks
  // below hold back its Update and LateUpdate until it has had Start in a later frame.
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
  // Freeing waits until the update passes and drawing are over, so raw pointers to objects
  // destroyed with Destroy stay usable within the frame.
  FlushDestroyed();
  SaveWriter::SetTime(time.unscaledTime);
  ReportSaveErrors();
  if (frameObserver) frameObserver->AfterFrame(*this);
  lastStepMicros = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - stepStart).count();
}

// A quit requested during Step lets that frame finish and makes this call return false; later
// calls return before stepping.
bool Engine::RunFrame() {
  // The user closed the game: components hear of it once, as when the application quits.
  if (!backend->PollEvents(*this)) Quit();
  if (quitRequested) return false;
  Step(backend->FrameSeconds(*this));
  backend->Pace(*this);
  return !quitRequested;
}

// Neither the result of PollEvents nor a quit request ends the loop: exactly n frames run, without
// pacing.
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
  GameObject::AppendTo(parent ? parent->children : scene->roots, std::move(owned));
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

// The pose is set between building and activation, so hooks run by activation already see the
// object in its final place.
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

// Flushes the whole queue, so objects waiting from earlier Destroy calls are freed now too. An
// object already queued may be added twice; the flush keeps it once.
void Engine::DestroyNow(GameObject* object) {
  if (!object) return;
  object->MarkTreeDestroyed();
  destroyRaw.push_back(object);
  FlushDestroyed();
}

void Engine::FlushDestroyed() {
  // Hooks may destroy further objects. Those land in the emptied queue and are handled by another
  // round, so the queue is empty on return.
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
      // The walk lists each parent before its children; reading the list in reverse gives children
      // first.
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
            // Cleared before the hook, so the component is already off the live list when
            // OnDisable runs and isn't disabled twice.
            c->SetLive(false);
            c->OnDisable();
          }
      for (auto it = order.rbegin(); it != order.rend(); ++it)
        for (auto& c : (*it)->components)
          if (c->created) {
            // Cleared first so OnDestroy runs at most once; a component whose `created` flag was
            // never set gets no OnDestroy.
            c->created = false;
            c->OnDestroy();
          }
      auto& owner = o->parent ? o->parent->children : o->scene->roots;
      auto pos = std::find_if(owner.begin(), owner.end(), [&](auto& p) { return p.get() == o; });
      if (pos != owner.end()) owner.erase(pos);  // frees the subtree
    }
  }
}

// Only roots can be kept, so the request climbs to the root and takes its whole tree along.
// Ownership moves between root lists without running any hooks.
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
  GameObject::AppendTo(persistentScene->roots, std::move(owned));
  TreeOrderChanged();
}

// The first step runs right here, not in the next routine pass. A routine that finishes or fails
// in that step is never stored.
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

// Only resets the handles, because the caller may be a routine inside RunRoutines, where erasing
// entries would shift the ones being walked.
void Engine::StopRoutines(Component* owner) {
  for (auto& e : routines)
    if (e.ownerRaw == owner) e.owner.Reset();  // dropped at the next routine pass
}

void Engine::RunRoutines() {
  // Routines started during the pass are appended and wait for the next one. Entries are indexed
  // afresh since the vector may grow, while `r` stays valid because each routine has its own heap
  // allocation.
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

// A game in the background may be stopped without a word: what it saved goes to disk now.
void Engine::SetApplicationFocus(bool focused) {
  // When the observer drops the change, neither the hooks nor the save flush happen.
  if (frameObserver && !frameObserver->OnLifecycle(*this, true, focused)) return;
  ForEachLive([focused](Component* c) { c->OnApplicationFocus(focused); });
  if (!focused) FlushSaves();
}

void Engine::SetApplicationPause(bool paused) {
  if (frameObserver && !frameObserver->OnLifecycle(*this, false, paused)) return;
  ForEachLive([paused](Component* c) { c->OnApplicationPause(paused); });
  if (paused) FlushSaves();
}

void Engine::Quit() {
  if (quitRequested) return;
  ForEachLive([](Component* c) { c->OnApplicationQuit(); });
  quitRequested = true;
  // Comes after the quit hooks, so saves they hand over are committed too.
  FlushSaves();
}

void Engine::RegisterCollider(Collider* c) { physicsScene->Register(c); }

void Engine::UnregisterCollider(Collider* c) { physicsScene->Unregister(c); }

void Engine::SyncColliders() { physicsScene->Sync(); }

}  // namespace Platform
