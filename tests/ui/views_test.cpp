/*
 * Checks how UIManager pushes, pops, covers and reveals views on a layer, and in which order the
 * views' hooks run. StackFixture builds an engine with a three-layer manager and puts made-up
 * templates straight into its cache; the TraceView objects made from them report their hooks
 * through Note into the fixture's log. The table-driven cases turn short text commands into
 * manager calls and compare the whole log with an expected list. The log is reached through one
 * global pointer, so only one fixture can be alive at a time. Further tests cover the queue,
 * template reuse, refused calls, the backdrop and the manager in the "Game" scene.
 */
#include <gtest/gtest.h>

#include <map>

#include "tests/support/TestSupport.h"
#include "ui/tutorial/TutorialView.h"
#include "ui/views/UIManager.h"

using namespace Platform;

namespace {
// Points at the live fixture's log. It is null outside a fixture's life, and Note then drops the
// entry.
std::vector<std::string>* trace = nullptr;

void Note(const std::string& s) {
  if (trace) trace->push_back(s);
}

// A view that writes its hooks into the trace; with animFrames > 0 its show and hide
// animations last that many frames.
class TraceView : public UIView {
 public:
  int animFrames = 0;
  // Updates still to go in the running animation; hiding tells which end hook to call when it
  // reaches 0.
  int left = 0;
  bool hiding = false;
  // Keeps the enable and disable hooks quiet until OnLoaded, so switching the object on while it
  // is being created leaves no entry.
  bool loaded = false;
  // Makes animFrames settable from the template's JSON, which is how Define passes it in.
  static void Describe(Fields<TraceView>& f) {
    DescribeView(f);
    f("animFrames", &TraceView::animFrames);
  }
  std::string N() const { return GetGameObject()->name; }
  void PlayShowAnimation() override {
    Note(N() + ":ShowAnim");
    Begin(false);
  }
  void PlayHideAnimation() override {
    Note(N() + ":HideAnim");
    Begin(true);
  }
  void Begin(bool hide) {
    // Without frames the transition flag is never raised, so the view counts as finished at once
    // and Update has nothing to do.
    if (animFrames <= 0) return;
    isInMenuTransision = true;
    left = animFrames;
    hiding = hide;
  }
  void Update(float) override {
    // The countdown moves only during a transition, because the first test short-circuits. With
    // animFrames 3, left goes 2, 1, 0 and the end hook runs in the third update.
    if (!isInMenuTransision || --left > 0) return;
    if (hiding) OnEndPlayingAnimHide();
    else OnEndPlayingAnimShow();
  }
  void OnLoaded() override {
    loaded = true;
    Note(N() + ":Loaded");
  }
  void OnShown() override { Note(N() + ":Shown"); }
  void OnUnloaded() override { Note(N() + ":Unloaded"); }
  void OnActivated() override { Note(N() + ":Activated"); }
  void OnDeactivated() override { Note(N() + ":Deactivated"); }
  void OnEnable() override {
    if (loaded) Note(N() + ":on");
  }
  void OnDisable() override {
    // A view being destroyed is disabled too; without this check an "off" entry could turn up
    // around "Unloaded".
    if (loaded && !IsDestroyed()) Note(N() + ":off");
  }
};

// The cases fill this by position: {true, false, 3} is a full-screen view without showDefault
// whose animations last three frames.
struct ViewSpec {
  bool fullscreen = false;
  bool showDefault = true;
  int animFrames = 0;
};

struct StackFixture {
  TestSupport::TestEngine t;
  UIManager* ui = nullptr;
  std::vector<std::string> log;
  std::vector<std::string> errors;
  StackFixture() {
    // Templates name their component by this string, so it has to be registered before the first
    // push.
    TypeRegistry::Global().Register<TraceView>("Test.TraceView");
    // Only errors are kept, so tests can demand an exact number of them.
    t->GetLog().SetSink([this](LogLevel l, const std::string& m) {
      if (l == LogLevel::ERROR) errors.push_back(m);
    });
    GameObject* root = t->CreateGameObject("UI");
    root->AddComponent<Canvas>();
    ui = root->AddComponent<UIManager>();
    // The order gives the layer indices 0 to 2. Run and most tests work on layer 1, "Foreground".
    for (const char* n : {"Background", "Foreground", "Overlay"}) {
      GameObject* layer = t->CreateGameObject(n, root);
      auto* r = layer->AddComponent<RectTransform>();
      r->anchorMin = {0, 0};
      r->anchorMax = {1, 1};
      r->sizeDelta = {0, 0};
      ui->LayerTransforms.push_back(layer);
    }
    trace = &log;
  }
  // This runs before the members are destroyed. log goes before the engine t, so hooks fired while
  // the engine shuts down would otherwise write into a dead vector.
  ~StackFixture() { trace = nullptr; }
  // Puts the template in the cache under the path that Run pushes, "Test/" plus the name, so no
  // file is needed.
  void Define(const std::string& name, ViewSpec s) {
    auto tpl = std::make_shared<ObjectTemplate>();
    tpl->path = "Test/" + name;
    tpl->file = "test:" + name;
    tpl->root = Json{{"name", name},
                     {"components",
                      Json::array({Json{{"type", "Test.TraceView"},
                                        {"isFullscreen", s.fullscreen},
                                        {"showDefault", s.showDefault},
                                        {"animFrames", s.animFrames}}})}};
    ui->templateCache[tpl->path] = tpl;
  }
  // Each command acts on layer 1 and returns without waiting; only "frame" steps the engine.
  // Callbacks log as "cb:" or "top:" entries, which fixes their place among the hooks. An unknown
  // command does nothing.
  void Run(const std::string& op) {
    if (op.rfind("push ", 0) == 0) {
      std::string name = op.substr(5);
      ui->PushView("Test/" + name, 1, [](UIView* v) { Note("cb:" + v->GetGameObject()->name); });
    } else if (op == "pop") {
      ui->PopView(1, [] { Note("cb:pop"); });
    } else if (op == "top") {
      ui->GetTopView(1, [](UIView* v) { Note("top:" + (v ? v->GetGameObject()->name : std::string("none"))); });
    } else if (op.rfind("close ", 0) == 0) {
      for (UIView* v : ui->Views(1))
        if (v->GetGameObject()->name == op.substr(6)) v->OnClose();
    } else if (op == "frame") {
      t->StepFrames(1);
    }
  }
  // Steps until the manager is ready, which includes working off queued commands, and fails after
  // 200 frames.
  void Settle() { ASSERT_TRUE(t.StepUntil([this] { return ui->IsReady(); }, 200)); }
  // Also false when no view of that name is on layer 1.
  bool Active(const std::string& name) {
    for (UIView* v : ui->Views(1))
      if (v->GetGameObject()->name == name) return v->IsActive();
    return false;
  }
};

struct StackCase {
  const char* name;
  std::vector<std::pair<std::string, ViewSpec>> views;
  std::vector<std::string> setup;  // run and settled before the trace starts
  std::vector<std::string> ops;    // run in one frame, then settled
  std::vector<std::string> expected;
};

class ViewStack : public testing::TestWithParam<StackCase> {};

TEST_P(ViewStack, HooksRunInTheirFixedOrder) {
  const StackCase& c = GetParam();
  StackFixture f;
  for (auto& [n, s] : c.views) f.Define(n, s);
  // Setup settles after each command, while the commands under test are issued back to back, so
  // later ones meet a manager that may still be busy.
  for (auto& op : c.setup) {
    f.Run(op);
    f.Settle();
  }
  f.log.clear();
  for (auto& op : c.ops) f.Run(op);
  f.Settle();
  EXPECT_EQ(f.log, c.expected);
  // The message is evaluated only when the check fails, so front() is never called on an empty
  // list.
  EXPECT_TRUE(f.errors.empty()) << f.errors.front();
}

const ViewSpec FULL{true, true, 0};
const ViewSpec POPUP{false, true, 0};

// The view that gains the top is activated before the old top is deactivated, on push and on pop
// alike. A full-screen view hides those below it down to the first full-screen one: with Z, A, B,
// C stacked, pushing D switches off C, B and A, while Z logs nothing because A already covered it.
// Only C, the old top, is deactivated. A covered view without showDefault plays its hide animation
// instead of being switched off. A command's callback comes after the hooks it set off.
INSTANTIATE_TEST_SUITE_P(
    Cases, ViewStack,
    testing::Values(
        StackCase{"FirstPush", {{"A", FULL}}, {}, {"push A"}, {"A:Loaded", "A:ShowAnim", "A:Shown", "A:Activated", "cb:A"}},
        StackCase{"FullScreenOverStackHidesDownToTheFirstFullScreen",
                  {{"A", FULL}, {"B", POPUP}, {"C", POPUP}, {"D", FULL}, {"Z", FULL}},
                  {"push Z", "push A", "push B", "push C"},
                  {"push D"},
                  {"D:Loaded", "D:ShowAnim", "D:Shown", "D:Activated", "C:Deactivated", "C:off", "B:off", "A:off", "cb:D"}},
        StackCase{"PoppingTheFullScreenRevealsTopDownBeforeItsHideAnimation",
                  {{"A", FULL}, {"B", POPUP}, {"C", POPUP}, {"D", FULL}, {"Z", FULL}},
                  {"push Z", "push A", "push B", "push C", "push D"},
                  {"pop"},
                  {"C:Activated", "D:Deactivated", "C:on", "B:on", "A:on", "D:HideAnim", "D:Unloaded", "cb:pop"}},
        StackCase{"PopUpLeavesTheViewBelowVisible",
                  {{"A", FULL}, {"P", POPUP}},
                  {"push A"},
                  {"push P", "pop"},
                  {"P:Loaded", "P:ShowAnim", "P:Shown", "P:Activated", "A:Deactivated", "cb:P", "A:Activated",
                   "P:Deactivated", "P:HideAnim", "P:Unloaded", "cb:pop"}},
        StackCase{"CoveredViewWithoutShowDefaultAnimatesOutAndBackIn",
                  {{"A", {true, false, 3}}, {"B", FULL}},
                  {"push A"},
                  {"push B", "pop"},
                  {"B:Loaded", "B:ShowAnim", "B:Shown", "B:Activated", "A:Deactivated", "A:HideAnim", "cb:B",
                   "A:Activated", "B:Deactivated", "A:ShowAnim", "B:HideAnim", "B:Unloaded", "cb:pop"}},
        StackCase{"SecondPushInTheSameFrameWaitsForTheFirstAnimation",
                  {{"A", {true, true, 4}}, {"B", FULL}},
                  {},
                  {"push A", "push B"},
                  {"A:Loaded", "A:ShowAnim", "A:Shown", "A:Activated", "cb:A", "B:Loaded", "B:ShowAnim", "B:Shown",
                   "B:Activated", "A:Deactivated", "A:off", "cb:B"}},
        StackCase{"GetTopViewDuringAPushAnswersWithTheNewView",
                  {{"A", FULL}, {"B", {false, true, 3}}},
                  {"push A"},
                  {"push B", "top"},
                  {"B:Loaded", "B:ShowAnim", "B:Shown", "B:Activated", "A:Deactivated", "cb:B", "top:B"}},
        StackCase{"CloseOfAViewBelowPopsTheTop",
                  {{"A", FULL}, {"B", POPUP}},
                  {"push A", "push B"},
                  {"close A"},
                  {"A:Activated", "B:Deactivated", "B:HideAnim", "B:Unloaded"}},
        StackCase{"PopOfAnEmptyLayerDoesNothing", {}, {}, {"pop", "top"}, {"top:none"}}),
    [](const testing::TestParamInfo<StackCase>& i) { return std::string(i.param.name); });

TEST(ViewStackQueue, TheSecondPushIsCreatedOnlyAfterTheFirstShowAnimation) {
  StackFixture f;
  f.Define("A", {true, true, 4});
  f.Define("B", FULL);
  f.Run("push A");
  f.Run("push B");
  EXPECT_FALSE(f.ui->IsReady());
  // A is already running and so is not in the queue; only B waits.
  EXPECT_EQ(f.ui->queueCommands.size(), 1u);
  // A's animation takes four updates, so through these three frames B must not exist yet.
  for (int i = 0; i < 3; ++i) {
    f.t->StepFrames(1);
    EXPECT_EQ(f.t->FindObjectsOfType<TraceView>(true).size(), 1u) << "frame " << i;
  }
  f.Settle();
  EXPECT_EQ(f.ui->Views(1).size(), 2u);
  // B is full-screen, so A is switched off once B is up.
  EXPECT_FALSE(f.Active("A"));
}

TEST(ViewStackQueue, WaitForReadyEndsInTheFirstReadyFrame) {
  StackFixture f;
  f.Define("A", {false, true, 3});
  f.Run("push A");
  bool done = false;
  struct Waiter : Component {};
  auto* w = f.t->CreateGameObject("w")->AddComponent<Waiter>();
  UIManager* ui = f.ui;
  // The pointers are parameters, not captures: the coroutine keeps its parameters in its own
  // frame, while the lambda object is gone after this statement.
  w->StartRoutine([](UIManager* m, bool* d) -> Routine {
    co_await m->WaitForReady();
    *d = true;
  }(ui, &done));
  EXPECT_FALSE(done);
  // As many frames as A's animation lasts, so the waiter must resume in the very frame the manager
  // becomes ready, not one later.
  f.t->StepFrames(3);
  EXPECT_TRUE(f.ui->IsReady());
  EXPECT_TRUE(done);
}

TEST(ViewStackTemplates, TheFirstPushLoadsATemplateAndLaterPushesReuseIt) {
  StackFixture f;
  EXPECT_TRUE(f.ui->templateCache.empty());
  // This path is not put in the cache by hand, so the push has to load the template itself.
  f.ui->PushView("UI/Views/Tutorial", 1, nullptr);
  f.Settle();
  ASSERT_EQ(f.ui->templateCache.count("UI/Views/Tutorial"), 1u);
  auto first = f.ui->templateCache["UI/Views/Tutorial"];
  f.ui->PushView("UI/Views/Tutorial", 1, nullptr);
  f.Settle();
  // Compares shared pointers, so it must be the same template object and not an equal one loaded
  // again.
  EXPECT_EQ(f.ui->templateCache["UI/Views/Tutorial"], first);
  auto views = f.ui->Views(1);
  ASSERT_EQ(views.size(), 2u);
  EXPECT_NE(views[0], views[1]);  // every push makes a new view
  EXPECT_NE(dynamic_cast<TutorialView*>(views[1]), nullptr);
}

TEST(ViewStackFaults, ALayerOutsideTheRangeIsRefusedWithAnError) {
  StackFixture f;
  f.Define("A", FULL);
  bool called = false;
  f.ui->PushView("Test/A", 3, [&](UIView*) { called = true; });
  f.ui->PushView("Test/A", -1, [&](UIView*) { called = true; });
  f.ui->PopView(7, [&] { called = true; });
  f.ui->GetTopView(3, [&](UIView*) { called = true; });
  // A layer that doesn't exist counts as empty, but asking still logs an error.
  EXPECT_TRUE(f.ui->IsLayerEmpty(5));
  f.t->StepFrames(2);
  EXPECT_FALSE(called);
  EXPECT_TRUE(f.ui->IsReady());
  // One error for each call above, with the layers 3, -1, 7, 3 and 5; the valid ones are 0 to 2.
  EXPECT_EQ(f.errors.size(), 5u);
  EXPECT_NE(f.errors.front().find("layer 3"), std::string::npos) << f.errors.front();
}

TEST(ViewStackFaults, AMissingTemplateOrOneWithoutAViewNamesThePath) {
  StackFixture f;
  auto tpl = std::make_shared<ObjectTemplate>();
  tpl->path = "Test/Plain";
  // A template that is found but has no components, so there is no view to push.
  tpl->root = Json{{"name", "Plain"}};
  f.ui->templateCache[tpl->path] = tpl;
  try {
    // The manager is idle, so the push runs inside the call and its exception reaches the caller.
    f.ui->PushView("UI/Views/NoSuchView", 1, nullptr);
    FAIL() << "no exception";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("UI/Views/NoSuchView"), std::string::npos) << e.what();
  }
  try {
    f.ui->PushView("Test/Plain", 1, nullptr);
    FAIL() << "no exception";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("Test/Plain"), std::string::npos) << e.what();
  }
  // A failed push must not leave the manager busy, or later commands would wait forever.
  EXPECT_TRUE(f.ui->IsReady());
  // Queued behind a running push, the failure is an error entry and the stack goes on.
  f.Define("A", {false, true, 2});
  f.Define("B", POPUP);
  f.Run("push A");
  f.ui->PushView("UI/Views/NoSuchView", 1, nullptr);
  f.Run("push B");
  f.Settle();
  EXPECT_EQ(f.ui->Views(1).size(), 2u);
  // Only the queued failure is logged; the two that threw above left no entry.
  ASSERT_EQ(f.errors.size(), 1u);
  EXPECT_NE(f.errors[0].find("UI/Views/NoSuchView"), std::string::npos);
}

TEST(ViewStackBackground, ShowAndHideSwitchTheBackdrop) {
  StackFixture f;
  GameObject* backdrop = f.t->CreateGameObject("Backdrop");
  // Starts hidden, so that the check after ShowBackground proves something.
  backdrop->SetActive(false);
  f.ui->background = backdrop;
  auto* cam = f.t->CreateGameObject("UICamera")->AddComponent<Camera>();
  f.ui->uiCamera = cam;
  f.ui->ShowBackground();
  EXPECT_TRUE(backdrop->IsActiveSelf());
  EXPECT_EQ(cam->clearFlags, Camera::SOLID_COLOR);
  f.ui->HideBackground();
  // The camera switches back at once, while the backdrop object stays active for its fade.
  EXPECT_EQ(cam->clearFlags, Camera::DEPTH);
  // The card fades out over what has loaded; showing it again meanwhile keeps it up.
  EXPECT_TRUE(backdrop->IsActiveSelf());
  // Five frames into the fade the card is shown again. If the fade were not cancelled, the
  // backdrop would be off 60 frames later, as the last check shows for an undisturbed one.
  f.t->StepFrames(5);
  f.ui->ShowBackground();
  f.t->StepFrames(60);
  EXPECT_TRUE(backdrop->IsActiveSelf());
  f.ui->HideBackground();
  f.t->StepFrames(60);
  EXPECT_FALSE(backdrop->IsActiveSelf());
}

TEST(ViewStackScene, TheGameSceneHoldsTheManagerWithItsLayersAndASecondCopyGoes) {
  TestSupport::TestEngine t;
  t->Scenes().LoadScene("Game");
  UIManager* ui = UIManager::Instance();
  ASSERT_NE(ui, nullptr);
  // The service registry and Instance() must lead to the same manager.
  EXPECT_EQ(Services::Get<Services::IViewManager>(), ui);
  ASSERT_EQ(ui->LayerTransforms.size(), 3u);
  for (auto& l : ui->LayerTransforms) EXPECT_TRUE(l);
  GameObject* copy = t->CreateGameObject("Copy");
  copy->AddComponent<UIManager>();
  // The extra manager gets one frame to go; the first one stays the instance.
  t->StepFrames(1);
  EXPECT_EQ(UIManager::Instance(), ui);
  EXPECT_EQ(t->FindObjectsOfType<UIManager>().size(), 1u);
}
}  // namespace
