// Leaf conversions, bound leaves and their notification pass, and the bind analysis that
// attaches an observer to every leaf a template reads.
#include <algorithm>

#include "binding/context/ContextLeaves.h"
#include "binding/context/ContextList.h"
#include "binding/context/Numbers.h"

namespace Binding {

// ---- leaf conversions ----

namespace LeafKind {
// Each Read fills out and returns whether the leaf's value could be given in the wanted type; on
// failure out is zero or empty, so a caller's earlier value does not survive.
bool Read(int32_t v, float& out) { return out = static_cast<float>(v), true; }
bool Read(int32_t v, int32_t& out) { return out = v, true; }
bool Read(int32_t v, std::string& out) { return out = Numbers::FormatInt(v), true; }
bool Read(float v, float& out) { return out = v, true; }
bool Read(float v, int32_t& out) { return out = Numbers::TruncateToInt(v), true; }
bool Read(float v, std::string& out) { return out = Numbers::FormatFloat(v), true; }
bool Read(IStr v, float& out) {
  double d = 0;
  bool ok = Numbers::ParseDouble(v.view(), d);
  out = ok ? static_cast<float>(d) : 0.0f;
  return ok;
}
// Text is parsed as a double even for an int, so text with a fraction goes through TruncateToInt
// instead of being refused.
bool Read(IStr v, int32_t& out) {
  double d = 0;
  bool ok = Numbers::ParseDouble(v.view(), d);
  out = ok ? Numbers::TruncateToInt(d) : 0;
  return ok;
}
bool Read(IStr v, std::string& out) { return out = v.str(), true; }
bool Read(const AnyValue&, float& out) { return out = 0, false; }
bool Read(const AnyValue&, int32_t& out) { return out = 0, false; }
bool Read(const AnyValue&, std::string& out) { return out.clear(), false; }

// Unwrap does not convert between kinds: an INT is refused where a float is wanted, and out is
// left as it was.
bool Unwrap(const ContextData& d, int32_t& out) {
  if (d.GetKind() != ContextData::Kind::INT) return false;
  out = d.AsInt();
  return true;
}
bool Unwrap(const ContextData& d, float& out) {
  if (d.GetKind() != ContextData::Kind::FLOAT) return false;
  out = d.AsFloat();
  return true;
}
bool Unwrap(const ContextData& d, IStr& out) {
  if (d.GetKind() != ContextData::Kind::STRING) return false;
  out = d.AsIStr();
  return true;
}
// A value without content is accepted here and becomes an empty AnyValue, so an AnyValue can be
// cleared this way.
bool Unwrap(const ContextData& d, AnyValue& out) {
  if (d.IsNone()) {
    out = AnyValue();
    return true;
  }
  if (d.GetKind() != ContextData::Kind::ANY) return false;
  out = d.AsAny();
  return true;
}
}  // namespace LeafKind

// ---- observer list pool ----

namespace {
// Never destroyed: leaves that outlive static destruction (the root at exit) still return
// their lists here.
std::vector<ContextBoundValueUtils::BindingList>& Spares() {
  static auto* spares = new std::vector<ContextBoundValueUtils::BindingList>();
  return *spares;
}
bool Contains(const std::vector<IContextBindable*>& list, IContextBindable* b) {
  return std::find(list.begin(), list.end(), b) != list.end();
}
// Removes one entry, which is enough because Add keeps an observer from being listed twice. The
// order of the rest is kept.
void Erase(std::vector<IContextBindable*>& list, IContextBindable* b) {
  auto it = std::find(list.begin(), list.end(), b);
  if (it != list.end()) list.erase(it);
}
}  // namespace

ContextBoundValueUtils::BindingList ContextBoundValueUtils::GetBindingList() {
  auto& spares = Spares();
  if (spares.empty()) return std::make_unique<std::vector<IContextBindable*>>();
  BindingList list = std::move(spares.back());
  spares.pop_back();
  return list;
}

// Accepts null, so callers can pass a list they may never have taken. The list is emptied before
// it is pooled, because GetBindingList hands spares out as they are.
void ContextBoundValueUtils::ReturnBindingList(BindingList list) {
  if (!list) return;
  list->clear();
  Spares().push_back(std::move(list));
}

size_t ContextBoundValueUtils::SpareCount() { return Spares().size(); }

// ---- bound leaves ----

template <class T>
ContextBoundValue<T>::~ContextBoundValue() {
  ContextBoundValueUtils::ReturnBindingList(std::move(bindings));
  ContextBoundValueUtils::ReturnBindingList(std::move(removedBindings));
}

template <class T>
NodePtr ContextBoundValue<T>::Add(std::string_view, IContextBindable* bindable) {
  if (!bindable) return this->Self();
  if (!bindings) bindings = ContextBoundValueUtils::GetBindingList();
  // This test must come before the duplicate test below. A postponed removal leaves the observer
  // in bindings, so the duplicate test would return with the removal still pending and the end of
  // the pass would drop it.
  if (removedBindings && Contains(*removedBindings, bindable)) {
    // Released and attached again in the same pass (a rebinding observer): it stays.
    Erase(*removedBindings, bindable);
    return this->Self();
  }
  // A template such as "[hp]/[hp]" attaches twice but is listed once. Its second handle then finds
  // nothing left to remove, which RemoveBind accepts.
  if (Contains(*bindings, bindable)) return this->Self();
  bindings->push_back(bindable);
  // The running pass will not reach an observer appended after its start.
  if (updatingBind) bindable->UpdateBind();
  return this->Self();
}

template <class T>
void ContextBoundValue<T>::RemoveBind(IContextBindable* bindable) {
  if (!bindings || !Contains(*bindings, bindable)) return;
  // Erasing during a pass would shift the entries under the running index: with A, B, C, erasing A
  // at index 0 moves B there, and index 1 would then skip it. The removal is therefore noted and
  // carried out after the pass.
  if (updatingBind) {
    if (!removedBindings) removedBindings = ContextBoundValueUtils::GetBindingList();
    if (!Contains(*removedBindings, bindable)) removedBindings->push_back(bindable);
    return;
  }
  Erase(*bindings, bindable);
  if (bindings->empty()) ContextBoundValueUtils::ReturnBindingList(std::move(bindings));
}

// Call only when no pass is running. It compares pointers without calling the observers, so an
// observer destroyed since its release is not touched.
template <class T>
void ContextBoundValue<T>::ApplyDeferredRemovals() {
  if (removedBindings) {
    for (IContextBindable* b : *removedBindings) Erase(*bindings, b);
    ContextBoundValueUtils::ReturnBindingList(std::move(removedBindings));
  }
  if (bindings && bindings->empty()) ContextBoundValueUtils::ReturnBindingList(std::move(bindings));
}

template <class T>
void ContextBoundValue<T>::UpdateBind() {
  // An update that arrives during a pass is ignored, which stops endless recursion when a redraw
  // writes the same leaf.
  if (!bindings || updatingBind) return;
  // A redraw may remove this leaf from the tree; it lives until the pass is over.
  NodePtr keep = this->weak_from_this().lock();
  updatingBind = true;
  // The count is fixed at the start because Add itself calls observers appended later. Removals
  // are postponed, so indexes below n stay valid, and indexing afresh each time copes with a
  // push_back that moves the storage.
  const size_t n = bindings->size();
  try {
    for (size_t i = 0; i < n; ++i) {
      IContextBindable* b = (*bindings)[i];
      // An observer released earlier in this pass is never called again.
      if (removedBindings && Contains(*removedBindings, b)) continue;
      b->UpdateBind();
    }
  } catch (...) {
    // The flag has to be reset before the exception goes on; left set, it would make the leaf
    // ignore every later update and postpone every removal.
    updatingBind = false;
    ApplyDeferredRemovals();
    throw;
  }
  updatingBind = false;
  ApplyDeferredRemovals();
  // Comes after the flag is cleared, since TriggerRebind would otherwise only postpone itself
  // again.
  if (needRebind) TriggerRebind();
}

template <class T>
void ContextBoundValue<T>::TriggerRebind() {
  if (!bindings) return;
  if (updatingBind) {
    needRebind = true;
    return;
  }
  needRebind = false;
  NodePtr keep = this->weak_from_this().lock();
  // The list is taken off the leaf first. Each RecreateBinds may release and attach here again,
  // and those calls then work on a fresh list while this loop walks the old one. Observers whose
  // template now leads elsewhere simply do not return.
  ContextBoundValueUtils::BindingList observers = std::move(bindings);
  for (IContextBindable* b : *observers) b->RecreateBinds();
  ContextBoundValueUtils::ReturnBindingList(std::move(observers));
}

// The member templates are defined in this source file, so each value type needs its instantiation
// here; a new leaf type without one fails to link.
template class ContextBoundValue<int32_t>;
template class ContextBoundValue<float>;
template class ContextBoundValue<IStr>;
template class ContextBoundValue<AnyValue>;

// ---- plain leaves: the first observer makes the bound leaf ----

template <class Bound, class T>
static NodePtr MakeBound(const T& value, std::string_view key, IContextBindable* bindable) {
  // The leaf must already be owned by a shared_ptr when Add runs, because Add returns a shared
  // pointer to the leaf itself.
  auto bound = std::make_shared<Bound>(value);
  bound->Add(key, bindable);
  return bound;
}

// The plain leaf is not changed. The returned node is a different one, and that difference tells
// Context::Bind to put it in the container in place of the plain leaf.
NodePtr ContextInt::Add(std::string_view key, IContextBindable* b) { return MakeBound<ContextBoundInt>(data, key, b); }
NodePtr ContextFloat::Add(std::string_view key, IContextBindable* b) { return MakeBound<ContextBoundFloat>(data, key, b); }
NodePtr ContextString::Add(std::string_view key, IContextBindable* b) { return MakeBound<ContextBoundString>(data, key, b); }
NodePtr ContextAny::Add(std::string_view key, IContextBindable* b) { return MakeBound<ContextBoundAny>(data, key, b); }

// ---- ContextBindable ----

ContextBindable::~ContextBindable() { Context::RemoveContextBinds(binds, this); }

void ContextBindable::Dispose() {
  Context::RemoveContextBinds(binds, this);
  Disposable::Dispose();
}

// Old binds are released before either early return, so a disposed object or an empty template
// ends up observing nothing.
void ContextBindable::RecreateBinds() {
  Context::RemoveContextBinds(binds, this);
  if (IsDisposed()) return;
  std::string templ = GetBindString();
  if (templ.empty()) return;
  Context::SetContextBinds(binds, this, ContextBindRoot(), ContextBindPath(), templ);
}

// ---- attaching observers ----

namespace {

// The bind lookup: a missing key keeps the container reached so far.
Context* BindLookup(Context* from, std::string_view path) {
  // Unlike a read, the walk goes on after a missing key. For "a.x.b" where "a" has a container "b"
  // but no "x", it stays at "a" for "x" and then finds "b" there. Only a leaf on the way gives
  // null.
  Context* at = from;
  while (!path.empty()) {
    size_t dot = path.find('.');
    std::string_view key = path.substr(0, dot);
    path = dot == std::string_view::npos ? std::string_view() : path.substr(dot + 1);
    if (!key.empty() && key.front() == '/') {
      at = Context::RootNode();
      key.remove_prefix(1);
    }
    if (key.empty()) continue;
    if (ContextBase* child = at->TryGetChild(key)) {
      at = child->GetContext();
      if (!at) return nullptr;  // a leaf in the middle of the path
    }
  }
  return at;
}

// Finds each innermost bracket group in templ, works out which container holds its key and
// attaches the observer there. Groups with "@" and values that are templates themselves are
// handled by recursion; all handles collect in one list.
void Analyse(IContextBindable* bindable, Context* parentContext, std::string_view contextPath, std::string_view templ,
             BindHandles& handles, int depth) {
  // Stored text can refer to itself, for example "[a]" stored under "a", and would recurse forever
  // without this limit.
  if (depth > Context::PROCESS_RECURSE_MAX) {
    ContextError("SetContextBinds has recursed too many times, current string: " + std::string(templ) +
                 ", path: " + std::string(contextPath));
    return;
  }
  if (templ.empty()) return;
  Context* base = parentContext ? parentContext : Context::RootNode();
  if (!contextPath.empty()) {
    base = BindLookup(base, contextPath);
    if (!base) return;
  }
  if (templ.find('[') == std::string_view::npos || templ.find(']') == std::string_view::npos) return;

  size_t pos = 0;
  while (true) {
    size_t open = templ.find('[', pos);
    if (open == std::string_view::npos) break;
    size_t close = templ.find(']', open + 1);
    if (close == std::string_view::npos) break;
    size_t inner = templ.find('[', open + 1);
    // For "[a:[b]]" the first "]" is at 5 and the next "[" at 3, so scanning resumes at 3 and only
    // "b" is attached. With no further "[", inner is npos, the largest size_t, and the test fails.
    if (inner < close) {
      pos = inner;  // an outer group is not attached, its inner groups are
      continue;
    }
    std::string_view inside = templ.substr(open + 1, close - open - 1);
    pos = close + 1;
    size_t colon = inside.find(':');
    size_t at = inside.find('@');
    // An "@" counts only before the first colon. "[hp@player:x]" is split into the path "player"
    // and the group "[hp:x]", which is then analysed with that container as its base.
    if (at != std::string_view::npos && (colon == std::string_view::npos || at < colon)) {
      std::string_view atPath = inside.substr(at + 1, colon == std::string_view::npos ? std::string_view::npos : colon - at - 1);
      Context* target = BindLookup(base, atPath);
      if (target) {
        std::string group = "[";
        group.append(inside.substr(0, at));
        if (colon != std::string_view::npos) group.append(inside.substr(colon));
        group += ']';
        Analyse(bindable, target, {}, group, handles, depth + 1);
      }
      continue;
    }
    std::string_view key = inside.substr(0, colon);
    Context* container = base;
    size_t lastDot = key.rfind('.');
    // "a.b.hp" is observed as key "hp" in the container found for "a.b".
    if (lastDot != std::string_view::npos) {
      container = BindLookup(base, key.substr(0, lastDot));
      if (!container) continue;
      key = key.substr(lastDot + 1);
    } else if (!key.empty() && key.front() == '/') {
      // A root key ("[/lvl_id]") is observed where reads find it, at the root.
      container = Context::RootNode();
      key.remove_prefix(1);
    }
    // Bind may swap a plain leaf for a bound one, so the child is looked up only afterwards.
    Context::Bind(container, key, bindable, handles);
    ContextBase* child = container->TryGetChild(key);
    if (!child) continue;
    ContextData value = child->Value();
    // A string value with brackets is a template too, so the observer must also watch what it
    // reads. If "title" holds "[name] wins", an observer of "[title]" is attached to "name" as
    // well, looked up from base and not from the container of "title".
    if (value.GetKind() == ContextData::Kind::STRING && value.AsString().find('[') != std::string::npos) {
      std::string nested = value.AsString();  // the analysis may replace the leaf
      Analyse(bindable, base, {}, nested, handles, depth + 1);
    }
  }
}
}  // namespace

void Context::Bind(Context* container, std::string_view key, IContextBindable* bindable, BindHandles& handles) {
  if (!container) return;
  ContextBase* child = container->TryGetChild(key);
  if (!child) return;
  // Keeps the old node alive while Add runs, as Add can redraw the observer and so change the
  // tree, and until the comparison and replacement are done.
  NodePtr keepChild = child->Self();
  NodePtr result = child->Add(key, bindable);
  if (!result) return;
  // Re-putting the same node would make a list rebind its observers over and over.
  if (result.get() != child) container->ReplaceWithBindNode(key, result);
  // The handle points at the bind interface but shares ownership of the node, so RemoveBind can
  // still be called after the leaf has left the tree.
  if (IContextBind* handle = result->AsBind()) handles.push_back(std::shared_ptr<IContextBind>(result, handle));
}

void Context::SetContextBinds(BindHandles& binds, IContextBindable* bindable, Context* parentContext,
                              std::string_view contextPath, std::string_view templ) {
  // Releasing must come before the analysis. A leaf lists an observer once, so releasing
  // afterwards would also detach it from leaves that both the old and the new template read.
  RemoveContextBinds(binds, bindable);
  BindHandles found;
  Analyse(bindable, parentContext, contextPath, templ, found, 0);
  binds = std::move(found);
}

void Context::RemoveContextBinds(BindHandles& binds, IContextBindable* bindable) {
  // Moved out first: a release may run code that attaches this observer again.
  BindHandles old = std::move(binds);
  // A moved-from container has no guaranteed content, so it is emptied explicitly.
  binds.clear();
  for (auto& h : old)
    if (h) h->RemoveBind(bindable);
}

}  // namespace Binding
