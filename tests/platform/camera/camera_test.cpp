/*
 * Checks that virtual cameras steer the one real camera through a CameraBrain. Shots only describe
 * where a camera should be; each frame the brain picks the live one by priority, blends from the
 * previous shot and moves the camera object, and a CameraShake adds its offset on top. The tests
 * change priorities or targets, step whole frames and read the camera object's position.
 * SmoothDamp, the easing function, is also tested by itself.
 */
#include <gtest/gtest.h>

#include "platform/camera/CameraRig.h"
#include "platform/engine/Engine.h"
#include "tests/support/TestSupport.h"

using namespace Platform;

namespace {

struct Rig {
  TestSupport::TestEngine t;
  GameObject* camObj;
  CameraBrain* brain;
  Rig() {
    camObj = t->CreateGameObject("camera");
    camObj->AddComponent<Camera>();
    brain = camObj->AddComponent<CameraBrain>();
    // One second makes blend progress easy to read: half a second of frames is half the blend.
    brain->blendTime = 1;
  }
  VirtualCamera* Shot(const std::string& name, Vector3 at, int priority) {
    GameObject* o = t->CreateGameObject(name);
    o->localPosition = at;
    auto* v = o->AddComponent<VirtualCamera>();
    v->priority = priority;
    return v;
  }
  // Rounds to whole frames, so a float product slightly under a whole number does not lose one:
  // 0.1 s is 6 frames.
  void Seconds(float s) { t->StepFrames(int(std::lround(s * 60))); }
};

TEST(CameraRig, TheHighestPriorityIsLiveAndAChangeBlendsOverTheBlendTime) {
  Rig r;
  VirtualCamera* a = r.Shot("a", {0, 0, 0}, 10);
  VirtualCamera* b = r.Shot("b", {10, 0, 0}, 5);
  r.Seconds(0.1f);
  EXPECT_EQ(r.brain->LiveCamera(), a);
  EXPECT_NEAR(r.camObj->GetPosition().x, 0, 1e-4f);  // the first shot cuts
  b->priority = 20;
  r.Seconds(0.5f);
  EXPECT_EQ(r.brain->LiveCamera(), b);
  EXPECT_TRUE(r.brain->IsBlending());
  float mid = r.camObj->GetPosition().x;
  // Wide limits on purpose: halfway through the time the camera must be well under way, but the
  // easing curve is left open.
  EXPECT_GT(mid, 2);
  EXPECT_LT(mid, 8);
  // 1.1 s after the change, past the one-second blend.
  r.Seconds(0.6f);
  EXPECT_FALSE(r.brain->IsBlending());
  EXPECT_NEAR(r.camObj->GetPosition().x, 10, 1e-4f);
  // A tie goes to the one activated last.
  a->priority = 20;
  // Switching it off and on makes it the latest activated. Raising its priority to match b's does
  // not touch the activation order.
  a->GetGameObject()->SetActive(false);
  a->GetGameObject()->SetActive(true);
  r.Seconds(0.1f);
  EXPECT_EQ(r.brain->LiveCamera(), a);
}

TEST(CameraRig, FollowAndLookAtCatchUpWithoutOvershoot) {
  Rig r;
  GameObject* car = r.t->CreateGameObject("car");
  VirtualCamera* v = r.Shot("chase", {0, 0, 0}, 10);
  v->follow = car;
  v->lookAt = car;
  v->followOffset = {0, 2, -6};
  v->followDamping = 0.3f;
  r.Seconds(0.1f);
  // With 0.3 s of damping, arriving within 0.1 s shows that the first shot is placed at its offset
  // instead of easing in from the origin.
  EXPECT_NEAR(r.camObj->GetPosition().z, -6, 1e-3f);
  // The car jumps 10 ahead, so the camera's goal becomes 10 - 6 = 4, reached within the 2 s
  // stepped below.
  car->localPosition = {0, 0, 10};
  float last = r.camObj->GetPosition().z, maxZ = last;
  for (int i = 0; i < 120; ++i) {
    r.t->StepFrames(1);
    maxZ = std::max(maxZ, r.camObj->GetPosition().z);
  }
  EXPECT_NEAR(r.camObj->GetPosition().z, 4, 0.01f);
  EXPECT_LE(maxZ, 4 + 1e-3f);  // critically damped: no overshoot
  // The camera settles 6 behind and 2 above the car, so its forward is about (0, -0.32, 0.95).
  Vector3 fwd = r.camObj->GetRotation() * Vector3{0, 0, 1};
  EXPECT_GT(fwd.z, 0.9f);  // looking at the car ahead
  EXPECT_LT(fwd.y, 0);     // and down at it
}

TEST(CameraRig, AShakeOffsetsTheCameraAndDecaysToZero) {
  Rig r;
  r.Shot("a", {0, 0, 0}, 10);
  auto* shake = r.camObj->AddComponent<CameraShake>();
  r.Seconds(0.1f);
  shake->Shake(0.5f, 0.5f);
  float most = 0;
  for (int i = 0; i < 20; ++i) {
    r.t->StepFrames(1);
    most = std::max(most, r.camObj->GetPosition().Magnitude());
    // Strength bounds each axis, so the length can reach 0.5 * sqrt(3); 1.74 is just above that
    // root.
    EXPECT_LE(shake->Offset().Magnitude(), 0.5f * 1.74f);
  }
  EXPECT_GT(most, 0.05f);
  r.Seconds(0.5f);
  EXPECT_FALSE(shake->IsShaking());
  EXPECT_NEAR(shake->Offset().Magnitude(), 0, 1e-6f);
  // The offset must not build up in the position, or the camera would drift a little with each
  // shake.
  EXPECT_NEAR(r.camObj->GetPosition().Magnitude(), 0, 1e-5f);  // back on the shot exactly
}

TEST(SmoothDamp, ReachesTheTargetWithoutOvershootForAFloat) {
  float x = 0, v = 0;
  float maxX = 0;
  for (int i = 0; i < 200; ++i) {
    // v carries the speed from one call to the next through a reference, so it has to be reset
    // together with x before a new run.
    x = SmoothDamp(x, 1, v, 0.1f, 1 / 60.0f);
    maxX = std::max(maxX, x);
  }
  EXPECT_NEAR(x, 1, 1e-4f);
  EXPECT_LE(maxX, 1);
  x = 0;
  v = 0;
  for (int i = 0; i < 6; ++i) x = SmoothDamp(x, 1, v, 0.1f, 1 / 60.0f);
  EXPECT_GT(x, 0.1f);  // 0.1 s in: well on the way
  EXPECT_LT(x, 0.9f);
}

}  // namespace

namespace {

TEST(CameraRig, ContentAuthorsTheRig) {
  // The template below names its components as strings, so their types have to be registered
  // before it is instantiated.
  RegisterCameraComponents();
  Rig r;
  ObjectTemplate t;
  t.path = t.file = "Prefabs/TestRig";
  t.root = Json::parse(R"({"name": "rig", "children": [
      {"id": "target", "name": "target", "position": [0, 0, 5]},
      {"name": "shot", "components": [{"type": "VirtualCamera", "priority": 30, "follow": "#target",
        "lookAt": "#target", "followOffset": [0, 3, -8], "offsetInTargetSpace": false, "lookAtOffset": [0, 1, 0],
        "followDamping": 0, "lookAtDamping": 0, "fieldOfView": 50}]},
      {"name": "shake", "components": [{"type": "CameraShake", "strength": 0.2, "duration": 0.3, "decay": 1,
        "frequency": 10, "playOnEnable": false}]},
      {"name": "brain", "components": [{"type": "CameraBrain", "blendTime": 0.5}]}]})");
  GameObject* rig = r.t->Instantiate(t);
  auto* shot = rig->Find("shot")->GetComponent<VirtualCamera>();
  ASSERT_NE(shot, nullptr);
  // "#target" refers to the id given inside the template and resolves to the object made for it.
  EXPECT_EQ(shot->follow.Get(), rig->Find("target"));
  EXPECT_EQ(rig->Find("brain")->GetComponent<CameraBrain>()->blendTime, 0.5f);
  r.Seconds(0.1f);
  EXPECT_EQ(r.brain->LiveCamera(), shot);  // priority 30 over none
  // The offset is taken along world axes without damping: 5 - 8 = -3.
  EXPECT_NEAR(r.camObj->GetPosition().z, -3, 1e-3f);
  EXPECT_NEAR(r.camObj->GetComponent<Camera>()->fieldOfView, 50, 1e-3f);
}

}  // namespace
