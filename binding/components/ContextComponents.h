#pragma once
// Binding components on UI objects. A component's context path comes from the path components
// on its object and its ancestors ("a" above "b" gives "a.b"); binders observe what their
// template reads below that path and redraw their UI element when it changes.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "binding/context/Context.h"
#include "platform/engine/Fields.h"

namespace Binding {

class ContextPathComponent;

class ContextComponent : public Platform::Component {
 public:
  // The cached full path; rebuilt when marked dirty.
  const std::string& FullContextPath();
  virtual std::string GenerateFullContextPath();
  virtual void RecreateBinds();
  virtual void RefreshContext() {}
  // Rebuilds after the parent path changed.
  void ForceFullRebind();
  void SetParentContext(ContextPathComponent* parent);
  ContextPathComponent* GetParentContext() const { return parentContext.Get(); }
  void MarkFullContextDirty() { fullContextDirty = true; }
  void OnDestroy() override;

 protected:
  // The path inherited from the nearest path component on this object or above (not this one).
  std::string InheritedPath();

  Platform::Handle<ContextPathComponent> parentContext;
  std::string fullContext;
  bool fullContextDirty = true;
  bool generating = false;
};

// Names a path below its parent's ("" keeps the parent's, "/x" starts again at the root).
class ContextPathComponent : public ContextComponent {
 public:
  std::string path;
  static void Describe(Platform::Fields<ContextPathComponent>& f) { f("path", &ContextPathComponent::path); }
  const std::string& GetPath() const { return path; }
  // Stores the path and makes every component below rebuild.
  void SetPath(const std::string& value);
  std::string GenerateFullContextPath() override;
  void RefreshContext() override;
  // OnContextChanged: subscribers are components deriving their path from this one.
  void Subscribe(ContextComponent* c);
  void Unsubscribe(ContextComponent* c);
  size_t SubscriberCount() const { return subscribers.size(); }
  // Extra listeners called when the path changes (after the subscribers).
  std::vector<std::function<void()>> OnContextChanged;

 protected:
  static std::string Join(const std::string& inherited, const std::string& own);

 private:
  std::vector<Platform::Handle<ContextComponent>> subscribers;
};

// A path component that takes its parent path from an explicit link instead of the hierarchy.
class ContextPathLinkComponent : public ContextPathComponent {
 public:
  Platform::Handle<ContextPathComponent> link;
  static void Describe(Platform::Fields<ContextPathLinkComponent>& f) {
    f("path", &ContextPathLinkComponent::path)("link", &ContextPathLinkComponent::link);
  }
  std::string GenerateFullContextPath() override;
};

// Base of the binders: observes its bind string under the full path and draws with UpdateValue.
class ContextBindComponent : public ContextComponent, public IContextBindable {
 public:
  ~ContextBindComponent() override { ReleaseBinds(); }  // never left registered on a leaf
  bool dynamicBind = true;           // observe values and redraw on change
  bool updateWhileDisabled = false;  // redraw even while the object is inactive
  bool removeAfterBind = false;      // draw once, then remove the component

  void UpdateBind() override;
  void RecreateBinds() override { ContextComponent::RecreateBinds(); }
  void RefreshContext() override;
  virtual std::string GetBindString() = 0;
  virtual void UpdateValue(Context* context) = 0;
  void SetDynamicBind(bool isDynamic);
  size_t NumActiveBinds() const { return binds.size(); }
  Context* BoundContext() const { return boundContext.get(); }

  void Start() override;
  void OnEnable() override;
  void OnDestroy() override;

  // Numeric sources: "0.25" is a constant, "[key]" or "key" a value read below the path.
  struct OptionalSource {
    std::string key;  // "" = no key, the default is shown
    float floatDefault = 0;
    int32_t intDefault = 0;
    std::string stringConstant;
  };
  static void SetupOptionalBindFloat(const std::string& source, OptionalSource& out, std::string& bindString);
  static void SetupOptionalBindInt(const std::string& source, OptionalSource& out, std::string& bindString);
  static void SetupOptionalBindString(const std::string& source, OptionalSource& out, std::string& bindString);
  static float GetOptionalBindFloat(Context* context, const OptionalSource& s);
  static int32_t GetOptionalBindInt(Context* context, const OptionalSource& s);
  static std::string GetOptionalBindString(Context* context, const OptionalSource& s);
  static std::string RemoveContextStringBrackets(const std::string& text);

 protected:
  void ReleaseBinds() { Context::RemoveContextBinds(binds, this); }
  BindHandles binds;
  bool needsRefreshOnEnable = false;
  bool needsContextRefreshOnEnable = false;
  bool hasStarted = false;  // Start has run (before it, OnEnable binds at once)
  std::shared_ptr<Context> boundContext;
  bool removed = false;  // removed after its one draw: it never acts again
};

}  // namespace Binding
