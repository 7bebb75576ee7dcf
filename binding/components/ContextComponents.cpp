/*
 * Turns the position of UI components in the object tree into context paths, and binds components
 * to the data found at those paths. A path is built lazily by walking up to the nearest path
 * component, which also subscribes the asker to it. When a path changes, its subscribers are
 * marked dirty and refreshed in turn, so the change travels down the chain. Binders then look
 * their path up under Context::Root, register their binds and call UpdateValue, putting off
 * drawing while their object is inactive. The optional-source helpers let one string hold either a
 * constant or a key.
 */
#include "binding/components/ContextComponents.h"

#include <algorithm>

#include "binding/context/ContextUtils.h"
#include "binding/context/Numbers.h"
#include "platform/engine/GameObject.h"

namespace Binding {

// ---- ContextComponent ----

const std::string& ContextComponent::FullContextPath() {
  if (fullContextDirty && !generating) {
    // Two path components that derive from each other would recurse; the one asked again
    // while it is being built answers with what it had.
    generating = true;
    // Built into a local, so a call that comes back here meanwhile still reads the previous
    // fullContext.
    std::string generated = GenerateFullContextPath();
    generating = false;
    fullContext = std::move(generated);
    fullContextDirty = false;
  }
  return fullContext;
}

// The search starts at the component's own object, so a path component beside this one wins over
// any on a parent. Finding it also subscribes to it, which is how later path changes reach this
// component. With none found the path is empty and the old subscription is dropped.
std::string ContextComponent::InheritedPath() {
  for (Platform::GameObject* o = GetGameObject(); o; o = o->GetParent()) {
    for (auto& c : o->GetComponents()) {
      auto* p = dynamic_cast<ContextPathComponent*>(c.get());
      if (!p || p == this || p->IsDestroyed()) continue;
      SetParentContext(p);
      return p->FullContextPath();
    }
  }
  SetParentContext(nullptr);
  return {};
}

std::string ContextComponent::GenerateFullContextPath() { return InheritedPath(); }

void ContextComponent::RecreateBinds() {
  fullContextDirty = true;
  RefreshContext();
}

void ContextComponent::ForceFullRebind() {
  fullContextDirty = true;
  RefreshContext();
}

// Keeps the subscription in step with parentContext: the old parent is left before the new one is
// joined, so at most one parent set here refreshes this component.
void ContextComponent::SetParentContext(ContextPathComponent* parent) {
  ContextPathComponent* current = parentContext.Get();
  if (parent == current) return;
  if (current) current->Unsubscribe(this);
  parentContext = parent;
  if (parent) parent->Subscribe(this);
}

void ContextComponent::OnDestroy() { SetParentContext(nullptr); }

// ---- ContextPathComponent ----

std::string ContextPathComponent::Join(const std::string& inherited, const std::string& own) {
  // An empty side adds no dot: "shop" and "item" give "shop.item", while "" and "item" give
  // "item".
  if (own.empty()) return inherited;
  if (inherited.empty()) return own;
  std::string out;
  out.reserve(inherited.size() + own.size() + 1);
  out += inherited;
  out += '.';
  out += own;
  return out;
}

void ContextPathComponent::SetPath(const std::string& value) {
  path = value;
  // Must be marked before refreshing, because the subscribers ask for this path again while they
  // rebuild.
  fullContextDirty = true;
  RefreshContext();
}

std::string ContextPathComponent::GenerateFullContextPath() {
  // A leading '/' makes the path absolute: it is returned with its slash and nothing is inherited.
  if (!path.empty() && path.front() == '/') return path;
  return Join(InheritedPath(), path);
}

void ContextPathComponent::RefreshContext() {
  // Copied: a rebuilding subscriber may subscribe elsewhere or unsubscribe.
  std::vector<Platform::Handle<ContextComponent>> current = subscribers;
  for (auto& h : current)
    if (ContextComponent* c = h.Get()) c->ForceFullRebind();
  std::vector<std::function<void()>> listeners = OnContextChanged;
  for (auto& l : listeners)
    if (l) l();
}

void ContextPathComponent::Subscribe(ContextComponent* c) {
  // Dead handles are swept here and in Unsubscribe, so the list needs no notice from subscribers
  // that vanish.
  subscribers.erase(std::remove_if(subscribers.begin(), subscribers.end(), [](auto& h) { return !h; }), subscribers.end());
  Platform::Handle<ContextComponent> h = c;
  if (std::find(subscribers.begin(), subscribers.end(), h) == subscribers.end()) subscribers.push_back(h);
}

void ContextPathComponent::Unsubscribe(ContextComponent* c) {
  Platform::Handle<ContextComponent> h = c;
  subscribers.erase(std::remove_if(subscribers.begin(), subscribers.end(), [&](auto& s) { return !s || s == h; }),
                    subscribers.end());
}

std::string ContextPathLinkComponent::GenerateFullContextPath() {
  ContextPathComponent* l = link.Get();
  // Without a link, or linked to itself, it inherits from the tree like a plain path component.
  if (!l || l == this) return ContextPathComponent::GenerateFullContextPath();
  if (!path.empty() && path.front() == '/') return path;
  // Subscribes to the linked component instead of an ancestor, so a change of its path rebuilds
  // this one.
  SetParentContext(l);
  return Join(l->FullContextPath(), path);
}

// ---- ContextBindComponent ----

void ContextBindComponent::Start() {
  hasStarted = true;
  // A live binder bound on enabling follows its values already; one whose context was missing
  // then, and a one-shot binder (drawn from the values set up to now), bind here.
  if (!(dynamicBind && !removeAfterBind && boundContext)) RefreshContext();
}

void ContextBindComponent::OnEnable() {
  if (!hasStarted && dynamicBind && !removeAfterBind) {
    // Made during a frame, the component is drawn before its Start runs: a live binder binds at
    // once, so its first frame shows the values, never the template's placeholder.
    needsContextRefreshOnEnable = needsRefreshOnEnable = false;
    RefreshContext();
    return;
  }
  // A context refresh ends in drawing the value too, so a pending value refresh matters only when
  // no context refresh is due.
  if (needsContextRefreshOnEnable) {
    needsContextRefreshOnEnable = false;
    RefreshContext();
  } else if (needsRefreshOnEnable) {
    needsRefreshOnEnable = false;
    UpdateBind();
  }
}

void ContextBindComponent::OnDestroy() {
  SetParentContext(nullptr);
  ReleaseBinds();
}

// Draws from the context already bound, without resolving the path again. On an inactive object it
// only leaves a note for OnEnable.
void ContextBindComponent::UpdateBind() {
  if (removed) return;
  if (updateWhileDisabled || GetGameObject()->IsActiveInHierarchy()) {
    if (boundContext) UpdateValue(boundContext.get());
  } else {
    needsRefreshOnEnable = true;
  }
}

void ContextBindComponent::RefreshContext() {
  if (IsDestroyed() || removed) {
    ReleaseBinds();
    return;
  }
  Context::Init();
  if (dynamicBind && !removeAfterBind) {
    // The old binds go first, since the path or the bind string may differ from when they were
    // registered.
    ReleaseBinds();
    const std::string contextPath = FullContextPath();
    Context* container = Context::Root->Exists(contextPath);
    if (!container) {
      // Forgetting the old context keeps UpdateBind from drawing values of a path that no longer
      // applies. The binder stays unbound until the next RefreshContext.
      boundContext.reset();
      return;
    }
    boundContext = std::static_pointer_cast<Context>(container->Self());
    Context::SetContextBinds(binds, this, Context::Root.get(), contextPath, GetBindString());
    // Binding happens even on an inactive object; UpdateBind decides whether to draw now or on
    // enabling.
    UpdateBind();
    return;
  }
  // A one-shot binder reads its values when it becomes active, not when it was asked, unless
  // updateWhileDisabled is set.
  if (!updateWhileDisabled && !GetGameObject()->IsActiveInHierarchy()) {
    needsContextRefreshOnEnable = true;
    return;
  }
  if (Context* container = Context::Root->Exists(FullContextPath())) {
    boundContext = std::static_pointer_cast<Context>(container->Self());
    UpdateValue(container);
  }
  if (removeAfterBind) {
    // The engine removes whole objects only: the binder is switched off for good instead.
    removed = true;
    ReleaseBinds();
    SetParentContext(nullptr);
    boundContext.reset();
    SetEnabled(false);
  }
}

void ContextBindComponent::SetDynamicBind(bool isDynamic) {
  dynamicBind = isDynamic;
  // The one-shot branch of RefreshContext does not release binds by itself, so live ones must be
  // dropped here.
  if (!isDynamic) ReleaseBinds();
  fullContextDirty = true;
  RefreshContext();
}

std::string ContextBindComponent::RemoveContextStringBrackets(const std::string& text) {
  return ContextUtils::RemoveContextStringBrackets(text);
}

namespace {
// The key part of a source: "[key]..." or "key"; false for an empty source.
bool SourceKey(const std::string& s, std::string& key, std::string& bindString) {
  // "[a.b] x" gives the key "a.b" and the bind string "[a.b]"; a bare "gold" gives "gold" and
  // "[gold]".
  if (!s.empty() && s.front() == '[') {
    size_t close = s.find(']');
    if (close != std::string::npos) {
      key = s.substr(1, close - 1);
      bindString = s.substr(0, close + 1);
      return true;
    }
  }
  key = s;
  bindString = "[" + s + "]";
  return true;
}
}  // namespace

void ContextBindComponent::SetupOptionalBindFloat(const std::string& s, OptionalSource& out, std::string& bindString) {
  out = OptionalSource();
  if (s.empty()) return;
  double v = 0;
  // A number such as "0.5" becomes the default and leaves the key empty, so bindString is
  // untouched and nothing is looked up.
  if (Numbers::ParseDouble(s, v)) {
    out.floatDefault = static_cast<float>(v);
    return;
  }
  SourceKey(s, out.key, bindString);
}

void ContextBindComponent::SetupOptionalBindInt(const std::string& s, OptionalSource& out, std::string& bindString) {
  out = OptionalSource();
  if (s.empty()) return;
  int64_t v = 0;
  // A number outside 32 bits is not cut down: "3000000000" exceeds 2147483647 and is taken as a
  // key.
  if (Numbers::ParseInt64(s, v) && v >= INT32_MIN && v <= INT32_MAX) {
    out.intDefault = static_cast<int32_t>(v);
    return;
  }
  SourceKey(s, out.key, bindString);
}

void ContextBindComponent::SetupOptionalBindString(const std::string& s, OptionalSource& out, std::string& bindString) {
  out = OptionalSource();
  // Unlike the numeric versions, a key needs its brackets here: "[gold]" is looked up, "gold" is
  // shown as it stands.
  if (!s.empty() && s.front() == '[' && s.find(']') != std::string::npos) {
    SourceKey(s, out.key, bindString);
    return;
  }
  out.stringConstant = s;
}

float ContextBindComponent::GetOptionalBindFloat(Context* context, const OptionalSource& s) {
  float v = 0;
  // The default serves both a constant source and a failed lookup. Setup resets it for a keyed
  // source, so a caller's own fallback has to be set after setup.
  if (s.key.empty() || !context || !context->TryGetValue(s.key, v)) return s.floatDefault;
  return v;
}

int32_t ContextBindComponent::GetOptionalBindInt(Context* context, const OptionalSource& s) {
  int32_t v = 0;
  if (s.key.empty() || !context || !context->TryGetValue(s.key, v)) return s.intDefault;
  return v;
}

std::string ContextBindComponent::GetOptionalBindString(Context* context, const OptionalSource& s) {
  std::string v;
  if (s.key.empty() || !context || !context->TryGetValue(s.key, v)) return s.stringConstant;
  return v;
}

}  // namespace Binding
