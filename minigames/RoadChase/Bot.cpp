// The RoadChase bot plays as a person would: it watches the chasers on the screen behind the car
// (where they are and how they drift sideways from frame to frame) and the peel swinging behind
// the car, and taps when the peel swings into the lane of a chaser close behind, so the chaser
// runs over it.
#include <cmath>
#include <map>

#include "core/autoplay/Bot.h"
#include "minigames/RoadChase/RoadChase.h"

namespace RoadChase {

namespace {
using Platform::Vector2;

class RoadChaseBot : public Autoplay::Bot {
 public:
  void Step(Platform::Engine& engine, Base::Level& base) override {
    auto* level = dynamic_cast<Level*>(&base);
    if (!level) return;
    auto& input = engine.GetInput();
    const Vector2 screen = engine.ScreenSize();
    const Vector2 touch{screen.x * 0.5f, screen.y * 0.45f};
    if (pressed) {  // a tap: the finger comes up the next frame
      input.Release(touch);
      pressed = false;
      return;
    }
    const float dt = engine.GetTime().deltaTime;
    Car* car = level->GetCar();
    Platform::Camera* cam = Platform::Camera::Main();
    if (!car || !cam || dt <= 0) return;
    const BananaPeel* peel = car->curBananaPeel.Get();
    std::map<uint64_t, Vector3> now;
    bool tap = false;
    const Vector3 self = car->GetPosition();
    for (ChaseCar* c : engine.FindObjectsOfType<ChaseCar>()) {
      const Vector3 w = c->GetPosition();
      const Vector3 s = cam->WorldToScreenPoint(w);
      if (s.z <= 0 || s.x < 0 || s.x > screen.x || s.y < 0 || s.y > screen.y) continue;
      const auto id = c->GetId();
      const uint64_t key = (static_cast<uint64_t>(id.index) << 32) | id.generation;
      now[key] = w;
      Vector3 motion;
      if (auto it = previous.find(key); it != previous.end()) motion = (w - it->second) * (1 / dt);
      // A car thrown up or on its side is a wreck already.
      if (w.y > 0.4f || c->cachedTransform->Up().y < 0.8f || !peel) continue;
      const Vector3 p = peel->GetGameObject()->GetPosition();
      const float gap = p.z - w.z;  // how far the peel lies ahead of the chaser's middle
      if (gap < 0 || self.z - w.z > REACH) continue;
      // The dropped peel slides back while the chaser comes on: they meet in about this long.
      const float closing = std::max(peel->speed + std::max(motion.z, 0.0f), 1.0f);
      const float meetX = w.x + motion.x * (gap / closing);
      if (std::fabs(meetX - p.x) < TOLERANCE) tap = true;
    }
    previous = std::move(now);
    if (tap) {
      input.Press(touch);
      pressed = true;
    }
  }

 private:
  static constexpr float REACH = 30;       // chasers further behind than this are left for later
  static constexpr float TOLERANCE = 0.3f; // the peel's x this near the chaser's wheels' middle

  bool pressed = false;
  std::map<uint64_t, Vector3> previous;  // chaser positions in the last frame
};
}  // namespace

void RegisterBot() {
  Autoplay::Bots()["RoadChase.Level"] = [] { return std::make_unique<RoadChaseBot>(); };
}

}  // namespace RoadChase
