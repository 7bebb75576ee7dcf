/*
 * Stores values in a tree of containers and leaves and resolves dotted paths through it. Reads
 * walk to the container above the last key without creating anything and let that container
 * answer. Writes go through WriteLookup, which adds a map for a missing key, and then update the
 * child found at the last key or make a new leaf. A leaf in the middle of a path ends both kinds
 * of walk. Paths starting with "/" begin at the shared static Root, which RootNode creates on
 * demand, so no setup call has to come first.
 */
#include "binding/context/Context.h"

#include <iostream>

#include "binding/context/ContextLeaves.h"
#include "binding/context/ContextList.h"
#include "binding/context/Numbers.h"

namespace Binding {

namespace {
std::function<void(const std::string&)>& ErrorSink() {
  // A function-local static is built on first use, so a sink can be set or an error reported
  // during static initialization.
  static std::function<void(const std::string&)> sink;
  return sink;
}

// Splits the next key off path (keys are joined by "."); false when path was the last key.
bool NextKey(std::string_view& path, std::string_view& key) {
  // For "a.b" the first call gives "a" and true, the second "b" and false. A loop on the result
  // therefore handles all keys but the last and leaves that one in key. An empty path gives an
  // empty key and false.
  size_t dot = path.find('.');
  if (dot == std::string_view::npos) {
    key = path;
    path = {};
    return false;
  }
  key = path.substr(0, dot);
  path.remove_prefix(dot + 1);
  return true;
}

// A read restarts at the root when a key begins with "/".
void RestartAtRoot(Context*& at, std::string_view& key) {
  if (!key.empty() && key.front() == '/') {
    at = Context::RootNode();
    key.remove_prefix(1);
  }
}
}  // namespace

Context* Context::RootNode() {
  // After Shutdown the next call builds a new, nearly empty tree, so pointers into the old one
  // must not be kept.
  if (!Root) Init();
  return Root.get();
}

void SetContextErrorSink(std::function<void(const std::string&)> sink) { ErrorSink() = std::move(sink); }

void ContextError(const std::string& message) {
  // Setting an empty function as the sink brings back the output to stderr.
  if (ErrorSink())
    ErrorSink()(message);
  else
    std::cerr << message << "\n";
}

// ---- ContextBase ----

ContextData ContextBase::GetData(std::string_view) { return {}; }
bool ContextBase::SetValue(const ContextData&) { return false; }
Context* ContextBase::Exists(std::string_view) { return nullptr; }
// Returning the node itself tells Context::Bind that there is nothing to replace in the container.
NodePtr ContextBase::Add(std::string_view, IContextBindable*) { return Self(); }
ContextData ContextBase::GetRawValue(std::string_view path) { return GetData(path); }
// The typed reads reset out on failure, so callers must use the result to tell a missing value
// from a real zero or empty string.
bool ContextBase::TryGetValue(std::string_view, float& out) {
  out = 0;
  return false;
}
bool ContextBase::TryGetValue(std::string_view, int32_t& out) {
  out = 0;
  return false;
}
bool ContextBase::TryGetValue(std::string_view, std::string& out) {
  out.clear();
  return false;
}

float ContextBase::GetValueOrElse(std::string_view path, float orElse) {
  float v = 0;
  return TryGetValue(path, v) ? v : orElse;
}
int32_t ContextBase::GetValueOrElse(std::string_view path, int32_t orElse) {
  int32_t v = 0;
  return TryGetValue(path, v) ? v : orElse;
}
std::string ContextBase::GetValueOrElse(std::string_view path, std::string_view orElse) {
  std::string v;
  return TryGetValue(path, v) ? v : std::string(orElse);
}
// An empty string counts as missing here, while GetValueOrElse returns it as found.
std::string ContextBase::GetNonEmptyStringOrElse(std::string_view path, std::string_view orElse) {
  std::string v;
  return TryGetValue(path, v) && !v.empty() ? v : std::string(orElse);
}

// ---- Context: the root ----

std::shared_ptr<ContextMap> Context::Root;
std::shared_ptr<Context> Context::Scratch;

// Does nothing while a root exists, so it can be called before every use without losing data.
void Context::Init() {
  if (Root) return;
  Root = MakeContextMap();
  Context* scratch = Root->Get("scratch");
  Scratch = scratch ? std::static_pointer_cast<Context>(scratch->Self()) : nullptr;
}

void Context::Shutdown() {
  Scratch.reset();
  Root.reset();
}

// ---- Context: reads ----

Context* Context::WalkToParent(std::string_view path, std::string_view& lastKey) {
  // For "a.b.hp" this returns the container "a.b" and sets lastKey to "hp", without checking that
  // "hp" exists. On null, lastKey is not set. The view points into the caller's path and is valid
  // only as long as that text.
  Context* at = this;
  std::string_view key;
  while (NextKey(path, key)) {
    RestartAtRoot(at, key);
    ContextBase* child = at->TryGetChild(key);
    at = child ? child->GetContext() : nullptr;
    if (!at) return nullptr;  // missing key, or a leaf in the middle of the path
  }
  RestartAtRoot(at, key);
  lastKey = key;
  return at;
}

ContextData Context::GetData(std::string_view path) {
  if (path.empty()) return ContextData::Node(this);
  std::string_view key;
  Context* parent = WalkToParent(path, key);
  if (!parent) return {};
  // The key is empty for "/" and for a path with a trailing dot such as "a."; both name the
  // container itself.
  if (key.empty()) return ContextData::Node(parent);
  return parent->ReadKey(key);
}

ContextData Context::GetRawValue(std::string_view path) {
  if (path.empty()) return ContextData::Node(this);
  std::string_view key;
  Context* parent = WalkToParent(path, key);
  if (!parent) return {};
  if (key.empty()) return ContextData::Node(parent);
  return parent->ReadRawKey(key);
}

bool Context::TryGetValue(std::string_view path, float& out) {
  std::string_view key;
  // An empty path names this container, which has no number or text to give, so the read fails
  // without a walk.
  Context* parent = path.empty() ? nullptr : WalkToParent(path, key);
  if (!parent) {
    out = 0;
    return false;
  }
  return parent->ReadTyped(key, out);
}

bool Context::TryGetValue(std::string_view path, int32_t& out) {
  std::string_view key;
  Context* parent = path.empty() ? nullptr : WalkToParent(path, key);
  if (!parent) {
    out = 0;
    return false;
  }
  return parent->ReadTyped(key, out);
}

bool Context::TryGetValue(std::string_view path, std::string& out) {
  std::string_view key;
  Context* parent = path.empty() ? nullptr : WalkToParent(path, key);
  if (!parent) {
    out.clear();
    return false;
  }
  return parent->ReadTyped(key, out);
}

ContextData Context::ReadKey(std::string_view key) {
  ContextBase* child = TryGetChild(key);
  return child ? child->Value() : ContextData();
}

// Returns a container child as a node, where ReadKey asks it for its Value. For leaves and missing
// keys both give the same answer.
ContextData Context::ReadRawKey(std::string_view key) {
  ContextBase* child = TryGetChild(key);
  if (!child) return ReadKey(key);
  return child->GetContext() ? ContextData::Node(child) : child->Value();
}

bool Context::ReadTyped(std::string_view key, float& out) {
  ContextBase* child = TryGetChild(key);
  // Only leaves are asked for a typed value; a container under the key counts as a failed read.
  if (child && !child->GetContext()) return child->TryGetValue(key, out);
  out = 0;
  return false;
}
bool Context::ReadTyped(std::string_view key, int32_t& out) {
  ContextBase* child = TryGetChild(key);
  if (child && !child->GetContext()) return child->TryGetValue(key, out);
  out = 0;
  return false;
}
bool Context::ReadTyped(std::string_view key, std::string& out) {
  ContextBase* child = TryGetChild(key);
  if (child && !child->GetContext()) return child->TryGetValue(key, out);
  out.clear();
  return false;
}

// Finds containers only: for "a.hp" with "hp" a leaf the result is null although the key is there.
// Nothing is created on the way.
Context* Context::Exists(std::string_view path) {
  if (path.empty()) return this;
  Context* at = this;
  std::string_view key;
  bool more = true;
  while (more) {
    more = NextKey(path, key);
    RestartAtRoot(at, key);
    if (key.empty() && !more) return at;  // "/" alone names the root
    ContextBase* child = at->TryGetChild(key);
    at = child ? child->GetContext() : nullptr;
    if (!at) return nullptr;
  }
  return at;
}

// Keys are taken literally here, so a dot does not split one and a leading "/" does not restart at
// the root. An empty list gives this container.
Context* Context::Exists(const std::vector<std::string>& keys) {
  Context* at = this;
  for (const std::string& key : keys) {
    ContextBase* child = at->TryGetChild(key);
    at = child ? child->GetContext() : nullptr;
    if (!at) return nullptr;
  }
  return at;
}

// ---- Context: writes ----

NodePtr Context::MakeLeaf(const ContextData& value) {
  switch (value.GetKind()) {
    case ContextData::Kind::INT: return std::make_shared<ContextInt>(value.AsInt());
    case ContextData::Kind::FLOAT: return std::make_shared<ContextFloat>(value.AsFloat());
    case ContextData::Kind::STRING: return std::make_shared<ContextString>(value.AsIStr());
    case ContextData::Kind::ANY: return std::make_shared<ContextAny>(value.AsAny());
    // Kinds that have no leaf of their own, such as none or a node, become an empty ContextAny, so
    // the result is never null.
    default: return std::make_shared<ContextAny>();
  }
}

// Returns null when the key already holds a leaf, so a write cannot turn a value into a container.
// It also returns null when this container refuses the new map.
Context* Context::WriteLookup(std::string_view key) {
  if (ContextBase* child = TryGetChild(key)) return child->GetContext();
  auto map = MakeContextMap();
  Context* made = map.get();
  return AddNodeValue(key, std::move(map)) ? made : nullptr;
}

void Context::SetValueAt(std::string_view path, const ContextData& value) {
  Context* at = this;
  // Writes honour "/" only at the very start of the path, whereas reads restart at any key that
  // begins with it.
  if (!path.empty() && path.front() == '/') {
    at = Context::RootNode();
    path.remove_prefix(1);
  }
  std::string_view key;
  while (NextKey(path, key)) {
    at = at->WriteLookup(key);
    if (!at) return;  // a leaf in the middle of the path
  }
  // An empty key writes nothing, except on a list, where it appends.
  if (key.empty() && !dynamic_cast<ContextList*>(at)) return;
  // An existing child is updated in place, which keeps the node and its observers. SetLeaf runs
  // only when the key was not found.
  if (!at->TryUpdate(key, value)) at->SetLeaf(key, value);
}

bool Context::TryUpdate(std::string_view key, const ContextData& value) {
  ContextBase* child = TryGetChild(key);
  if (!child) return false;
  child->SetValue(value);  // a container child ignores it; a leaf of another kind rejects it
  // True means that the key exists, not that the value was accepted. This keeps SetValueAt from
  // replacing a child that refused the value.
  return true;
}

void Context::SetLeaf(std::string_view key, const ContextData& value) { AddNodeValue(key, MakeLeaf(value)); }
void Context::AddStringValue(std::string_view key, std::string_view value) { SetLeaf(key, ContextData::String(value)); }
void Context::AddIntValue(std::string_view key, int32_t value) { SetLeaf(key, ContextData::Int(value)); }
void Context::AddFloatValue(std::string_view key, float value) { SetLeaf(key, ContextData::Float(value)); }
void Context::AddAnyValue(std::string_view key, AnyValue value) { SetLeaf(key, ContextData::Any(std::move(value))); }

Context* Context::Get(std::string_view path) { return Get(path, nullptr); }

Context* Context::Get(std::string_view path, const std::function<NodePtr()>& newNode) {
  Context* at = this;
  if (!path.empty() && path.front() == '/') {
    at = Context::RootNode();
    path.remove_prefix(1);
  }
  if (path.empty()) return at;
  std::string_view key;
  bool more = true;
  while (more) {
    more = NextKey(path, key);
    // The factory is used only for a missing last key; missing keys before it become plain maps.
    // If the last key exists, the factory is not called and the existing container is returned, or
    // null for a leaf.
    if (!more && newNode && !at->TryGetChild(key)) {
      NodePtr node = newNode();
      // Taken before the node is moved into the container. A factory result that is null or not a
      // container adds nothing.
      Context* made = node ? node->GetContext() : nullptr;
      return made && at->AddNodeValue(key, std::move(node)) ? made : nullptr;
    }
    at = at->WriteLookup(key);
    if (!at) return nullptr;
  }
  return at;
}

Context* Context::Get(const std::vector<std::string>& keys) {
  Context* at = this;
  for (const std::string& key : keys) {
    at = at->WriteLookup(key);
    if (!at) return nullptr;
  }
  return at;
}

// Walks without creating, so clearing an absent path changes nothing. The last key may hold a leaf
// or a whole container, which is removed with its contents.
void Context::ClearData(std::string_view path) {
  Context* at = this;
  if (!path.empty() && path.front() == '/') {
    at = Context::RootNode();
    path.remove_prefix(1);
  }
  std::string_view key;
  while (NextKey(path, key)) {
    ContextBase* child = at->TryGetChild(key);
    at = child ? child->GetContext() : nullptr;
    if (!at) return;
  }
  at->RemoveKey(key);
}

int32_t Context::ProcessOrElse(std::string_view templ, int32_t orElse) {
  int64_t v = 0;
  // Parsing into 64 bits lets the range test work: 3000000000 fits there but exceeds INT32_MAX, so
  // orElse is returned instead of a wrapped number.
  if (!Numbers::ParseInt64(Process(templ), v) || v < INT32_MIN || v > INT32_MAX) return orElse;
  return static_cast<int32_t>(v);
}

// ---- ContextMap ----

std::shared_ptr<ContextMap> MakeContextMap() { return std::make_shared<ContextMap>(); }

ContextBase* ContextMap::TryGetChild(std::string_view key) const {
  auto it = data.find(key);
  return it == data.end() ? nullptr : it->second.get();
}

// Replaces whatever node the key held, leaf or container, and carries nothing over from it. The
// key is interned only when it is new.
bool ContextMap::AddNodeValue(std::string_view key, NodePtr node) {
  if (!node) return false;
  auto it = data.find(key);
  if (it != data.end())
    it->second = std::move(node);
  else
    data.emplace(Intern(key), std::move(node));
  return true;
}

void ContextMap::RemoveKey(std::string_view key) {
  auto it = data.find(key);
  if (it != data.end()) data.erase(it);
}

std::vector<std::string> ContextMap::Keys() const {
  std::vector<std::string> keys;
  keys.reserve(data.size());
  for (auto& [k, v] : data) keys.emplace_back(k);
  return keys;
}

void ContextMap::TriggerRebind() {
  // Copied first: a rebinding observer may change this map.
  std::vector<NodePtr> children;
  // The copies share ownership, so a child that an earlier observer removes from the map stays
  // alive and is still told to rebind.
  children.reserve(data.size());
  for (auto& [k, v] : data) children.push_back(v);
  for (auto& c : children)
    if (c) c->TriggerRebind();
}

}  // namespace Binding
