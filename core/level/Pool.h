#pragma once
// Object pools: idle items are kept on a stack and reused instead of being destroyed.
#include <functional>
#include <vector>

#include "platform/engine/Engine.h"

namespace Base {

class IPoolItem {
 public:
  virtual ~IPoolItem() = default;
  virtual void Active() = 0;
  virtual void Deactive() = 0;
};

template <class T>
class Pool {
 public:
  virtual ~Pool() = default;
  std::vector<T*> items;  // idle items, used as a stack
  std::function<void(T*)> OnItemCreated;
  // An idle item, or a new one when none is idle; activated before it is returned.
  T* GetItem() {
    T* item;
    if (items.empty()) {
      item = CreateItem();
      if (OnItemCreated) OnItemCreated(item);
    } else {
      item = items.back();
      items.pop_back();
    }
    item->Active();
    return item;
  }
  void ReturnItem(T* item) {
    item->Deactive();
    items.push_back(item);
  }
  virtual T* CreateItem() {
    owned.push_back(std::make_unique<T>());
    return owned.back().get();
  }

 private:
  std::vector<std::unique_ptr<T>> owned;
};

// A pool whose items are copies of an object template under a parent (T is a component).
template <class T>
class TemplatePool : public Pool<T> {
 public:
  TemplatePool(std::shared_ptr<const Platform::ObjectTemplate> t, Platform::GameObject* p)
      : templateAsset(std::move(t)), parent(p) {}
  T* CreateItem() override {
    Platform::GameObject* o = Platform::Engine::Current().Instantiate(*templateAsset, parent.Get());
    T* c = o->GetComponent<T>();
    if (!c) throw Platform::ContentError("template " + templateAsset->path + " lacks the pooled component");
    return c;
  }
  std::shared_ptr<const Platform::ObjectTemplate> templateAsset;
  Platform::Handle<Platform::GameObject> parent;
};

}  // namespace Base
