#include <gtest/gtest.h>

#include <cmath>

#include "minigames/shared/Props.h"
#include "tests/support/TestSupport.h"

using namespace Platform;

namespace {

std::shared_ptr<AudioClip> Clip(float seconds) {
  auto c = std::make_shared<AudioClip>();
  c->sampleRate = 1000;
  c->samples.assign(static_cast<size_t>(seconds * 1000), 0.5f);
  return c;
}

// An engine sound built in code: an optional 0.5 s ignition and a looping engine clip.
struct EngineRig {
  TestSupport::TestEngine t;
  EngineSound* e = nullptr;
  AudioSource* start = nullptr;
  AudioSource* loop = nullptr;
  explicit EngineRig(bool withStart, float volumeScale = 1) {
    GameObject* root = t->CreateGameObject("Car");
    root->SetActive(false);  // fields are set before the object is created, as content loading does
    loop = t->CreateGameObject("Loop", root)->AddComponent<AudioSource>();
    loop->SetClip(Clip(0.5f));
    loop->loop = true;
    if (withStart) {
      start = t->CreateGameObject("Start", root)->AddComponent<AudioSource>();
      start->SetClip(Clip(0.5f));
    }
    e = root->AddComponent<EngineSound>();
    e->sound = loop;
    e->startSound = start;
    e->volumeScale = volumeScale;
    e->minPitch = 0.5f;
    e->maxPitch = 2;
    root->SetActive(true);
  }
};

}  // namespace

TEST(EngineSoundTest, TheIgnitionPlaysFirstThenTheLoop) {
  EngineRig s(true, 0.8f);
  EXPECT_FLOAT_EQ(s.loop->volume, 0.8f);  // set when created
  EXPECT_EQ(s.e->targetPitch, 1);
  s.e->Play();
  EXPECT_TRUE(s.e->isStarting);
  EXPECT_TRUE(s.start->IsPlaying());
  EXPECT_FLOAT_EQ(s.start->volume, 0.8f);
  EXPECT_FALSE(s.loop->IsPlaying());
  s.t->StepFrames(20);
  EXPECT_FALSE(s.loop->IsPlaying());
  s.t->StepFrames(20);  // the ignition has ended
  EXPECT_FALSE(s.e->isStarting);
  EXPECT_TRUE(s.loop->IsPlaying());
  s.e->Stop();
  EXPECT_FALSE(s.loop->IsPlaying());
}

TEST(EngineSoundTest, StopDuringTheIgnitionStopsOnlyTheIgnition) {
  EngineRig s(true);
  s.e->Play();
  s.t->StepFrames(5);
  s.e->Stop();
  EXPECT_FALSE(s.e->isStarting);
  EXPECT_FALSE(s.start->IsPlaying());
  s.t->StepFrames(120);
  EXPECT_FALSE(s.loop->IsPlaying());  // the loop never starts
}

TEST(EngineSoundTest, PitchAndVolumeSettleOnTheSpeedRatio) {
  struct Case {
    float ratio, scale, pitch, volume;
  } cases[] = {
      {0, 1, 0.5f, 0.3f + 0.7f * 0.5f},
      {0.5f, 1, 1.25f, 1},  // a source's volume stops at 1
      {0.2f, 1, 0.8f, 0.3f + 0.7f * 0.8f},
      {-3, 1, 0.5f, 0.3f + 0.7f * 0.5f},  // the ratio is clamped
      // A scale below 1 is applied to a value that already carries it: it settles at
      // scale × target / (1 − (1 − k) × scale) with k = 20 × dt (1/3 at 60 frames per second).
      {1, 0.5f, 2.0f, 0.5f * 1.7f / (1 - (2.0f / 3.0f) * 0.5f) * (1.0f / 3.0f)},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.ratio);
    EngineRig s(false, c.scale);
    s.e->Play();
    EXPECT_TRUE(s.loop->IsPlaying());
    s.e->SetSpeedRatio(c.ratio);
    s.t->StepFrames(200);
    EXPECT_NEAR(s.loop->pitch, c.pitch, 1e-3f);
    EXPECT_NEAR(s.loop->volume, c.volume, 1e-3f);
  }
}

TEST(PropsTest, AutoDestroyRemovesItsObjectAfterItsTime) {
  TestSupport::TestEngine t;
  GameObject* o = t->CreateGameObject("Puff");
  o->AddComponent<AutoDestroy>()->time = 0.5f;
  Handle<GameObject> h = o;
  t->StepFrames(29);
  EXPECT_TRUE(h);
  t->StepFrames(3);
  EXPECT_FALSE(h);
  // The shipped template too.
  Handle<GameObject> puff = t->Instantiate(*t->GetResources().LoadTemplate("Prefabs/Shared/Puff"));
  t->GetTime().timeScale = 0;  // game time: a paused game keeps it
  t->StepFrames(200);
  EXPECT_TRUE(puff);
  t->GetTime().timeScale = 1;
  t->StepFrames(100);
  EXPECT_FALSE(puff);
}

TEST(PropsTest, AutoRotateSpinsAboutTheObjectsOwnUpAxis) {
  TestSupport::TestEngine t;
  GameObject* o = t->CreateGameObject("Spinner");
  o->localRotation = Quaternion::Euler(90, 0, 0);  // its up axis points along world z
  o->AddComponent<AutoRotate>()->speed = 90;
  t->StepFrames(60);
  Vector3 right = o->Right();
  // A quarter turn about world z takes its right axis from x to y (or -y).
  EXPECT_NEAR(std::fabs(right.y), 1, 0.01f);
  EXPECT_NEAR(std::fabs(o->Up().z), 1, 0.01f);
}

TEST(PropsTest, DraggingRotateTurnsOnlyWhenTheFingerIsOnATouchTaggedCollider) {
  TestSupport::TestEngine t;
  GameObject* cam = t->CreateGameObject("Camera");
  cam->tag = "MainCamera";
  cam->AddComponent<Camera>();
  cam->SetPosition({0, 10, 0});
  cam->SetRotation(Quaternion::Euler(90, 0, 0));  // looking down
  GameObject* table = t->Instantiate(*t->GetResources().LoadTemplate("Prefabs/Shared/Turntable"));
  t->StepFrames(1);
  Vector3 centre = cam->GetComponent<Camera>()->WorldToScreenPoint({0, 0, 0});
  Vector2 at{centre.x, centre.y};
  auto drag = [&](Vector2 from, float dx) {
    t->GetInput().Press(from);
    t->StepFrames(1);
    t->GetInput().Move({from.x + dx, from.y});
    t->StepFrames(1);
    t->GetInput().Release({from.x + dx, from.y});
    t->StepFrames(1);
  };
  float before = table->GetLocalEulerAngles().y;
  drag(at, 100);
  float turned = table->GetLocalEulerAngles().y;
  EXPECT_GT(std::fabs(turned - before), 0.05f);
  drag({5, 5}, 100);  // off the table
  EXPECT_FLOAT_EQ(table->GetLocalEulerAngles().y, turned);
  // A trigger zone between the camera and the table does not take the touch.
  GameObject* zone = t->CreateGameObject("Zone");
  zone->SetPosition({0, 5, 0});
  auto* volume = zone->AddComponent<BoxCollider>();
  volume->size = {20, 1, 20};
  volume->isTrigger = true;
  drag(at, 100);
  EXPECT_GT(std::fabs(table->GetLocalEulerAngles().y - turned), 0.05f);
  turned = table->GetLocalEulerAngles().y;
  table->tag = "Untagged";
  drag(at, 100);
  EXPECT_FLOAT_EQ(table->GetLocalEulerAngles().y, turned);
}

namespace {
// Stands in for the paint canvas a car wash puts beside the spawner.
struct PaintCanvas : Platform::Component {};
}  // namespace

TEST(PropsTest, SpawnerPointsClearUnderTheFingerUntilTheSurfaceIsClean) {
  TypeRegistry::Global().Register<PaintCanvas>("PaintCanvas");
  TestSupport::TestEngine t;
  GameObject* cam = t->CreateGameObject("Camera");
  cam->tag = "MainCamera";
  Camera* camera = cam->AddComponent<Camera>();
  cam->SetPosition({0, 6, 0});
  cam->SetRotation(Quaternion::Euler(90, 0, 0));
  GameObject* surface = t->Instantiate(*t->GetResources().LoadTemplate("Prefabs/Shared/Spawner"));
  surface->localScale = {4, 4, 1};  // the quad lies flat (rotated on the template), 4 × 4 units
  auto* canvasComponent = static_cast<PaintCanvas*>(surface->AddComponentOfType(*TypeRegistry::Global().Find("PaintCanvas")));
  Spawner* spawner = surface->GetComponent<Spawner>();
  spawner->cleanPercentage = 30;
  t->StepFrames(1);
  ASSERT_EQ(spawner->TouchPoints.size(), 4u);
  EXPECT_EQ(spawner->maxTouchPoints, 4);
  for (auto& p : spawner->TouchPoints) {
    EXPECT_NEAR(std::fabs(p->GetPosition().x), 2, 1e-4f);
    EXPECT_NEAR(std::fabs(p->GetPosition().z), 2, 1e-4f);
    EXPECT_EQ(p->GetComponent<TouchPoint>()->spawner.Get(), spawner);
  }
  auto tap = [&](Vector3 world) {
    Vector3 s = camera->WorldToScreenPoint(world);
    t->GetInput().Press({s.x, s.y});
    t->StepFrames(1);
    t->GetInput().Release({s.x, s.y});
    t->StepFrames(1);
  };
  tap({0, 0, 0});  // between the points
  EXPECT_EQ(spawner->TouchPoints.size(), 4u);
  std::vector<Vector3> corners;
  for (auto& p : spawner->TouchPoints) corners.push_back(p->GetPosition());
  tap(corners[0]);
  tap(corners[1]);
  EXPECT_EQ(spawner->TouchPoints.size(), 2u);
  EXPECT_FALSE(spawner->isWin);  // 50 % left
  tap(corners[2]);               // 25 % left: under 30
  EXPECT_TRUE(spawner->isWin);
  EXPECT_FALSE(spawner->canDrag);
  EXPECT_FALSE(canvasComponent->IsEnabled());
  EXPECT_FLOAT_EQ(surface->GetComponent<MeshRenderer>()->color.r, 0xf2 / 255.0f);
  tap(corners[3]);  // no more clearing once clean
  EXPECT_EQ(spawner->TouchPoints.size(), 1u);
}

TEST(PropsTest, ASpawnerWithoutVerticesNeverWins) {
  TestSupport::TestEngine t;
  GameObject* o = t->CreateGameObject("Surface");
  o->AddComponent<MeshRenderer>()->mesh = "Meshes/Unknown.obj";
  Spawner* s = o->AddComponent<Spawner>();
  s->crumb = {"Prefabs/Shared/TouchPoint", t->GetResources().LoadTemplate("Prefabs/Shared/TouchPoint")};
  t->StepFrames(1);
  EXPECT_TRUE(s->TouchPoints.empty());
  EXPECT_FALSE(s->isClean());
  s->UpdateList(o);
  EXPECT_FALSE(s->isWin);
  EXPECT_EQ(Spawner::MeshVertices("plane").size(), 121u);
  EXPECT_EQ(Spawner::MeshVertices("box").size(), 8u);
}
