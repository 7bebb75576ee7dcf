// The texture painter: brush stamps on a paint mask, and a canvas painting its mesh at a hit, a
// texture coordinate or the surface point nearest a world point.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/engine/Engine.h"
#include "platform/paint/PaintCanvas.h"
#include "tests/support/TestSupport.h"

using namespace Platform;

TEST(PaintMask, AStampPaintsItsDiscFullyInTheCoreAndLeavesTheRestAlone) {
  PaintMask m(100);
  const Brush brush{0.2f, 1, 0.5f};  // radius 10 texels, a hard core of 5
  EXPECT_TRUE(m.Stamp({0.5f, 0.5f}, brush, false));
  EXPECT_FLOAT_EQ(m.At({0.5f, 0.5f}), 1);
  EXPECT_FLOAT_EQ(m.At({0.53f, 0.5f}), 1);           // inside the core
  EXPECT_GT(m.At({0.57f, 0.5f}), 0);                 // fading towards the rim
  EXPECT_LT(m.At({0.57f, 0.5f}), 1);
  EXPECT_FLOAT_EQ(m.At({0.62f, 0.5f}), 0);           // outside the disc
  EXPECT_FLOAT_EQ(m.At({0.5f, 0.62f}), 0);
  // Roughly the disc's area: pi r^2 with the fading rim counted by half.
  EXPECT_NEAR(m.PaintedFraction(), 3.14159f * 0.1f * 0.1f * 0.6f, 0.01f);
  // Erasing takes the paint off again; a second stamp of the same place changes nothing more.
  EXPECT_TRUE(m.Stamp({0.5f, 0.5f}, brush, true));
  EXPECT_FLOAT_EQ(m.PaintedFraction(), 0);
  EXPECT_FALSE(m.Stamp({0.5f, 0.5f}, brush, true));
}

TEST(PaintMask, StrengthAddsUpAndStampsOffTheTextureOrMalformedPaintNothing) {
  PaintMask m(64);
  const Brush half{0.1f, 0.5f, 1};
  m.Stamp({0.5f, 0.5f}, half, false);
  EXPECT_NEAR(m.At({0.5f, 0.5f}), 0.5f, 0.01f);
  m.Stamp({0.5f, 0.5f}, half, false);
  EXPECT_NEAR(m.At({0.5f, 0.5f}), 1, 0.01f);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const uint64_t before = m.Version();
  for (Vector2 uv : {Vector2{-0.5f, 0.5f}, Vector2{0.5f, 1.5f}, Vector2{nan, 0.5f}, Vector2{1e30f, -1e30f}})
    EXPECT_FALSE(m.Stamp(uv, half, false)) << uv.x << "," << uv.y;
  EXPECT_FALSE(m.Stamp({0.5f, 0.5f}, Brush{0, 1, 1}, false));
  EXPECT_EQ(m.Version(), before);
  // A stamp on the edge paints the part that lies on the texture.
  EXPECT_TRUE(m.Stamp({0, 0}, half, false));
  EXPECT_NEAR(m.At({0, 0}), 0.5f, 0.01f);
}

TEST(PaintMask, TheRowsAStampTouchesAreHandedOverOnce) {
  PaintMask m(100);
  int first, last;
  m.TakeChangedRows(first, last);
  EXPECT_GT(first, last);  // nothing yet
  m.Stamp({0.5f, 0.25f}, Brush{0.1f, 1, 1}, false);
  m.TakeChangedRows(first, last);
  EXPECT_EQ(first, 20);
  EXPECT_EQ(last, 29);
  m.TakeChangedRows(first, last);
  EXPECT_GT(first, last);
}

TEST(PaintCanvas, PaintsAtAHitsTextureCoordinateOrAtTheNearestSurfacePoint) {
  TestSupport::TestEngine t;
  // A 2 x 2 quad facing -z at z = 1: uv (0, 0) at its lower left corner (-1, -1).
  GameObject* o = t->CreateGameObject("wall");
  o->localPosition = {0, 0, 1};
  o->localScale = {2, 2, 1};
  auto* r = o->AddComponent<MeshRenderer>();
  r->mesh = "quad";
  auto* collider = o->AddComponent<MeshCollider>();
  collider->mesh = "quad";
  auto* canvas = o->AddComponent<PaintCanvas>();
  t.StepUntil([] { return false; }, 1);
  const Brush brush{0.1f, 1, 1};
  RaycastHit hit;
  ASSERT_TRUE(Raycast({{0.5f, -0.5f, -5}, {0, 0, 1}}, hit, 20));
  EXPECT_TRUE(canvas->PaintHit(hit, brush));
  EXPECT_FLOAT_EQ(canvas->Mask().At({0.75f, 0.25f}), 1);
  // A point off the surface paints where the surface is nearest: 3 in front of (-0.5, 0.5).
  EXPECT_TRUE(canvas->PaintNearestSurfacePoint({-0.5f, 0.5f, -2}, brush));
  EXPECT_FLOAT_EQ(canvas->Mask().At({0.25f, 0.75f}), 1);
  canvas->ResetPaint();
  EXPECT_FLOAT_EQ(canvas->Mask().PaintedFraction(), 0);
}
