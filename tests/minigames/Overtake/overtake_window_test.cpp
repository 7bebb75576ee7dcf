// Overtake in a real window: the mouse held down swings the car out and letting go brings it
// back, and the car is drawn where the camera sees it. Runs under a display
// (scripts/with_display.sh starts a virtual one when there is none).
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/Play.h"
#include "minigames/Overtake/Overtake.h"
#include "platform/window/Window.h"
#include "tests/support/Levels.h"
#include "tests/support/MouseEvents.h"
#include "tests/support/TestSupport.h"

using namespace Platform;

namespace {
bool NoDisplay() { return std::getenv("MINICARS_NO_DISPLAY") != nullptr || !DisplayAvailable(); }

}  // namespace

TEST(OvertakeWindow, HoldingTheMouseOvertakesAndTheCarIsDrawn) {
  if (NoDisplay()) GTEST_SKIP() << "no display and no xvfb-run: the window is not tested";
  TestSupport::WindowLevelSession w("Overtake_03");
  App::PlaySession& session = *w.session;
  auto level = [&] { return w.RunningLevel<Overtake::Level>(); };
  Overtake::Level* l = level();
  ASSERT_NE(l, nullptr);
  Overtake::Car* car = l->playerCar.Get();
  ASSERT_NE(car, nullptr);
  for (int i = 0; i < 30; ++i) session.Frame();

  // The red car's rear deck (beside the driver, nothing in front of it) is drawn red.
  Camera* cam = l->ViewCamera();
  GameObject* o2 = car->cachedTransform;
  Vector3 deck = o2->GetPosition() + o2->Right() * 0.35f - o2->Forward() * 0.85f + Vector3{0, 0.67f, 0};
  Vector3 s = cam->WorldToScreenPoint(deck);
  Bitmap frame = session.GetWindow()->Capture(session.GetEngine());
  int x = Clamp(static_cast<int>(s.x), 0, frame.width - 1);
  int y = Clamp(frame.height - 1 - static_cast<int>(s.y), 0, frame.height - 1);
  const uint8_t* p = &frame.rgba[static_cast<size_t>((y * frame.width + x) * 4)];
  EXPECT_GT(p[0], p[1] + 60) << "at " << x << "," << y;
  EXPECT_GT(p[0], p[2] + 60) << "at " << x << "," << y;

  // Window coordinates: the game area fills the window, y runs down.
  Vector2 middle{180, 400};
  TestSupport::PushMouse(SDL_MOUSEBUTTONDOWN, middle);
  for (int i = 0; i < 40; ++i) session.Frame();
  EXPECT_TRUE(l->IsPressing());
  EXPECT_FLOAT_EQ(car->overtakeProgress, 1);
  TestSupport::PushMouse(SDL_MOUSEBUTTONUP, middle);
  for (int i = 0; i < 40; ++i) session.Frame();
  EXPECT_FALSE(l->IsPressing());
  EXPECT_FLOAT_EQ(car->overtakeProgress, 0);
}
