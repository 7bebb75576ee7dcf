/*
 * Checks coroutine routines started on a component: when their parts run, how they wait and how
 * they end. A routine runs inside the start call up to its first real wait and is resumed by later
 * frames. Logs and flags passed by reference record how far it got.
 */
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "tests/support/TestSupport.h"

using namespace Platform;

namespace {
struct Owner : Component {};

// The coroutine keeps a reference to the log, so the vector must live until the last entry is
// written.
Routine Steps(std::vector<std::string>& log) {
  log.push_back("first");
  co_await NextFrame();
  log.push_back("second");
  co_await Seconds(0.5f);
  log.push_back("after half a second");
}

Routine Inner(std::vector<std::string>& log) {
  log.push_back("inner start");
  co_await NextFrame();
  log.push_back("inner end");
}

Routine Outer(std::vector<std::string>& log) {
  log.push_back("outer start");
  co_await Inner(log);
  log.push_back("outer end");
}

// Waits first, so that the exception comes out of a frame and not out of the start call.
Routine Failing() {
  co_await NextFrame();
  throw std::runtime_error("boom");
}
}  // namespace

TEST(Routine, FirstStepRunsInsideStartThenOncePerFrame) {
  TestSupport::TestEngine t;
  auto* owner = t->CreateGameObject("o")->AddComponent<Owner>();
  std::vector<std::string> log;
  owner->StartRoutine(Steps(log));
  EXPECT_EQ(log, std::vector<std::string>{"first"});
  t->StepFrames(1);
  EXPECT_EQ(log.back(), "second");
  t->StepFrames(29);  // 0.483 s
  EXPECT_EQ(log.size(), 2u);
  // Two frames bring the wait to 31/60 = 0.517 s; stopping at the thirtieth would hang on rounding
  // at exactly 0.5.
  t->StepFrames(2);
  EXPECT_EQ(log.back(), "after half a second");
  EXPECT_EQ(t->RoutineCount(), 0);
}

TEST(Routine, ScaledWaitsStopWhileTimeScaleIsZeroButRealWaitsGoOn) {
  TestSupport::TestEngine t;
  auto* owner = t->CreateGameObject("o")->AddComponent<Owner>();
  bool scaledDone = false, realDone = false;
  // The flag is a parameter and not a capture: the lambda object dies at the end of this
  // statement, while parameters are copied into the coroutine's frame.
  owner->StartRoutine([](bool& d) -> Routine {
    co_await Seconds(0.1f);
    d = true;
  }(scaledDone));
  owner->StartRoutine([](bool& d) -> Routine {
    co_await RealSeconds(0.1f);
    d = true;
  }(realDone));
  t->GetTime().timeScale = 0;
  // 20 frames are 0.33 s of real time, enough for the real wait, while scaled time stands still.
  t->StepFrames(20);
  EXPECT_FALSE(scaledDone);
  EXPECT_TRUE(realDone);
  t->GetTime().timeScale = 1;
  // 8 frames are 0.13 s, so the scaled wait runs its course once time moves again.
  t->StepFrames(8);
  EXPECT_TRUE(scaledDone);
}

TEST(Routine, AwaitsAnotherRoutineToItsEndAndUntilChecksAtOnce) {
  TestSupport::TestEngine t;
  auto* owner = t->CreateGameObject("o")->AddComponent<Owner>();
  std::vector<std::string> log;
  owner->StartRoutine(Outer(log));
  EXPECT_EQ(log, (std::vector<std::string>{"outer start", "inner start"}));
  t->StepFrames(1);
  // The outer routine goes on in the same frame in which the inner one ends.
  EXPECT_EQ(log, (std::vector<std::string>{"outer start", "inner start", "inner end", "outer end"}));

  int steps = 0;
  owner->StartRoutine([](int& s) -> Routine {
    co_await Until([] { return true; });
    ++s;
  }(steps));
  // A condition that already holds does not suspend the routine.
  EXPECT_EQ(steps, 1);  // no frame passed
}

TEST(Routine, EndsWithItsOwnerAndAFailureIsLoggedNotThrown) {
  TestSupport::TestEngine t;
  GameObject* o = t->CreateGameObject("o");
  auto* owner = o->AddComponent<Owner>();
  std::vector<std::string> log;
  owner->StartRoutine(Steps(log));
  t->Destroy(o);
  // 40 frames are 0.67 s, long enough for the remaining two entries had the routine survived its
  // owner.
  t->StepFrames(40);
  EXPECT_EQ(log, std::vector<std::string>{"first"});

  std::vector<std::string> errors;
  t->GetLog().SetSink([&](LogLevel l, const std::string& s) {
    if (l == LogLevel::ERROR) errors.push_back(s);
  });
  auto* other = t->CreateGameObject("failing")->AddComponent<Owner>();
  other->StartRoutine(Failing());
  t->StepFrames(2);
  // The second frame adds no further error, so the failed routine is not resumed.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("boom"), std::string::npos);
}
