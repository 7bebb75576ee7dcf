/*
 * Runs the component lifecycle hooks and keeps the object tree and its transforms consistent.
 * Attach, SetActive and SetEnabled lead to the same steps: OnCreated once, then SetLive, which
 * enters the component in the engine's live list, then OnEnable. These entry points hold the hooks
 * back until hooksAllowed is set and the object and its ancestors are active. World poses are not
 * stored but worked out by walking up the parents.
 */
#include "platform/engine/GameObject.h"

#include <algorithm>
#include <atomic>

#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/engine/SceneManager.h"

namespace Platform {

Component::~Component() {
  // A component that was never attached has no engine to tell; a negative slot means it is not in
  // that list.
  if (!ownerEngine) return;
  if (liveSlot >= 0) ownerEngine->RemoveLive(this);
  if (typeBucket >= 0) ownerEngine->RemoveTyped(this);
}

void Component::SetLive(bool value) {
  live = value;
  if (!ownerEngine) return;
  // The slot checks keep a repeated call from adding or removing the component twice.
  if (value && liveSlot < 0) ownerEngine->AddLive(this);
  else if (!value && liveSlot >= 0) ownerEngine->RemoveLive(this);
}

void Component::SetEnabled(bool value) {
  if (enabled == value) return;
  enabled = value;
  // The new flag is kept even when no hook may run yet; Activate reads it later.
  if (!gameObject || IsDestroyed() || !gameObject->hooksAllowed || !gameObject->IsActiveInHierarchy()) return;
  if (value && !live) {
    if (!created) {
      // Set before the hook, so a nested SetEnabled inside OnCreated cannot run OnCreated again.
      created = true;
      OnCreated();
    }
    SetLive(true);
    OnEnable();
  } else if (!value && live) {
    SetLive(false);
    OnDisable();
  }
}

bool Component::IsActiveAndEnabled() const {
  return enabled && !IsDestroyed() && gameObject && gameObject->IsActiveInHierarchy();
}

const std::string& Component::TypeName() const {
  static const std::string none;
  // typeid(*this) gives the dynamic type, so the lookup finds the derived class. A hit is cached;
  // an unregistered type is looked up again on each call.
  if (!type) type = TypeRegistry::Global().Find(std::type_index(typeid(*this)));
  return type ? type->name : none;
}

void Component::StartRoutine(Routine routine) { gameObject->GetEngine().StartRoutine(this, std::move(routine)); }

void Component::StopAllRoutines() { gameObject->GetEngine().StopRoutines(this); }

uint64_t GameObject::NextStamp() {
  // One counter for all engines: only the order of stamps within one list matters.
  static std::atomic<uint64_t> next{1};
  // Relaxed order is enough: the atomic add alone makes stamps unique and increasing, and no other
  // data is published through them.
  return next.fetch_add(1, std::memory_order_relaxed);
}

GameObject::GameObject(Engine& e, std::string n) : name(std::move(n)), engine(e) {}

void GameObject::AppendTo(std::vector<std::unique_ptr<GameObject>>& siblings, std::unique_ptr<GameObject> object) {
  object->treeOrder = NextStamp();
  siblings.push_back(std::move(object));
}

GameObject::~GameObject() = default;

bool GameObject::IsActiveInHierarchy() const {
  // One inactive or destroyed ancestor is enough to make the whole subtree inactive.
  for (const GameObject* o = this; o; o = o->parent)
    if (!o->activeSelf || o->IsDestroyed()) return false;
  return true;
}

void GameObject::SetActive(bool value) {
  if (activeSelf == value) return;
  if (!value) {
    bool was = IsActiveInHierarchy();
    // Runs while activeSelf is still true, so OnDisable hooks still see the object as active.
    // Switching on is the reverse: the flag comes first because Activate returns early without it.
    if (was && hooksAllowed) Deactivate();
    activeSelf = false;
  } else {
    activeSelf = true;
    if (hooksAllowed && IsActiveInHierarchy()) Activate();
  }
}

void GameObject::Attach(std::unique_ptr<Component> c, const TypeInfo* t) {
  c->gameObject = this;
  c->ownerEngine = &engine;
  c->type = t;
  c->treeOrder = NextStamp();
  Component* raw = c.get();
  // The object owns the component before any hook runs; raw stays valid even if a hook adds
  // components and the vector grows.
  components.push_back(std::move(c));
  engine.AddTyped(raw);
  if (hooksAllowed && IsActiveInHierarchy()) {
    raw->created = true;
    raw->OnCreated();
    // OnCreated may have disabled or destroyed the component, so both are checked again.
    if (raw->enabled && !raw->IsDestroyed()) {
      raw->SetLive(true);
      raw->OnEnable();
    }
  }
}

Component* GameObject::AddComponentOfType(const TypeInfo& t) {
  auto c = t.create();
  Component* raw = c.get();
  Attach(std::move(c), &t);
  return raw;
}

void GameObject::AllowHooksTree() {
  // Only opens the gate for the subtree; no hook runs here.
  hooksAllowed = true;
  for (auto& ch : children) ch->AllowHooksTree();
}

void GameObject::Activate() {
  if (!activeSelf || IsDestroyed()) return;
  // Index loops: a hook may add components or children.
  for (size_t i = 0; i < components.size(); ++i) {
    Component* c = components[i].get();
    if (c->IsDestroyed()) continue;
    if (!c->created) {
      c->created = true;
      c->OnCreated();
    }
    // An earlier hook may have switched this object off; the remaining components are then still
    // created but do not go live.
    if (c->enabled && !c->live && !c->IsDestroyed() && activeSelf) {
      c->SetLive(true);
      c->OnEnable();
    }
  }
  // A child may leave this list in its hooks (moved to the root or kept across scenes);
  // then the next child has moved into its slot and is activated in turn.
  for (size_t i = 0; i < children.size();) {
    GameObject* child = children[i].get();
    child->Activate();
    if (i < children.size() && children[i].get() == child) ++i;
  }
}

void GameObject::Deactivate() {
  for (size_t i = 0; i < components.size(); ++i) {
    Component* c = components[i].get();
    // Testing live pairs each OnDisable with an earlier activation; components that never went
    // live are skipped.
    if (c->live) {
      c->SetLive(false);
      c->OnDisable();
    }
  }
  for (size_t i = 0; i < children.size(); ++i)
    if (children[i]->activeSelf) children[i]->Deactivate();
}

void GameObject::MarkTreeDestroyed() {
  // Frees nothing: the marks make lookups such as Find and GetComponent pass over the subtree
  // while its memory remains.
  MarkDestroyed();
  for (auto& c : components) c->MarkDestroyed();
  for (auto& ch : children) ch->MarkTreeDestroyed();
}

void GameObject::SetParent(GameObject* newParent, bool worldPositionStays) {
  if (newParent == parent) return;
  for (GameObject* p = newParent; p; p = p->parent)
    if (p == this) return;  // would make a cycle
  // The world pose must be read before relinking, because these getters go through the current
  // parent.
  Vector3 wp = GetPosition();
  Quaternion wr = GetRotation();
  Vector3 ws = GetLossyScale();
  std::unique_ptr<GameObject> self;
  auto& from = parent ? parent->children : scene->roots;
  auto it = std::find_if(from.begin(), from.end(), [&](auto& p) { return p.get() == this; });
  // Ownership is taken out first; erasing a slot that still owned this object would delete it.
  self = std::move(*it);
  from.erase(it);
  parent = newParent;
  if (newParent) {
    scene = newParent->scene;
    AppendTo(newParent->children, std::move(self));
  } else {
    AppendTo(scene->roots, std::move(self));
  }
  std::vector<GameObject*> stack{this};
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    // Descendants hold their own scene pointer, so the whole subtree is updated.
    o->scene = scene;
    for (auto& ch : o->children) stack.push_back(ch.get());
  }
  engine.TreeOrderChanged();
  if (worldPositionStays) {
    SetPosition(wp);
    SetRotation(wr);
    Vector3 ps = parent ? parent->GetLossyScale() : Vector3{1, 1, 1};
    // Divides out the parent's scale per axis: world 6 under a parent of 2 gives local 3. A zero
    // parent axis keeps the world value instead of dividing by zero.
    localScale = {ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y, ps.z != 0 ? ws.z / ps.z : ws.z};
  }
}

GameObject* GameObject::Find(const std::string& path) const {
  size_t slash = path.find('/');
  std::string head = path.substr(0, slash);
  for (auto& ch : children) {
    if (ch->name != head || ch->IsDestroyed()) continue;
    if (slash == std::string::npos) return ch.get();
    // For "Arm/Hand" the head is "Arm" and the child searches for "Hand"; if that fails, the next
    // sibling named "Arm" is tried.
    if (GameObject* r = ch->Find(path.substr(slash + 1))) return r;
  }
  return nullptr;
}

Vector3 GameObject::GetPosition() const {
  return parent ? parent->LocalToWorld().MultiplyPoint3x4(localPosition) : localPosition;
}

void GameObject::SetPosition(Vector3 world) {
  localPosition = parent ? parent->LocalToWorld().Inverse().MultiplyPoint3x4(world) : world;
}

Quaternion GameObject::GetRotation() const { return parent ? parent->GetRotation() * localRotation : localRotation; }

void GameObject::SetRotation(Quaternion world) {
  localRotation = parent ? parent->GetRotation().Inverse() * world : world;
}

Vector3 GameObject::GetLossyScale() const {
  Vector3 s = localScale;
  // Scales multiply axis by axis and rotations are ignored: (2,1,1) under (3,1,1) gives (6,1,1).
  for (const GameObject* p = parent; p; p = p->parent) s = Vector3::Scale(s, p->localScale);
  return s;
}

Matrix4 GameObject::LocalToWorld() const {
  Matrix4 local = Matrix4::TRS(localPosition, localRotation, localScale);
  // The parent's matrix stands on the left, so a point is taken through the local transform first
  // and the root's last.
  return parent ? parent->LocalToWorld() * local : local;
}

}  // namespace Platform
