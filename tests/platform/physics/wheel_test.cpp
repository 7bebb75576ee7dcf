/*
 * Drives a four-wheeled car on a flat road in whole fixed steps and checks its suspension, drive,
 * brakes and steering, then compares the end states of two runs of a mixed scene. Each test builds
 * its own Road, which owns the engine, and creates the Car inside it; the Car is declared later,
 * so it is destroyed before that engine. Controls are set between calls to Steps, and the checks
 * read what the following steps made of them.
 */
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "tests/platform/physics/TestCar.h"
#include "tests/support/TestSupport.h"

using namespace Platform;

namespace {

using Car = TestSupport::Car;

struct Road {
  TestSupport::TestEngine t;
  Road() {
    GameObject* g = t->CreateGameObject("road");
    // The box is 1 high, so its top lies at y = 0 and heights in the tests are heights above the
    // road.
    g->localPosition = {0, -0.5f, 0};
    g->AddComponent<BoxCollider>()->size = {40, 1, 400};
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) t->Step(t->FixedDeltaTime());
  }
};

TEST(Wheels, ACarRestsOnItsSuspensionDrivesAndBrakes) {
  Road r;
  Car car(*r.t.engine, {0, 1.0f, 0});
  r.Steps(150);
  // Resting: each wheel carries a quarter of the weight, m g / 4 = spring × compression.
  float compression = 1000 * 9.81f / 4 / car.wheels[0]->spring;
  for (auto* w : car.wheels) {
    ASSERT_TRUE(w->IsGrounded());
    EXPECT_NEAR(w->SuspensionLength(), w->suspensionDistance - compression, 0.02f);
  }
  EXPECT_NEAR(car.body->GetVelocity().Magnitude(), 0, 0.05f);
  Vector3 pos;
  Quaternion rot;
  car.wheels[0]->GetWorldPose(pos, rot);
  EXPECT_NEAR(pos.y, car.wheels[0]->radius, 0.02f);  // the wheel stands on the road
  WheelHit hit;
  ASSERT_TRUE(car.wheels[0]->GetGroundHit(hit));
  EXPECT_EQ(hit.collider->GetGameObject()->name, "road");
  EXPECT_NEAR(hit.force, 1000 * 9.81f / 4, 150);

  // Taken before the motor starts, so settling on the springs does not count as distance driven.
  float z0 = car.root->GetPosition().z;
  car.Motor(300);
  r.Steps(100);  // 2 s
  float speed = car.body->GetVelocity().z;
  EXPECT_GT(speed, 3);  // a = 4 × 300 / 0.35 / 1000 ≈ 3.4 units/s²
  EXPECT_GT(car.root->GetPosition().z, z0 + 3);
  EXPECT_NEAR(car.body->GetVelocity().x, 0, 0.05f);  // straight ahead
  EXPECT_GT(car.wheels[0]->Rpm(), 10);

  // The drive is cut first, so the brakes have only the car's motion to stop.
  car.Motor(0);
  car.Brake(1500);
  r.Steps(150);
  EXPECT_NEAR(car.body->GetVelocity().Magnitude(), 0, 0.05f);
}

TEST(Wheels, SteeringTurnsTheCar) {
  Road r;
  Car car(*r.t.engine, {0, 1.0f, 0});
  r.Steps(50);
  car.Motor(300);
  car.wheels[0]->steerAngle = car.wheels[1]->steerAngle = 20;
  r.Steps(150);
  EXPECT_GT(car.root->GetPosition().x, 0.5f);  // positive steering turns right (+x)
  EXPECT_GT(car.root->GetRotation().EulerAngles().y, 5);
}

TEST(Wheels, InTheAirAWheelHangsAtFullTravelAndSpinsUpWithTheMotor) {
  Road r;
  Car car(*r.t.engine, {0, 5, 0});
  // With gravity, the 11 steps (0.22 s) would leave the car falling at about 2 units/s, and the
  // closing velocity check would fail.
  car.body->useGravity = false;
  r.Steps(1);
  car.body->ApplySettings();
  car.Motor(50);
  r.Steps(10);
  for (auto* w : car.wheels) {
    WheelHit hit;
    EXPECT_FALSE(w->IsGrounded());
    EXPECT_FALSE(w->GetGroundHit(hit));
    EXPECT_NEAR(w->SuspensionLength(), w->suspensionDistance, 1e-5f);
    Vector3 p;
    Quaternion q;
    w->GetWorldPose(p, q);
    EXPECT_NEAR(p.y, w->GetGameObject()->GetPosition().y - w->suspensionDistance, 1e-4f);
    EXPECT_GT(w->Rpm(), 0);
  }
  EXPECT_NEAR(car.body->GetVelocity().Magnitude(), 0, 1e-4f);  // a wheel in the air pushes nothing
}

// Stacked, colliding and wheeled bodies stepped in a fresh engine; returns the state hash.
uint64_t RunScene() {
  Road r;
  for (int i = 0; i < 5; ++i) {
    GameObject* b = r.t->CreateGameObject("crate");
    b->localPosition = {5, 0.5f + 1.01f * float(i), 10};
    b->AddComponent<BoxCollider>();
    b->AddComponent<Rigidbody>();
  }
  GameObject* ball = r.t->CreateGameObject("ball");
  // The ball lies between car and crates on x = 5, so its push along +z sends it at the stack,
  // with the car following.
  ball->localPosition = {5, 3, 0};
  ball->AddComponent<SphereCollider>();
  ball->AddComponent<Rigidbody>()->mass = 5;
  Car car(*r.t.engine, {5, 1, -6});
  r.Steps(10);
  ball->GetComponent<Rigidbody>()->AddForce({0, 0, 12}, ForceMode::VELOCITY_CHANGE);
  car.Motor(400);
  car.wheels[0]->steerAngle = 3;
  r.Steps(200);
  return r.t->GetPhysicsScene().StateHash();
}

TEST(Determinism, TheSameSceneGivesTheSameStateTwice) {
  // Both runs share one process, so state leaking from the first engine into the second can show
  // up as a different hash.
  uint64_t first = RunScene();
  EXPECT_EQ(first, RunScene());
}

}  // namespace
