/*
 * Attaches observers to keys of a context tree through templates, then writes the tree and counts
 * which observers are notified or rebuilt. A write that changes a bound leaf starts a pass over
 * its observers, and many tests use a probe's hook to remove, add, rebind or throw inside that
 * pass. Others check which leaves a template reaches from its path. A key has to exist before
 * Attach, because a missing one is not observed until a later rebuild.
 */
#include <functional>
#include <stdexcept>

#include "binding/context/ContextLeaves.h"
#include "binding/context/ContextList.h"
#include "tests/binding/ContextFixture.h"

using namespace Binding;

namespace {
// An observer of a template below a path; the hooks let a test act during a pass.
struct Probe : ContextBindable {
  Probe(std::string bindString, std::string path = "") : templ(std::move(bindString)), at(std::move(path)) {}
  std::string templ, at;
  int updates = 0, rebuilds = 0;
  std::function<void()> onUpdate;
  std::string GetBindString() override { return templ; }
  std::string ContextBindPath() override { return at; }
  void UpdateBind() override {
    ++updates;
    if (onUpdate) onUpdate();
  }
  // Attach goes straight to the base version, so this count leaves out the binds a test makes
  // itself through Attach.
  void RecreateBinds() override {
    ++rebuilds;
    ContextBindable::RecreateBinds();
  }
  void Attach() { ContextBindable::RecreateBinds(); }
  void Release() { Context::RemoveContextBinds(binds, this); }
};

template <class T>
T* Leaf(Context& c, std::string_view key) {
  return dynamic_cast<T*>(c.TryGetChild(key));
}
}  // namespace

TEST_F(ContextTest, FirstObserverMakesBoundLeafOfSameKindAndValue) {
  Root().SetData("i", 4);
  Root().SetData("f", 1.5f);
  Root().SetData("s", "t");
  Root().SetData("o", nullptr);
  Probe p("[i][f][s][o]");
  p.Attach();
  EXPECT_EQ(p.NumActiveBinds(), 4u);
  ASSERT_NE(Leaf<ContextBoundInt>(Root(), "i"), nullptr);
  EXPECT_EQ(Leaf<ContextBoundInt>(Root(), "i")->data, 4);
  ASSERT_NE(Leaf<ContextBoundFloat>(Root(), "f"), nullptr);
  ASSERT_NE(Leaf<ContextBoundString>(Root(), "s"), nullptr);
  ASSERT_NE(Leaf<ContextBoundAny>(Root(), "o"), nullptr);
  EXPECT_EQ(Root().Process("[i] [f] [s]"), "4 1.5 t");
  // A bound leaf keeps its kind.
  Root().SetData("i", "x");
  EXPECT_EQ(Root().GetData("i"), ContextData::Int(4));
  EXPECT_EQ(p.updates, 0);
}

// Running count for p: i from 1 to 2 gives 1, s from a to b gives 2, f from 0.5 to 0.75 gives 3.
// Writing an equal value adds nothing.
TEST_F(ContextTest, ChangedValuesNotifyOnce) {
  Root().SetData("i", 1);
  Root().SetData("s", "a");
  Root().SetData("f", 0.5f);
  Probe p("[i] [s] [f]");
  p.Attach();
  Root().SetData("i", 2);
  Root().SetData("i", 2);
  EXPECT_EQ(p.updates, 1);
  Root().SetData("s", std::string("a"));
  EXPECT_EQ(p.updates, 1) << "same text";
  Root().SetData("s", "b");
  Root().SetData("f", 0.5f);
  Root().SetData("f", 0.75f);
  EXPECT_EQ(p.updates, 3);
  Root().SetData("o", AnyValue::Of(5));
  Probe q("[o]");
  q.Attach();
  Root().SetData("o", AnyValue::Of(5));
  EXPECT_EQ(q.updates, 0) << "equal by value";
  Root().SetData("o", AnyValue::Of(6));
  Root().SetData("o", nullptr);
  EXPECT_EQ(q.updates, 2);
}

// b leaves from its own callback while c is still to come. If the removal shifted the list at
// once, c would move into b's place and be skipped.
TEST_F(ContextTest, ObserverRemovingItselfDuringPass) {
  Root().SetData("v", 1);
  Probe a("[v]"), b("[v]"), c("[v]");
  a.Attach();
  b.Attach();
  c.Attach();
  b.onUpdate = [&] { b.Release(); };
  Root().SetData("v", 2);
  EXPECT_EQ(a.updates, 1);
  EXPECT_EQ(b.updates, 1);
  EXPECT_EQ(c.updates, 1) << "indices stay valid";
  EXPECT_EQ(Leaf<ContextBoundInt>(Root(), "v")->ObserverCount(), 2u);
  Root().SetData("v", 3);
  EXPECT_EQ(b.updates, 1);
  EXPECT_EQ(c.updates, 2);
}

// Relies on a being notified before b, in the order they attached. The removal takes effect within
// the running pass, even for an observer whose turn has not come.
TEST_F(ContextTest, ObserverRemovedByAnEarlierOneIsNotCalled) {
  Root().SetData("v", 1);
  Probe a("[v]"), b("[v]");
  a.Attach();
  b.Attach();
  a.onUpdate = [&] { b.Release(); };
  Root().SetData("v", 2);
  EXPECT_EQ(b.updates, 0);
}

TEST_F(ContextTest, ObserverAddedDuringPassIsNotifiedOnce) {
  Root().SetData("v", 1);
  Probe a("[v]"), late("[v]");
  a.Attach();
  a.onUpdate = [&] {
    if (late.NumActiveBinds() == 0) late.Attach();
  };
  Root().SetData("v", 2);
  EXPECT_EQ(late.updates, 1);
  Root().SetData("v", 3);
  EXPECT_EQ(late.updates, 2);
  EXPECT_EQ(a.updates, 2);
}

// Attaching again releases the old bind and adds a new one on the same leaf. That must not earn a
// second call in this pass, since the hook would then attach once more.
TEST_F(ContextTest, ObserverRebindingDuringPassStaysAttached) {
  Root().SetData("v", 1);
  Probe a("[v]"), b("[v]");
  a.Attach();
  b.Attach();
  a.onUpdate = [&] { a.Attach(); };  // a redraw that re-attaches (a template change)
  Root().SetData("v", 2);
  EXPECT_EQ(a.updates, 1);
  EXPECT_EQ(b.updates, 1);
  Root().SetData("v", 3);
  EXPECT_EQ(a.updates, 2);
  EXPECT_EQ(Leaf<ContextBoundInt>(Root(), "v")->ObserverCount(), 2u);
}

// a releases c, then b throws out of the pass. The leaf must finish its bookkeeping while the
// exception leaves, so that the next write starts a normal pass. b reaches 2 because the throwing
// call was counted too.
TEST_F(ContextTest, ThrowingObserverStillAppliesDeferredRemovals) {
  Root().SetData("v", 1);
  Probe a("[v]"), b("[v]"), c("[v]");
  a.Attach();
  b.Attach();
  c.Attach();
  a.onUpdate = [&] { c.Release(); };
  b.onUpdate = [&] { throw std::runtime_error("redraw failed"); };
  EXPECT_THROW(Root().SetData("v", 2), std::runtime_error);
  EXPECT_EQ(c.updates, 0);
  EXPECT_EQ(Leaf<ContextBoundInt>(Root(), "v")->ObserverCount(), 2u) << "released at the throw";
  b.onUpdate = nullptr;
  Root().SetData("v", 3);
  EXPECT_EQ(c.updates, 0) << "a removed observer is never called";
  EXPECT_EQ(a.updates, 2);
  EXPECT_EQ(b.updates, 2) << "the leaf is not left in a pass";
}

// A rebind after the failed pass must not go by a list that still holds b, or b would be attached
// again after releasing its binds.
TEST_F(ContextTest, AnObserverReleasedBeforeAThrowIsNotRebuiltByTheNextRebind) {
  Root().SetData("v", 1);
  Probe a("[v]"), b("[v]");
  a.Attach();
  b.Attach();
  a.onUpdate = [&] {
    b.Release();
    throw std::runtime_error("redraw failed");
  };
  EXPECT_THROW(Root().SetData("v", 2), std::runtime_error);
  auto* leaf = Leaf<ContextBoundInt>(Root(), "v");
  leaf->TriggerRebind();
  EXPECT_EQ(a.rebuilds, 1);
  EXPECT_EQ(b.rebuilds, 0);
  EXPECT_EQ(b.NumActiveBinds(), 0u);
  EXPECT_EQ(leaf->ObserverCount(), 1u);
}

TEST_F(ContextTest, RebindRequestedDuringPassRunsAtItsEnd) {
  Root().SetData("v", 1);
  Probe a("[v]"), b("[v]");
  a.Attach();
  b.Attach();
  auto* leaf = Leaf<ContextBoundInt>(Root(), "v");
  a.onUpdate = [&] {
    // The rebind has to wait for the end of the pass: rebuilding here would change the observer
    // list while b is still to be notified.
    leaf->TriggerRebind();
    EXPECT_EQ(b.rebuilds, 0);
  };
  Root().SetData("v", 2);
  EXPECT_EQ(a.rebuilds, 1);
  EXPECT_EQ(b.rebuilds, 1);
  EXPECT_EQ(leaf->ObserverCount(), 2u);
}

TEST_F(ContextTest, LeafDroppedDuringItsPassFinishesThePass) {
  Root().SetData("v", 1);
  Probe a("[v]"), b("[v]");
  a.Attach();
  b.Attach();
  a.onUpdate = [&] { Root().ClearData("v"); };
  Root().SetData("v", 2);
  EXPECT_EQ(b.updates, 1);
  a.Release();
  b.Release();  // handles keep the detached leaf alive until released
}

TEST_F(ContextTest, ObserverListsArePooled) {
  Root().SetData("v", 1);
  Probe a("[v]");
  a.Attach();
  a.Release();
  // Read after a first round, so the list that a gave back is already counted. A rise during the
  // ten rounds would mean lists are not reused.
  size_t spare = ContextBoundValueUtils::SpareCount();
  EXPECT_GE(spare, 1u);
  for (int i = 0; i < 10; ++i) {
    a.Attach();
    a.Release();
  }
  EXPECT_EQ(ContextBoundValueUtils::SpareCount(), spare) << "steady state takes and returns the same list";
  EXPECT_EQ(Leaf<ContextBoundInt>(Root(), "v")->ObserverCount(), 0u);
}

TEST_F(ContextTest, NestedTemplatesAreObservedThroughValues) {
  Root().SetData("lang", "en");
  Root().SetData("s.TITLE", "Level [/lvl_id]");
  Root().SetData("lvl_id", 3);
  Root().SetData("s.B", "TITLE");
  // The inner group [/s.B] reads TITLE, so the outer key would be s.TITLE.
  Probe p("[/s.[/s.B]]");
  p.Attach();
  // The outer group is not attached, the inner one is; /lvl_id through the value of s.TITLE
  // is not reached because the outer key is never resolved here.
  EXPECT_EQ(p.NumActiveBinds(), 1u);
  Root().SetData("s.B", "X");
  EXPECT_EQ(p.updates, 1);

  Probe q("[/s.TITLE]");
  q.Attach();
  EXPECT_EQ(q.NumActiveBinds(), 2u) << "the title and the lvl_id its text reads";
  Root().SetData("lvl_id", 4);
  EXPECT_EQ(q.updates, 1);
}

TEST_F(ContextTest, MissingKeysAreNotObservedUntilRebind) {
  Probe p("[later]");
  p.Attach();
  EXPECT_EQ(p.NumActiveBinds(), 0u);
  Root().SetData("later", 1);
  EXPECT_EQ(p.updates, 0);
  p.RecreateBinds();
  Root().SetData("later", 2);
  EXPECT_EQ(p.updates, 1);
}

// There is no a in the root, so the lookup of a.b falls back to b in the same container.
TEST_F(ContextTest, DottedKeyWithMissingHeadAttachesInBase) {
  Root().SetData("b", 1);
  Probe p("[a.b]");
  p.Attach();
  EXPECT_EQ(p.NumActiveBinds(), 1u);
  Root().SetData("b", 2);
  EXPECT_EQ(p.updates, 1);
}

// name@/player reads name in the root's player, while price names no container and is taken from
// the probe's path, shop. One write to each gives the 2 updates.
TEST_F(ContextTest, AtGroupsAndContextPathsChooseTheContainer) {
  Root().SetData("player.name", "Ann");
  Root().SetData("shop.price", 10);
  Probe p("[name@/player] [price]", "shop");
  p.Attach();
  EXPECT_EQ(p.NumActiveBinds(), 2u);
  Root().SetData("player.name", "Bo");
  Root().SetData("shop.price", 11);
  EXPECT_EQ(p.updates, 2);
  Probe q("[price]", "nowhere.deeper");
  q.Attach();
  EXPECT_EQ(q.NumActiveBinds(), 0u) << "a path through a leaf or nowhere keeps the base; price is not in the root";
}

TEST_F(ContextTest, RootKeyWithoutDotIsObservedAtTheRoot) {
  Root().SetData("lvl_id", 1);
  Root().SetData("hud.x", 0);
  Probe p("Level [/lvl_id]", "hud");
  p.Attach();
  Root().SetData("lvl_id", 2);
  EXPECT_EQ(p.updates, 1);
}

TEST_F(ContextTest, ReplacingListChildRebindsItsObservers) {
  Root().Get("items", NewContextList);
  Root().SetData("items.new.name", "a");
  // Writing through new appends a child, so this makes a second item and does not rename the
  // first; hence the count of 2 below.
  Root().SetData("items.new.name", "b");
  Probe p("[name]", "items.0");
  p.Attach();
  ASSERT_EQ(p.NumActiveBinds(), 1u);
  auto replacement = MakeContextMap();
  replacement->SetData("name", "z");
  // The observer watches the old child's leaf; a rebind of the child's map reaches it.
  Root().Exists("items")->AddNodeValue("0", replacement);
  EXPECT_EQ(p.rebuilds, 1);
  EXPECT_EQ(Root().GetValueOrElse("items.count", 0), 2);
  Root().SetData("items.0.name", "y");
  EXPECT_EQ(p.updates, 1) << "attached to the replacement's key";
}

// The first observer swaps the plain leaf for a bound one, here a list child itself. If that swap
// rebound observers like the replacement above, attaching would rebuild and rebuilding would
// attach again.
TEST_F(ContextTest, ObservingAListChildLeafDoesNotLoop) {
  Root().Get("items", NewContextList);
  Root().SetData("items.new", 5);
  Probe p("[items.0]");
  p.Attach();
  Probe q("[items.0]");
  q.Attach();
  EXPECT_EQ(p.rebuilds + q.rebuilds, 0);
  Root().SetData("items.0", 6);
  EXPECT_EQ(p.updates, 1);
  EXPECT_EQ(q.updates, 1);
}

TEST_F(ContextTest, BindAnalysisRecursionLimit) {
  // c0 reads c1, and so on up to c14, which names the missing c15. The analysis attaches 11
  // leaves, c0 to c10, and stops there with one error.
  WriteChain(Root(), "c", 0, 15);
  Probe p("[c0]");
  p.Attach();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].rfind("SetContextBinds has recursed too many times, current string: ", 0), 0u);
  EXPECT_EQ(p.NumActiveBinds(), 11u) << "what was attached so far stays attached";
}

TEST_F(ContextTest, DisposedBindableReleasesAndStaysDetached) {
  Root().SetData("v", 1);
  Probe p("[v]");
  p.Attach();
  p.Dispose();
  EXPECT_TRUE(p.IsDisposed());
  EXPECT_EQ(p.NumActiveBinds(), 0u);
  p.RecreateBinds();
  EXPECT_EQ(p.NumActiveBinds(), 0u);
  Root().SetData("v", 2);
  EXPECT_EQ(p.updates, 0);
}

// The rebind goes down from m to both a and b.c. Each leaf tells p separately, and each rebuild
// replaces the old binds, so 2 remain and not more.
TEST_F(ContextTest, MapRebindReachesEveryBoundChild) {
  Root().SetData("m.a", 1);
  Root().SetData("m.b.c", 2);
  Probe p("[m.a] [m.b.c]");
  p.Attach();
  Root().Exists("m")->TriggerRebind();
  EXPECT_EQ(p.rebuilds, 2) << "once per leaf it observes";
  EXPECT_EQ(p.NumActiveBinds(), 2u);
}
