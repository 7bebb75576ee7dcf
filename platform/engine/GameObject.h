#pragma once
// Scene objects: a name, tag, layer, active flag, a transform in a parent/children hierarchy,
// and components. Objects are owned by their parent (or their scene when they are roots).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "platform/math/Math.h"

namespace Platform {

class GameObject;
class Collider;
struct Collision;
class Scene;
class Engine;
struct TypeInfo;

// Base of everything attached to a scene object. The engine calls the hooks in the order
// documented in docs/architecture.md: OnCreated once (when the object is first active),
// OnEnable, Start before the first update, then FixedUpdate / Update / LateUpdate each frame,
// OnDisable, OnDestroy.
class Component : public Object {
 public:
  ~Component() override;
  GameObject* GetGameObject() const { return gameObject; }
  bool IsEnabled() const { return enabled; }
  void SetEnabled(bool value);
  // Enabled and on an object that is active in the hierarchy.
  bool IsActiveAndEnabled() const;
  // The registered type name ("GetOut.Car"), or "" for unregistered types.
  const std::string& TypeName() const;

  // Starts a routine owned by this component; its first step runs now. It stops when the
  // component is destroyed.
  void StartRoutine(Routine routine);
  void StopAllRoutines();

  virtual void OnCreated() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate(float) {}
  virtual void Update(float) {}
  virtual void LateUpdate(float) {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationFocus(bool) {}
  virtual void OnApplicationPause(bool) {}
  virtual void OnApplicationQuit() {}
  // Contacts and trigger overlaps of this object's colliders (or of a body it carries), delivered
  // after the physics step; see platform/engine/Physics.h. Destroying objects in them is safe.
  // The empty defaults note that they are not overridden, so contacts nobody hears cost nothing
  // (an override must not call them: its component would hear no more of that kind).
  virtual void OnCollisionEnter(const Collision&) { unheardContacts |= 1u; }
  virtual void OnCollisionStay(const Collision&) { unheardContacts |= 2u; }
  virtual void OnCollisionExit(const Collision&) { unheardContacts |= 4u; }
  virtual void OnTriggerEnter(Collider&) { unheardContacts |= 8u; }
  virtual void OnTriggerStay(Collider&) { unheardContacts |= 16u; }
  virtual void OnTriggerExit(Collider&) { unheardContacts |= 32u; }
  // Whether the contact hook of this kind (a bit as above) may do something.
  bool HearsContact(unsigned kind) const { return (unheardContacts & kind) == 0; }

 private:
  unsigned unheardContacts = 0;
  friend class GameObject;
  friend class Engine;
  friend class SceneManager;
  // Sets live and keeps the engine's list of live components in step.
  void SetLive(bool value);
  GameObject* gameObject = nullptr;
  Engine* ownerEngine = nullptr;
  mutable const TypeInfo* type = nullptr;
  uint64_t treeOrder = 0;  // attach stamp: later components of an object have larger stamps
  int liveSlot = -1;    // place in the engine's live list
  int typeBucket = -1;  // the engine's list of components of this dynamic type
  int typeSlot = -1;    // place in that list
  bool enabled = true;
  bool created = false;   // OnCreated has run
  bool live = false;      // OnEnable has run without a matching OnDisable
  bool started = false;   // Start has run
};

class GameObject : public Object {
 public:
  GameObject(Engine& engine, std::string name);
  ~GameObject() override;

  std::string name;
  std::string tag;
  int layer = 0;

  Engine& GetEngine() const { return engine; }
  Scene* GetScene() const { return scene; }
  GameObject* GetParent() const { return parent; }
  const std::vector<std::unique_ptr<GameObject>>& GetChildren() const { return children; }
  // Moves the object under a new parent (none = its scene's root). With worldPositionStays
  // the world pose is kept, otherwise the local one.
  void SetParent(GameObject* newParent, bool worldPositionStays = true);
  // Child by name, or a path of names separated by "/".
  GameObject* Find(const std::string& path) const;

  // Transform. Local values are relative to the parent; world values are derived on demand.
  Vector3 localPosition;
  Quaternion localRotation;
  Vector3 localScale{1, 1, 1};
  Vector3 GetPosition() const;
  void SetPosition(Vector3 world);
  Quaternion GetRotation() const;
  void SetRotation(Quaternion world);
  Vector3 GetLocalEulerAngles() const { return localRotation.EulerAngles(); }
  void SetLocalEulerAngles(Vector3 degrees) { localRotation = Quaternion::Euler(degrees); }
  Vector3 GetLossyScale() const;
  Matrix4 LocalToWorld() const;
  Vector3 Forward() const { return GetRotation() * Vector3{0, 0, 1}; }
  Vector3 Right() const { return GetRotation() * Vector3{1, 0, 0}; }
  Vector3 Up() const { return GetRotation() * Vector3{0, 1, 0}; }
  Vector3 TransformPoint(Vector3 local) const { return LocalToWorld().MultiplyPoint3x4(local); }
  Vector3 InverseTransformPoint(Vector3 world) const { return LocalToWorld().Inverse().MultiplyPoint3x4(world); }
  // Rotates about a local axis by degrees.
  void RotateLocal(Vector3 axis, float degrees) { localRotation = localRotation * Quaternion::AngleAxis(degrees, axis); }

  // Active flags.
  bool IsActiveSelf() const { return activeSelf; }
  bool IsActiveInHierarchy() const;
  void SetActive(bool value);

  // Components.
  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    Attach(std::move(c), nullptr);
    return raw;
  }
  Component* AddComponentOfType(const TypeInfo& type);
  template <class T>
  T* GetComponent() const {
    for (auto& c : components)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyed()) return t;
    return nullptr;
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !IsActiveInHierarchy()) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (auto& ch : children)
      if (T* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !IsActiveInHierarchy()) return;
    if (IsDestroyed()) return;
    for (auto& c : components)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyed()) out.push_back(t);
    for (auto& ch : children) ch->GetComponentsInChildren(out, includeInactive);
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const GameObject* o = this; o; o = o->parent)
      if (T* t = o->GetComponent<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& GetComponents() const { return components; }

 private:
  friend class Engine;
  friend class Scene;
  friend class SceneManager;
  friend class Component;
  void Attach(std::unique_ptr<Component> c, const TypeInfo* type);
  // Runs creation and enable hooks of this subtree where the objects are active.
  void Activate();
  void Deactivate();
  void MarkTreeDestroyed();
  void AllowHooksTree();
  // Appends the object to a sibling list (its parent's children or its scene's roots) and
  // stamps it, so the stamps of siblings follow their order in the list.
  static void AppendTo(std::vector<std::unique_ptr<GameObject>>& siblings, std::unique_ptr<GameObject> object);
  // Increasing stamps for objects, components and scenes.
  static uint64_t NextStamp();

  Engine& engine;
  Scene* scene = nullptr;
  GameObject* parent = nullptr;
  std::vector<std::unique_ptr<GameObject>> children;
  std::vector<std::unique_ptr<Component>> components;
  uint64_t treeOrder = 0;  // append stamp (see AppendTo)
  bool activeSelf = true;
  bool hooksAllowed = false;  // creation hooks wait until a spawned tree is fully built
};

}  // namespace Platform
