/*
 * Checks the singleton bases: plain objects made on first use, components that move to the
 * persistent scene, components that stay in their scene, and the variants that create themselves.
 * The small types in SdkTypes each derive from one base and add at most a counter or flag for the
 * checks. Instances belong to an engine, so a new Engine starts with none.
 */
#include <gtest/gtest.h>

#include "sdk/foundation/Foundation.h"
#include "tests/sdk/foundation/SdkTestSupport.h"

using namespace Corvane::Utilities;
using Platform::LogLevel;

namespace SdkTypes {
struct Counter : Singleton<Counter> {
  // Counts constructions over all engines, because the static outlives them; the test sets it to
  // zero before it starts.
  Counter() { ++made; }
  static inline int made = 0;
  int value = 0;
};
struct Persistent : SingletonPersistent<Persistent> {
  // Tells the component that became the instance (1) from a refused duplicate (0).
  int instanceHooks = 0;
  void OnInstanceCreated() override { ++instanceHooks; }
};
struct Keeper : SingletonPersistent<Keeper> {};
// Not a singleton: it stands beside them in a scene and shows whether its own creation hook was
// reached.
struct Recorder : Platform::Component {
  bool created = false;
  void OnCreated() override { created = true; }
};
struct Tracker : SingletonPersistentAutoCreate<Tracker> {};
struct Screen : SingletonComponent<Screen> {};
struct Helper : SingletonComponentAutoCreate<Helper> {};
}  // namespace SdkTypes

using namespace SdkTypes;

namespace {
struct Engine : SdkTest::SdkEngine {
  Engine() {
    // The names let scene content refer to these types; the SdkSingletons scene loaded below holds
    // all three.
    auto& types = Platform::TypeRegistry::Global();
    types.Register<Persistent>("SdkTest.Persistent");
    types.Register<Recorder>("SdkTest.Recorder");
    types.Register<Keeper>("SdkTest.Keeper");
  }
  // A loaded, active scene, so that new objects do not start among the kept ones.
  Platform::Scene* Level() {
    Platform::Scene* s = engine->Scenes().LoadScene("SdkEmpty");
    engine->Scenes().SetActiveScene(s);
    return s;
  }
};
}  // namespace

TEST(Singletons, PlainSingletonsAreMadeOnFirstUseAndBelongToTheEngine) {
  Counter::made = 0;
  {
    SdkTest::SdkEngine e;
    Counter::Instance().value = 5;
    EXPECT_EQ(Counter::Instance().value, 5);
    EXPECT_EQ(Counter::made, 1);
  }
  SdkTest::SdkEngine e;
  EXPECT_EQ(Counter::Instance().value, 0);
  EXPECT_EQ(Counter::made, 2);
}

TEST(Singletons, PersistentKeepsTheFirstMovesItToTheRootAndDestroysLaterOnes) {
  Engine e;
  Platform::Scene* level = e.Level();
  EXPECT_EQ(Persistent::Instance(), nullptr);
  auto* parent = e->CreateGameObject("UI");
  // Becoming the instance happens inside AddComponent: the object leaves its parent UI and moves
  // to the persistent scene before the call returns.
  auto* first = e->CreateGameObject("First", parent)->AddComponent<Persistent>();
  EXPECT_EQ(Persistent::Instance(), first);
  EXPECT_EQ(first->GetGameObject()->GetParent(), nullptr);
  EXPECT_EQ(first->GetGameObject()->GetScene(), e->Scenes().PersistentScene());
  auto* second = e->CreateGameObject("Second")->AddComponent<Persistent>();
  // The duplicate is marked destroyed but its pointer is still read here and below, so these
  // checks come before any frame is stepped.
  EXPECT_TRUE(second->GetGameObject()->IsDestroyed());
  EXPECT_EQ(first->instanceHooks, 1);
  EXPECT_EQ(second->instanceHooks, 0);
  // Unloading the scene the object was created in must not take the instance along. The unload is
  // asynchronous, hence the frames.
  e->Scenes().UnloadSceneAsync(level);
  e->StepFrames(2);
  EXPECT_EQ(Persistent::Instance(), first);
}

TEST(Singletons, ObjectsBesideAMovingSingletonAreStillCreated) {
  Engine e;
  e->Scenes().LoadScene("SdkSingletons");
  auto recorders = e->FindObjectsOfType<Recorder>();
  ASSERT_EQ(recorders.size(), 2u);
  // The singletons leave their places while the scene is still being created. A loop over the live
  // lists could then skip a neighbour, which would leave its flag false.
  for (auto* r : recorders) EXPECT_TRUE(r->created) << r->GetGameObject()->name;
  ASSERT_NE(Persistent::Instance(), nullptr);
  EXPECT_EQ(Persistent::Instance()->GetGameObject()->name, "First");
  ASSERT_NE(Keeper::Instance(), nullptr);
  EXPECT_EQ(Keeper::Instance()->GetGameObject()->GetParent(), nullptr);
}

TEST(Singletons, AutoCreateFindsOrMakesTheInstanceAndKeepsIt) {
  {
    Engine e;
    e.Level();
    Tracker* t = Tracker::Instance();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetGameObject()->name, "Tracker");
    EXPECT_EQ(t->GetGameObject()->GetScene(), e->Scenes().PersistentScene());
    EXPECT_EQ(Tracker::Instance(), t);
    auto* late = e->CreateGameObject("late")->AddComponent<Tracker>();
    EXPECT_TRUE(late->GetGameObject()->IsDestroyed());
  }
  Engine e;
  e.Level();
  // The "Don't have" message is logged as info, which is silent without debug.
  Corvane::Logger::SetDebug(true);
  auto* a = e->CreateGameObject("a")->AddComponent<Tracker>();
  auto* b = e->CreateGameObject("b")->AddComponent<Tracker>();
  EXPECT_FALSE(b->GetGameObject()->IsDestroyed());  // creation alone sets no instance
  EXPECT_EQ(Tracker::Existing(), nullptr);
  // The first call to Instance searches the scene, takes a over b and reports the extra one as an
  // error. Existing, used above, only looks and makes nothing.
  EXPECT_EQ(Tracker::Instance(), a);
  EXPECT_TRUE(e.Logged(LogLevel::INFO, "[Corvane]Don't have Tracker on Scene"));
  EXPECT_TRUE(e.Logged(LogLevel::ERROR, "[Corvane]There is more than one Tracker in the scene."));
}

TEST(Singletons, ComponentSingletonsStayInTheirScene) {
  Engine e;
  Platform::Scene* level = e.Level();
  auto* s = e->CreateGameObject("screen")->AddComponent<Screen>();
  auto* dup = e->CreateGameObject("dup")->AddComponent<Screen>();
  EXPECT_EQ(Screen::Instance(), s);
  EXPECT_TRUE(dup->GetGameObject()->IsDestroyed());
  EXPECT_EQ(s->GetGameObject()->GetScene(), level);

  Helper* h = Helper::Instance();
  EXPECT_EQ(h->GetGameObject()->GetScene(), level);
  // The instance is forgotten as soon as its object is destroyed, with no frame in between, so the
  // next Instance call makes a fresh one.
  e->Destroy(h->GetGameObject());
  EXPECT_EQ(Helper::Existing(), nullptr);
  Helper* again = Helper::Instance();
  EXPECT_NE(again, nullptr);
  // Quitting clears the instance as well, even though the object itself was not destroyed.
  again->OnApplicationQuit();
  EXPECT_EQ(Helper::Existing(), nullptr);
}
