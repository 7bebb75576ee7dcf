/*
 * Checks the object model: the order of hooks over a component's life, application notices,
 * handles, transforms, and the order in which components update and are found. Components defined
 * here write to a log or list, and the tests change the hierarchy, step frames and compare what
 * was recorded. The last test does this with random changes and takes the expected order from its
 * own walk over the hierarchy. Handles and type queries must drop a destroyed object at once,
 * before the next frame.
 */
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/HeadlessBackend.h"
#include "tests/support/TestSupport.h"

using namespace Platform;

namespace {
std::vector<std::string>* hookLog = nullptr;

struct Hooks : Component {
  std::string id;
  void Say(const std::string& s) {
    if (hookLog) hookLog->push_back(id + ":" + s);
  }
  void OnCreated() override { Say("created"); }
  void OnEnable() override { Say("enable"); }
  void Start() override { Say("start"); }
  void FixedUpdate(float) override { Say("fixed"); }
  void Update(float) override { Say("update"); }
  void LateUpdate(float) override { Say("late"); }
  void OnDisable() override { Say("disable"); }
  void OnDestroy() override { Say("destroy"); }
};
}  // namespace

TEST(Object, LifecycleHooksRunInTheDocumentedOrder) {
  TestSupport::TestEngine t;
  std::vector<std::string> log;
  hookLog = &log;
  GameObject* o = t->CreateGameObject("o");
  o->AddComponent<Hooks>();
  // Fixed step 0.02 s and frames of 1/60 s: the first frame has no fixed step yet.
  t->StepFrames(2);
  // Two frames add up to 0.0333 s, which holds one step of 0.02 s; it falls in the second frame,
  // before that frame's update. The id is empty, so each entry begins with the colon.
  EXPECT_EQ(log, (std::vector<std::string>{":created", ":enable", ":start", ":update", ":late", ":fixed", ":update",
                                           ":late"}));
  log.clear();
  o->SetActive(false);
  o->SetActive(true);
  t->Destroy(o);
  t->StepFrames(1);
  EXPECT_EQ(log, (std::vector<std::string>{":disable", ":enable", ":disable", ":destroy"}));
  // The local log dies before the engine, which was declared first. Without this reset, a hook run
  // during the engine's teardown would write to a dead vector.
  hookLog = nullptr;
}

namespace {
struct AppNotices : Component {
  std::vector<std::string> seen;
  void Update(float) override { seen.push_back("update"); }
  void OnApplicationFocus(bool f) override { seen.push_back(f ? "focus" : "blur"); }
  void OnApplicationPause(bool p) override { seen.push_back(p ? "pause" : "resume"); }
  void OnApplicationQuit() override { seen.push_back("quit"); }
};
}  // namespace

TEST(Object, ClosingTheGamePausesItThenQuitsOnceAndTheFrameLoopEnds) {
  TestSupport::TestEngine t;
  auto* notices = t->CreateGameObject("o")->AddComponent<AppNotices>();
  ASSERT_TRUE(t->RunFrame());
  // Drops what the ordinary frame recorded, so the list below shows the closing alone. It holds no
  // update: the frame that sees the close request runs none.
  notices->seen.clear();
  dynamic_cast<HeadlessBackend&>(t->GetBackend()).RequestClose();
  EXPECT_FALSE(t->RunFrame());
  EXPECT_TRUE(t->QuitRequested());
  EXPECT_FALSE(t->RunFrame());
  t->Quit();  // what the session does when the run ends: no second notice
  EXPECT_EQ(notices->seen, (std::vector<std::string>{"blur", "pause", "quit"}));
}

TEST(Object, HandlesStopResolvingWhenTheTargetIsDestroyed) {
  TestSupport::TestEngine t;
  GameObject* parent = t->CreateGameObject("parent");
  GameObject* child = t->CreateGameObject("child", parent);
  auto* c = child->AddComponent<Hooks>();
  Handle<GameObject> hChild = child;
  Handle<Hooks> hComp = c;
  EXPECT_EQ(hComp.Get(), c);
  t->Destroy(parent);
  // Both are false before any frame has run, though Destroy was given just the parent: the child
  // and its component go with it.
  EXPECT_FALSE(hChild);
  EXPECT_FALSE(hComp);
  t->StepFrames(1);
  // A new object may reuse the slot; the old handle still names nothing.
  GameObject* fresh = t->CreateGameObject("fresh");
  EXPECT_FALSE(hChild);
  EXPECT_TRUE(Handle<GameObject>(fresh));
}

TEST(Object, WorldTransformFollowsTheParent) {
  TestSupport::TestEngine t;
  GameObject* parent = t->CreateGameObject("parent");
  parent->localPosition = {10, 0, 0};
  parent->localRotation = Quaternion::Euler(0, 90, 0);
  parent->localScale = {2, 2, 2};
  GameObject* child = t->CreateGameObject("child", parent);
  child->localPosition = {0, 0, 1};
  Vector3 p = child->GetPosition();
  // Scale, then rotation, then translation: (0, 0, 1) becomes (0, 0, 2), a yaw of 90 degrees turns
  // that to (2, 0, 0), and the parent's 10 makes x = 12.
  EXPECT_NEAR(p.x, 12, 1e-4);
  EXPECT_NEAR(p.z, 0, 1e-4);
  Vector3 f = child->Forward();
  EXPECT_NEAR(f.x, 1, 1e-5);
  child->SetParent(nullptr, true);
  EXPECT_NEAR(child->GetPosition().x, 12, 1e-4);
  // Detached with its world placement kept, so the parent's factor of 2 moves into the child's own
  // scale.
  EXPECT_NEAR(child->localScale.x, 2, 1e-4);
}

namespace {
// Logs its name on every update, so a test sees the order components run in.
struct Ticker : Component {
  std::vector<std::string>* log = nullptr;
  // Uses log without a null test, so it has to be set before the first frame after AddComponent.
  void Update(float) override { log->push_back(GetGameObject()->name); }
};
struct DerivedCamera : Camera {};
}  // namespace

TEST(Object, ComponentsRunInHierarchyOrderWhateverOrderTheyWereAddedIn) {
  TestSupport::TestEngine t;
  std::vector<std::string> log;
  auto tick = [&](GameObject* o) { o->AddComponent<Ticker>()->log = &log; };
  GameObject* a = t->CreateGameObject("a");
  GameObject* b = t->CreateGameObject("b");
  tick(b);
  tick(a);
  GameObject* a1 = t->CreateGameObject("a1", a);
  tick(a1);
  t->StepFrames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "a1", "b"}));

  // Moved under b, a1 runs after b; a disabled component leaves the list and comes back in place.
  a1->SetParent(b);
  a->GetComponent<Ticker>()->SetEnabled(false);
  log.clear();
  t->StepFrames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"b", "a1"}));
  a->GetComponent<Ticker>()->SetEnabled(true);
  // Takes a1 out along with b, as it is now b's child, though a1's own flag stays active.
  b->SetActive(false);
  log.clear();
  t->StepFrames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"a"}));
  b->SetActive(true);
  t->Destroy(a);
  log.clear();
  t->StepFrames(2);
  EXPECT_EQ(log, (std::vector<std::string>{"b", "a1", "b", "a1"}));
  EXPECT_EQ(t->LiveComponentCount(), 2u);
}

TEST(Object, ObjectsOfATypeComeInHierarchyOrderWithDerivedTypesAndWithoutTheDestroyed) {
  TestSupport::TestEngine t;
  GameObject* second = t->CreateGameObject("second");
  GameObject* first = t->CreateGameObject("first");
  GameObject* hidden = t->CreateGameObject("hidden", first);
  hidden->SetActive(false);
  auto* c2 = second->AddComponent<Camera>();
  auto* c1 = first->AddComponent<DerivedCamera>();
  auto* ch = hidden->AddComponent<Camera>();
  auto* off = t->CreateGameObject("off", second)->AddComponent<Camera>();
  off->SetEnabled(false);  // disabled components on active objects still count
  // The roots run second, then first, in order of creation, and off follows its parent's c2. ch is
  // missing because its object is inactive.
  EXPECT_EQ(t->FindObjectsOfType<Camera>(), (std::vector<Camera*>{c2, off, c1}));
  second->SetParent(first);
  EXPECT_EQ(t->FindObjectsOfType<Camera>(), (std::vector<Camera*>{c1, c2, off}));
  EXPECT_EQ(t->FindObjectsOfType<Camera>(true), (std::vector<Camera*>{c1, ch, c2, off}));
  EXPECT_EQ(t->FindObjectsOfType<DerivedCamera>(), (std::vector<DerivedCamera*>{c1}));
  EXPECT_EQ(Camera::Main(), c1);  // enabled cameras of equal depth: the first in the hierarchy
  // The tag outweighs the hierarchy order, in which c1 still comes first.
  second->tag = "MainCamera";
  EXPECT_EQ(Camera::Main(), c2);
  t->Destroy(second);
  EXPECT_EQ(t->FindObjectsOfType<Camera>(), (std::vector<Camera*>{c1}));
  EXPECT_EQ(Camera::Main(), c1);
  t->StepFrames(1);
  EXPECT_EQ(t->FindObjectsOfType<Camera>(true), (std::vector<Camera*>{c1, ch}));
}

namespace {
// The order a frame must visit the live components in: depth-first, an object's enabled
// components (in attach order) before its children, inactive subtrees left out.
void VisitLive(const GameObject* o, std::vector<std::string>& out) {
  // Testing the object's own flag is enough, since the walk never gets below an inactive parent.
  if (!o->IsActiveSelf() || o->IsDestroyed()) return;
  for (auto& c : o->GetComponents())
    if (c->IsEnabled() && !c->IsDestroyed() && dynamic_cast<Ticker*>(c.get())) out.push_back(o->name);
  for (auto& ch : o->GetChildren()) VisitLive(ch.get(), out);
}
}  // namespace

TEST(Object, SpawnsMovesAndRemovalsInAnyOrderKeepTheHierarchyOrder) {
  TestSupport::TestEngine t;
  std::vector<std::string> log;
  Random random(11);
  std::vector<GameObject*> objects;
  int serial = 0;
  auto spawn = [&](GameObject* parent) {
    GameObject* o = t->CreateGameObject("o" + std::to_string(serial++), parent);
    o->AddComponent<Ticker>()->log = &log;
    objects.push_back(o);
  };
  for (int i = 0; i < 6; ++i) spawn(nullptr);
  // Range has to leave out its upper end, or the index could equal the size. By the same rule op
  // below runs from 0 to 9, and k starts at 1 to 5.
  auto pick = [&] { return objects[static_cast<size_t>(random.Range(0, static_cast<int>(objects.size())))]; };
  for (int frame = 0; frame < 200; ++frame) {
    for (int k = random.Range(1, 6); k > 0; --k) {
      int op = random.Range(0, 10);
      GameObject* o = pick();
      if (op < 5) spawn(op == 0 ? nullptr : o);  // mostly under an object that is not the last
      else if (op == 5) o->AddComponent<Ticker>()->log = &log;
      else if (op == 6) o->GetComponent<Ticker>()->SetEnabled(!o->GetComponent<Ticker>()->IsEnabled());
      else if (op == 7) o->SetActive(!o->IsActiveSelf());
      else if (op == 8 && frame % 10 == 0) {
        // Between active places only: a move does not run the enable or disable hooks.
        GameObject* to = random.Range(0, 3) == 0 ? nullptr : pick();
        if (o->IsActiveInHierarchy() && (!to || to->IsActiveInHierarchy())) o->SetParent(to);
      }
      else if (op == 9 && objects.size() > 6) {
        t->Destroy(o);
        // Whatever goes with it (its subtree) leaves the list of candidates too.
        std::erase_if(objects, [&](GameObject* x) {
          // Starts at x itself, so o is dropped too. The walk comes after Destroy and relies on
          // the destroyed objects and their parent links still being there at this point.
          for (GameObject* p = x; p; p = p->GetParent())
            if (p == o) return true;
          return false;
        });
      }
    }
    log.clear();
    t->StepFrames(1);
    std::vector<std::string> expected;
    // Walking after the step still gives the state the frame ran with, because a Ticker's Update
    // changes nothing in the hierarchy.
    for (auto& r : t->Scenes().PersistentScene()->GetRootGameObjects()) VisitLive(r.get(), expected);
    ASSERT_EQ(log, expected) << "frame " << frame;
  }
  // Guards against a run that passes because it hardly built anything.
  EXPECT_GT(objects.size(), 100u);
}
