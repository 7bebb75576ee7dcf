#pragma once
// Disposal of scene objects held by reference: destroy the object if it still exists, then
// clear the reference, so a second call (or a call after the scene went) does nothing.
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"

namespace Binding {

inline void SafeDispose(Platform::Handle<Platform::GameObject>& object) {
  if (Platform::GameObject* o = object.Get()) o->GetEngine().Destroy(o);
  object.Reset();
}

// Destroys the object a component sits on.
template <class T>
void SafeDisposeSceneObject(Platform::Handle<T>& component) {
  if (T* c = component.Get()) c->GetGameObject()->GetEngine().Destroy(c->GetGameObject());
  component.Reset();
}

}  // namespace Binding
