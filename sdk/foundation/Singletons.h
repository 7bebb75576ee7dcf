#pragma once
// The five single-instance bases. Every instance belongs to the running engine (not to a
// static), so each engine — each test — starts without any.
//
//   class DeviceInfo : public Singleton<DeviceInfo> { ... };            // plain object, made on first use
//   class UIManager : public SingletonPersistent<UIManager> { ... };    // from a scene, kept across scenes
//   class TrackingManager : public SingletonPersistentAutoCreate<TrackingManager> { ... };
//
// Component bases do their work in OnCreated; a derived class that needs creation work
// overrides OnInstanceCreated, which only an object that was not destroyed as a duplicate gets.
#include <string>
#include <typeinfo>

#include "platform/engine/Engine.h"
#include "sdk/foundation/Logger.h"

namespace Corvane::Utilities {

namespace Detail {
template <class T>
struct InstanceSlot {
  Platform::Handle<T> instance;
};
// The running engine's instance reference for T (empty once its object is destroyed).
template <class T>
Platform::Handle<T>& Slot() {
  return Platform::Engine::Current().Singleton<InstanceSlot<T>>().instance;
}
// The unqualified class name ("TrackingManager" for Corvane::TrackingManager).
std::string TypeName(const std::type_info& type);

// Shared by the auto-creating bases: the instance found in the loaded scenes or a new one.
template <class T>
T* FindOrCreate(bool keepAcrossScenes) {
  auto& slot = Slot<T>();
  if (T* existing = slot.Get()) return existing;
  std::string name = TypeName(typeid(T));
  // Messages built piecewise: GCC 12 warns falsely (-Wrestrict) on literal + string chains at -O2.
  std::string missing = "Don't have ";
  missing += name;
  missing += " on Scene";
  Logger::Info(missing);
  auto& engine = Platform::Engine::Current();
  auto found = engine.FindObjectsOfType<T>();
  if (found.size() > 1) {
    std::string several = "There is more than one ";
    several += name;
    several += " in the scene.";
    Logger::Error(several, Logger::TAG);
  }
  T* instance = found.empty() ? engine.CreateGameObject(name)->template AddComponent<T>() : found.front();
  slot = instance;
  if (keepAcrossScenes) engine.DontDestroyOnLoad(instance->GetGameObject());
  return instance;
}
}  // namespace Detail

// A plain object (not on a scene object), created with its default constructor on first use.
template <class T>
class Singleton {
 public:
  static T& Instance() { return Platform::Engine::Current().Singleton<T>(); }
};

// Base of the component bases: the hook that only the surviving object gets.
class SingletonBehaviour : public Platform::Component {
 protected:
  virtual void OnInstanceCreated() {}
  void DestroyDuplicate() { GetGameObject()->GetEngine().Destroy(GetGameObject()); }
};

// A scene component: the first one created becomes the instance, moves to the scene root and
// is kept across scene changes; later ones are destroyed at once. Never created on demand.
template <class T>
class SingletonPersistent : public SingletonBehaviour {
 public:
  // The instance, or null until a scene has supplied one.
  static T* Instance() { return Detail::Slot<T>().Get(); }
  void OnCreated() override {
    auto& slot = Detail::Slot<T>();
    if (slot && slot.Get() != this) return DestroyDuplicate();
    slot = static_cast<T*>(this);
    GetGameObject()->SetParent(nullptr);
    GetGameObject()->GetEngine().DontDestroyOnLoad(GetGameObject());
    OnInstanceCreated();
  }
};

// A scene component that always exists: the accessor takes the one in the loaded scenes or
// creates an object for it, and keeps it across scene changes. A component created while
// the instance is set is destroyed; creation alone does not make an instance.
template <class T>
class SingletonPersistentAutoCreate : public SingletonBehaviour {
 public:
  static T* Instance() { return Detail::FindOrCreate<T>(true); }
  // The instance when the accessor has already set one (does not create).
  static T* Existing() { return Detail::Slot<T>().Get(); }
  void OnCreated() override {
    auto& slot = Detail::Slot<T>();
    if (slot && slot.Get() != this) return DestroyDuplicate();
    OnInstanceCreated();
  }
};

// A scene component: the first one created becomes the instance; later ones are destroyed.
// Not kept across scene changes.
template <class T>
class SingletonComponent : public SingletonBehaviour {
 public:
  static T* Instance() { return Detail::Slot<T>().Get(); }
  void OnCreated() override {
    auto& slot = Detail::Slot<T>();
    if (slot && slot.Get() != this) return DestroyDuplicate();
    slot = static_cast<T*>(this);
    OnInstanceCreated();
  }
};

// Like SingletonPersistentAutoCreate, but not kept across scene changes; destroying the
// object or quitting clears the instance.
template <class T>
class SingletonComponentAutoCreate : public SingletonBehaviour {
 public:
  static T* Instance() { return Detail::FindOrCreate<T>(false); }
  static T* Existing() { return Detail::Slot<T>().Get(); }
  void OnCreated() override {
    auto& slot = Detail::Slot<T>();
    if (slot && slot.Get() != this) return DestroyDuplicate();
    OnInstanceCreated();
  }
  void OnApplicationQuit() override { Detail::Slot<T>().Reset(); }
};

}  // namespace Corvane::Utilities
