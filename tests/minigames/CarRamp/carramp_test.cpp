// CarRamp played in the headless engine: levels from data texts and shipped levels, driven by
// the same pointer input a player uses.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/Play.h"
#include "minigames/CarRamp/CarRamp.h"
#include "app/LevelsTool.h"
#include "tests/app/Run.h"
#include "ui/hud/HUDView.h"
#include "tests/support/Levels.h"
#include "tests/support/TestSupport.h"

using namespace Platform;
using CarRamp::Car;

namespace {
// A session on one CarRamp data text, driven frame by frame.
struct RampSession : TestSupport::LevelTextSession {
  TestSupport::RecordedSounds sounds;
  explicit RampSession(const std::string& text, const std::string& scene = "CarRamp", uint64_t seed = 3)
      : LevelTextSession(scene, text, false, seed) {
    E().SetService<Services::ISound>(&sounds);
  }
  ~RampSession() { E().SetService<Services::ISound>(nullptr); }
  CarRamp::Level* Level() { return RunningLevel<CarRamp::Level>(); }
  Car* TheCar() { return Level() ? Level()->car.Get() : nullptr; }
  Vector2 Middle() { return E().ScreenSize() * 0.5f; }
  void Press() { E().GetInput().Press(Middle()); }
  void Release() { E().GetInput().Release(Middle()); }
  bool Won() { return !session->Results().empty() && session->Results()[0].won; }
  float MotorTorque() {
    float t = 0;
    for (auto& w : TheCar()->motorWheels) t += w.Get()->motorTorque;
    return t;
  }
};
}  // namespace

// With automatic adoption on (as the scenes have it), the car the level spawns before the base
// begin is among the scene's items: it is still one item, driven once a step.
TEST(CarRamp, TheSpawnedCarIsOneItemAndDrivenOnceAStep) {
  RampSession s("40 2.0");
  ASSERT_TRUE(s.Level());
  ASSERT_TRUE(s.Level()->autoAddLevelItems);
  Car* car = s.TheCar();
  ASSERT_TRUE(car);
  int listed = 0;
  for (auto& h : s.Level()->levelItems) listed += h.Get() == car ? 1 : 0;
  EXPECT_EQ(listed, 1);
  // Driven once a step: from rest the car gains what one push of runForce and the motor give a
  // step, not two.
  s.Press();
  s.Frames(1);
  Rigidbody* rb = car->body.Get();
  float motorPush = 0;  // units/s² from the motor torque on the flat
  for (auto& w : car->motorWheels) motorPush += car->motorSpeed / w.Get()->radius / rb->mass;
  const float expected = car->runForce + motorPush;
  const float before = rb->GetVelocity().z;
  const int steps = 25;
  for (int i = 0; i < steps; ++i) s.E().Step(0.02f);
  const float gained = (rb->GetVelocity().z - before) / (steps * 0.02f);
  EXPECT_LT(gained, expected * 1.3f) << "the car is pushed more than once a step";
  EXPECT_GT(gained, expected * 0.7f);
}

TEST(CarRamp, HoldingOnTheRunUpRunsTheEngineAndMotorAndReleasingStopsThem) {
  RampSession s("40 2.0");
  Car* car = s.TheCar();
  ASSERT_TRUE(car);
  EXPECT_FALSE(car->isEngineOn);
  s.Press();
  s.Frames(10);
  EXPECT_TRUE(car->isEngineOn);
  EXPECT_FLOAT_EQ(s.MotorTorque(), car->motorSpeed * static_cast<float>(car->motorWheels.size()));
  EXPECT_GT(car->GetForwardSpeed(), 1);
  s.Release();
  s.Frames(3);
  EXPECT_FALSE(car->isEngineOn);
  EXPECT_EQ(s.MotorTorque(), 0);
  s.Press();
  s.Frames(3);
  EXPECT_TRUE(car->isEngineOn);
  EXPECT_GT(s.MotorTorque(), 0);
  EXPECT_EQ(car->state, Car::State::RUN);
}

TEST(CarRamp, TakingOffKeepsTheDirectionAtTheJumpSpeedAndStopsTheMotor) {
  RampSession s("40 2.0");
  s.Frames(1);  // the car's body joins the physics at the step after its spawn
  Car* car = s.TheCar();
  ASSERT_TRUE(car);
  Rigidbody* rb = car->body.Get();
  rb->SetVelocity({0, 18, 24});  // 30 units a second
  car->NotifyFly();
  EXPECT_EQ(car->state, Car::State::FLY);
  const Vector3 v = rb->GetVelocity();
  EXPECT_NEAR(v.Magnitude(), Car::MAX_JUMP_SPEED, 1e-3);
  EXPECT_NEAR(v.y / v.z, 18.0f / 24.0f, 1e-4);
  EXPECT_EQ(s.MotorTorque(), 0);
  EXPECT_EQ(s.sounds.Count("SWIPE"), 1);
  car->NotifyFly();  // only from RUN
  EXPECT_EQ(s.sounds.Count("SWIPE"), 1);
}

// A whole jump: off the ramp by the fly detector, the boost spent only while pressing in the
// air, the first landing, bounces that only sound, the win once the car rests, and a distance
// that never shrinks.
TEST(CarRamp, TheBoostIsSpentOnlyWhilePressingInTheAirAndTheRestAfterLandingWins) {
  RampSession s("60 2.0");
  Car* car = s.TheCar();
  ASSERT_TRUE(car);
  EXPECT_FLOAT_EQ(car->startBoostTime, 2.0f);
  s.Press();
  ASSERT_TRUE(s.FramesUntil(900, [&] { return car->state != Car::State::RUN; })) << "no take-off";
  EXPECT_EQ(car->state, Car::State::FLY);
  EXPECT_NEAR(car->GetPosition().z, 0, 2.5);  // at the lip
  EXPECT_GT(car->boostTime, 1.9f);            // nothing spent on the run-up, a frame's worth since
  const float atLip = car->boostTime;
  s.Release();
  s.Frames(10);
  EXPECT_FLOAT_EQ(car->boostTime, atLip);
  EXPECT_FALSE(car->HasThruster());
  s.Press();
  s.Frames(15);
  ASSERT_EQ(car->state, Car::State::FLY);
  EXPECT_TRUE(car->HasThruster());
  EXPECT_NEAR(car->boostTime, atLip - 15.0f / 60, 0.05);
  s.Release();
  bool shrank = false;
  int shown = 0;
  ASSERT_TRUE(s.FramesUntil(3000, [&] {
    if (CarRamp::Level* l = s.Level()) {
      shrank = shrank || l->curDistance < shown;
      shown = l->curDistance;
    }
    return s.Won();
  })) << "not won";
  EXPECT_FALSE(shrank);
  EXPECT_GT(shown, 25);
  EXPECT_EQ(s.sounds.Count("SFX_CRASH"), 1);  // the first landing only
  // Bounces sound as impacts, a few of them, not one a step of the roll.
  EXPECT_LE(s.sounds.Count("IMPACT"), 8) << s.sounds.Count("IMPACT");
  EXPECT_EQ(car->state, Car::State::END);
  EXPECT_LT(car->body.Get()->GetVelocity().Magnitude(), Car::STOP_SPEED);
}

// The HUD's secondary bar shows the share of the boost left: full at the start, falling while
// the thrusters fire, empty once spent; the information line shows the metres.
TEST(CarRamp, AnEmptiedBoostStaysEmptyOnTheBarAndTheCarStillFlies) {
  RampSession s("60 0.6", "CarRampHarbour");
  Car* car = s.TheCar();
  auto* hud = dynamic_cast<HUDView*>(Services::Get<Services::IHUD>());
  ASSERT_TRUE(car && hud);
  ProgressBar* bar = hud->secondaryProgressBar.Get();
  ASSERT_TRUE(bar);
  EXPECT_TRUE(bar->GetGameObject()->IsActiveInHierarchy());
  EXPECT_FLOAT_EQ(bar->GetFill(), 1);
  s.Press();
  ASSERT_TRUE(s.FramesUntil(900, [&] { return car->state == Car::State::FLY; }));
  s.Frames(12);
  EXPECT_NEAR(bar->GetFill(), car->boostTime / car->startBoostTime, 0.02);
  EXPECT_LT(bar->GetFill(), 0.9f);
  s.Frames(40);  // held in the air past the budget
  EXPECT_LE(car->boostTime, 0);
  EXPECT_FALSE(car->HasThruster());
  EXPECT_FLOAT_EQ(bar->GetFill(), 0);
  const float left = car->boostTime;
  s.Frames(10);
  EXPECT_EQ(car->boostTime, left);
  EXPECT_FLOAT_EQ(bar->GetFill(), 0);
  EXPECT_EQ(car->state, Car::State::FLY);
  EXPECT_EQ(hud->infoText.Get()->text, std::to_string(s.Level()->curDistance) + "m");
}

TEST(CarRamp, TheFlyCameraIsLiveInTheAirAndShakesWhileTheThrustersFire) {
  RampSession s("60 2.0", "CarRampDesert");
  Car* car = s.TheCar();
  CarRamp::GameCamera* cam = s.Level()->gameCamera.Get();
  ASSERT_TRUE(car && cam);
  VirtualCamera* fly = cam->flyCamera.Get();
  CameraShake* shake = cam->flyCameraNoise.Get();
  ASSERT_TRUE(fly && shake);
  EXPECT_EQ(fly->follow.Get(), car->GetGameObject());
  s.Press();
  s.Frames(5);
  EXPECT_EQ(fly->priority, CarRamp::GameCamera::LOW_PRIORITY);
  EXPECT_FALSE(shake->IsShaking());
  ASSERT_TRUE(s.FramesUntil(900, [&] { return car->HasThruster(); }));
  s.Frames(1);
  EXPECT_EQ(fly->priority, CarRamp::GameCamera::HIGH_PRIORITY);
  EXPECT_TRUE(shake->IsShaking());
  s.Release();
  s.Frames(2);
  EXPECT_FALSE(shake->IsShaking());
}

// The bot plays through pointer input only: the first, a middle and the hardest level, each in
// its own scene.
TEST(CarRamp, TheBotWinsShippedLevelsInEveryScene) {
  TestSupport::ExpectBotWins({"CarRamp_01", "CarRamp_12", "CarRamp_24"}, 6000, 4);
}

// The game reads a level text with the model's reader, as `levels check` does.
TEST(CarRamp, TheGameRefusesWhatTheToolsRefuseWithTheSameMessage) {
  TestSupport::ExpectRefusedAlike("CarRamp", {
      {"40 2 7", "token 2 '7': expected the data to end here"},
      {"40", "token 1: expected boost seconds, but the data ends here"},
      {"0 2", "token 0 '0': expected an integer from 1 to 1000 for target distance in metres"},
      {"40 99", "token 1 '99': expected a decimal number from 0 to 30 for boost seconds"},
  });
}

// `levels check` reads the shipped levels' scenes and prints the measure the set rises in;
// `levels generate` refuses a target no jump of that scene reaches.
TEST(CarRamp, TheCheckerPrintsTheShareOfTheBestJumpAndTheGeneratorRefusesAnOutOfReachTarget) {
  const TestSupport::Outcome check = TestSupport::Run(App::RunLevels, {"check", "--levels", "CarRamp_01,CarRamp_12,CarRamp_24"});
  EXPECT_EQ(check.code, 0) << check.out << check.err;
  EXPECT_NE(check.out.find("CarRamp_01: ok, target share of the best jump (%) 50"), std::string::npos) << check.out;
  EXPECT_NE(check.out.find("scene \"CarRampHarbour\""), std::string::npos) << check.out;
  const TestSupport::Outcome far =
      TestSupport::Run(App::RunLevels, {"generate", "--game", "CarRamp", "--scene", "CarRampHarbour", "--target", "500",
                                        "--boost", "1"});
  EXPECT_NE(far.code, 0);
  EXPECT_NE((far.out + far.err).find("the target lies beyond the best jump"), std::string::npos) << far.out << far.err;
  const TestSupport::Outcome made =
      TestSupport::Run(App::RunLevels, {"generate", "--game", "CarRamp", "--target", "30", "--boost", "2.5"});
  EXPECT_EQ(made.code, 0) << made.err;
  EXPECT_NE(made.out.find("30 2.5"), std::string::npos) << made.out;
}
