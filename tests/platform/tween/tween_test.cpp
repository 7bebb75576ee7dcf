// Tweens: eased values from where they are to a target, on game or real time, with callbacks.
#include <gtest/gtest.h>

#include "platform/tween/Tween.h"
#include "tests/support/TestSupport.h"

using namespace Platform;
namespace T = Platform::Tween;

namespace {
// With linear easing a tween's value is start + (target - start) * elapsed / duration, so the
// tests below can state mid-way values as plain arithmetic. By default a tween runs on game time,
// with no delay and no callback.
T::Options Linear(bool realTime = false, float delay = 0, std::function<void()> onComplete = nullptr) {
  T::Options o;
  o.ease = T::Ease::LINEAR;
  o.realTime = realTime;
  o.delay = delay;
  o.onComplete = std::move(onComplete);
  return o;
}
}  // namespace

TEST(Tween, EveryEaseStartsAtZeroEndsAtOneAndClampsOutsideTheRange) {
  for (T::Ease e : {T::Ease::LINEAR, T::Ease::IN_QUAD, T::Ease::OUT_QUAD, T::Ease::IN_OUT_QUAD, T::Ease::IN_CUBIC,
                    T::Ease::OUT_CUBIC, T::Ease::IN_OUT_CUBIC, T::Ease::IN_OUT_SINE, T::Ease::OUT_BACK}) {
    EXPECT_NEAR(T::Evaluate(e, 0), 0, 1e-6) << static_cast<int>(e);
    EXPECT_NEAR(T::Evaluate(e, 1), 1, 1e-6) << static_cast<int>(e);
    EXPECT_NEAR(T::Evaluate(e, -3), 0, 1e-6) << static_cast<int>(e);
    EXPECT_NEAR(T::Evaluate(e, 7), 1, 1e-6) << static_cast<int>(e);
  }
  // At the midpoint the two curves mirror each other: 0.5 * 0.5 = 0.25 and 1 - 0.5 * 0.5 = 0.75.
  EXPECT_FLOAT_EQ(T::Evaluate(T::Ease::IN_QUAD, 0.5f), 0.25f);
  EXPECT_FLOAT_EQ(T::Evaluate(T::Ease::OUT_QUAD, 0.5f), 0.75f);
  EXPECT_GT(T::Evaluate(T::Ease::OUT_BACK, 0.8f), 1);  // overshoots, then settles
}

TEST(Tween, MovesRotatesScalesAndColoursFromTheStartValueToTheTargetThenCallsBack) {
  TestSupport::TestEngine t;
  GameObject* o = t->CreateGameObject("o");
  o->localPosition = {1, 0, 0};
  int done = 0;
  T::MoveLocal(*o, {3, 0, 0}, 1, Linear(false, 0, [&] { ++done; }));
  T::RotateLocal(*o, Quaternion::Euler(0, 90, 0), 1, Linear());
  T::ScaleLocal(*o, {2, 2, 2}, 1, Linear());
  Color colour{0, 0, 0, 1};
  // The getter supplies the start value and the setter receives each eased one. Both hold colour
  // by reference, so it must outlive the steps below.
  T::ColourTo(*o, [&] { return colour; }, [&](Color c) { colour = c; }, {1, 0.5f, 0, 0}, 1, Linear());
  T::Tweener& tw = T::TweenerOf(*o);
  // Step takes the game-time delta first, then the real-time one. Half of each one-second tween
  // gives x 1 + 2 * 0.5 = 2, yaw 45, scale 1.5 and green 0.25.
  tw.Step(0.5f, 0.5f);
  EXPECT_NEAR(o->localPosition.x, 2, 1e-4);
  EXPECT_NEAR(o->GetLocalEulerAngles().y, 45, 1e-2);
  EXPECT_NEAR(o->localScale.y, 1.5f, 1e-4);
  EXPECT_NEAR(colour.g, 0.25f, 1e-4);
  EXPECT_EQ(done, 0);
  // Elapsed time reaches 1.1 of 1 second, so the values must clamp to their targets.
  tw.Step(0.6f, 0.6f);
  EXPECT_NEAR(o->localPosition.x, 3, 1e-5);  // never past the end
  EXPECT_NEAR(o->GetLocalEulerAngles().y, 90, 1e-2);
  EXPECT_NEAR(colour.a, 0, 1e-6);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(tw.Count(), 0u);
  // A finished tween has left the list, so a further step can't run its callback twice.
  tw.Step(1, 1);
  EXPECT_EQ(done, 1);
}

TEST(Tween, GameTimeTweensWaitOutAPauseRealTimeOnesAndDelaysDoNot) {
  TestSupport::TestEngine t;
  GameObject* o = t->CreateGameObject("o");
  // late starts at -1, outside the tween's 0 to 1 range, so an untouched value can't be mistaken
  // for a setter call with 0.
  float game = 0, real = 0, late = -1;
  T::Value(*o, 0, 1, 1, [&](float v) { game = v; }, Linear());
  T::Value(*o, 0, 1, 1, [&](float v) { real = v; }, Linear(true));
  T::Value(*o, 0, 1, 1, [&](float v) { late = v; }, Linear(false, 0.5f));
  T::Tweener& tw = T::TweenerOf(*o);
  tw.Step(0, 0.5f);  // paused: the game's clock stands still
  EXPECT_FLOAT_EQ(game, 0);
  EXPECT_FLOAT_EQ(real, 0.5f);
  EXPECT_FLOAT_EQ(late, -1);
  tw.Step(0.75f, 0.75f);
  EXPECT_FLOAT_EQ(game, 0.75f);
  // The delay counts on the game clock too: 0 + 0.75 - 0.5 = 0.25. Had the paused half second
  // counted, this would be 0.75.
  EXPECT_FLOAT_EQ(late, 0.25f);
}

TEST(Tween, AKilledTweenStopsWhereItIsOrJumpsToItsEndAndTheObjectsEndTakesItsTweens) {
  TestSupport::TestEngine t;
  GameObject* o = t->CreateGameObject("o");
  int done = 0;
  const uint32_t a = T::MoveLocal(*o, {4, 0, 0}, 1, Linear(false, 0, [&] { ++done; }));
  const uint32_t b = T::ScaleLocal(*o, {3, 3, 3}, 1, Linear(false, 0, [&] { ++done; }));
  T::Tweener& tw = T::TweenerOf(*o);
  tw.Step(0.25f, 0.25f);
  EXPECT_TRUE(tw.Kill(a));
  // A plain Kill leaves x at 4 * 0.25 = 1.
  EXPECT_NEAR(o->localPosition.x, 1, 1e-5);
  EXPECT_TRUE(tw.Kill(b, true));
  EXPECT_NEAR(o->localScale.x, 3, 1e-5);
  // Only b's callback ran: killing with true completes the tween, while a was dropped silently.
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(tw.Kill(a));
  // Stepped by the engine: the tween runs with the frames and ends with its object.
  T::MoveLocal(*o, {0, 0, 0}, 10);
  // The condition is never met, so this only lets engine frames pass. The new tween starts from x
  // = 1, where the killed one stopped, so any smaller x proves the engine stepped it.
  t.StepUntil([] { return false; }, 3);
  EXPECT_LT(o->localPosition.x, 1);
  t->Destroy(o);
  EXPECT_TRUE(t.StepUntil([] { return true; }, 2));
}
