/*
 * Runs push, pop and top-view requests against per-layer stacks of view handles, with one push or
 * pop in progress at a time. A request made while the manager is ready goes straight to its
 * _Internal method; otherwise it becomes a command object that Update takes from the queue. Pushes
 * and pops go on in routines that keep isInTransition true until their animations and hooks are
 * done. Every step after a wait or hook tests its handle again, since the view may be gone by
 * then. The backdrop is independent of the stacks and guards its fade with a turn counter.
 */
#include "ui/views/UIManager.h"

#include <algorithm>
#include <stdexcept>

using Platform::Engine;
using Platform::Handle;
using Platform::Routine;

void UIManager::Describe(Platform::Fields<UIManager>& f) {
  f("uiCamera", &UIManager::uiCamera)("LayerTransforms", &UIManager::LayerTransforms)("background",
                                                                                     &UIManager::background);
}

UIManager* UIManager::Instance() {
  Engine* e = Engine::CurrentOrNull();
  return e ? e->GetService<UIManager>() : nullptr;
}

void UIManager::OnCreated() {
  if (UIManager* first = Instance(); first && first != this && !first->IsDestroyed()) {
    // The first manager stays for the whole run; a later copy (a scene loaded again) goes.
    Engine::Current().Destroy(GetGameObject());
    return;
  }
  templateCache.clear();
  queueCommands.clear();
  for (auto& s : viewStacks) s.clear();
  isInTransition = false;
  Engine& e = Engine::Current();
  e.SetService<UIManager>(this);
  e.SetService<Services::IViewManager>(this);
}

void UIManager::Start() {
  // A duplicate refused by OnCreated fails this test, so only the registered manager is kept
  // across scene loads.
  if (Instance() == this) Engine::Current().DontDestroyOnLoad(GetGameObject());
}

void UIManager::OnDestroy() {
  Engine& e = Engine::Current();
  // A duplicate being destroyed must not unregister the manager that stays.
  if (e.GetService<UIManager>() == this) {
    e.SetService<UIManager>(nullptr);
    e.SetService<Services::IViewManager>(nullptr);
  }
}

// Layers 0 to 2 pass; -1 or 3 is logged and refused. Stack indexes the array without a check, so
// public entry points call this first.
bool UIManager::CheckLayer(int layer, const char* op) {
  if (layer >= 0 && layer < COUNT) return true;
  Engine::Current().GetLog().Error(std::string("[UIManager] ") + op + ": layer " + std::to_string(layer) +
                                   " is outside 0..2; the request is refused");
  return false;
}

// The returned reference stays valid across waits because the array never moves, but the vector's
// contents can change, so iterators must not be kept over a co_await.
std::vector<Handle<UIView>>& UIManager::Stack(int layer) {
  auto& s = viewStacks[static_cast<size_t>(layer)];
  // A view destroyed from outside (its scene went away) leaves the stack.
  std::erase_if(s, [](const Handle<UIView>& h) { return !h; });
  return s;
}

std::vector<UIView*> UIManager::Views(int layer) {
  std::vector<UIView*> out;
  if (!CheckLayer(layer, "Views")) return out;
  for (auto& h : Stack(layer)) out.push_back(h.Get());
  return out;
}

void UIManager::Update(float) {
  if (isInTransition || queueCommands.empty()) return;
  // Taken off the queue before it runs: a command that throws is not retried every frame, and one
  // whose callback queues more requests stays alive until Run returns.
  std::unique_ptr<ViewCommand> command = std::move(queueCommands.front());
  queueCommands.pop_front();
  try {
    command->Run(*this);
  } catch (const std::exception& e) {
    // A queued request for a missing view is a programming error; it must not stop the stack.
    Engine::Current().GetLog().Error(std::string("[UIManager] ") + e.what());
  }
}

void UIManager::PushView(const std::string& path, int layer, std::function<void(UIView*)> callback) {
  if (!CheckLayer(layer, ("PushView(\"" + path + "\")").c_str())) return;
  // Ready also means an empty queue, so a new request cannot overtake waiting ones. On this direct
  // path a missing template throws to the caller; on the queued path Update catches and logs it.
  if (IsReady()) {
    PushView_Internal(path, layer, std::move(callback));
    return;
  }
  auto c = std::make_unique<PushViewCommand>();
  c->path = path;
  c->layer = layer;
  c->callback = std::move(callback);
  queueCommands.push_back(std::move(c));
}

void UIManager::PopView(int layer, std::function<void()> callback) {
  if (!CheckLayer(layer, "PopView")) return;
  if (IsReady()) {
    PopView_Internal(layer, std::move(callback));
    return;
  }
  auto c = std::make_unique<PopViewCommand>();
  c->layer = layer;
  c->callback = std::move(callback);
  queueCommands.push_back(std::move(c));
}

// Only the layer is taken from the view. A null view does nothing, and the callback is not called.
void UIManager::PopView(UIView* view, std::function<void()> callback) {
  if (view) PopView(view->layer, std::move(callback));
}

void UIManager::GetTopView(int layer, std::function<void(UIView*)> callback) {
  if (!callback || !CheckLayer(layer, "GetTopView")) return;
  if (IsReady()) {
    GetTopView_Internal(layer, callback);
    return;
  }
  auto c = std::make_unique<GetTopViewCommand>();
  c->layer = layer;
  c->callback = std::move(callback);
  queueCommands.push_back(std::move(c));
}

// A refused layer counts as empty. So does one whose first view is still playing its show
// animation, because PushRoutine adds the view to the stack near its end.
bool UIManager::IsLayerEmpty(int layer) { return !CheckLayer(layer, "IsLayerEmpty") || Stack(layer).empty(); }

Routine UIManager::WaitForReady() {
  while (!IsReady()) co_await Platform::NextFrame();
}

void UIManager::ShowBackground() {
  ++backgroundTurn;  // a fade still running stops
  if (Platform::Camera* c = uiCamera.Get()) c->clearFlags = Platform::Camera::SOLID_COLOR;
  if (Platform::GameObject* b = background.Get()) {
    b->SetActive(true);
    // A fade that was stopped halfway leaves the graphics partly transparent, so full alpha is
    // restored.
    SetBackgroundAlpha(1);
  }
}

void UIManager::SetBackgroundAlpha(float alpha) {
  Platform::GameObject* b = background.Get();
  if (!b) return;
  // Every picture of the card by its own colour, so sprites and plain panels fade alike.
  std::vector<Platform::Graphic*> graphics;
  b->GetComponentsInChildren(graphics, true);
  for (Platform::Graphic* g : graphics) g->color.a = alpha;
}

void UIManager::HideBackground() {
  if (Platform::Camera* c = uiCamera.Get()) c->clearFlags = Platform::Camera::DEPTH;
  Platform::GameObject* b = background.Get();
  if (!b || !b->IsActiveSelf()) return;
  // The loading card fades out over what has loaded, rather than cutting to it.
  if (backgroundFadeTime > 0)
    StartRoutine(FadeBackground(++backgroundTurn));
  else
    b->SetActive(false);
}

bool UIManager::IsBackgroundShown() const {
  const Platform::GameObject* b = background.Get();
  return b && b->IsActiveSelf();
}

// Counts unscaled time. With a fade time of 0.25 and frames of 0.1 s, alpha goes 0.6, 0.2, then 0
// (clamped from -0.2), and the object is switched off.
Routine UIManager::FadeBackground(int turn) {
  float t = 0;
  while (t < backgroundFadeTime) {
    co_await Platform::NextFrame();
    // Tested right after the wait, before alpha is written, so an outdated fade cannot dim a
    // backdrop that was just shown again.
    if (turn != backgroundTurn) co_return;
    t += Engine::Current().GetTime().unscaledDeltaTime;
    SetBackgroundAlpha(std::max(0.0f, 1 - t / backgroundFadeTime));
  }
  if (turn != backgroundTurn) co_return;
  if (Platform::GameObject* b = background.Get()) b->SetActive(false);
}

// Only successful loads are cached; a failed path is tried again on the next call.
std::shared_ptr<const Platform::ObjectTemplate> UIManager::GetTemplate(const std::string& path) {
  if (auto it = templateCache.find(path); it != templateCache.end()) return it->second;
  auto t = Engine::Current().GetResources().LoadTemplate(path);
  if (!t) throw std::runtime_error("view \"" + path + "\": no such template");
  templateCache[path] = t;
  return t;
}

// A successful check also fills the cache, so a later push of the same path does not load again.
bool UIManager::HasView(const std::string& path) {
  if (templateCache.count(path)) return true;
  try {
    GetTemplate(path);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

void UIManager::GetTopView_Internal(int layer, const std::function<void(UIView*)>& callback) {
  if (!callback) return;
  auto& s = Stack(layer);
  callback(s.empty() ? nullptr : s.back().Get());
}

void UIManager::PushView_Internal(const std::string& path, int layer, std::function<void(UIView*)> callback) {
  auto t = GetTemplate(path);
  Platform::GameObject* parent = static_cast<size_t>(layer) < LayerTransforms.size()
                                     ? LayerTransforms[static_cast<size_t>(layer)].Get()
                                     : nullptr;
  // A layer without a node of its own puts its views under the manager's object.
  if (!parent) parent = GetGameObject();
  Platform::GameObject* o = Engine::Current().Instantiate(*t, parent);
  UIView* view = o->GetComponent<UIView>();
  if (!view) {
    Engine::Current().Destroy(o);
    throw std::runtime_error("view \"" + path + "\": the template has no view component");
  }
  // Set only after everything that can throw, so a failed push does not block the queue.
  isInTransition = true;
  view->layer = layer;
  StartRoutine(PushRoutine(view, layer, std::move(callback)));
}

bool UIManager::Animating(const Handle<UIView>& v) {
  UIView* view = v.Get();
  return view && view->IsInAnimation();
}

// The new view is activated before the old top is deactivated. If the view is destroyed on the
// way, it is not stacked and the callback is not called.
Routine UIManager::PushRoutine(Handle<UIView> view, int layer, std::function<void(UIView*)> callback) {
  isInTransition = true;
  if (UIView* v = view.Get()) {
    v->OnLoaded();
    if (view) view->PlayShowAnimation();
  }
  while (Animating(view)) co_await Platform::NextFrame();
  if (view) view->OnShown();
  auto& list = Stack(layer);
  int top = static_cast<int>(list.size()) - 1;
  Handle<UIView> oldTop = top >= 0 ? list[static_cast<size_t>(top)] : Handle<UIView>();
  if (view) view->OnActivated();
  if (UIView* o = oldTop.Get()) o->OnDeactivated();
  // The view is not in the list yet, so it does not hide itself.
  if (view && view->isFullscreen) co_await SetCoveredVisible(list, false);
  if (view) Stack(layer).push_back(view);
  // Cleared before the callback, so a push made there can start at once if nothing is queued.
  isInTransition = false;
  if (callback && view) callback(view.Get());
}

Routine UIManager::SetCoveredVisible(std::vector<Handle<UIView>> below, bool visible) {
  // Walks down from the top of the (copied) stack, so a hook cannot disturb the walk, and stops
  // after the first full-screen view: what lies under it is already hidden.
  for (int i = static_cast<int>(below.size()) - 1; i >= 0; --i) {
    Handle<UIView> h = below[static_cast<size_t>(i)];
    UIView* b = h.Get();
    if (!b) continue;
    // Read before any wait, because b may be destroyed while its animation plays. With A,
    // full-screen B and C stacked, the walk handles C and B and leaves A as it is.
    bool stop = b->isFullscreen;
    if (b->showDefault) {
      b->SetActive(visible);
    } else {
      if (visible) b->PlayShowAnimation();
      else b->PlayHideAnimation();
      while (Animating(h)) co_await Platform::NextFrame();
    }
    if (stop) break;
  }
}

void UIManager::PopView_Internal(int layer, std::function<void()> callback) {
  // On an empty layer the callback is dropped too.
  if (Stack(layer).empty()) return;
  isInTransition = true;
  StartRoutine(PopRoutine(layer, std::move(callback)));
}

// Relies on PopView_Internal having found the layer non-empty. The view leaves the stack first,
// and covered views are revealed before its hide animation starts. The callback runs even if the
// view was destroyed meanwhile.
Routine UIManager::PopRoutine(int layer, std::function<void()> callback) {
  isInTransition = true;
  auto& list = Stack(layer);
  Handle<UIView> popped = list.back();
  list.pop_back();
  if (!list.empty())
    if (UIView* t = list.back().Get()) t->OnActivated();
  if (popped) popped->OnDeactivated();
  if (popped && popped->isFullscreen) co_await SetCoveredVisible(list, true);
  if (popped) popped->PlayHideAnimation();
  while (Animating(popped)) co_await Platform::NextFrame();
  if (UIView* p = popped.Get()) {
    p->OnUnloaded();
    // OnUnloaded may already have destroyed the view, hence the second test.
    if (popped) p->Destroy();
  }
  isInTransition = false;
  if (callback) callback();
}

void UIManager::PushView(const std::string& path, Services::UILayer layer,
                         std::function<void(Platform::Component*)> onLoaded) {
  // Wrapping an empty function would give a callback that looks set and throws when called, so an
  // empty one is passed on instead.
  if (onLoaded)
    PushView(path, static_cast<int>(layer), [onLoaded](UIView* v) { onLoaded(v); });
  else
    PushView(path, static_cast<int>(layer), std::function<void(UIView*)>());
}

void UIManager::PopView(Services::UILayer layer) { PopView(static_cast<int>(layer), nullptr); }

void RegisterViewComponents() { Platform::TypeRegistry::Global().Register<UIManager>("UIManager"); }
