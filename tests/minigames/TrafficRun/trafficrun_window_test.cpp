// TrafficRun in a real window: the mouse held down drives the car along its route and letting
// go stops it where it is. Runs under a display (scripts/with_display.sh starts a virtual one
// when there is none).
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/Play.h"
#include "minigames/TrafficRun/TrafficRun.h"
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

TEST(TrafficRunWindow, HoldingTheMouseDrivesAndLettingGoStops) {
  if (NoDisplay()) GTEST_SKIP() << "no display and no xvfb-run: the window is not tested";
  TestSupport::TempDir dir;
  App::PlayOptions o;
  o.level = "TrafficRun_01";
  o.window = true;
  o.windowWidth = 360;
  o.windowHeight = 640;
  o.steadyClock = true;
  o.dataDir = dir.Path();
  o.seed = 3;
  App::PlaySession session(o);
  session.GetEngine().GetLog().SetSink([](LogLevel, const std::string&) {});
  ASSERT_TRUE(session.Start()) << session.Error();
  auto level = [&]() -> TrafficRun::Level* {
    Game* g = session.GetGame();
    return g && g->IsRunning() ? dynamic_cast<TrafficRun::Level*>(g->GetLevel()) : nullptr;
  };
  for (int i = 0; i < 60 && !level(); ++i) session.Frame();
  TrafficRun::Level* l = level();
  ASSERT_NE(l, nullptr);
  TrafficRun::Car* car = l->car.Get();
  ASSERT_NE(car, nullptr);
  for (int i = 0; i < 20; ++i) session.Frame();
  const float start = car->body->GetPosition().z;

  // Window coordinates: the game area fills the window, y runs down. A short drive: the first
  // lane lies further ahead.
  Vector2 below{180, 520};
  PushButton(SDL_MOUSEBUTTONDOWN, below);
  for (int i = 0; i < 20; ++i) session.Frame();
  EXPECT_TRUE(l->IsPressing());
  EXPECT_TRUE(car->isRunning);
  PushButton(SDL_MOUSEBUTTONUP, below);
  for (int i = 0; i < 3; ++i) session.Frame();
  EXPECT_FALSE(l->IsPressing());
  const float stop = car->body->GetPosition().z;
  EXPECT_GT(stop - start, 1.5f);
  for (int i = 0; i < 30; ++i) session.Frame();
  EXPECT_NEAR(car->body->GetPosition().z, stop, 0.05f);
  EXPECT_FALSE(car->isHit);
}
