// DrivePark in a real window: the mouse held down starts the drift and the car slides out of the
// centre line, turning; letting go lets the next press count again. Runs under a display
// (scripts/with_display.sh starts a virtual one when there is none).
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "app/Play.h"
#include "minigames/DrivePark/DrivePark.h"
#include "platform/window/Window.h"
#include "tests/support/TestSupport.h"

using namespace Platform;

namespace {
bool NoDisplay() { return std::getenv("MINICARS_NO_DISPLAY") != nullptr || !DisplayAvailable(); }

void PushButton(Uint32 type, Vector2 window) {
  SDL_Event e{};
  e.type = type;
  e.button.which = 0;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  e.button.x = static_cast<Sint32>(window.x);
  e.button.y = static_cast<Sint32>(window.y);
  SDL_PushEvent(&e);
}
}  // namespace

TEST(DriveParkWindow, HoldingTheMouseDriftsTheCarOffTheCentreLine) {
  if (NoDisplay()) GTEST_SKIP() << "no display and no xvfb-run: the window is not tested";
  TestSupport::TempDir dir;
  App::PlayOptions o;
  o.level = "DrivePark_01";
  o.window = true;
  o.windowWidth = 360;
  o.windowHeight = 640;
  o.steadyClock = true;
  o.dataDir = dir.Path();
  o.seed = 3;
  App::PlaySession session(o);
  session.GetEngine().GetLog().SetSink([](LogLevel, const std::string&) {});
  ASSERT_TRUE(session.Start()) << session.Error();
  auto level = [&]() -> DrivePark::Level* {
    Game* g = session.GetGame();
    return g && g->IsRunning() ? dynamic_cast<DrivePark::Level*>(g->GetLevel()) : nullptr;
  };
  for (int i = 0; i < 60 && !level(); ++i) session.Frame();
  DrivePark::Level* l = level();
  ASSERT_NE(l, nullptr);
  DrivePark::Car* car = l->GetCar();
  ASSERT_NE(car, nullptr);
  session.Frame();
  EXPECT_EQ(car->state, DrivePark::Car::State::RUN);
  const float yaw = car->GetGameObject()->GetRotation().EulerAngles().y;

  // Window coordinates: the game area fills the window, y runs down.
  const Vector2 middle{180, 400};
  PushButton(SDL_MOUSEBUTTONDOWN, middle);
  for (int i = 0; i < 3; ++i) session.Frame();
  EXPECT_TRUE(l->IsPressing());
  EXPECT_EQ(car->state, DrivePark::Car::State::DRIFT);
  for (int i = 0; i < 60 && car->state == DrivePark::Car::State::DRIFT; ++i) session.Frame();
  EXPECT_NE(car->state, DrivePark::Car::State::DRIFT);
  EXPECT_GT(std::fabs(car->GetPosition().x), 1.0f);  // slid towards a kerb
  EXPECT_GT(std::fabs(DeltaAngle(yaw, car->GetGameObject()->GetRotation().EulerAngles().y)), 45.0f);
  PushButton(SDL_MOUSEBUTTONUP, middle);
  for (int i = 0; i < 3; ++i) session.Frame();
  EXPECT_FALSE(l->IsPressing());
}
