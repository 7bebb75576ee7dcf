#pragma once
// Leaves of the context tree: plain leaves, and the bound leaves that replace them once
// something observes them and notify their observers when their value changes.
#include <memory>
#include <vector>

#include "binding/context/Context.h"

namespace Binding {

namespace LeafKind {
// Reads a leaf value of type T as float / int / string (the conversion table of the tree).
bool Read(int32_t v, float& out);
bool Read(int32_t v, int32_t& out);
bool Read(int32_t v, std::string& out);
bool Read(float v, float& out);
bool Read(float v, int32_t& out);
bool Read(float v, std::string& out);
bool Read(IStr v, float& out);
bool Read(IStr v, int32_t& out);
bool Read(IStr v, std::string& out);
bool Read(const AnyValue& v, float& out);
bool Read(const AnyValue& v, int32_t& out);
bool Read(const AnyValue& v, std::string& out);
inline ContextData Wrap(int32_t v) { return ContextData::Int(v); }
inline ContextData Wrap(float v) { return ContextData::Float(v); }
inline ContextData Wrap(IStr v) { return ContextData::String(v); }
inline ContextData Wrap(const AnyValue& v) { return ContextData::Any(v); }
// Takes the value when it is of the leaf's kind (none counts as an object).
bool Unwrap(const ContextData& d, int32_t& out);
bool Unwrap(const ContextData& d, float& out);
bool Unwrap(const ContextData& d, IStr& out);
bool Unwrap(const ContextData& d, AnyValue& out);
}  // namespace LeafKind

// A leaf holding one value of type T (int32_t, float, IStr or AnyValue).
template <class T>
class ContextValue : public ContextBase {
 public:
  explicit ContextValue(T value = T()) : data(std::move(value)) {}
  T data;
  ContextData Value() const override { return LeafKind::Wrap(data); }
  bool SetValue(const ContextData& value) override {
    T v{};
    if (!Accept(value, v)) return false;
    Store(std::move(v));
    return true;
  }
  ContextData GetRawValue(std::string_view) override { return Value(); }
  bool TryGetValue(std::string_view, float& out) override { return LeafKind::Read(data, out); }
  bool TryGetValue(std::string_view, int32_t& out) override { return LeafKind::Read(data, out); }
  bool TryGetValue(std::string_view, std::string& out) override { return LeafKind::Read(data, out); }
  void TriggerRebind() override {}

 protected:
  virtual void Store(T v) { data = std::move(v); }
  bool Accept(const ContextData& value, T& out) const {
    if (LeafKind::Unwrap(value, out)) return true;
    ContextError(std::string("context: the ") + KindName(Value().IsNone() ? ContextData::Kind::ANY : Value().GetKind()) +
                 " leaf keeps its value and rejects the " + KindName(value.GetKind()) + " written to it");
    return false;
  }
};

// Spare observer lists, so that binding and unbinding in steady state allocate nothing.
class ContextBoundValueUtils {
 public:
  using BindingList = std::unique_ptr<std::vector<IContextBindable*>>;
  static BindingList GetBindingList();
  static void ReturnBindingList(BindingList list);
  static size_t SpareCount();
};

// A leaf that notifies its observers when its value changes.
template <class T>
class ContextBoundValue : public ContextValue<T>, public IContextBind {
 public:
  explicit ContextBoundValue(T value = T()) : ContextValue<T>(std::move(value)) {}
  ~ContextBoundValue() override;
  NodePtr Add(std::string_view key, IContextBindable* bindable) override;
  void RemoveBind(IContextBindable* bindable) override;
  void TriggerRebind() override;
  IContextBind* AsBind() override { return this; }
  // The notification pass: every observer's UpdateBind.
  void UpdateBind();
  size_t ObserverCount() const { return bindings ? bindings->size() : 0; }

 protected:
  void Store(T v) override {
    if (v == this->data) return;
    this->data = std::move(v);
    UpdateBind();
  }

 private:
  void ApplyDeferredRemovals();
  ContextBoundValueUtils::BindingList bindings;
  bool updatingBind = false;
  ContextBoundValueUtils::BindingList removedBindings;
  bool needRebind = false;
};

extern template class ContextBoundValue<int32_t>;
extern template class ContextBoundValue<float>;
extern template class ContextBoundValue<IStr>;
extern template class ContextBoundValue<AnyValue>;

class ContextBoundInt final : public ContextBoundValue<int32_t> {
 public:
  using ContextBoundValue::ContextBoundValue;
};
class ContextBoundFloat final : public ContextBoundValue<float> {
 public:
  using ContextBoundValue::ContextBoundValue;
};
class ContextBoundString final : public ContextBoundValue<IStr> {
 public:
  using ContextBoundValue::ContextBoundValue;
};
class ContextBoundAny final : public ContextBoundValue<AnyValue> {
 public:
  using ContextBoundValue::ContextBoundValue;
};

// Plain leaves: the first observer turns them into the bound leaf of their kind.
class ContextInt final : public ContextValue<int32_t> {
 public:
  using ContextValue::ContextValue;
  NodePtr Add(std::string_view key, IContextBindable* bindable) override;
};
class ContextFloat final : public ContextValue<float> {
 public:
  using ContextValue::ContextValue;
  NodePtr Add(std::string_view key, IContextBindable* bindable) override;
};
class ContextString final : public ContextValue<IStr> {
 public:
  using ContextValue::ContextValue;
  NodePtr Add(std::string_view key, IContextBindable* bindable) override;
};
class ContextAny final : public ContextValue<AnyValue> {
 public:
  using ContextValue::ContextValue;
  NodePtr Add(std::string_view key, IContextBindable* bindable) override;
};

// Something that can be disposed once (observers that are not scene components).
class Disposable {
 public:
  virtual ~Disposable() = default;
  virtual bool IsDisposed() const { return isDisposed; }
  virtual void Dispose() { isDisposed = true; }
  static bool IsNullOrDisposed(const Disposable* x) { return !x || x->IsDisposed(); }
  static bool IsAlive(const Disposable* x) { return x && !x->IsDisposed(); }
  template <class P>
  static void SafeDispose(P& x) {
    if (x) x->Dispose();
    x = nullptr;
  }
  template <class P>
  static void SafeDisposeAndClear(std::vector<P>& list) {
    for (auto& x : list)
      if (x) x->Dispose();
    list.clear();
  }

 protected:
  bool isDisposed = false;
};

// An observer that is not a UI component: attaches to what its bind string reads.
class ContextBindable : public Disposable, public IContextBindable {
 public:
  ~ContextBindable() override;
  virtual Context* ContextBindRoot() { return Context::Root.get(); }
  virtual std::string ContextBindPath() { return {}; }
  virtual std::string GetBindString() = 0;
  void Dispose() override;
  void RecreateBinds() override;
  size_t NumActiveBinds() const { return binds.size(); }

 protected:
  BindHandles binds;
};

}  // namespace Binding
