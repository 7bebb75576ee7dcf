// RoadCrash played in the headless engine: levels from data texts and shipped levels, driven by
// the same pointer input a player uses.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/Play.h"
#include "minigames/RoadCrash/Authoring.h"
#include "minigames/RoadCrash/RoadCrash.h"
#include "tests/support/Levels.h"
#include "tests/support/TestSupport.h"
#include "ui/hud/HUDParts.h"

using namespace Platform;

namespace {
struct Sounds : Services::ISound {
  std::vector<std::string> played;
  void PlaySound(const std::string& id) override { played.push_back(id); }
  void PlayGroup(const std::string& group) override { played.push_back(group); }
  void PlayMusic(const std::string&) override {}
  int PlayLoop(const std::string&, float) override { return 1; }
  void StopLoop(int) override {}
  int Count(const std::string& id) const { return static_cast<int>(std::count(played.begin(), played.end(), id)); }
};

// A session on one RoadCrash data text, driven frame by frame.
struct CrashSession : TestSupport::LevelTextSession {
  Sounds sounds;
  explicit CrashSession(const std::string& text, const std::string& scene = "RoadCrash", uint64_t seed = 5)
      : LevelTextSession(scene, text, false, seed) {
    E().SetService<Services::ISound>(&sounds);
  }
  ~CrashSession() { E().SetService<Services::ISound>(nullptr); }
  RoadCrash::Level* Level() { return RunningLevel<RoadCrash::Level>(); }
  RoadCrash::PlayerCar* Car() { return Level() ? Level()->car.Get() : nullptr; }
  bool Won() { return !session->Results().empty() && session->Results()[0].won; }
  template <class F>
  bool FramesUntil(int n, F done) {
    for (int i = 0; i < n; ++i) {
      if (done()) return true;
      if (!session->Results().empty()) return done();
      session->Frame();
    }
    return done();
  }
};
}  // namespace

// The first crossing of the line starts lap 1, so a one-lap race is won on the second crossing;
// the timer runs in hundredths and the progress grows with the distance driven.
TEST(RoadCrash, ARaceIsWonOnTheCrossingAfterItsLastLap) {
  CrashSession s("TIME_ATTACK 1");
  RoadCrash::Level* l = s.Level();
  ASSERT_NE(l, nullptr);
  ASSERT_TRUE(l->speedPadRoot->IsActiveSelf());
  EXPECT_FALSE(l->crosshair);
  ASSERT_TRUE(s.FramesUntil(120, [&] { return l->numLaps == 1; }));
  EXPECT_EQ(s.sounds.Count("ITEM"), 1);
  float lastRunTime = l->runTime;
  ASSERT_TRUE(s.FramesUntil(3000, [&] { return s.Won(); }));
  EXPECT_EQ(l->numLaps, 2);
  EXPECT_EQ(s.sounds.Count("ITEM"), 2);
  EXPECT_GT(l->runTime, lastRunTime + 5);
  EXPECT_EQ(l->runTimeInt, static_cast<int>(std::floor(l->runTime * 100)));
  EXPECT_GE(s.sounds.Count("CAR_PASS"), 1);  // it drove over a speed pad on the way
}

// Rivals are placed a gap apart from their start distance at one of the level's offsets; ramming
// counts each once, and a wreck sliding into a running rival wrecks it too.
TEST(RoadCrash, RivalsAreWreckedByThePlayerOrByAWreck) {
  CrashSession s("CHASE 3");
  RoadCrash::Level* l = s.Level();
  ASSERT_NE(l, nullptr);
  ASSERT_EQ(l->activeAICars.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    RoadCrash::AICar* rival = l->activeAICars[i].Get();
    EXPECT_NEAR(rival->GetPathDistance(), l->aiCarStartDistance + l->aiCarGap * static_cast<float>(i), 0.01f);
    EXPECT_NE(std::find(l->aiCarOffsetXs.begin(), l->aiCarOffsetXs.end(), rival->GetOffsetX()), l->aiCarOffsetXs.end());
  }
  ASSERT_TRUE(l->crosshair);
  s.FramesUntil(5, [] { return false; });
  EXPECT_EQ(l->CrosshairTarget(), l->activeAICars[0]->centerPos.Get());  // the nearest one ahead
  RoadCrash::AICar* a = l->activeAICars[0].Get();
  RoadCrash::AICar* b = l->activeAICars[1].Get();
  // The player's car rams the first rival.
  Collision ram;
  ram.rigidbody = s.Car()->body.Get();
  ram.gameObject = s.Car()->GetGameObject();
  ram.contacts.push_back({a->GetGameObject()->GetPosition(), {0, 0, 1}, 0});
  a->OnCollisionEnter(ram);
  EXPECT_EQ(a->state, RoadCrash::AICar::State::HIT);
  EXPECT_FALSE(a->IsActive());
  EXPECT_EQ(l->numHits, 1);
  EXPECT_EQ(s.sounds.Count("SFX_CRASH"), 1);
  EXPECT_GT(a->GetVelocity().y, 5);  // thrown up
  a->OnCollisionEnter(ram);           // a wreck only clatters
  EXPECT_EQ(l->numHits, 1);
  EXPECT_EQ(s.sounds.Count("IMPACT"), 1);
  // The wreck slides into the second rival.
  Collision slide;
  slide.rigidbody = a->body.Get();
  slide.gameObject = a->GetGameObject();
  slide.contacts.push_back({b->GetGameObject()->GetPosition(), {1, 0, 0}, 0});
  b->OnCollisionEnter(slide);
  EXPECT_EQ(b->state, RoadCrash::AICar::State::HIT);
  EXPECT_EQ(l->numHits, 2);
  // A running rival touching another running one wrecks nothing.
  RoadCrash::AICar* c = l->activeAICars[0].Get();
  ASSERT_EQ(l->activeAICars.size(), 1u);
  Collision touch;
  touch.rigidbody = c->body.Get();
  touch.gameObject = c->GetGameObject();
  c->OnCollisionEnter(touch);
  EXPECT_EQ(c->state, RoadCrash::AICar::State::RUN);
  ram.contacts[0].point = c->GetGameObject()->GetPosition();
  c->OnCollisionEnter(ram);
  s.FramesUntil(3, [] { return false; });
  EXPECT_TRUE(s.Won());
  // Wrecks are removed three seconds after the crash.
  EXPECT_TRUE(a->GetGameObject() != nullptr);
}

// Obstacles left more than 25 behind come round again at least 75 ahead of the player's steering
// target, one gap apart, beyond the farthest one ahead, keeping their sideways place; a gap is
// measured the short way round the loop.
TEST(RoadCrash, ObstaclesLeftBehindReappearAheadOneGapApart) {
  CrashSession s("HIT 4");
  RoadCrash::Level* l = s.Level();
  ASSERT_NE(l, nullptr);
  ASSERT_EQ(l->activeCrashObjects.size(), 4u);
  RoadCrash::WaypointPath* path = l->waypointPath.Get();
  s.FramesUntil(2, [] { return false; });
  const float T = path->GetTotalDistance();
  const float P = s.Car()->GetPathDistance();
  // Two fall 30 behind (one of them across the start of the loop), one stays 10 behind.
  auto put = [&](RoadCrash::CrashObject* o, float distance) {
    int id = 0;
    float forward = std::fmod(distance + T, T);
    path->CorrectWaypointData(id, forward);
    o->waypointId = id;
    o->waypointForward = forward;
  };
  std::vector<RoadCrash::CrashObject*> o;
  for (auto& h : l->activeCrashObjects) o.push_back(h.Get());
  const float rights[] = {o[0]->waypointRight, o[1]->waypointRight};
  put(o[0], P - 30);
  put(o[1], P - 31);
  put(o[2], P - 10);
  put(o[3], P + 5);
  s.session->Frame();
  const float P2 = s.Car()->GetPathDistance();
  auto gap = [&](RoadCrash::CrashObject* c) { return RoadCrash::Track::WrappedGap(P2, c->GetPathDistance(), T); };
  EXPECT_NEAR(gap(o[0]), 75, 1.5f);
  EXPECT_NEAR(gap(o[1]) - gap(o[0]), l->crashObjectGap, 0.01f);
  EXPECT_NEAR(gap(o[2]), -10, 1.5f);  // 10 behind stays where it is
  EXPECT_FLOAT_EQ(o[0]->waypointRight, rights[0]);
  EXPECT_FLOAT_EQ(o[1]->waypointRight, rights[1]);
  EXPECT_LT(Vector3::Distance(o[0]->GetGameObject()->GetPosition(),
                              path->GetWaypointPosition(o[0]->waypointId, o[0]->waypointForward, rights[0])),
            0.2f);
  // Only the player's car knocks an obstacle over.
  Collision byRival;
  o[2]->GetGameObject()->tag = "Traffic";  // as a rival car would be
  byRival.gameObject = o[2]->GetGameObject();
  o[3]->OnCollisionEnter(byRival);
  EXPECT_FALSE(o[3]->isHit);
  EXPECT_EQ(l->numHits, 0);
}

TEST(RoadCrash, DraggingTheFirstPointerShiftsTheCarsLineWithinItsBounds) {
  CrashSession s("HIT 2");
  RoadCrash::PlayerCar* car = s.Car();
  ASSERT_NE(car, nullptr);
  const Vector2 screen = s.E().ScreenSize();
  auto& input = s.E().GetInput();
  input.Press({screen.x * 0.5f, screen.y * 0.3f});
  s.session->Frame();
  input.Move({screen.x * 0.6f, screen.y * 0.3f});
  s.session->Frame();
  EXPECT_NEAR(car->offsetX, car->moveXScale * 0.1f, 1e-3f);
  input.Move({screen.x * 0.2f, screen.y * 0.3f});  // far left: held at the edge of the road
  s.session->Frame();
  EXPECT_FLOAT_EQ(car->offsetX, car->minOffsetX);
  input.Release({screen.x * 0.2f, screen.y * 0.3f});
  s.session->Frame();
  EXPECT_FALSE(s.Level()->isPressing);
  // A second finger does not steer.
  input.Press({screen.x * 0.5f, screen.y * 0.3f}, 1);
  s.session->Frame();
  input.Move({screen.x * 0.9f, screen.y * 0.3f}, 1);
  s.session->Frame();
  EXPECT_FLOAT_EQ(car->offsetX, car->minOffsetX);
}

// The arcade vehicle: slower than minSpeed it always accelerates fully; it drives itself round
// the loop at its line; lifted off the ground it gets no drive and extra gravity.
TEST(RoadCrash, TheCarDrivesItselfRoundTheLoopAndFallsWithExtraGravityInTheAir) {
  CrashSession s("TIME_ATTACK 5");  // nothing on the road to run into
  RoadCrash::PlayerCar* car = s.Car();
  ASSERT_NE(car, nullptr);
  s.FramesUntil(3, [] { return false; });
  EXPECT_FLOAT_EQ(car->accelInput, 1);  // starting from rest
  EXPECT_FLOAT_EQ(car->groundPercent, 1);
  car->SetOffsetX(1.5f);
  s.FramesUntil(110, [] { return false; });  // along the first straight
  const Vector3 v = car->GetVelocity();
  EXPECT_NEAR(v.Magnitude(), car->topSpeed, 0.5f);
  int id = car->waypointId;
  float forward = 0, right = 0;
  car->waypointPath->GetWaypointData(car->BodyPosition(), id, forward, right);
  EXPECT_NEAR(right, 1.5f, 0.3f);  // on its line
  // Lift it well above the road.
  car->SetPosition(car->BodyPosition() + Vector3{0, 6, 0});
  car->SetVelocity({v.x, 0, v.z});
  s.session->Frame();
  EXPECT_FLOAT_EQ(car->groundPercent, 0);
  // Ten frames of flight (a sixth of a second): gravity and as much again (addedGravity 1).
  const double t0 = s.E().GetTime().time;
  const float vy0 = car->GetVelocity().y;
  s.FramesUntil(10, [] { return false; });
  const float t = static_cast<float>(s.E().GetTime().time - t0);
  EXPECT_FLOAT_EQ(car->groundPercent, 0);
  EXPECT_NEAR(car->GetVelocity().y - vy0, -9.81f * 2 * t, 9.81f * 2 * 0.05f);
}

TEST(RoadCrash, ShippedLevelsFromTheFirstToTheHardestAreWonByTheBot) {
  TestSupport::ExpectBotWins({"RoadCrash_01", "RoadCrash_11", "RoadCrash_17"}, 6000, 3);
}

// The game reads a level text with the track model's reader, as `levels check` does: a text the
// tools refuse, the game refuses with the same message.
TEST(RoadCrash, TheGameRefusesWhatTheToolsRefuseWithTheSameMessage) {
  TestSupport::ExpectRefusedAlike("RoadCrash", {
      {"LAPS 3", "token 0 'LAPS': expected a game mode (CHASE, HIT or TIME_ATTACK)"},
      {"CHASE", "token 1: expected the number of rivals, but the data ends here"},
      {"HIT 41", "token 1 '41': expected an integer from 1 to 40 for the number of obstacles"},
      {"TIME_ATTACK 2 x", "token 2 'x': expected the data to end here"},
  });
}

// Two waypoints in one place are refused when the track is built, naming the waypoint, rather
// than giving the cars a direction of length 0.
TEST(RoadCrash, ATrackWithCoincidentWaypointsIsAContentErrorWhenItIsBuilt) {
  CrashSession s("HIT 1");
  GameObject* root = s.E().CreateGameObject("Waypoints");
  for (Vector3 p : {Vector3{0, 0, 0}, Vector3{0, 0, 20}, Vector3{0, 0, 20}, Vector3{10, 0, 0}})
    s.E().CreateGameObject("Waypoint", root)->SetPosition(p);
  GameObject* o = s.E().CreateGameObject("Path");
  o->SetActive(false);
  auto* path = o->AddComponent<RoadCrash::WaypointPath>();
  path->waypointRoot = root;
  try {
    o->SetActive(true);  // built when created
    ADD_FAILURE() << "a track with two waypoints in one place was built";
  } catch (const ContentError& e) {
    EXPECT_NE(std::string(e.what()).find("waypoint 1 lies on waypoint 2 (a direction of length 0)"), std::string::npos)
        << e.what();
  }
}

// The authoring generators replace their object's children by the waypoints, each facing the next.
TEST(RoadCrash, AGeneratorsWaypointsMakeATrackTheGameDrives) {
  CrashSession s("HIT 1");
  GameObject* o = s.E().CreateGameObject("Ring");
  s.E().CreateGameObject("Stale", o);
  auto* ring = o->AddComponent<RoadCrash::CircleWaypointGenerator>();
  ring->radius = 20;
  ring->endAngle = 350;
  ring->numPoints = 36;
  ring->Generate();
  ASSERT_EQ(o->GetChildren().size(), 36u);
  const Vector3 first = o->GetChildren()[0]->GetPosition(), second = o->GetChildren()[1]->GetPosition();
  const Vector3 facing = o->GetChildren()[0]->Forward();
  EXPECT_GT(Vector3::Dot(facing, (second - first).Normalized()), 0.999f);
  GameObject* p = s.E().CreateGameObject("Path");
  p->SetActive(false);
  auto* path = p->AddComponent<RoadCrash::WaypointPath>();
  path->waypointRoot = o;
  p->SetActive(true);
  EXPECT_EQ(path->numWaypoints, 36);
  EXPECT_NEAR(path->GetTotalDistance(), 2 * PI * 20, 1.0f);
}
