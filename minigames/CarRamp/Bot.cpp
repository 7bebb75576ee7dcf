// The CarRamp bot plays as a person would: it puts a finger down as the level starts and keeps
// it there down the run-up, off the ramp and through the flight (the thrusters fire while the
// boost bar has fuel), and lifts it once the camera has left the side view, the car down again.
#include "core/autoplay/Bot.h"
#include "minigames/CarRamp/CarRamp.h"

namespace CarRamp {

namespace {
class CarRampBot : public Autoplay::Bot {
 public:
  void Step(Platform::Engine& engine, Base::Level& base) override {
    auto* level = dynamic_cast<Level*>(&base);
    if (!level) return;
    Car* car = level->car.Get();
    if (!car) return;
    auto& input = engine.GetInput();
    const Platform::Vector2 screen = engine.ScreenSize();
    const Platform::Vector2 touch{screen.x * 0.5f, screen.y * 0.4f};
    if (car->HasSideView()) flown = true;
    // Down until the side view of the flight is over.
    const bool want = !(flown && !car->HasSideView());
    if (want && !holding) input.Press(touch);
    if (!want && holding) input.Release(touch);
    holding = want;
  }

 private:
  bool holding = false;
  bool flown = false;
};
}  // namespace

void RegisterBot() {
  Autoplay::Bots()["CarRamp.Level"] = [] { return std::make_unique<CarRampBot>(); };
}

}  // namespace CarRamp
