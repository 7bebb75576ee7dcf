/*
 * Checks the stack of states kept by StateMachine, mainly through the order in which the states'
 * hooks run. Recorded states append each hook to the list in Fixture, and Take hands that list
 * over and empties it, so an expectation covers only what happened since the last Take. Screens
 * show the effect of the base hooks, and the last test covers the published instances.
 */
#include <gtest/gtest.h>

#include "sdk/foundation/StateMachine.h"
#include "tests/sdk/foundation/SdkTestSupport.h"

using Corvane::IState;
using Corvane::StateMachine;

namespace {
// A state that records its hooks as "name:hook" and still shows and hides its screen.
struct Recorded : IState<> {
  std::string name;
  std::vector<std::string>* calls = nullptr;
  void onSuspend() override {
    Note("suspend");
    // The base hooks switch guiMain on and off, so every override here must pass the call on or
    // the screen checks fail. The note is taken first, so it is there whatever the base does.
    IState<>::onSuspend();
  }
  void onResume() override {
    Note("resume");
    IState<>::onResume();
  }
  void onEnter() override {
    Note("enter");
    IState<>::onEnter();
  }
  void onExit() override {
    Note("exit");
    IState<>::onExit();
  }
  // Uses calls without a check, so Make must set it before the state reaches a machine.
  void Note(const char* hook) { calls->push_back(name + ":" + hook); }
};
struct Menu : IState<Menu> {};

struct Fixture {
  // Must stay above machine, whose initializer already uses the engine.
  SdkTest::SdkEngine e;
  std::vector<std::string> calls;
  StateMachine* machine = e->CreateGameObject("machine")->AddComponent<StateMachine>();
  Recorded* Make(const std::string& name) {
    auto* s = e->CreateGameObject(name)->AddComponent<Recorded>();
    s->name = name;
    s->calls = &calls;
    s->guiMain = e->CreateGameObject(name + "Screen");
    // Starts hidden, so a visible screen proves that the enter or resume hook ran.
    s->guiMain->SetActive(false);
    return s;
  }
  std::vector<std::string> Take() { return std::exchange(calls, {}); }
};
using Calls = std::vector<std::string>;
}  // namespace

TEST(StateMachine, PushAndPopSuspendAndResumeTheStateBelow) {
  Fixture f;
  auto* a = f.Make("a");
  auto* b = f.Make("b");
  f.machine->PopState();  // empty: nothing happens
  EXPECT_TRUE(f.Take().empty());
  EXPECT_EQ(f.machine->CurrentState(), nullptr);

  f.machine->PushState(a);
  f.machine->PushState(b);
  EXPECT_EQ(f.Take(), (Calls{"a:enter", "a:suspend", "b:enter"}));
  EXPECT_EQ(f.machine->Count(), 2);
  EXPECT_EQ(f.machine->CurrentState(), b);
  EXPECT_FALSE(a->guiMain->IsActiveSelf());
  EXPECT_TRUE(b->guiMain->IsActiveSelf());

  f.machine->PopState();
  EXPECT_EQ(f.Take(), (Calls{"b:exit", "a:resume"}));
  EXPECT_TRUE(a->guiMain->IsActiveSelf());
  EXPECT_FALSE(b->guiMain->IsActiveSelf());

  // With false the state below is not suspended: the list holds b:enter and no a:suspend.
  f.machine->PushState(b, false);
  EXPECT_EQ(f.Take(), (Calls{"b:enter"}));
}

TEST(StateMachine, ABelowStateWhoseObjectIsGoneIsNotResumed) {
  Fixture f;
  auto* a = f.Make("a");
  auto* b = f.Make("b");
  f.machine->PushState(a);
  f.machine->PushState(b);
  f.Take();
  f.e->Destroy(a->GetGameObject());
  f.machine->PopState();
  EXPECT_EQ(f.Take(), (Calls{"b:exit"}));
  // The dead state keeps its place on the stack, so the count is 1 while the current state reads
  // as null.
  EXPECT_EQ(f.machine->Count(), 1);
  EXPECT_EQ(f.machine->CurrentState(), nullptr);
}

TEST(StateMachine, SwitchReplaceAndRefreshEmptyTheStackInTheirOrder) {
  struct Case {
    const char* name;
    void (*run)(StateMachine&, IState<>*);
    Calls expected;
    int count;
  };
  // Each case starts with b on top of a. Switch suspends and exits both from the top down, and a
  // gets a second suspend because it was never resumed. Replace takes off only b, so a stays below
  // c and the count is 2. Refresh exits both without suspending them.
  const Case cases[] = {
      {"switch", [](StateMachine& m, IState<>* s) { m.SwitchState(s); },
       {"b:suspend", "b:exit", "a:suspend", "a:exit", "c:enter"}, 1},
      {"replace", [](StateMachine& m, IState<>* s) { m.ReplaceState(s); }, {"b:suspend", "b:exit", "c:enter"}, 2},
      {"refresh", [](StateMachine& m, IState<>* s) { m.RefreshWithState(s); }, {"b:exit", "a:exit", "c:enter"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    f.machine->PushState(f.Make("a"));
    f.machine->PushState(f.Make("b"));
    auto* next = f.Make("c");
    // Drops the hooks of the two pushes, so only those of the operation itself are compared.
    f.Take();
    c.run(*f.machine, next);
    EXPECT_EQ(f.Take(), c.expected);
    EXPECT_EQ(f.machine->Count(), c.count);
    EXPECT_EQ(f.machine->CurrentState(), next);
  }
  Fixture f;
  auto* only = f.Make("only");
  // On an empty stack there is nothing to suspend or exit, so replacing acts like a push.
  f.machine->ReplaceState(only);
  EXPECT_EQ(f.Take(), (Calls{"only:enter"}));
}

TEST(StateMachine, TheMachineAndTypedStatesPublishThemselves) {
  SdkTest::SdkEngine e;
  auto* machine = e->CreateGameObject("machine")->AddComponent<StateMachine>();
  EXPECT_EQ(StateMachine::Instance(), machine);
  EXPECT_EQ(Menu::Instance(), nullptr);
  auto* menu = e->CreateGameObject("menu")->AddComponent<Menu>();
  EXPECT_EQ(Menu::Instance(), menu);
  e->Destroy(menu->GetGameObject());
  e->StepFrames(1);
  EXPECT_EQ(Menu::Instance(), nullptr);
  auto* again = e->CreateGameObject("menu")->AddComponent<Menu>();
  // Quitting withdraws the published instance without the object being destroyed.
  again->OnApplicationQuit();
  EXPECT_EQ(Menu::Instance(), nullptr);
}
