#pragma once
// Base of scene objects and components, and generation-checked handles: a handle to an object
// that has been destroyed resolves to nothing instead of a dangling pointer.
#include <cstdint>
#include <string>
#include <vector>

namespace Platform {

class Object;

// Slot table of live objects; a slot's generation changes when its object goes away.
class ObjectRegistry {
 public:
  struct Id {
    uint32_t index = 0;
    uint32_t generation = 0;  // 0 never names a live object
    bool operator==(const Id&) const = default;
  };
  Id Register(Object* object);
  void Unregister(Id id);
  Object* Resolve(Id id) const;
  size_t LiveCount() const { return slots.size() - freeSlots.size(); }
  static ObjectRegistry& Global();

 private:
  struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
  };
  std::vector<Slot> slots;
  std::vector<uint32_t> freeSlots;
};

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  ObjectRegistry::Id GetId() const { return objectId; }
  // True once destruction has been requested; the memory stays valid until the end of the frame.
  bool IsDestroyed() const { return destroyed; }

 protected:
  friend class Engine;
  friend class GameObject;
  void MarkDestroyed();

 private:
  ObjectRegistry::Id objectId;
  bool destroyed = false;
};

// A reference that can outlive its target: Get() is null once the target is destroyed.
template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(T* target) { Set(target); }  // NOLINT: handles are made from plain pointers freely
  Handle& operator=(T* target) {
    Set(target);
    return *this;
  }
  T* Get() const {
    Object* o = ObjectRegistry::Global().Resolve(id);
    return o ? static_cast<T*>(o) : nullptr;
  }
  T* operator->() const { return Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const Handle& o) const { return id == o.id; }
  void Reset() { id = {}; }

 private:
  void Set(T* target) { id = target && !target->IsDestroyed() ? target->GetId() : ObjectRegistry::Id{}; }
  ObjectRegistry::Id id;
};

}  // namespace Platform
