// TrafficRun played in the headless engine: levels from data texts and shipped levels, driven by
// the same pointer input a player uses.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/Play.h"
#include "minigames/TrafficRun/TrafficRun.h"
#include "tests/support/Feedback.h"
#include "tests/support/Levels.h"
#include "tests/support/TestSupport.h"

using namespace Platform;
using TrafficRun::Level;

namespace {
// A session on one TrafficRun route text, driven frame by frame.
struct TrafficRunSession : TestSupport::LevelTextSession {
  // The recorders belong to this struct, while the engine is given only pointers to them. They are
  // set after the base session is built, so anything played during that isn't counted.
  TestSupport::RecordedSounds sounds;
  TestSupport::RecordedHaptics haptics;
  explicit TrafficRunSession(const std::string& text, uint64_t seed = 5)
      : LevelTextSession("TrafficRun_01", text, false, seed) {
    E().SetService<Services::ISound>(&sounds);
    E().SetService<Services::IHaptics>(&haptics);
  }
  // Members are destroyed before the base class, so the engine must let go of both recorders here,
  // or it would still point at them while the session shuts down.
  ~TrafficRunSession() {
    E().SetService<Services::ISound>(nullptr);
    E().SetService<Services::IHaptics>(nullptr);
  }
  TrafficRun::Level* Level() { return RunningLevel<TrafficRun::Level>(); }
  // Null while no level is running. CarAt() doesn't check this, so it needs a live level.
  TrafficRun::Car* Car() { return Level() ? Level()->car.Get() : nullptr; }
  Vector2 Middle() { return E().ScreenSize() * 0.5f; }
  // Runs no frame and leaves the finger down until Release(), because holding is what drives the
  // car.
  void Press() { E().GetInput().Press(Middle()); }
  void Release() { E().GetInput().Release(Middle()); }
  Vector3 CarAt() { return Car()->body->GetPosition(); }
  // Runs until the condition holds (true) or the frames run out (false).
  template <class F>
  bool FramesUntil(int n, F done) {
    // The condition is called before each frame and once more after the last, up to n + 1 times,
    // which matters for conditions that count or remember something.
    for (int i = 0; i < n; ++i) {
      if (done()) return true;
      session->Frame();
    }
    return done();
  }
  void Frames(int n) {
    // Runs all n frames, even when a result comes in on the way.
    FramesUntil(n, [] { return false; });
  }
};

// One road far ahead whose only car stands at the lane's end: nothing crosses the route.
const char* const QUIET_ROAD =
    "none start 0 0 route 3 point 0 4 point 0 20 point 0 26 finish 0 20 lanes 1 car 9 1 5 300 300";
// The car starts on a lane full of fast cars.
const char* const BUSY_START =
    "none start 0 6 route 3 point 0 8 point 0 20 point 0 26 finish 0 20 lanes 1 car 6 1 10 3.5 3.5";
}  // namespace

TEST(TrafficRun, TheGameRefusesWhatTheToolsRefuseWithTheSameMessage) {
  const std::string route = "none start 0 0 route 3 point 0 4 point 0 20 point 0 26 finish 0 20";
  // A direction of 2 already fails the integer range of -1 to 1. A 0 is inside that range and is
  // refused by a rule of its own, which the route model's test covers.
  TestSupport::ExpectRefusedAlike("TrafficRun_01", {
      {route + " lanes 1 car 9 1 5 0 0", "token 24 '0': a lane's minimum and maximum gap are both 0"},
      {"none start 0 0 route 1 point 0 4 finish 0 9 lanes 0", "must be longer than its end stretch"},
      {route + " lanes 1 car 9 2 5 16 28", "token 22 '2': expected an integer from -1 to 1"},
      {route + " lanes 1 car 9 1 5 16 28 x", "token 26 'x': expected the data to end here"},
  });
}

TEST(TrafficRun, TheRouteIsLaidUnderTheWaypointRootAndReadBackInOrder) {
  // The arc runs round (10, 4) with radius 10 from 180 to 90 degrees, that is from (0, 4) to (10,
  // 14), so it joins the point before it and leads on to the one after it.
  TrafficRunSession s(
      "none start 0 0 route 3 point 0 4 arc 10 4 10 180 90 4 point 10 20 finish 10 16 lanes 1 car 9 1 5 300 300");
  Level* l = s.Level();
  ASSERT_NE(l, nullptr);
  GameObject* root = l->waypointRoot.Get();
  ASSERT_NE(root, nullptr);
  int curves = 0, parts = 0;
  for (const auto& child : root->GetChildren()) {
    // A destroyed object can still be in its parent's list, so it is skipped and not counted as a
    // part.
    if (child->IsDestroyed()) continue;
    ++parts;
    curves += child->GetComponent<TrafficRun::CurveWaypointPointGroup>() != nullptr;
  }
  EXPECT_EQ(parts, 3);
  EXPECT_EQ(curves, 1);
  ASSERT_EQ(l->waypoints.size(), 6u);  // the point, the arc's four, the last point
  for (size_t i = 0; i < l->waypoints.size(); ++i) {
    // waypoints was read back from the scene objects and route.waypoints comes from the text;
    // comparing them by index shows that the order survived too.
    EXPECT_NEAR(l->waypoints[i].x, l->route.waypoints[i].x, 1e-4) << i;
    EXPECT_NEAR(l->waypoints[i].z, l->route.waypoints[i].z, 1e-4) << i;
  }
  EXPECT_NEAR(l->waypoints[1].x, 0, 1e-4);   // the arc starts at 180 degrees round (10, 4)
  EXPECT_NEAR(l->waypoints[4].z, 14, 1e-4);  // and ends at 90
  EXPECT_NEAR(l->accumLengths.back(), l->totalLength, 1e-5);
}

TEST(TrafficRun, HoldingDrivesTheRouteAndLettingGoStopsTheCarDead) {
  TrafficRunSession s(QUIET_ROAD);
  ASSERT_NE(s.Car(), nullptr);
  Animator* body = s.Car()->bodyAnimator.Get();
  ASSERT_NE(body, nullptr);
  // Half a second without a touch: the car must not set off by itself.
  s.Frames(30);
  EXPECT_NEAR(s.CarAt().z, 0, 0.05);  // waits for the finger
  s.Press();
  s.Frames(40);
  EXPECT_GT(s.CarAt().z, 3);
  EXPECT_TRUE(s.Car()->isRunning);
  EXPECT_TRUE(s.Car()->isEngineOn);
  EXPECT_TRUE(body->GetBool("IsRunning"));
  EXPECT_GE(s.Car()->currentWaypoint, 1);
  s.Release();
  // A few frames let the release reach the car before its resting place is taken as the reference.
  s.Frames(3);
  const Vector3 stop = s.CarAt();
  Vector3 v = s.Car()->body->GetVelocity();
  // Only the velocity along the ground counts; y is left out so that settling on the road doesn't
  // matter.
  EXPECT_NEAR(std::hypot(v.x, v.z), 0, 0.01);
  EXPECT_FALSE(s.Car()->isRunning);
  EXPECT_FALSE(body->GetBool("IsRunning"));
  s.Frames(60);
  EXPECT_NEAR(Vector3::Distance(s.CarAt(), stop), 0, 0.02);
}

TEST(TrafficRun, ProgressFollowsTheCarNeverFallsBackAndTheFinishWins) {
  TrafficRunSession s(QUIET_ROAD);
  Level* l = s.Level();
  ASSERT_NE(l, nullptr);
  s.Press();
  float last = 0;
  bool fell = false;
  // The condition doubles as a probe: it runs before each frame, compares the progress with the
  // last value seen and stores the new one. It stores before it returns, so last holds the
  // progress at the moment the win was reported.
  const bool won = s.FramesUntil(600, [&] {
    fell |= l->curProgress < last;
    last = l->curProgress;
    return l->reported;
  });
  ASSERT_TRUE(won);
  EXPECT_FALSE(fell);
  EXPECT_FLOAT_EQ(last, 1);
  // The session's result comes later than the level's reported flag, so the game runs on before it
  // is read.
  s.Frames(400);
  ASSERT_FALSE(s.session->Results().empty());
  EXPECT_TRUE(s.session->Results().front().won);
}

TEST(TrafficRun, TouchingTrafficCrashesOnceAndLosesOneAndAHalfSecondsLater) {
  TrafficRunSession s(BUSY_START);
  Level* l = s.Level();
  ASSERT_NE(l, nullptr);
  // No finger is down in this test. The car stands at z 6, in the middle of the lane, and with
  // gaps of 3.5 at speed 10 a car comes by every 0.35 seconds.
  ASSERT_TRUE(s.FramesUntil(120, [&] { return l->state == Level::State::WAIT_LOSE; }));
  EXPECT_TRUE(s.Car()->isHit);
  EXPECT_EQ(s.sounds.Count("SFX_CRASH"), 1);
  EXPECT_EQ(s.haptics.Count(Services::UIFeedbackType::ImpactHeavy), 1);
  int hitCars = 0;
  // isHit adds 0 or 1, so this counts the traffic cars marked as hit.
  for (TrafficRun::TrafficCar* c : s.E().FindObjectsOfType<TrafficRun::TrafficCar>()) hitCars += c->isHit;
  EXPECT_GE(hitCars, 1);
  int frames = 0;
  // The comma expression counts a frame and yields false, and || skips it once the state is LOSE.
  // frames is therefore the number of frames spent waiting.
  ASSERT_TRUE(s.FramesUntil(200, [&] { return l->state == Level::State::LOSE || (++frames, false); }));
  // At 60 frames a second, 1.5 seconds are 90 frames, and the tolerance of 0.05 allows 3 either
  // way.
  EXPECT_NEAR(frames / 60.0, Level::LOSE_WAIT_TIME, 0.05);
  EXPECT_EQ(s.sounds.Count("SFX_CRASH"), 1);  // later touches are light knocks
  s.Frames(400);
  ASSERT_FALSE(s.session->Results().empty());
  EXPECT_FALSE(s.session->Results().front().won);
}

TEST(TrafficRun, AWreckCarriedOverTheFinishLineDoesNotWin) {
  TrafficRunSession s(BUSY_START);
  Level* l = s.Level();
  ASSERT_NE(l, nullptr);
  // The crash has to come first: the car is put on the finish at z 20 only when the loss is
  // already decided, so the test shows which of the two counts.
  ASSERT_TRUE(s.FramesUntil(120, [&] { return l->state == Level::State::WAIT_LOSE; }));
  // Its momentum carries the wreck through the finish line.
  s.Car()->body->SetPosition({0, 0.3f, 20});
  s.Frames(600);
  ASSERT_FALSE(s.session->Results().empty());
  EXPECT_FALSE(s.session->Results().front().won);
}

TEST(TrafficRun, ACarLaneStartsFullAndReusesItsCars) {
  TrafficRunSession s("none start 0 0 route 3 point 0 4 point 0 20 point 0 26 finish 0 20 lanes 1 car 12 1 10 10 10");
  ASSERT_NE(s.Level(), nullptr);
  TrafficRun::CarLane* lane = s.Level()->lanes.at(0).Get();
  ASSERT_NE(lane, nullptr);
  EXPECT_EQ(lane->spawned, 9);  // 90 long at 10 a second, one every second: from the end back
  s.Frames(120);  // the pools fill, a car a frame
  const int made = s.Level()->trafficInstantiated;
  const int spawned = lane->spawned;
  // Ten seconds at one car a second; asking for 9 leaves room for one that falls just outside the
  // window.
  s.Frames(600);
  EXPECT_GE(lane->spawned - spawned, 9);
  // Cars at the end of the lane come back from its start: no more are made.
  EXPECT_EQ(s.Level()->trafficInstantiated, made);
  std::vector<TrafficRun::TrafficCar*> all;
  s.Level()->GetGameObject()->GetComponentsInChildren(all, true);
  // The cars found under the level equal the number ever made, so none was destroyed and replaced
  // along the way.
  EXPECT_EQ(static_cast<int>(all.size()), made);
}

TEST(TrafficRun, ALaneWithoutGapsIsAContentErrorAndPreSpawnsABoundedNumber) {
  TrafficRunSession s(QUIET_ROAD);
  TrafficRun::CarLane* lane = s.Level()->lanes.at(0).Get();
  // The gaps are set on the live lane because the text reader refuses two zeros before a lane
  // could be built from them.
  lane->minGap = lane->maxGap = 0;
  EXPECT_THROW(lane->Setup(), Platform::ContentError);
  const int before = lane->spawned;
  // Called even though Setup() refused the lane, to show that the schedule's bound holds by
  // itself. The lane has pre-spawned once already, hence the difference and not the total.
  lane->PreSpawn();
  EXPECT_EQ(lane->spawned - before, TrafficRun::Route::MAX_PRESPAWN);
}

TEST(TrafficRun, ATrainLaneStartsEmptyAndItsTrainSetsTheCrossingLightsFlashing) {
  TrafficRunSession s("none start 0 0 route 3 point 0 4 point 0 20 point 0 26 finish 0 20 lanes 1 train 9.5 1 15 80 80 1");
  ASSERT_NE(s.Level(), nullptr);
  ASSERT_EQ(s.Level()->alarms.size(), 1u);
  TrafficRun::TrackAlarm* alarm = s.Level()->alarms[0].Get();
  // Unlike a car lane, a train lane isn't filled beforehand; its first train comes after the
  // delay, 1 second here.
  EXPECT_EQ(s.Level()->lanes[0]->spawned, 0);
  EXPECT_FALSE(alarm->IsRinging());
  ASSERT_TRUE(s.FramesUntil(240, [&] { return alarm->IsRinging(); }));
  // Trains follow each other 80 apart at speed 15, about 5.3 seconds, and the wait above lasts at
  // most 4, so a second one can't have come yet.
  EXPECT_EQ(s.Level()->lanes[0]->spawned, 1);
  // The animator gets two frames to go over to its new state after the alarm starts ringing.
  s.Frames(2);
  EXPECT_EQ(alarm->alarmAnimator->CurrentState(), "Flash");
}

TEST(TrafficRun, TheBotWinsShippedLevelsThroughThePointer) {
  TestSupport::ExpectBotWins({"TrafficRun_01", "TrafficRun_12", "TrafficRun_24"}, 6000);
}
