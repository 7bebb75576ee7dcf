#pragma once
// The indexed container: children by position, appended through "new" / "new_distinct",
// emptied through "clear", counted through "count"; observers can watch the list as a whole.
#include <functional>
#include <utility>
#include <vector>

#include "binding/context/ContextLeaves.h"

namespace Binding {

class ContextList final : public Context, public IContextBind {
 public:
  static constexpr const char* ADD_TO_LIST_STR = "new";
  static constexpr const char* ADD_DISTINCT_TO_LIST_STR = "new_distinct";
  static constexpr const char* CLEAR_LIST_STR = "clear";
  static constexpr const char* COUNT_STR = "count";

  ContextList() = default;
  explicit ContextList(std::string_view /*name*/) {}
  ContextList(size_t capacity, std::string_view /*name*/) { data.reserve(capacity); }
  ~ContextList() override;

  int ListCount() const { return static_cast<int>(data.size()); }
  ContextBase* TryGetChild(std::string_view key) const override;
  bool AddNodeValue(std::string_view key, NodePtr node) override;
  void RemoveKey(std::string_view key) override;
  std::vector<std::string> Keys() const override;
  NodePtr Add(std::string_view key, IContextBindable* bindable) override;
  void RemoveBind(IContextBindable* bindable) override;
  void TriggerRebind() override;
  IContextBind* AsBind() override { return this; }
  size_t ObserverCount() const { return binds ? binds->size() : 0; }

  // Removes every child whose raw value equals value; rebinds when anything went.
  void RemoveValue(const ContextData& value);
  // A child's iteration value: the node itself for a container, else its value.
  ContextData IterationValue(int index) const;
  // Lazy iteration over (index, iteration value); the count is read at every step, so
  // children appended while iterating are included.
  class Iterator {
   public:
    Iterator(ContextList* l, int i) : list(l), index(i) {}
    std::pair<int, ContextData> operator*() const { return {index, list->IterationValue(index)}; }
    Iterator& operator++() {
      ++index;
      return *this;
    }
    bool operator!=(const Iterator&) const { return index < list->ListCount(); }

   private:
    ContextList* list;
    int index;
  };
  struct Range {
    ContextList* list;
    Iterator begin() const { return {list, 0}; }
    Iterator end() const { return {list, 0}; }
  };
  Range GetKeyValueIterator() { return {this}; }
  // func(index, value) for index 0, 1, ... while index < the current count.
  void ForEachListValue(const std::function<void(int, const ContextData&)>& func);
  // Sorts by the children's iteration values (less(a, b) = a before b), then rebinds.
  void Sort(const std::function<bool(const ContextData&, const ContextData&)>& less);

 protected:
  ContextData ReadKey(std::string_view key) override;
  ContextData ReadRawKey(std::string_view key) override;
  bool ReadTyped(std::string_view key, float& out) override;
  bool ReadTyped(std::string_view key, int32_t& out) override;
  bool ReadTyped(std::string_view key, std::string& out) override;

 private:
  static ContextData RawOf(ContextBase* node);
  ContextBoundValueUtils::BindingList binds;
  std::vector<NodePtr> data;
};

// A factory for Context::Get(path, newNode).
inline NodePtr NewContextList() { return std::make_shared<ContextList>(); }

}  // namespace Binding
