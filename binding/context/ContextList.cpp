/*
 * Keeps children in a vector where the position is the key, so removing or sorting changes which
 * child a path reaches. Those operations therefore end in TriggerRebind, which makes the list's
 * observers attach again, while replacing a child rebinds through the old child instead. Duplicate
 * checks, removal by value, iteration and sorting all see a child through RawOf: a container as
 * itself, a leaf as its value. The word "count" is answered ahead of the base class's key lookup.
 */
#include "binding/context/ContextList.h"

#include <algorithm>

#include "binding/context/Numbers.h"

namespace Binding {
namespace {
// A key that is a decimal integer (an index or a position to write at).
bool ParseIndex(std::string_view key, int64_t& out) { return !key.empty() && Numbers::ParseInt64(key, out); }
}  // namespace

ContextList::~ContextList() { ContextBoundValueUtils::ReturnBindingList(std::move(binds)); }

ContextBase* ContextList::TryGetChild(std::string_view key) const {
  int64_t i = 0;
  // With three children "2" finds the last one, while "3", "-1" and "count" give null.
  if (!ParseIndex(key, i) || i < 0 || i >= static_cast<int64_t>(data.size())) return nullptr;
  return data[static_cast<size_t>(i)].get();
}

ContextData ContextList::RawOf(ContextBase* node) {
  if (!node) return {};
  return node->GetContext() ? ContextData::Node(node) : node->Value();
}

bool ContextList::AddNodeValue(std::string_view key, NodePtr node) {
  if (!node) return false;
  if (key.empty() || key == ADD_TO_LIST_STR) {
    data.push_back(std::move(node));
    return true;
  }
  if (key == ADD_DISTINCT_TO_LIST_STR) {
    ContextData raw = RawOf(node.get());
    // Equality includes the kind: a second integer 5 is refused, but a float 5 is added.
    // Containers match only by identity.
    for (auto& child : data)
      if (child == node || RawOf(child.get()) == raw) return false;
    data.push_back(std::move(node));
    return true;
  }
  int64_t i = 0;
  if (!ParseIndex(key, i)) {
    ContextError("context: a list takes only indexes, \"new\" and \"new_distinct\", not \"" + std::string(key) + "\"");
    return false;
  }
  const int64_t count = static_cast<int64_t>(data.size());
  // With three children "3" and "-1" append, "1" replaces, and "4" is refused because it would
  // leave a gap.
  if (i < 0 || i == count) {
    data.push_back(std::move(node));
    return true;
  }
  if (i > count) return false;
  // The old child is held here so that it survives its own rebind below, which must run after the
  // new node is in place.
  NodePtr old = std::move(data[static_cast<size_t>(i)]);
  data[static_cast<size_t>(i)] = std::move(node);
  // Observers of the old child re-resolve their paths and find the replacement.
  if (old && old != data[static_cast<size_t>(i)]) old->TriggerRebind();
  return true;
}

void ContextList::RemoveKey(std::string_view key) {
  if (key == CLEAR_LIST_STR) {
    data.clear();
    TriggerRebind();
    return;
  }
  int64_t i = 0;
  if (!ParseIndex(key, i) || i < 0 || i >= static_cast<int64_t>(data.size())) return;
  // Holds the child until the rebind is over. Later children move down one, so after removing "0"
  // the former "1" is read as "0".
  NodePtr removed = std::move(data[static_cast<size_t>(i)]);
  data.erase(data.begin() + static_cast<ptrdiff_t>(i));
  TriggerRebind();
}

std::vector<std::string> ContextList::Keys() const {
  std::vector<std::string> keys;
  keys.reserve(data.size());
  for (size_t i = 0; i < data.size(); ++i) keys.push_back(Numbers::FormatInt(static_cast<int64_t>(i)));
  return keys;
}

NodePtr ContextList::Add(std::string_view, IContextBindable* bindable) {
  if (!bindable) return Self();
  if (!binds) binds = ContextBoundValueUtils::GetBindingList();
  // An observer is listed once however often it attaches, so one RemoveBind is enough.
  if (std::find(binds->begin(), binds->end(), bindable) == binds->end()) binds->push_back(bindable);
  return Self();
}

void ContextList::RemoveBind(IContextBindable* bindable) {
  if (!binds) return;
  auto it = std::find(binds->begin(), binds->end(), bindable);
  if (it != binds->end()) binds->erase(it);
}

void ContextList::TriggerRebind() {
  if (!binds || binds->empty()) return;
  // A callback may drop the last owner of this list; this reference keeps it alive until the pass
  // ends.
  NodePtr keep = weak_from_this().lock();
  // The observers are moved out first, because RecreateBinds may attach to this list again. Such
  // calls fill a new list and leave the one being walked unchanged.
  ContextBoundValueUtils::BindingList observers = std::move(binds);
  for (IContextBindable* b : *observers) b->RecreateBinds();
  ContextBoundValueUtils::ReturnBindingList(std::move(observers));
}

void ContextList::RemoveValue(const ContextData& value) {
  bool removed = false;
  for (size_t i = 0; i < data.size();) {
    if (RawOf(data[i].get()) == value) {
      // The index stays put after an erase, since the next child has moved into this position.
      // Removing 5 from 5, 5, 7 erases twice at 0, then steps past 7.
      data.erase(data.begin() + static_cast<ptrdiff_t>(i));
      removed = true;
    } else {
      ++i;
    }
  }
  if (removed) TriggerRebind();
}

ContextData ContextList::IterationValue(int index) const {
  if (index < 0 || index >= ListCount()) return {};
  return RawOf(data[static_cast<size_t>(index)].get());
}

void ContextList::ForEachListValue(const std::function<void(int, const ContextData&)>& func) {
  NodePtr keep = weak_from_this().lock();
  for (int i = 0; i < ListCount(); ++i) func(i, IterationValue(i));
}

void ContextList::Sort(const std::function<bool(const ContextData&, const ContextData&)>& less) {
  // Children that compare equal keep their order. less must be a strict ordering, false for equal
  // values.
  std::stable_sort(data.begin(), data.end(), [&](const NodePtr& a, const NodePtr& b) { return less(RawOf(a.get()), RawOf(b.get())); });
  TriggerRebind();
}

ContextData ContextList::ReadKey(std::string_view key) {
  // This must come before the base lookup, as "count" is no index and would match no child.
  if (key == COUNT_STR) return ContextData::Int(ListCount());
  return Context::ReadKey(key);
}
ContextData ContextList::ReadRawKey(std::string_view key) {
  if (key == COUNT_STR) return ContextData::Int(ListCount());
  return Context::ReadRawKey(key);
}
bool ContextList::ReadTyped(std::string_view key, float& out) {
  if (key != COUNT_STR) return Context::ReadTyped(key, out);
  out = static_cast<float>(ListCount());
  return true;
}
bool ContextList::ReadTyped(std::string_view key, int32_t& out) {
  if (key != COUNT_STR) return Context::ReadTyped(key, out);
  out = ListCount();
  return true;
}
bool ContextList::ReadTyped(std::string_view key, std::string& out) {
  if (key != COUNT_STR) return Context::ReadTyped(key, out);
  out = Numbers::FormatInt(ListCount());
  return true;
}

}  // namespace Binding
