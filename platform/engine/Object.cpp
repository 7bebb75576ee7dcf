/*
 * Maps ids to live objects through a table whose slots are reused. The constructor registers the
 * object, and destruction or MarkDestroyed frees the slot and changes its generation, so older ids
 * stop resolving even after another object takes the slot.
 */
#include "platform/engine/Object.h"

namespace Platform {

ObjectRegistry& ObjectRegistry::Global() {
  static ObjectRegistry registry;
  return registry;
}

ObjectRegistry::Id ObjectRegistry::Register(Object* object) {
  uint32_t index;
  if (!freeSlots.empty()) {
    index = freeSlots.back();
    freeSlots.pop_back();
  } else {
    index = static_cast<uint32_t>(slots.size());
    slots.emplace_back();
  }
  slots[index].object = object;
  return {index, slots[index].generation};
}

void ObjectRegistry::Unregister(Id id) {
  if (id.generation == 0 || id.index >= slots.size()) return;
  Slot& s = slots[id.index];
  if (s.generation != id.generation) return;
  s.object = nullptr;
  // Wrapping past 0xffffffff goes to 1, since 0 means no object.
  s.generation = s.generation + 1 == 0 ? 1 : s.generation + 1;
  freeSlots.push_back(id.index);
}

Object* ObjectRegistry::Resolve(Id id) const {
  if (id.generation == 0 || id.index >= slots.size()) return nullptr;
  const Slot& s = slots[id.index];
  return s.generation == id.generation ? s.object : nullptr;
}

Object::Object() { objectId = ObjectRegistry::Global().Register(this); }

// Does nothing after MarkDestroyed: the id's generation is stale by then, even if the slot is in
// use again.
Object::~Object() { ObjectRegistry::Global().Unregister(objectId); }

void Object::MarkDestroyed() {
  if (destroyed) return;
  destroyed = true;
  // Handles stop resolving at once; the object itself is freed at the end of the frame.
  ObjectRegistry::Global().Unregister(objectId);
}

}  // namespace Platform
