// RoadTurn played in the headless engine: levels from data texts and shipped levels, driven by
// the same pointer input a player uses.
#include <gtest/gtest.h>

#include "app/Play.h"
#include "minigames/RoadTurn/RoadTurn.h"
#include "tests/support/Levels.h"
#include "tests/support/TestSupport.h"

using namespace Platform;
using RoadTurn::Car;

namespace {
// A session on one RoadTurn data text, driven frame by frame.
struct TurnSession : TestSupport::LevelTextSession {
  // The last argument is the seed, fixed at 3 so that each run of a test starts from the same one.
  explicit TurnSession(const std::string& text) : LevelTextSession("RoadTurn", text, false, 3) {}
  RoadTurn::Level* Level() { return RunningLevel<RoadTurn::Level>(); }
  // Asks for the running level on each call and doesn't check it, so a test first asserts that
  // Level() isn't null.
  RoadTurn::TurnLane* Lane(int i) { return Level()->turnLanes[static_cast<size_t>(i)].Get(); }
  // n is an upper bound: the loop ends as soon as a result is recorded, and after that a call runs
  // no frame at all.
  void Frames(int n) {
    for (int i = 0; i < n && session->Results().empty(); ++i) session->Frame();
  }
  template <class F>
  bool FramesUntil(int n, F done) {
    // The condition is checked before each frame, so one that already holds costs no frames.
    // Unlike Frames, this doesn't stop at a result.
    for (int i = 0; i < n && !done(); ++i) session->Frame();
    return done();
  }
  // Press and release each get their own frame, so the level sees the finger down in one frame and
  // up in the next. A tap therefore moves the game on by two frames.
  void Tap() {
    const Vector2 middle = E().ScreenSize() * 0.5f;
    E().GetInput().Press(middle);
    session->Frame();
    E().GetInput().Release(middle);
    session->Frame();
  }
  // No more passing traffic: the lanes stop spawning and their cars leave.
  void ClearTraffic() {
    for (RoadTurn::RoadLane* lane : E().FindObjectsOfType<RoadTurn::RoadLane>()) lane->speed = 0;
    // Only cars in state RUN are deleted. The waiting cars of the turn lanes are Cars too and must
    // stay.
    for (Car* car : E().FindObjectsOfType<Car>())
      if (car->state == Car::State::RUN) car->Delete();
    session->Frame();
  }
  // A main-road car standing still at `at`, facing `direction`.
  Car* StandingCar(Vector3 at, int direction) { return Level()->SpawnRunCar(at, direction, 0, -1000); }
  // Where the front car of turn lane i will be `fraction` through its turn.
  Vector3 OnTheTurn(int i, float fraction) {
    // Call this before the tap: it reads the pose of the car at the head of the queue, and a tap
    // sends that car away.
    RoadTurn::TurnLane* lane = Lane(i);
    Car* front = lane->waitingCars.front().Get();
    RoadTurn::RoadLane* road = lane->roadLane.Get();
    // The turn is built from the live car's pose and length and from the lanes' own widths,
    // offset, speed and directions, so the point stays right if the scene changes.
    const auto turn = RoadTurn::Model::MakeTurn(
        front->cachedTransform->GetPosition(), front->cachedTransform->GetRotation().EulerAngles().y,
        RoadTurn::Model::SetupTurn(front->GetLength(), lane->width, road->width, lane->turnPointOffset), lane->turnSpeed,
        lane->lineDirection, road->spawnDirection);
    Vector3 p;
    float yaw = 0;
    // fraction is a share of the turn's time, 0 at the start and 1 at the end. A quarter turn at
    // 120 degrees a second takes 0.75 s, so 0.7 would be the pose after 0.525 s.
    RoadTurn::Model::TurnPose(turn, turn.moveTime * fraction, p, yaw);
    return p;
  }
};
}  // namespace

TEST(RoadTurn, ATapSendsTheFrontCarAndMovesTheQueueUpAndATapMeanwhileDoesNothing) {
  TurnSession s("1 3");
  ASSERT_NE(s.Level(), nullptr);
  s.ClearTraffic();
  RoadTurn::TurnLane* lane = s.Lane(0);
  ASSERT_EQ(lane->waitingCars.size(), 3u);
  // Both cars are held by pointer from before the tap, because their places in the queue change
  // once the front one is sent.
  Car* front = lane->waitingCars[0].Get();
  Car* second = lane->waitingCars[1].Get();
  const Vector3 frontPlace = front->cachedTransform->GetPosition();
  s.Tap();
  EXPECT_EQ(front->state, Car::State::TURN);
  EXPECT_TRUE(front->sentByPlayer);
  EXPECT_EQ(second->state, Car::State::ADVANCE);
  // The car leaves the count as soon as it is sent, while it is still turning: 3 becomes 2 here,
  // and the refused second tap leaves it at 2.
  EXPECT_EQ(lane->GetNumCars(), 2);
  s.Tap();  // the queue is still moving
  EXPECT_EQ(lane->GetNumCars(), 2);
  ASSERT_TRUE(s.FramesUntil(120, [&] { return !lane->isTurning; }));
  EXPECT_EQ(front->state, Car::State::RUN);
  // After the turn the car drives at the road lane's own velocity, sign included, like the traffic
  // around it.
  EXPECT_FLOAT_EQ(front->velZ, lane->roadLane->GetVelZ());
  EXPECT_EQ(second->state, Car::State::IDLE);
  // The queue closes up by exactly one place, so the second car now stands where the front car
  // stood before the tap.
  EXPECT_LT(Vector3::Distance(second->cachedTransform->GetPosition(), frontPlace), 0.01f);
  EXPECT_EQ(s.Level()->curTurn, 1);
  s.Tap();  // accepted again once every car of the move has finished
  EXPECT_EQ(lane->GetNumCars(), 1);
}

TEST(RoadTurn, EmptyingEveryQueueWinsAndTheCameraGlidesToTheNextTurnLane) {
  TurnSession s("2 1 1");
  RoadTurn::Level* l = s.Level();
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->numTurnLands, 2);
  // The total is the sum of the queues, 1 + 1, and doesn't include the leading lane count.
  EXPECT_EQ(l->totalTurn, 2);
  s.ClearTraffic();
  s.Tap();
  // The only car of the first queue has to finish its turn before the level leaves for the next
  // lane, so this waits on the state and not on the tap.
  ASSERT_TRUE(s.FramesUntil(120, [&] { return l->state == RoadTurn::Level::State::MOVE; }));
  EXPECT_EQ(l->turnLaneIndex, 1);
  // The lane reached is also kept in a variable of the game, outside the Level object, which a
  // retry replaces.
  EXPECT_EQ(s.session->GetGame()->GetLevelIntVariable("turnLane", 0), 1);
  RoadTurn::GameCamera* cam = l->gameCamera.Get();
  EXPECT_TRUE(cam->IsMoving());
  // WAIT is the state in which a tap sends a car, so the second tap is held back until the glide
  // is over.
  ASSERT_TRUE(s.FramesUntil(300, [&] { return l->state == RoadTurn::Level::State::WAIT; }));
  EXPECT_LT(Vector3::Distance(cam->cachedTransform->GetPosition(), s.Lane(1)->GetCameraPosition()), 1e-4f);
  s.Tap();
  ASSERT_TRUE(s.FramesUntil(300, [&] { return !s.session->Results().empty(); }));
  EXPECT_TRUE(s.session->Results()[0].won);
  EXPECT_EQ(l->curTurn, 2);
}

TEST(RoadTurn, ASentCarTouchingAnotherCarLosesTheLevel) {
  TurnSession s("1 2");
  RoadTurn::Level* l = s.Level();
  ASSERT_NE(l, nullptr);
  s.ClearTraffic();
  // The blocker is put on the path 70% of the way through the turn, worked out while the front car
  // still waits. Its speed is 0, so the sent car is the one that drives into it.
  Car* blocker = s.StandingCar(s.OnTheTurn(0, 0.7f), s.Lane(0)->roadLane->spawnDirection);
  s.Frames(2);
  Car* front = s.Lane(0)->waitingCars.front().Get();
  s.Tap();
  ASSERT_TRUE(s.FramesUntil(120, [&] { return l->state == RoadTurn::Level::State::WAIT_LOSE; }));
  EXPECT_EQ(front->state, Car::State::HIT);
  EXPECT_EQ(blocker->state, Car::State::HIT);
  // The loss is reported some time after the hit, so the result is waited for separately from the
  // WAIT_LOSE state.
  ASSERT_TRUE(s.FramesUntil(300, [&] { return !s.session->Results().empty(); }));
  EXPECT_FALSE(s.session->Results()[0].won);
}

// Main-road cars that touch each other (one runs into another) are no fault of the player's.
TEST(RoadTurn, TwoMainRoadCarsTouchingDoNotLoseTheLevel) {
  TurnSession s("1 1");
  RoadTurn::Level* l = s.Level();
  ASSERT_NE(l, nullptr);
  s.ClearTraffic();
  RoadTurn::RoadLane* road = s.Lane(0)->roadLane.Get();
  // Multiplying by spawnDirection puts the point 20 units down the road from the spawn place
  // whichever way the lane drives.
  const Vector3 at = road->spawnPosition + Vector3{0, 0, 20.0f * static_cast<float>(road->spawnDirection)};
  Car* still = s.StandingCar(at, road->spawnDirection);
  // The runner starts 6 units behind at speed 6, so their centres would meet after one second. The
  // 90 frames below last 1.5 seconds at 60 a second, enough for them to touch.
  Car* runner = l->SpawnRunCar(at - Vector3{0, 0, 6.0f * static_cast<float>(road->spawnDirection)}, road->spawnDirection,
                               6, 1000 * static_cast<float>(road->spawnDirection));
  ASSERT_TRUE(still && runner);
  s.Frames(90);
  EXPECT_EQ(l->state, RoadTurn::Level::State::WAIT);
  EXPECT_NE(still->state, Car::State::HIT);
  EXPECT_NE(runner->state, Car::State::HIT);
}

// A retry after a loss at the second queue starts there again: the first queue is spawned but
// not played, and its cars count as turned.
TEST(RoadTurn, ARetryStartsAtTheTurnLaneReached) {
  TurnSession s("2 1 2");
  RoadTurn::Level* first = s.Level();
  ASSERT_NE(first, nullptr);
  s.ClearTraffic();
  s.Tap();
  ASSERT_TRUE(s.FramesUntil(400, [&] { return first->turnLaneIndex == 1 && first->state == RoadTurn::Level::State::WAIT; }));
  // The loss is set off directly, with no collision to arrange; what matters here is only that it
  // happens at the second queue.
  first->NotifyHit();
  s.Frames(200);
  ASSERT_EQ(s.session->Results().size(), 1u);
  EXPECT_FALSE(s.session->Results()[0].won);
  RoadTurn::Level* again = nullptr;
  // Frames() would return at once here, since a result is already recorded, so the engine is run
  // directly until the new level is waiting.
  for (int i = 0; i < 600 && !again; ++i) {
    s.E().RunFrame();
    RoadTurn::Level* l = s.Level();
    // curTurn is 1 because the one car of the first queue counts as turned, although nobody has
    // tapped in the new level.
    if (l && l->state == RoadTurn::Level::State::WAIT && l->curTurn == 1) again = l;  // the old one no longer runs
  }
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->turnLaneIndex, 1);
  EXPECT_EQ(again->turnLanes[0]->waitingCars.size(), 1u);  // spawned again, never sent
  EXPECT_LT(Vector3::Distance(again->gameCamera->cachedTransform->GetPosition(),
                              again->turnLanes[1]->GetCameraPosition()), 1e-4f);
}

TEST(RoadTurn, TheGameAndTheToolsRefuseABadTextAlike) {
  // Each pair is a level text and a part of the message it must give. The first has a proper queue
  // for every lane it names and fails only on the scene's limit of three; the last has one count
  // too many, at token 2.
  TestSupport::ExpectRefusedAlike("RoadTurn", {
                                                  {"4 1 1 1 1", "token 0 '4': at most 3 turn lanes, as many as the scene has"},
                                                  {"1 x", "cars waiting in turn lane 0"},
                                                  {"2 1", "cars waiting in turn lane 1"},
                                                  {"1 1 1", "token 2"},
                                              });
}

// These levels are named shipped ones, not texts written here, so a change to their content can
// fail this test while the others still pass.
TEST(RoadTurn, TheBotWinsShippedLevelsOfEveryScene) {
  TestSupport::ExpectBotWins({"RoadTurn_01", "RoadTurn_14", "RoadTurn_22"}, 4000);
}
