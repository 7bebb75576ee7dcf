#pragma once
// The context tree: named values under dotted paths ("s.LEVEL_TITLE", "/lvl_id"), read by the
// UI through text templates ("Level [/lvl_id]") and observed by bindables.
//
// Nodes are shared: a container owns its children, and observation handles keep a node alive
// after it has left the tree, so releasing a handle later is always safe.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "binding/context/ContextData.h"

namespace Binding {

class ContextBase;
class Context;
class ContextMap;
class ContextList;
using NodePtr = std::shared_ptr<ContextBase>;

// An observer of context values (UI binders, ContextBindable).
class IContextBindable {
 public:
  virtual ~IContextBindable() = default;
  virtual void UpdateBind() = 0;     // a value I read changed: redraw
  virtual void RecreateBinds() = 0;  // my attachments are gone: attach again
};

// An observation handle (a bound leaf or a list) that an observer releases.
class IContextBind {
 public:
  virtual ~IContextBind() = default;
  virtual void RemoveBind(IContextBindable* bindable) = 0;
};
using BindHandles = std::vector<std::shared_ptr<IContextBind>>;

// Writes the context's error messages (recursion limits, rejected writes); stderr by default.
void SetContextErrorSink(std::function<void(const std::string&)> sink);
void ContextError(const std::string& message);

class ContextBase : public std::enable_shared_from_this<ContextBase> {
 public:
  virtual ~ContextBase() = default;
  // The value at a path (the indexer's read); none on a leaf.
  virtual ContextData GetData(std::string_view path);
  // A leaf's stored value; none for containers.
  virtual ContextData Value() const { return {}; }
  // Replaces a leaf's value; false (value kept) when the kind differs or this is no leaf.
  virtual bool SetValue(const ContextData& value);
  virtual Context* GetContext() { return nullptr; }
  virtual std::vector<std::string> Keys() const { return {}; }
  // The container at a path, or null.
  virtual Context* Exists(std::string_view path);
  // Starts observation; returns the node to keep under key (a bound leaf replaces a plain one).
  virtual NodePtr Add(std::string_view key, IContextBindable* bindable);
  // As GetData, but a container is returned as itself.
  virtual ContextData GetRawValue(std::string_view path);
  // Typed reads with the leaf conversions; false with 0 or "" when they fail.
  virtual bool TryGetValue(std::string_view path, float& out);
  virtual bool TryGetValue(std::string_view path, int32_t& out);
  virtual bool TryGetValue(std::string_view path, std::string& out);
  // Observers must re-resolve their paths (the tree's structure around this node changed).
  virtual void TriggerRebind() = 0;
  // This node as an observation handle, or null.
  virtual IContextBind* AsBind() { return nullptr; }

  float GetValueOrElse(std::string_view path, float orElse);
  int32_t GetValueOrElse(std::string_view path, int32_t orElse);
  std::string GetValueOrElse(std::string_view path, std::string_view orElse);
  std::string GetNonEmptyStringOrElse(std::string_view path, std::string_view orElse);
  // Shared ownership of this node (nodes always live in shared pointers).
  NodePtr Self() { return shared_from_this(); }
};

// A container: the path rules for reads and writes, templates, the static root.
class Context : public ContextBase {
 public:
  static constexpr int PROCESS_RECURSE_MAX = 10;
  // One expansion scans and writes at most this many bytes in all and returns at most
  // PROCESS_OUTPUT_MAX bytes: a value that refers to itself grows exponentially, deep nesting
  // quadratically. Past either, it stops with one error.
  static constexpr size_t PROCESS_WORK_MAX = size_t{1} << 20;
  static constexpr size_t PROCESS_OUTPUT_MAX = size_t{1} << 16;
  static std::shared_ptr<ContextMap> Root;
  static std::shared_ptr<Context> Scratch;
  // Creates the root and "scratch" once.
  static void Init();
  // The root, created on first use.
  static Context* RootNode();
  // Drops the whole tree (application teardown, tests).
  static void Shutdown();

  ContextData GetData(std::string_view path) override;
  Context* GetContext() override { return this; }
  Context* Exists(std::string_view path) override;
  // The container named by a sequence of keys, or null.
  Context* Exists(const std::vector<std::string>& keys);
  ContextData GetRawValue(std::string_view path) override;
  bool TryGetValue(std::string_view path, float& out) override;
  bool TryGetValue(std::string_view path, int32_t& out) override;
  bool TryGetValue(std::string_view path, std::string& out) override;

  // Typed writes: an int writes an integer leaf, a float a float leaf, text a string leaf.
  void SetData(std::string_view path, int32_t value) { SetValueAt(path, ContextData::Int(value)); }
  void SetData(std::string_view path, float value) { SetValueAt(path, ContextData::Float(value)); }
  void SetData(std::string_view path, std::string_view value) { SetValueAt(path, ContextData::String(value)); }
  void SetData(std::string_view path, const std::string& value) { SetValueAt(path, ContextData::String(value)); }
  void SetData(std::string_view path, const char* value) { SetValueAt(path, ContextData::String(value)); }
  void SetData(std::string_view path, AnyValue value) { SetValueAt(path, ContextData::Any(std::move(value))); }
  void SetData(std::string_view path, std::nullptr_t) { SetValueAt(path, ContextData()); }
  // Any other type (double, bool, 64-bit, unsigned) would change the leaf's kind silently.
  template <class T>
  void SetData(std::string_view path, T value) = delete;
  void SetValueAt(std::string_view path, const ContextData& value);

  // The container at path, creating maps for missing keys; null when a key names a leaf.
  Context* Get(std::string_view path);
  Context* Get(const std::vector<std::string>& keys);
  // As Get, but a missing last key gets newNode() (how lists are made).
  Context* Get(std::string_view path, const std::function<NodePtr()>& newNode);
  // Removes the child named by the path's last key.
  void ClearData(std::string_view path);

  // One-level operations of containers.
  virtual ContextBase* TryGetChild(std::string_view key) const = 0;
  // Inserts or replaces a child; false when the container refuses the key.
  virtual bool AddNodeValue(std::string_view key, NodePtr node) = 0;
  virtual void RemoveKey(std::string_view key) = 0;
  bool ReplaceWithBindNode(std::string_view key, NodePtr node) { return AddNodeValue(key, std::move(node)); }
  void AddStringValue(std::string_view key, std::string_view value);
  void AddIntValue(std::string_view key, int32_t value);
  void AddFloatValue(std::string_view key, float value);
  void AddAnyValue(std::string_view key, AnyValue value);
  // Updates an existing child (a container child ignores it); false when there is none.
  bool TryUpdate(std::string_view key, const ContextData& value);
  // Creates the leaf of the value's kind under key.
  void SetLeaf(std::string_view key, const ContextData& value);

  // Template expansion against this container (missing values show as one space). At most one
  // error (recursion too deep, work or output past its bound) is reported per call.
  std::string Process(std::string_view templ);
  std::string Process(std::string_view templ, bool& hasError);
  int32_t ProcessOrElse(std::string_view templ, int32_t orElse);

  // Observation: attaches bindable to every leaf the template reads (below parentContext,
  // or the root, at contextPath), replacing binds with the new handles.
  static void SetContextBinds(BindHandles& binds, IContextBindable* bindable, Context* parentContext,
                              std::string_view contextPath, std::string_view templ);
  static void RemoveContextBinds(BindHandles& binds, IContextBindable* bindable);
  static void Bind(Context* container, std::string_view key, IContextBindable* bindable, BindHandles& handles);

 protected:
  // Single-key reads; lists answer "count" here.
  virtual ContextData ReadKey(std::string_view key);
  virtual ContextData ReadRawKey(std::string_view key);
  virtual bool ReadTyped(std::string_view key, float& out);
  virtual bool ReadTyped(std::string_view key, int32_t& out);
  virtual bool ReadTyped(std::string_view key, std::string& out);
  // The container a read of the last key of path happens in (null when the walk fails).
  Context* WalkToParent(std::string_view path, std::string_view& lastKey);
  // The child container under key, created as a map when missing (null for a leaf).
  Context* WriteLookup(std::string_view key);
  // Creates a new leaf node for a value.
  static NodePtr MakeLeaf(const ContextData& value);
};

// The keyed container; the root and every container created by a write are maps.
class ContextMap : public Context {
 public:
  ContextBase* TryGetChild(std::string_view key) const override;
  bool AddNodeValue(std::string_view key, NodePtr node) override;
  void RemoveKey(std::string_view key) override;
  std::vector<std::string> Keys() const override;
  void TriggerRebind() override;
  size_t Size() const { return data.size(); }

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  // Keys are interned views.
  std::unordered_map<std::string_view, NodePtr, Hash, std::equal_to<>> data;
};

std::shared_ptr<ContextMap> MakeContextMap();

}  // namespace Binding
