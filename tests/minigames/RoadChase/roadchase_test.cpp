// RoadChase played in the headless engine: levels from data texts and shipped levels, driven by
// the same pointer input a player uses.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/Play.h"
#include "minigames/RoadChase/RoadChase.h"
#include "minigames/RoadChase/model/LevelSet.h"
#include "tests/support/Levels.h"
#include "tests/support/TestSupport.h"

using namespace Platform;
using RoadChase::ChaseCar;

namespace {
// A session on one RoadChase data text, driven frame by frame.
struct ChaseSession : TestSupport::LevelTextSession {
  TestSupport::RecordedSounds sounds;
  explicit ChaseSession(const std::string& text, const std::string& scene = "RoadChase", uint64_t seed = 3)
      : LevelTextSession(scene, text, false, seed) {
    E().SetService<Services::ISound>(&sounds);
  }
  ~ChaseSession() { E().SetService<Services::ISound>(nullptr); }
  RoadChase::Level* Level() { return RunningLevel<RoadChase::Level>(); }
  RoadChase::Car* Car() { return Level() ? Level()->GetCar() : nullptr; }
  void Tap() {
    Vector2 p = E().ScreenSize() * 0.5f;
    E().GetInput().Press(p);
    session->Frame();
    E().GetInput().Release(p);
    session->Frame();
  }
  std::vector<ChaseCar*> Chasers() {
    std::vector<ChaseCar*> out;
    if (!Level()) return out;  // the level has ended
    for (auto& h : Level()->chaseCars)
      if (ChaseCar* c = h.Get()) out.push_back(c);
    return out;
  }
  bool Won() { return session->Results().size() == 1u && session->Results()[0].won; }
  bool Lost() { return session->Results().size() == 1u && !session->Results()[0].won; }
};
}  // namespace

TEST(RoadChase, TheGameRefusesABadLevelTextAsTheLevelToolsDo) {
  TestSupport::ExpectRefusedAlike("RoadChase", {
      {"1 4", "token 2: expected angry time in seconds, but the data ends here"},
      {"1 0 2.0", "token 1 '0': expected an integer from 1 to 99 for number of chasers to wreck"},
      {"1 4 0.0", "token 2 '0.0': expected a decimal number from 0.1 to 60 for angry time in seconds"},
      {"1 4 2.0 x", "token 3 'x': expected the data to end here"},
  });
}

// Once the level is active the car picks up a peel that rides, without collisions, on the dummy
// behind it and swings there; a tap drops it on the road, where it slides back.
TEST(RoadChase, APeelRidesBehindTheCarUntilATapDropsItOnTheRoad) {
  ChaseSession s("0 5 2.0");
  RoadChase::Car* car = s.Car();
  ASSERT_NE(car, nullptr);
  ASSERT_TRUE(s.FramesUntil(240, [&] { return car->HasBananaPeel(); }));
  EXPECT_EQ(s.sounds.Count("ITEM"), 1);
  RoadChase::BananaPeel* peel = car->curBananaPeel.Get();
  EXPECT_EQ(peel->GetGameObject()->GetParent(), car->bananaPeelDummy.Get());
  EXPECT_FALSE(peel->GetGameObject()->GetComponent<Collider>()->IsEnabled());
  float lowest = 0, highest = 0;
  for (int i = 0; i < 60; ++i) {  // a second, before the first chaser is near
    s.Frames(1);
    const float x = peel->GetGameObject()->GetPosition().x;
    lowest = std::min(lowest, x);
    highest = std::max(highest, x);
    EXPECT_NEAR(peel->GetGameObject()->GetPosition().z, car->GetPosition().z - 2.1f, 0.5f);
  }
  // It swings from side to side, within its range (the bounces: the model's tests).
  EXPECT_GT(highest - lowest, car->bananaPeelDummyXRange);
  EXPECT_LE(highest, car->bananaPeelDummyXRange + 1e-3f);
  EXPECT_GE(lowest, -car->bananaPeelDummyXRange - 1e-3f);
  s.Tap();
  EXPECT_FALSE(car->HasBananaPeel());
  EXPECT_LT(car->bananaPeelTimer, 0.05f);  // it counts again from the tap
  EXPECT_EQ(peel->state, RoadChase::BananaPeel::State::RUN);
  EXPECT_EQ(peel->GetGameObject()->GetParent(), s.Level()->bananaPeelRoot.Get());
  EXPECT_TRUE(peel->GetGameObject()->GetComponent<Collider>()->IsEnabled());
  const float z = peel->GetGameObject()->GetPosition().z;
  s.Frames(30);
  ASSERT_EQ(peel->state, RoadChase::BananaPeel::State::RUN);  // it has hit nothing yet
  EXPECT_NEAR(peel->GetGameObject()->GetPosition().z, z - peel->speed * 0.5f, 0.3f);
  EXPECT_TRUE(s.FramesUntil(120, [&] { return car->HasBananaPeel(); }));  // the next one after the cooldown
}

// A peel dropped in a chaser's lane wrecks it; each wreck moves the progress, and the level is
// won `winTime` after the last one it needs.
TEST(RoadChase, PeelsWreckChasersAndEnoughWrecksWin) {
  ChaseSession s("0 2 2.0");
  RoadChase::Level* level = s.Level();
  ASSERT_NE(level, nullptr);
  int wreckFrame = -1, frame = 0;
  for (; frame < 60 * 30 && s.session->Results().empty(); ++frame) {
    RoadChase::Car* car = s.Car();
    if (wreckFrame < 0 && level->curHitTargets >= 2) wreckFrame = frame;
    if (car && car->HasBananaPeel()) {
      const Vector3 p = car->curBananaPeel->GetGameObject()->GetPosition();
      for (ChaseCar* c : s.Chasers())
        if (c->IsChasing() && std::fabs(c->GetPosition().x - p.x) < 0.2f) {
          s.Tap();
          frame += 2;
          break;
        }
    }
    s.Frames(1);
  }
  ASSERT_TRUE(s.Won());
  EXPECT_EQ(s.session->GetGame()->GetLevelIntVariable("hit", 0), 2);
  EXPECT_GE(s.sounds.Count("SFX_CRASH"), 2);
  EXPECT_NEAR(frame - wreckFrame, level->winTime * 60, 3);
}

TEST(RoadChase, AChaserTouchingTheCarLosesAtOnce) {
  ChaseSession s("1 5 0.1");
  ASSERT_NE(s.Level(), nullptr);
  bool attacked = false;
  s.FramesUntil(60 * 20, [&] {
    for (ChaseCar* c : s.Chasers()) attacked = attacked || c->state == ChaseCar::State::HIT;
    return false;
  });
  EXPECT_TRUE(attacked);
  EXPECT_TRUE(s.Lost());
  EXPECT_GE(s.sounds.Count("SFX_CRASH"), 1);
}

TEST(RoadChase, AChaserThatMayNotAttackStaysAngryBehindTheCar) {
  ChaseSession s("0 5 0.1");
  ASSERT_NE(s.Level(), nullptr);
  s.Frames(60 * 10);
  EXPECT_TRUE(s.session->Results().empty());
  bool angry = false;
  for (ChaseCar* c : s.Chasers()) {
    EXPECT_NE(c->state, ChaseCar::State::HIT);
    angry = angry || (c->isAngry && c->angryTimer >= c->angryTime);
  }
  EXPECT_TRUE(angry);
}

// A wreck that comes down on a chaser wrecks that one too, and it counts like a peel's wreck.
TEST(RoadChase, AWreckLandingOnAChaserWrecksItAndCountsAHit) {
  ChaseSession s("0 5 2.0");
  ASSERT_TRUE(s.FramesUntil(60 * 8, [&] {
    std::vector<ChaseCar*> c = s.Chasers();
    return c.size() == 2 && c[0]->IsChasing() && c[1]->IsChasing();
  }));
  ChaseCar* wreck = s.Chasers()[0];
  ChaseCar* below = s.Chasers()[1];
  wreck->Hit();
  EXPECT_EQ(s.Level()->curHitTargets, 1);
  // Dropped onto the other chaser from just above it.
  wreck->body->SetPosition(below->body->GetPosition() + Vector3{0, 1.2f, 0});
  wreck->body->SetVelocity(below->body->GetVelocity() + Vector3{0, -4, 0});
  EXPECT_TRUE(s.FramesUntil(30, [&] { return below->IsDead(); }));
  EXPECT_EQ(s.Level()->curHitTargets, 2);
  EXPECT_EQ(s.session->GetGame()->GetLevelIntVariable("hit", 0), 2);
  EXPECT_GE(s.sounds.Count("IMPACT"), 1);
  EXPECT_EQ(s.Level()->numActiveChaseCars, 0);  // both slots are free for the next chasers
}

// No more chasers come than the wrecks still needed, and a retry keeps the wrecks made: with the
// target met already, the level is won after `winTime` without any chaser.
TEST(RoadChase, ChasersComeOnlyForTheWrecksStillNeededAndARetryKeepsTheWrecks) {
  ChaseSession s("0 1 2.0");
  RoadChase::Level* first = s.Level();
  ASSERT_NE(first, nullptr);
  size_t most = 0;
  s.FramesUntil(60 * 8, [&] {
    most = std::max(most, s.E().FindObjectsOfType<ChaseCar>().size());
    return false;
  });
  EXPECT_EQ(most, 1u);  // one of the two slots stays empty
  s.session->GetGame()->SetLevelVariable("hit", 1);  // as if it was wrecked before a crash
  first->NotifyLose();
  s.Frames(5);
  ASSERT_TRUE(s.Lost());
  RoadChase::Level* again = nullptr;
  for (int i = 0; i < 600 && !again; ++i) {
    s.E().RunFrame();
    RoadChase::Level* l = s.Level();
    if (l && l->GetCar()) again = l;
  }
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(again->isWinning);
  int frames = 0;
  while (frames < 300 && s.session->GetGame()->IsRunning()) {
    EXPECT_TRUE(s.E().FindObjectsOfType<ChaseCar>().empty());
    s.E().RunFrame();
    ++frames;
  }
  EXPECT_NEAR(frames, again->winTime * 60, 3);
}

// The road is endless: the segment furthest behind moves to the front, so there is always road
// ahead, and the side roads keep sending chasers.
TEST(RoadChase, TheRoadMovesItsRearSegmentToTheFront) {
  ChaseSession s("0 99 2.0", "RoadChaseNight");
  RoadChase::Level* level = s.Level();
  ASSERT_NE(level, nullptr);
  const RoadChase::Segment* firstSegment = level->segments.front().Get();
  for (int i = 0; i < 60 * 20; ++i) {
    s.Frames(1);
    const float z = s.Car()->GetPosition().z;
    ASSERT_GT(level->lastZ, z + 60) << i;  // past what the camera shows ahead
    ASSERT_GE(level->segments.front()->GetEndZ(), z - RoadChase::Level::UNSPAWN_SEGMENT_OFFSET - 1) << i;
  }
  EXPECT_NE(level->segments.front().Get(), firstSegment);
  EXPECT_NEAR(level->segments.back()->GetEndZ(), level->lastZ, 1e-3);
  EXPECT_GE(level->numActiveChaseCars, 2);
}

// The checker's estimate of the first chaser holds in the game: in every scene a chaser is in
// plain view behind the car within three seconds.
TEST(RoadChase, EverySceneBringsItsFirstChaserIntoViewWithinThreeSeconds) {
  for (const std::string& scene : RoadChase::Model::SceneNames()) {
    ChaseSession s("0 5 2.0", scene);
    ASSERT_NE(s.Level(), nullptr) << scene;
    int frames = 0;
    EXPECT_TRUE(s.FramesUntil(60 * 3, [&] {
      ++frames;
      for (ChaseCar* c : s.Chasers())
        if (s.Car()->GetPosition().z - c->GetPosition().z <= RoadChase::Model::VIEW_BEHIND) return true;
      return false;
    })) << scene;
  }
}

TEST(RoadChase, TheBotWinsTheFirstAMiddleAndTheHardestLevel) {
  TestSupport::ExpectBotWins({"RoadChase_01", "RoadChase_12", "RoadChase_24"});
}

// A new chaser waits until every chaser on the road chases. One whose turn is too wide for the
// point it turns at circles that point (or, with the point above the road, sits under it) for
// ever; it joins the chase after a while, so the chasers behind it still come.
TEST(RoadChase, AChaserCirclingItsTurnPointDoesNotHoldBackTheNextOne) {
  struct Case {
    const char* what;
    float rotateSpeed;  // degrees a second; 0 keeps the chaser's own
    Vector3 turnOffset;  // from the chaser, in its own frame
  } cases[] = {{"a turn too wide for the point", 40, {3, 0, 0}}, {"a point above the road", 0, {0, 1.5f, 0}}};
  for (const Case& c : cases) {
    ChaseSession s("0 5 2.0");
    ASSERT_TRUE(s.FramesUntil(300, [&] { return !s.Chasers().empty(); })) << c.what;
    ChaseCar* first = s.Chasers()[0];
    if (c.rotateSpeed > 0) first->rotateSpeed = c.rotateSpeed;
    if (c.turnOffset.y > 0) first->turnPosition += c.turnOffset;
    else first->turnPosition = first->cachedTransform->TransformPoint(c.turnOffset);
    // Circling for two seconds, then it chases; the next chaser comes out behind it.
    EXPECT_TRUE(s.FramesUntil(60 * 3, [&] { return first->IsChasing(); })) << c.what;
    EXPECT_TRUE(s.FramesUntil(60 * 5, [&] { return s.Chasers().size() >= 2; })) << c.what;
  }
}
