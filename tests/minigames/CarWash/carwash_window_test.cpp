// The car wash in a real window: the mouse held down sprays the car where the aim points, and
// the dirt drawn over the body comes off there. Runs under a display (scripts/with_display.sh
// starts a virtual one when there is none).
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/Play.h"
#include "minigames/CarWash/CarWash.h"
#include "platform/window/Window.h"
#include "tests/support/Levels.h"
#include "tests/support/MouseEvents.h"
#include "tests/support/TestSupport.h"

using namespace Platform;

namespace {
bool NoDisplay() { return std::getenv("MINICARS_NO_DISPLAY") != nullptr || !DisplayAvailable(); }

struct Rgb {
  int r, g, b;
};
Rgb PixelAt(const Bitmap& frame, Vector2 screen) {
  const int x = Clamp(static_cast<int>(screen.x), 0, frame.width - 1);
  const int y = Clamp(frame.height - 1 - static_cast<int>(screen.y), 0, frame.height - 1);
  const uint8_t* p = &frame.rgba[static_cast<size_t>((y * frame.width + x) * 4)];
  return {p[0], p[1], p[2]};
}
}  // namespace

TEST(CarWashWindow, TheMouseSpraysTheCarAndTheDirtComesOffWhereItAims) {
  if (NoDisplay()) GTEST_SKIP() << "no display and no xvfb-run: the window is not tested";
  // the blue pickup under dust
  TestSupport::WindowLevelSession w("CarWash_02");
  App::PlaySession& session = *w.session;
  auto level = [&] { return w.RunningLevel<CarWash::Level>(); };
  CarWash::Level* l = level();
  ASSERT_NE(l, nullptr);
  for (int i = 0; i < 30; ++i) session.Frame();
  // A point of the body where the dust shows (not the windows, which take no dirt): brown
  // rather than the pickup's blue.
  const Bitmap before = session.GetWindow()->Capture(session.GetEngine());
  const Vector2 middle = l->screenPos;
  Vector2 aim = middle;
  bool found = false;
  for (int dy = -60; dy <= 60 && !found; dy += 6)
    for (int dx = -90; dx <= 90 && !found; dx += 6) {
      const Vector2 p{middle.x + static_cast<float>(dx), middle.y + static_cast<float>(dy)};
      RaycastHit hit;
      const Rgb c = PixelAt(before, p);
      if (c.r > c.b + 20 && Raycast(l->_mainCamera->ScreenPointToRay(p), hit, 50, l->hitLayerMask) &&
          hit.GetGameObject() == l->itemRenderer->GetGameObject()) {
        aim = p;
        found = true;
      }
    }
  ASSERT_TRUE(found) << "no dusty body in view";

  // Window coordinates: the game area fills the window, y runs down. The press is away from
  // the aim, and the aim follows the mouse's displacement to the dusty spot, then wiggles there.
  Vector2 mouse{180, 500};
  TestSupport::PushMouse(SDL_MOUSEBUTTONDOWN, mouse);
  session.Frame();
  const Vector2 there{aim.x - middle.x, middle.y - aim.y};  // window y runs down
  mouse = mouse + there;
  TestSupport::PushMouse(SDL_MOUSEMOTION, mouse);
  session.Frame();
  EXPECT_NEAR(l->screenPos.x, aim.x, 0.5f);
  EXPECT_NEAR(l->screenPos.y, aim.y, 0.5f);
  for (int i = 0; i < 12; ++i) {
    const Vector2 step{i % 2 ? 2.0f : -2.0f, 0};
    mouse = mouse + step;
    TestSupport::PushMouse(SDL_MOUSEMOTION, mouse);
    session.Frame();
  }
  EXPECT_TRUE(l->hose->isActive);
  EXPECT_NEAR(l->screenPos.x, aim.x, 2.5f);
  EXPECT_GT(l->score, 0);
  TestSupport::PushMouse(SDL_MOUSEBUTTONUP, mouse);
  session.Frame();
  EXPECT_FALSE(l->hose->isActive);
  const Rgb clean = PixelAt(session.GetWindow()->Capture(session.GetEngine()), l->screenPos);
  EXPECT_GT(clean.b, clean.r + 60) << "the pickup's blue: " << clean.r << "," << clean.g << "," << clean.b;
  // Away from where it aimed the car is as dirty as before.
  EXPECT_LT(l->Canvas()->Mask().PaintedFraction(), 0.05f);
}
