#include "minigames/DriveGame/Bot.h"

#include <algorithm>
#include <cmath>

#include "core/autoplay/Bot.h"
#include "minigames/DriveGame/DriveGame.h"

namespace DriveGame {

namespace {
using Platform::Vector2;
using Platform::Vector3;

class DriveBot : public Autoplay::Bot {
 public:
  void Step(Platform::Engine& engine, Base::Level& base) override {
    auto* level = dynamic_cast<DriveLevel*>(&base);
    if (!level || !level->hasStarted) return;
    GameCamera* cam = level->gameCamera.Get();
    if (!cam || !cam->mainCamera.Get()) return;
    auto& input = engine.GetInput();
    Vector2 screen = engine.ScreenSize();
    if (!pressed) {
      // One finger low in the middle of the screen, below the HUD and away from its buttons.
      touch = {screen.x / 2, screen.y * 0.25f};
      pressX = touch.x;
      input.Press(touch);
      pressed = true;
      steerFrom = level->GetCarX();
      return;
    }
    // The nearest target not yet passed, where the player sees it: its screen point, taken back
    // to the ground. The car's own screen point tells where the car is.
    float carZ = level->GetCurrentDistance();
    float wantX = 0;
    for (Target* t : level->LiveTargets()) {
      if (t->hasHit || t->z < carZ - 1) continue;
      Vector3 world = t->GetGameObject()->GetPosition();
      Vector2 s = cam->GetScreenPos(world);
      wantX = cam->GetGroundPos(s).x;
      break;
    }
    // The drag moves the car by TOUCH_SENSITIVITY units per screen width from where it was at the press.
    float x = pressX + (wantX - steerFrom) / DriveLevel::TOUCH_SENSITIVITY * level->screenWidth;
    x = std::clamp(x, 1.0f, screen.x - 1);
    if (std::fabs(x - touch.x) > 0.01f) {
      touch.x = x;
      input.Move(touch);
    }
  }

 private:
  bool pressed = false;
  Vector2 touch;
  float pressX = 0, steerFrom = 0;
};
}  // namespace

void RegisterBot() {
  Autoplay::Bots()["DriveGame.DriveLevel"] = [] { return std::make_unique<DriveBot>(); };
}

}  // namespace DriveGame
