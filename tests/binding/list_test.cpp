/*
 * Checks the list container of the context tree, reached both through paths such as items.new and
 * through the ContextList pointer. Special last keys drive it: new and new_distinct append, count
 * reads the size, clear empties it. Observers attached to the list are told to rebuild when items
 * are removed or sorted, but not when one is appended. The fixture creates the list first, because
 * a plain write to a missing path makes a map.
 */
#include "binding/context/ContextList.h"
#include "tests/binding/ContextFixture.h"

using namespace Binding;

namespace {
// Counts rebuilds; re-attaches to the list like a list view would.
struct ListObserver : IContextBindable {
  // Left null, the observer does not attach again after a rebuild.
  ContextList* list = nullptr;
  BindHandles binds;
  int rebuilds = 0;
  void UpdateBind() override {}
  void RecreateBinds() override {
    ++rebuilds;
    if (list) list->Add("", this);
  }
};

class ListTest : public ContextTest {
 protected:
  void SetUp() override {
    ContextTest::SetUp();
    // The factory argument decides the type of the node made at items; the cast confirms that a
    // list came back.
    list = dynamic_cast<ContextList*>(Root().Get("items", NewContextList));
    ASSERT_NE(list, nullptr);
  }
  // The fallback -1 keeps a failed read apart from an empty list, which reads 0.
  int Count() { return Root().GetValueOrElse("items.count", -1); }
  ContextList* list = nullptr;
};
}  // namespace

TEST_F(ListTest, CountReadsInEveryForm) {
  EXPECT_EQ(Count(), 0);
  Root().SetData("items.new", 5);
  // An empty last key appends to a list, whereas on a map it stores nothing.
  Root().SetData("items.", 6);
  EXPECT_EQ(Count(), 2);
  EXPECT_EQ(Root().GetValueOrElse("items.count", 0.0f), 2.0f);
  EXPECT_EQ(Root().GetValueOrElse("items.count", std::string_view("")), "2");
  EXPECT_EQ(Root().GetRawValue("items.count"), ContextData::Int(2));
  EXPECT_EQ(Root().GetData("items.1"), ContextData::Int(6));
  EXPECT_EQ(list->Keys(), (std::vector<std::string>{"0", "1"}));
}

TEST_F(ListTest, WritesAtIndexesUpdateAppendOrIgnore) {
  Root().SetData("items.new", "a");
  Root().SetData("items.new", "b");
  Root().SetData("items.1", "B");
  EXPECT_EQ(Root().GetData("items.1"), ContextData::String("B"));
  Root().SetData("items.2", "c");  // exactly two children: appends
  EXPECT_EQ(Count(), 3);
  // The list holds three items, so index 5 would leave a gap. The write is dropped without an
  // error, which is why the bogus key below accounts for the only one.
  Root().SetData("items.5", "z");  // beyond the end: ignored
  Root().SetData("items.-1", "d");  // negative: appends
  EXPECT_EQ(Count(), 4);
  EXPECT_EQ(Root().GetData("items.3"), ContextData::String("d"));
  list->SetData("", "e");  // empty path on the list itself appends
  EXPECT_EQ(Count(), 5);
  Root().SetData("items.bogus", 1);
  EXPECT_EQ(Count(), 5);
  EXPECT_EQ(errors.size(), 1u);
}

TEST_F(ListTest, NewMakesAMapEveryTime) {
  Root().SetData("items.new.name", "first");
  Root().SetData("items.new.name", "second");
  EXPECT_EQ(Count(), 2);
  EXPECT_EQ(Root().GetData("items.0.name"), ContextData::String("first"));
  EXPECT_EQ(Root().GetData("items.1.name"), ContextData::String("second"));
  // Looks like a lookup but changes the list: passing through new appends another map, here at
  // index 2.
  Context* made = Root().Get("items.new");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(Count(), 3);
  EXPECT_EQ(Root().Exists("items.2"), made);
}

TEST_F(ListTest, NewDistinctAppendsOnlyNewValues) {
  Root().SetData("items.new_distinct", "x");
  Root().SetData("items.new_distinct", "x");
  Root().SetData("items.new_distinct", 3);
  Root().SetData("items.new_distinct", 3.0f);  // a float is not the integer 3
  EXPECT_EQ(Count(), 3);
}

TEST_F(ListTest, ClearAndRemoveRebindObservers) {
  ListObserver obs;
  obs.list = list;
  Root().SetData("items.new", 1);
  Root().SetData("items.new", 2);
  Root().SetData("items.new", 3);
  list->Add("", &obs);
  Root().ClearData("items.5");
  EXPECT_EQ(Count(), 3);
  EXPECT_EQ(obs.rebuilds, 0) << "an index beyond the end changes nothing and notifies nobody";
  // Later items move down, so the value 2 that stood at index 1 is now read at index 0. Indexes
  // kept from before a removal are stale.
  Root().ClearData("items.0");
  EXPECT_EQ(Count(), 2);
  EXPECT_EQ(Root().GetData("items.0"), ContextData::Int(2));
  EXPECT_EQ(obs.rebuilds, 1);
  EXPECT_EQ(list->ObserverCount(), 1u) << "it attached again while rebuilding";
  Root().ClearData("items.clear");
  EXPECT_EQ(Count(), 0);
  EXPECT_EQ(obs.rebuilds, 2);
  Root().SetData("items.new", 4);
  EXPECT_EQ(obs.rebuilds, 2) << "appending does not notify";
  list->RemoveBind(&obs);
  Root().ClearData("items.clear");
  EXPECT_EQ(obs.rebuilds, 2);
}

TEST_F(ListTest, RemoveValueRemovesAdjacentEquals) {
  for (const char* v : {"a", "b", "b", "c", "b"}) Root().SetData("items.new", v);
  ListObserver obs;
  list->Add("", &obs);
  // Three of the five values go, including the neighbouring pair that a loop stepping past each
  // removed slot would miss. The observer gets one rebuild for the whole call, not one per item.
  list->RemoveValue(ContextData::String("b"));
  EXPECT_EQ(Count(), 2);
  EXPECT_EQ(Root().GetData("items.1"), ContextData::String("c"));
  EXPECT_EQ(obs.rebuilds, 1);
  list->RemoveValue(ContextData::String("zzz"));
  EXPECT_EQ(obs.rebuilds, 1);
}

TEST_F(ListTest, IterationSeesAppendsAndSortRebinds) {
  for (int v : {3, 1, 2}) Root().SetData("items.new", v);
  std::vector<int> seen;
  list->ForEachListValue([&](int i, const ContextData& v) {
    seen.push_back(v.AsInt());
    // Appending from inside the callback is allowed, and the loop goes on to the new item: 9 is
    // added at index 0 and visited last.
    if (i == 0) list->SetData("new", 9);
  });
  EXPECT_EQ(seen, (std::vector<int>{3, 1, 2, 9}));
  std::vector<int> lazy;
  for (auto [i, v] : list->GetKeyValueIterator()) {
    lazy.push_back(v.AsInt());
    if (i == 3) list->SetData("new", 10);
  }
  EXPECT_EQ(lazy, (std::vector<int>{3, 1, 2, 9, 10}));
  // Drops the 10 before the observer attaches, so the sort below is the only change it counts.
  list->ClearData("4");
  ListObserver obs;
  list->Add("", &obs);
  list->Sort([](const ContextData& a, const ContextData& b) { return a.AsInt() < b.AsInt(); });
  EXPECT_EQ(Root().Process("[items.0][items.1][items.2][items.3]"), "1239");
  EXPECT_EQ(obs.rebuilds, 1);
  Root().SetData("items.new.k", 1);
  // After the sort, indexes 0 to 3 are taken, so the new map sits at 4. Iteration hands out a
  // container as a Node value.
  EXPECT_EQ(list->IterationValue(4), ContextData::Node(Root().Exists("items.4")));
}

TEST_F(ListTest, WritesNeverCreateLists) {
  Root().SetData("other.0", 1);
  EXPECT_EQ(dynamic_cast<ContextList*>(Root().Exists("other")), nullptr);
  EXPECT_EQ(Root().GetData("other.0"), ContextData::Int(1)) << "a map key that looks like an index";
}
