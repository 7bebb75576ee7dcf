// CarHill played in the headless engine: levels from data texts and shipped levels, driven by
// the same pointer input a player uses.
#include <gtest/gtest.h>

#include "app/Play.h"
#include "minigames/CarHill/CarHill.h"
#include "tests/support/Levels.h"
#include "tests/support/RecordedSounds.h"
#include "tests/support/TestSupport.h"

using namespace Platform;

namespace {
// A session on one CarHill data text, driven frame by frame.
struct HillSession : TestSupport::LevelTextSession {
  TestSupport::RecordedSounds sounds;
  explicit HillSession(const std::string& text, bool autoplay = false, uint64_t seed = 3,
                       const std::string& scene = "CarHill")
      : LevelTextSession(scene, text, autoplay, seed) {
    E().SetService<Services::ISound>(&sounds);
  }
  ~HillSession() { E().SetService<Services::ISound>(nullptr); }
  CarHill::Level* Level() { return RunningLevel<CarHill::Level>(); }
  CarHill::Car* Car() { return Level() ? Level()->car.Get() : nullptr; }
};
}  // namespace

TEST(CarHill, TheCarRunsByItselfOnTheGroundAndCountsTheDistanceItCovers) {
  HillSession s("none 5000");
  CarHill::Level* l = s.Level();
  ASSERT_NE(l, nullptr);
  CarHill::Car* car = s.Car();
  ASSERT_NE(car, nullptr);
  const float startZ = car->GetPosition().z;
  ASSERT_TRUE(s.FramesUntil(60, [&] { return car->IsOnGround(); }));
  s.Frames(120);  // two seconds untouched
  const float travelled = car->GetPosition().z - startZ;
  EXPECT_GT(travelled, 1.5f * car->minSpeed);
  EXPECT_FLOAT_EQ(car->runSpeed, car->minSpeed);
  EXPECT_GE(l->curDistance, travelled * 0.99f);  // weighed by height, never below one
  EXPECT_EQ(l->state, CarHill::Level::State::RUN);
}

// A car brought to rest has no direction to follow; it must set off forward again, or the level
// could never be finished.
TEST(CarHill, ACarBroughtToRestOnTheGroundSetsOffForwardAgain) {
  HillSession s("none 5000");
  CarHill::Car* car = s.Car();
  ASSERT_NE(car, nullptr);
  ASSERT_TRUE(s.FramesUntil(60, [&] { return car->IsOnGround(); }));
  car->body->SetVelocity({0, 0, 0});
  const float z = car->GetPosition().z;
  const float distance = s.Level()->curDistance;
  s.Frames(60);
  EXPECT_GT(car->GetPosition().z - z, 0.5f * car->minSpeed);
  EXPECT_GT(s.Level()->curDistance, distance + 0.5f * car->minSpeed);
}

TEST(CarHill, HoldingOnTheGroundGainsSpeedAndLettingGoLetsItFallBack) {
  HillSession s("none 5000");
  CarHill::Car* car = s.Car();
  ASSERT_NE(car, nullptr);
  s.Press();
  s.Frames(180);
  EXPECT_TRUE(s.Level()->IsPressing());
  const float held = car->runSpeed;
  EXPECT_GT(held, car->minSpeed + 1);
  s.Release();
  s.Frames(600);
  EXPECT_FALSE(s.Level()->IsPressing());
  EXPECT_LT(car->runSpeed, held);
}

// The car's landing as its ground detector reports it: the zone it is in and the press decide.
TEST(CarHill, AHardLandingBoostsOnABoostZoneWhilePressingAndResetsWithoutAPress) {
  HillSession s("none 5000");
  CarHill::Car* car = s.Car();
  ASSERT_NE(car, nullptr);
  s.Frames(5);
  auto land = [&](float flyVelY, bool boost) {
    const int ground = car->groundCount;
    car->groundCount = 0;
    car->flyVelY = flyVelY;
    car->isInBoostZone = boost;
    car->runSpeed = 20;
    car->OnGroundEnter();
    car->groundCount = ground;
    return car->runSpeed;
  };
  s.Press();
  s.Frames(1);
  EXPECT_FLOAT_EQ(land(-30, true), 20 + car->boostSpeed);
  EXPECT_FLOAT_EQ(land(-8, true), 20);
  s.Release();
  s.Frames(1);
  EXPECT_FLOAT_EQ(land(-30, false), car->minSpeed);
  EXPECT_FLOAT_EQ(land(-8, false), 20);
}

TEST(CarHill, OnTheHillsTheCarTakesOffLandsAndCrossesBoostZones) {
  HillSession s("none 5000", true);
  CarHill::Car* car = s.Car();
  ASSERT_NE(car, nullptr);
  bool flew = false, landed = false, boost = false;
  s.Frames(30);
  s.sounds.played.clear();
  for (int i = 0; i < 900; ++i) {
    s.Frames(1);
    if (!car->IsOnGround()) flew = true;
    else if (flew) landed = true;
    boost = boost || car->isInBoostZone;
  }
  EXPECT_TRUE(flew);
  EXPECT_TRUE(landed);
  EXPECT_TRUE(boost);
  // A take-off whooshes, a landing thuds.
  EXPECT_GE(s.sounds.Count("SWIPE"), 1);
  EXPECT_GE(s.sounds.Count("IMPACT"), 1);
  EXPECT_GT(car->runSpeed, car->minSpeed);  // the bot held on the way
}

TEST(CarHill, ThePatchBehindTheCarMovesToTheFrontOfTheTerrain) {
  HillSession s("none 5000");
  CarHill::Level* l = s.Level();
  ASSERT_NE(l, nullptr);
  ASSERT_EQ(static_cast<int>(l->terrainPatches.size()), l->patchCount);
  GameObject* first = l->terrainPatches.front().Get();
  EXPECT_FLOAT_EQ(first->GetPosition().z, 0);
  ASSERT_TRUE(s.FramesUntil(1200, [&] { return s.Car()->GetPosition().z > CarHill::Level::UNSPAWN_OFFSET_Z; }));
  s.Frames(1);
  EXPECT_EQ(l->startPatchId, 1);
  EXPECT_EQ(l->terrainPatches.back().Get(), first);
  EXPECT_FLOAT_EQ(first->GetPosition().z, l->terrainPatchOffset * static_cast<float>(l->patchCount));
  for (int i = 1; i < l->patchCount; ++i)
    EXPECT_FLOAT_EQ(l->terrainPatches[static_cast<size_t>(i)]->GetPosition().z,
                    l->terrainPatches[static_cast<size_t>(i) - 1]->GetPosition().z + l->terrainPatchOffset);
}

TEST(CarHill, ATouchSatisfiesTheTapWaitInItsFrameAndTheFlagIsGoneAfterIt) {
  HillSession s("CarHill_1 5000");
  CarHill::Level* l = s.Level();
  ASSERT_TRUE(l && l->tutorial);
  ASSERT_TRUE(s.FramesUntil(600, [&] {
    return dynamic_cast<CarHill::TutorialWaitTapCommand*>(l->tutorial->waitCommand.get()) != nullptr;
  }));
  s.Frames(30);
  EXPECT_TRUE(l->tutorial->waitCommand);  // nothing happens without a touch
  s.Press();
  s.Frames(1);
  EXPECT_FALSE(l->tutorial->waitCommand);
  EXPECT_FALSE(l->HasTouched());
  EXPECT_TRUE(l->IsPressing());
}

TEST(CarHill, ReachingTheTargetLetsTheCarDriveOnForASecondAndWins) {
  HillSession s("none 40");
  CarHill::Level* l = s.Level();
  ASSERT_NE(l, nullptr);
  ASSERT_TRUE(s.FramesUntil(600, [&] { return l->state == CarHill::Level::State::WAIT_WIN; }));
  EXPECT_GT(l->curDistance, 40);
  EXPECT_FALSE(l->gameCamera->car);  // the camera stays where it was
  EXPECT_TRUE(l->IsPressing());      // and the car accelerates by itself
  const int frames = s.session->FramesRun();
  s.Frames(200);
  ASSERT_EQ(s.session->Results().size(), 1u);
  EXPECT_TRUE(s.session->Results()[0].won);
  EXPECT_NEAR(s.session->FramesRun() - frames, 60, 3);
}

TEST(CarHill, EverySceneRunsItsCarAndTheShippedLevelsAreWonByTheBot) {
  for (const char* scene : {"CarHillDesert", "CarHillSnow"}) {
    HillSession s("none 5000", false, 3, scene);
    ASSERT_TRUE(s.Car()) << scene;
    s.Frames(60);
    EXPECT_GT(s.Car()->GetPosition().z, 10) << scene;
  }
  TestSupport::ExpectBotWins({"CarHill_01", "CarHill_12", "CarHill_24"}, 20000, 7);
}

// The game reads a level text with the model's reader, as `levels check` does: a text the tools
// refuse, the game refuses with the same message.
TEST(CarHill, TheGameRefusesWhatTheToolsRefuseWithTheSameMessage) {
  TestSupport::ExpectRefusedAlike("CarHill", {
      {"none", "token 1: expected the target distance, but the data ends here"},
      {"none 0", "token 1 '0': expected a decimal number from 1 to 100000 for the target distance"},
      {"none 300 7", "token 2 '7': expected the data to end here"},
  });
}
