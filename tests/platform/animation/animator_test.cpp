/*
 * Drives an Animator through a real engine frame by frame and checks states, tracks and events
 * against controllers written as inline JSON. Controller() turns the JSON into an
 * AnimatorController, AnimFixture attaches it to an object with everything the clips touch, and
 * each test sets parameters and then steps frames at 60 per second. Parameters set between steps
 * are acted on in the next frame, so an expectation after one step sees the transition taken.
 * Results are read from three places: the animator, the EventSink's call list and the collected
 * error log.
 */
#include <gtest/gtest.h>

#include "platform/animation/Animator.h"
#include "platform/ui/UI.h"
#include "tests/support/TestSupport.h"

using namespace Platform;

namespace {
// Counts the events its animator fires.
class EventSink : public Component {
 public:
  std::vector<std::string> calls;
  // Clip events name their method as a string, and this list ties the string to the member
  // function. A name left out here, such as Nowhere in a later test, ends as a logged error
  // instead of a call.
  static void Describe(Fields<EventSink>& f) {
    f.Method("Begin", &EventSink::Begin).Method("End", &EventSink::End).Method("Off", &EventSink::Off);
  }
  void Begin() { calls.push_back("Begin"); }
  void End() { calls.push_back("End"); }
  // Deactivates the object while the animator is still inside its event call, so the call is
  // recorded first.
  void Off() {
    calls.push_back("Off");
    GetGameObject()->SetActive(false);
  }
};

// Loads through the described fields, as content does. Each fixture comes through here, so the
// sink type is registered under the same name repeatedly.
std::shared_ptr<AnimatorController> Controller(const std::string& json) {
  TypeRegistry::Global().Register<EventSink>("Test.EventSink");
  auto c = std::make_shared<AnimatorController>();
  Resources res("");
  LoadContext ctx(res, "test.json");
  FieldsOf<AnimatorController>().Load(c.get(), Json::parse(json), ctx);
  return c;
}

// Idle moves to Show on the trigger from ANY state, Show included. Show leaves for Done on time
// alone, and Done needs both Fast and Kind equal to 3, while Kind starts at 2.
const char* SHOW = R"({
  "parameters": [{"name": "Show", "type": "TRIGGER"}, {"name": "Fast", "type": "BOOL"},
                 {"name": "Kind", "type": "INT", "defaultValue": 2}, {"name": "Speed", "type": "FLOAT"}],
  "defaultState": "Idle",
  "states": [
    {"name": "Idle"},
    {"name": "Show", "clip": {"length": 1.0,
      "tracks": [{"path": "", "property": "alpha", "keys": [{"time": 0, "value": [0]}, {"time": 1, "value": [1]}]},
                 {"path": "", "property": "scale", "keys": [{"time": 0, "value": [0.5]}, {"time": 1, "value": [1]}]},
                 {"path": "Child", "property": "position", "keys": [{"time": 0, "value": [0, 0]}, {"time": 1, "value": [100, 50]}]}],
      "events": [{"time": 0, "method": "Begin"}, {"time": 1, "method": "End"}]}},
    {"name": "Done"},
    {"name": "Quick"}
  ],
  "transitions": [
    {"from": "ANY", "to": "Show", "conditions": [{"parameter": "Show", "mode": "IF"}]},
    {"from": "Show", "to": "Done", "exitTime": 1},
    {"from": "Done", "to": "Quick", "conditions": [{"parameter": "Fast", "mode": "IF"}, {"parameter": "Kind", "mode": "EQUALS", "threshold": 3}]}
  ]})";

struct AnimFixture {
  TestSupport::TestEngine t;
  GameObject* o = nullptr;
  Animator* a = nullptr;
  EventSink* sink = nullptr;
  CanvasGroup* group = nullptr;
  RectTransform* child = nullptr;
  std::vector<std::string> errors;
  // The log sink captures this fixture's address, so a fixture has to stay where it was built.
  explicit AnimFixture(const char* json, bool unscaled) {
    t->GetLog().SetSink([this](LogLevel l, const std::string& m) {
      if (l == LogLevel::ERROR) errors.push_back(m);
    });
    o = t->CreateGameObject("Animated");
    o->AddComponent<RectTransform>();
    group = o->AddComponent<CanvasGroup>();
    sink = o->AddComponent<EventSink>();
    a = o->AddComponent<Animator>();
    a->unscaledTime = unscaled;
    a->SetController(Controller(json));
    // Created after the controller is set, so the clip's "Child" path cannot be resolved in
    // SetController; it has to be found later.
    child = t->CreateGameObject("Child", o)->AddComponent<RectTransform>();
  }
};

TEST(Animator, ATriggerPlaysTheClipWithItsTracksAndEventsThenLeavesAtItsExitTime) {
  AnimFixture f(SHOW, false);
  EXPECT_EQ(f.a->CurrentState(), "Idle");
  f.a->SetTrigger("Show");
  f.t->StepFrames(1);
  EXPECT_EQ(f.a->CurrentState(), "Show");
  EXPECT_EQ(f.sink->calls, std::vector<std::string>{"Begin"});
  // Halfway, alpha runs 0 to 1 and reads 0.5, scale 0.5 to 1 reads 0.75, and the child is at (50,
  // 25). The tolerances allow about one frame of 1/60 s either way: 0.017 of alpha, 1.7 units of
  // x.
  f.t->StepFrames(29);  // ~0.5 s in
  EXPECT_NEAR(f.group->alpha, 0.5f, 0.02f);
  EXPECT_NEAR(f.o->localScale.x, 0.75f, 0.02f);
  EXPECT_NEAR(f.child->anchoredPosition.x, 50, 2);
  EXPECT_NEAR(f.child->anchoredPosition.y, 25, 1);
  // Frame 61 is past the clip's end. The End event sits exactly at the exit time and must still
  // fire before the state is left.
  f.t->StepFrames(31);
  EXPECT_EQ(f.sink->calls, (std::vector<std::string>{"Begin", "End"}));
  EXPECT_FLOAT_EQ(f.group->alpha, 1);
  f.t->StepFrames(1);
  EXPECT_EQ(f.a->CurrentState(), "Done");
  EXPECT_EQ(f.sink->calls.size(), 2u);  // each event once
}

TEST(Animator, ATriggerIsUsedUpByTheTransitionItFires) {
  AnimFixture f(SHOW, false);
  f.a->SetTrigger("Show");
  f.t->StepFrames(2);
  EXPECT_EQ(f.a->CurrentState(), "Show");
  float t0 = f.a->StateTime();
  f.t->StepFrames(1);
  EXPECT_GT(f.a->StateTime(), t0);  // not restarted
  f.a->SetTrigger("Show");  // a new trigger restarts it
  // ANY covers the current state too, so Show re-enters itself. After one frame its time is at
  // most 1/60 s, about 0.017, and Begin at time 0 fires again.
  f.t->StepFrames(1);
  EXPECT_LT(f.a->StateTime(), 0.02f);
  EXPECT_EQ(f.sink->calls, (std::vector<std::string>{"Begin", "Begin"}));
}

TEST(Animator, BoolIntAndFloatParametersDriveConditions) {
  AnimFixture f(SHOW, false);
  EXPECT_EQ(f.a->GetInteger("Kind"), 2);
  f.a->SetTrigger("Show");
  // One frame enters Show, 60 play its one-second clip and one more leaves for Done.
  f.t->StepFrames(62);
  ASSERT_EQ(f.a->CurrentState(), "Done");
  f.a->SetBool("Fast", true);
  f.t->StepFrames(1);
  EXPECT_EQ(f.a->CurrentState(), "Done");  // Kind is still 2
  f.a->SetInteger("Kind", 3);
  f.t->StepFrames(1);
  EXPECT_EQ(f.a->CurrentState(), "Quick");
  f.a->SetFloat("Speed", 2.5f);
  EXPECT_FLOAT_EQ(f.a->GetFloat("Speed"), 2.5f);
  EXPECT_TRUE(f.a->GetBool("Fast"));
  EXPECT_TRUE(f.errors.empty());
  f.a->SetTrigger("NoSuchParameter");  // an error entry, not a crash
  ASSERT_EQ(f.errors.size(), 1u);
  EXPECT_NE(f.errors[0].find("NoSuchParameter"), std::string::npos);
}

TEST(Animator, UnscaledControllersRunWhileTheGameIsPausedAndScaledOnesWait) {
  AnimFixture ui(SHOW, true);
  ui.t->GetTime().timeScale = 0;
  ui.a->SetTrigger("Show");
  ui.t->StepFrames(62);
  EXPECT_EQ(ui.a->CurrentState(), "Done");
  AnimFixture scene(SHOW, false);
  scene.t->GetTime().timeScale = 0;
  scene.a->SetTrigger("Show");
  // Transitions are still taken at time scale 0, so Show is entered, but its time stays at 0 and
  // the exit time is not reached.
  scene.t->StepFrames(62);
  EXPECT_EQ(scene.a->CurrentState(), "Show");
  EXPECT_EQ(scene.a->StateTime(), 0);
}

TEST(Animator, AnEventThatDeactivatesItsObjectStopsTheClipSafely) {
  AnimFixture f(R"({"parameters": [{"name": "Go", "type": "TRIGGER"}], "defaultState": "Idle",
    "states": [{"name": "Idle"}, {"name": "Go", "clip": {"length": 0.1,
      "events": [{"time": 0.05, "method": "Off"}, {"time": 0.1, "method": "End"}, {"time": 0.1, "method": "Missing"}]}}],
    "transitions": [{"from": "ANY", "to": "Go", "conditions": [{"parameter": "Go", "mode": "IF"}]}]})",
                false);
  f.a->SetTrigger("Go");
  // Off is due at 0.05 s, frame 3. Ten frames reach 0.167 s, past both events at 0.1 s, so their
  // absence shows that the clip stopped.
  f.t->StepFrames(10);
  EXPECT_EQ(f.sink->calls, std::vector<std::string>{"Off"});
  EXPECT_FALSE(f.o->IsActiveSelf());
}

TEST(Animator, LoopingClipsRepeatTheirEvents) {
  AnimFixture f(R"({"parameters": [{"name": "Kind", "type": "INT"}], "defaultState": "Idle",
    "states": [{"name": "Idle"}, {"name": "Loop", "clip": {"length": 0.5, "loop": true,
      "events": [{"time": 0.25, "method": "Begin"}]}}],
    "transitions": [{"from": "ANY", "to": "Loop", "conditions": [{"parameter": "Kind", "mode": "EQUALS", "threshold": 1}]}]})",
                false);
  // The condition stays true while Loop plays, unlike a trigger. Restarting on it each frame would
  // hold the time near 0 and the event at 0.25 s would not come.
  f.a->SetInteger("Kind", 1);
  f.t->StepFrames(1);
  ASSERT_EQ(f.a->CurrentState(), "Loop");
  // The event falls at 0.25 s and 0.75 s of running time; the state time itself wraps at 0.5 s.
  f.t->StepFrames(60);  // one second: two passes
  EXPECT_EQ(f.sink->calls.size(), 2u);
  EXPECT_LT(f.a->StateTime(), 0.5f);
}

TEST(Animator, AnUnknownEventMethodIsAnErrorEntryNamingIt) {
  AnimFixture f(R"({"parameters": [{"name": "Go", "type": "TRIGGER"}], "defaultState": "Idle",
    "states": [{"name": "Idle"}, {"name": "Go", "clip": {"length": 0, "events": [{"time": 0, "method": "Nowhere"}]}}],
    "transitions": [{"from": "ANY", "to": "Go", "conditions": [{"parameter": "Go", "mode": "IF"}]}]})",
                false);
  // A clip of length 0 still fires its event at time 0 in the frame that enters it.
  f.a->SetTrigger("Go");
  f.t->StepFrames(1);
  ASSERT_EQ(f.errors.size(), 1u);
  EXPECT_NE(f.errors[0].find("Nowhere"), std::string::npos);
}

TEST(Animator, ShippedControllersLoad) {
  TestSupport::TestEngine t;
  for (const char* path : {"Animations/ViewFade", "Animations/ResultIcon", "Animations/Hint", "Animations/Pulse",
                           "Animations/Hand"}) {
    auto c = t->GetResources().LoadAsset<AnimatorController>(path);
    ASSERT_TRUE(c) << path;
    // States are linked by name, so a misspelt default or target would otherwise show only when
    // the state is needed.
    EXPECT_NE(c->FindState(c->defaultState), nullptr) << path;
    for (auto& tr : c->transitions) EXPECT_NE(c->FindState(tr.to), nullptr) << path << " -> " << tr.to;
  }
}
}  // namespace
