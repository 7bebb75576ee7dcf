/*
 * Checks that the camera's projection and its picking ray undo each other, and that pointer input
 * reaches the right object. Scene3 builds an engine with a camera looking down, a box with a
 * collider and a TouchSurface; tests turn world points into screen points, feed these to the input
 * and step a frame. The Tappable components then hold the events in the order they came.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/Engine.h"
#include "tests/support/TestSupport.h"

using namespace Platform;

namespace {
struct Tappable : Component, IPointerDownHandler, IPointerUpHandler, IDragHandler {
  std::vector<std::string> seen;
  void OnPointerDown(BaseEventData&) override { seen.push_back("down"); }
  void OnPointerUp(BaseEventData&) override { seen.push_back("up"); }
  void OnDrag(BaseEventData&) override { seen.push_back("drag"); }
};

struct Scene3 {
  TestSupport::TestEngine t;
  Camera* cam;
  Tappable* box;
  Tappable* surface;
  Scene3() {
    GameObject* c = t->CreateGameObject("cam");
    c->localPosition = {0, 10, 0};
    c->localRotation = Quaternion::Euler(90, 0, 0);  // looking straight down
    cam = c->AddComponent<Camera>();
    c->AddComponent<PhysicsRaycaster>();
    GameObject* b = t->CreateGameObject("box");
    b->localPosition = {2, 0, 1};
    b->AddComponent<BoxCollider>();
    box = b->AddComponent<Tappable>();
    GameObject* s = t->CreateGameObject("surface");
    s->AddComponent<TouchSurface>();
    surface = s->AddComponent<Tappable>();
  }
  Vector2 ScreenOf(Vector3 w) {
    Vector3 p = cam->WorldToScreenPoint(w);
    return {p.x, p.y};
  }
};
}  // namespace

TEST(Input, ProjectionAndPickingRayAgree) {
  Scene3 s;
  Vector3 w{2, 0, 1};
  Vector2 screen = s.ScreenOf(w);
  Ray r = s.cam->ScreenPointToRay(screen);
  // Finds where the ray meets the ground plane y = 0, from origin.y + t * direction.y = 0. From
  // height 10 with direction.y = -1, t is 10.
  float t = -r.origin.y / r.direction.y;
  Vector3 back = r.GetPoint(t);
  EXPECT_NEAR(back.x, 2, 1e-3);
  EXPECT_NEAR(back.z, 1, 1e-3);
  EXPECT_NEAR(s.cam->WorldToScreenPoint({0, 0, 0}).x, 360, 1e-2);
}

TEST(Input, ProjectionFollowsACameraThatMovesOrChangesWithinAFrame) {
  Scene3 s;
  Vector3 w{2, 0, 1};
  Vector2 before = s.ScreenOf(w);
  // No frame is stepped between the changes, so a projection kept from the first call would fail
  // here. The point's offset from the camera along x shrinks from 2 to 1, which moves it left on
  // the screen.
  s.cam->GetGameObject()->localPosition.x += 1;
  Vector2 moved = s.ScreenOf(w);
  EXPECT_LT(moved.x, before.x);
  s.cam->fieldOfView = 30;
  Vector2 zoomed = s.ScreenOf(w);
  EXPECT_GT(std::fabs(zoomed.x - 360), std::fabs(moved.x - 360));
  // A fresh camera with the same pose and settings projects the same way.
  GameObject* c = s.t->CreateGameObject("cam2");
  c->localPosition = s.cam->GetGameObject()->localPosition;
  c->localRotation = s.cam->GetGameObject()->localRotation;
  Camera* fresh = c->AddComponent<Camera>();
  fresh->fieldOfView = 30;
  Vector3 p = fresh->WorldToScreenPoint(w);
  EXPECT_FLOAT_EQ(p.x, zoomed.x);
  EXPECT_FLOAT_EQ(p.y, zoomed.y);
  Ray r = s.cam->ScreenPointToRay(zoomed);
  Vector3 back = r.GetPoint(-r.origin.y / r.direction.y);
  EXPECT_NEAR(back.x, 2, 1e-3);
  EXPECT_NEAR(back.z, 1, 1e-3);
}

TEST(Input, PressOnAColliderReachesItsObjectAndMissesGoToTheSurface) {
  Scene3 s;
  Vector2 onBox = s.ScreenOf({2, 0.5f, 1});
  s.t->GetInput().Press(onBox);
  s.t->GetInput().Move(onBox + Vector2{40, 0});
  s.t->StepFrames(1);
  EXPECT_EQ(s.t->GetInput().TouchCount(), 1);
  EXPECT_EQ(s.t->GetInput().GetTouch(0).phase, TouchPhase::BEGAN);
  // The release lies 360 pixels beyond the last Move, with no Move of its own, and accounts for
  // the second drag in the list below.
  s.t->GetInput().Release(onBox + Vector2{400, 0});
  s.t->StepFrames(1);
  // Drags and the release follow the object that took the press, wherever the pointer goes.
  EXPECT_EQ(s.box->seen, (std::vector<std::string>{"down", "drag", "drag", "up"}));
  EXPECT_TRUE(s.surface->seen.empty());

  s.t->GetInput().Press(s.ScreenOf({-3, 0, -3}), 0);
  s.t->GetInput().Release(s.ScreenOf({-3, 0, -3}), 0);
  s.t->StepFrames(1);
  EXPECT_EQ(s.surface->seen, (std::vector<std::string>{"down", "up"}));
  EXPECT_EQ(s.box->seen.size(), 4u);
}

TEST(Input, AMovedColliderIsPickedWhereItNowIs) {
  Scene3 s;
  // Set before any frame has run, so picking has to use the collider's present position and not
  // the one it was created at.
  s.box->GetGameObject()->localPosition = {-2, 0, -1};
  s.t->GetInput().Press(s.ScreenOf({-2, 0.5f, -1}));
  s.t->StepFrames(1);
  EXPECT_EQ(s.box->seen, std::vector<std::string>{"down"});
}
