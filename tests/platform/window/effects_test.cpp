/*
 * Steps a seeded engine frame by frame and checks what particle systems and trails hold
 * afterwards, along with field loading and the timing of the back button. Time advances by a
 * sixtieth of a second a frame, so rates and lifetimes translate directly into expected counts.
 * Blending by age is checked on standalone objects, since it needs only the fields and an age.
 * Fixed seeds make the random spread repeatable.
 */
#include <gtest/gtest.h>

#include "platform/engine/Effects.h"
#include "platform/engine/Engine.h"
#include "tests/support/TestSupport.h"

using namespace Platform;

namespace {
// The object is active when the component is added, so fields set by the caller take effect after
// the system has already awoken.
ParticleSystem* Emitter(TestSupport::TestEngine& t, Vector3 position = {}) {
  GameObject* o = t->CreateGameObject("fx");
  o->localPosition = position;
  auto* ps = o->AddComponent<ParticleSystem>();
  return ps;
}
}  // namespace

TEST(ParticleSystem, EmitsAtItsRateAndParticlesDieAfterTheirLifetime) {
  TestSupport::TestEngine t(7);
  ParticleSystem* ps = Emitter(t);
  ps->rateOverTime = 30;
  ps->startLifetime = 0.5f;
  ps->duration = 10;
  t->StepFrames(60);  // one second at 60 fps; only the last half second's particles live
  // A rate of 30 a second and a life of half a second leave about 30 * 0.5 = 15 alive; the slack
  // covers births and deaths at the frame edges.
  EXPECT_NEAR(static_cast<float>(ps->Particles().size()), 15.0f, 1.5f);
  for (auto& p : ps->Particles()) EXPECT_LT(p.age, p.lifetime);
  ps->Stop();
  // Stop ends emission but leaves living particles to age out. Half a second is 30 frames, and one
  // more gets past the boundary.
  t->StepFrames(31);
  EXPECT_TRUE(ps->Particles().empty());
  EXPECT_FALSE(ps->IsAlive());
}

TEST(ParticleSystem, ABurstOfAOneShotEffectRespectsTheCapAndEnds) {
  TestSupport::TestEngine t(7);
  GameObject* o = t->CreateGameObject("fx");
  // Kept inactive while the fields are set, because the burst fires on activation and has to see
  // them.
  o->SetActive(false);
  auto* ps = o->AddComponent<ParticleSystem>();
  ps->looping = false;
  ps->rateOverTime = 0;
  ps->burstCount = 50;
  ps->maxParticles = 20;
  ps->duration = 0.2f;
  ps->startLifetime = 2;
  o->SetActive(true);  // plays on awake
  EXPECT_EQ(ps->Particles().size(), 20u);
  // 15 frames are 0.25 seconds, past the duration of 0.2 but well within the lifetime of 2, so the
  // system has stopped playing yet still counts as alive.
  t->StepFrames(15);
  EXPECT_FALSE(ps->IsPlaying());
  EXPECT_TRUE(ps->IsAlive());
  EXPECT_EQ(ps->Particles().size(), 20u);  // no second burst
}

TEST(ParticleSystem, ParticlesLeaveAlongTheConeAroundTheUpAxisAndFallWithGravity) {
  TestSupport::TestEngine t(11);
  ParticleSystem* ps = Emitter(t, {1, 2, 3});
  ps->GetGameObject()->localRotation = Quaternion::Euler(90, 0, 0);  // up axis now points along +z
  ps->rateOverTime = 0;
  ps->startSpeed = 4;
  ps->angle = 10;
  // With no radius, all 30 particles start exactly at the emitter's position.
  ps->radius = 0;
  ps->Emit(30);
  for (auto& p : ps->Particles()) {
    EXPECT_NEAR(Vector3::Distance(p.position, {1, 2, 3}), 0, 1e-4f);
    EXPECT_NEAR(p.velocity.Magnitude(), 4, 1e-3f);
    // The velocity's z over the speed is the cosine of the angle to the axis; half a degree of
    // slack covers rounding at the cone's edge.
    EXPECT_GT(p.velocity.z / 4, std::cos(10.5f * DEG2RAD));
  }
  ps->gravityModifier = 1;
  t->StepFrames(30);
  // The cone allows at most 4 * sin(10°), about 0.7, of upward speed. With gravity near 9.8, half
  // a second takes off 4.9, leaving less than -4.
  for (auto& p : ps->Particles()) EXPECT_LT(p.velocity.y, -4);
}

TEST(ParticleSystem, ColourAndSizeBlendOverALife) {
  ParticleSystem ps;
  ps.startColor = {1, 0, 0, 1};
  ps.endColor = {0, 0, 1, 0};
  ps.startSize = 1;
  ps.endSize = 3;
  ParticleSystem::Particle p;
  p.lifetime = 2;
  // An age of 0.5 in a life of 2 is a quarter of the way: red and alpha fall from 1 to 0.75, and
  // size grows from 1 to 1 + 0.25 * 2 = 1.5.
  p.age = 0.5f;
  EXPECT_FLOAT_EQ(ps.ColorAt(p).r, 0.75f);
  EXPECT_FLOAT_EQ(ps.ColorAt(p).a, 0.75f);
  EXPECT_FLOAT_EQ(ps.SizeAt(p), 1.5f);
}

TEST(ParticleSystem, TheSameSeedGivesTheSameParticles) {
  // Each call builds a fresh engine, so the two runs share the seed and nothing else, and the
  // positions must match exactly.
  auto run = [] {
    TestSupport::TestEngine t(5);
    ParticleSystem* ps = Emitter(t);
    ps->shape = ParticleSystem::SPHERE;
    ps->radius = 1;
    t->StepFrames(20);
    return ps->Particles().back().position;
  };
  EXPECT_EQ(run(), run());
}

TEST(TrailRenderer, RecordsPointsAsItsObjectMovesAndForgetsOldOnes) {
  TestSupport::TestEngine t(1);
  GameObject* o = t->CreateGameObject("car");
  auto* trail = o->AddComponent<TrailRenderer>();
  trail->time = 0.5f;
  trail->minVertexDistance = 0.25f;
  // The object moves before each frame, so the trail sees the new position in that frame. It ends
  // at z = 2.9.
  for (int i = 0; i < 30; ++i) {
    o->localPosition = {0, 0, i * 0.1f};  // 6 units per second
    t->StepFrames(1);
  }
  const auto& pts = trail->Points();
  ASSERT_GE(pts.size(), 2u);
  EXPECT_GT(pts.back().position.z, 2.9f - 0.25f - 1e-4f);  // recent: at most one gap behind the object
  for (size_t i = 1; i < pts.size(); ++i)
    EXPECT_GE(pts[i].position.z - pts[i - 1].position.z, 0.25f - 1e-4f);
  EXPECT_GT(pts.front().position.z, 2.9f - 0.5f * 6 - 0.3f);  // older than half a second is gone
  EXPECT_LE(trail->AgeFraction(pts.back()), 3.0f / 60 / 0.5f + 1e-4f);  // recorded within the last frames
  trail->emitting = false;
  // With emitting off no points are added, and 31 frames outlast the half second that points are
  // kept.
  t->StepFrames(31);
  EXPECT_TRUE(trail->Points().empty());
}

TEST(TrailRenderer, WidthAndColourFollowAge) {
  TrailRenderer tr;
  tr.startWidth = 1;
  tr.endWidth = 0;
  tr.startColor = {1, 1, 1, 1};
  tr.endColor = {1, 1, 1, 0};
  EXPECT_FLOAT_EQ(tr.WidthAt(0.25f), 0.75f);
  EXPECT_FLOAT_EQ(tr.ColorAt(0.25f).a, 0.75f);
}

TEST(Effects, AuthoredFieldsLoadFromContent) {
  TestSupport::TestEngine t(1);
  GameObject* o = t->CreateGameObject("fx");
  auto* ps = o->AddComponent<ParticleSystem>();
  LoadContext ctx(t->GetResources(), "Scenes/Fx.json");
  // Loads through the same field descriptions that content uses: the number 1 becomes SPHERE and
  // the hex string a colour.
  FieldsOf<ParticleSystem>().Load(ps, Json::parse(R"({"rateOverTime": 5, "shape": 1, "startColor": "#ff0000",
                                                      "texture": "Textures/Smoke", "looping": false})"),
                                  ctx);
  EXPECT_FLOAT_EQ(ps->rateOverTime, 5);
  EXPECT_EQ(ps->shape, ParticleSystem::SPHERE);
  EXPECT_FLOAT_EQ(ps->startColor.g, 0);
  EXPECT_EQ(ps->texture, "Textures/Smoke");
  EXPECT_FALSE(ps->looping);
  EXPECT_NE(TypeRegistry::Global().Find("ParticleSystem"), nullptr);
  EXPECT_NE(TypeRegistry::Global().Find("TrailRenderer"), nullptr);
}

TEST(Input, TheBackButtonIsSeenForOneFrame) {
  TestSupport::TestEngine t(1);
  Input& in = t->GetInput();
  in.PressBack();
  EXPECT_FALSE(in.BackButtonPressed());  // queued: seen in the next frame
  t->StepFrames(1);
  EXPECT_TRUE(in.BackButtonPressed());
  t->StepFrames(1);
  EXPECT_FALSE(in.BackButtonPressed());
}
