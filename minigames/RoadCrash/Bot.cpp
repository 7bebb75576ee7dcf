// The RoadCrash bot plays as a person would: it keeps a finger on the screen and slides it so the
// car's line lies on what it wants to meet next: the rival or obstacle under the crosshair, or in
// a race the next speed pad in sight, else the middle of the road.
#include <algorithm>
#include <cmath>

#include "core/autoplay/Bot.h"
#include "minigames/RoadCrash/RoadCrash.h"

namespace RoadCrash {

namespace {
using Platform::Vector2;

class RoadCrashBot : public Autoplay::Bot {
 public:
  void Step(Platform::Engine& engine, Base::Level& base) override {
    auto* level = dynamic_cast<Level*>(&base);
    if (!level) return;
    PlayerCar* car = level->car.Get();
    WaypointPath* path = level->waypointPath.Get();
    if (!car || !path || path->numWaypoints == 0) return;
    auto& input = engine.GetInput();
    const Vector2 screen = engine.ScreenSize();
    const Vector2 home{screen.x * 0.5f, screen.y * 0.3f};
    if (!holding) {
      input.Press(home);
      finger = home;
      holding = true;
      return;
    }
    // Where the car really runs lags behind its line (it cuts the corners): the bot leans the
    // line further over for as long as the car stays off the target's line, as a player would.
    const float line = WantedLine(*level, *car, *path);
    const float dt = engine.GetTime().deltaTime;
    if (std::fabs(line - lastLine) > 0.5f) lean = 0;
    lastLine = line;
    lean = std::clamp(lean + (line - car->waypointRight) * LEAN_RATE * dt, -MAX_LEAN, MAX_LEAN);
    const float want = std::clamp(line + lean, car->minOffsetX, car->maxOffsetX);
    float dx = (want - car->offsetX) / std::max(car->moveXScale, 1e-3f) * screen.x;
    if (std::fabs(dx) < 0.5f) return;
    // The finger stays on the screen: at an edge it lifts and comes down again in the middle.
    const float margin = screen.x * 0.05f;
    if (finger.x + dx < margin || finger.x + dx > screen.x - margin) {
      input.Release(finger);
      holding = false;
      return;
    }
    finger.x += dx;
    input.Move(finger);
  }

 private:
  // The lateral offset of a seen point on the road, searched from the car's place on the loop.
  static float LineOf(const WaypointPath& path, const PlayerCar& car, Vector3 p) {
    int id = car.waypointId;
    float forward = 0, right = 0;
    path.GetWaypointData(p, id, forward, right);
    return right;
  }

  static float WantedLine(Level& level, const PlayerCar& car, const WaypointPath& path) {
    if (level.gameMode != Track::GameMode::TIME_ATTACK) {
      Platform::GameObject* target = level.CrosshairTarget();
      return target ? LineOf(path, car, target->GetPosition()) : 0.0f;
    }
    // The nearest pad ahead that is in sight.
    const float here = car.GetPathDistance() - Car::TARGET_DISTANCE;
    float best = SIGHT, line = 0;
    for (SpeedPad* pad : Platform::Engine::Current().FindObjectsOfType<SpeedPad>()) {
      const Vector3 p = pad->GetGameObject()->GetPosition();
      int id = car.waypointId;
      float forward = 0, right = 0;
      path.GetWaypointData(p, id, forward, right);
      const float ahead = Track::WrappedGap(here, path.GetPathDistance(id, forward), path.GetTotalDistance());
      if (ahead > 0 && ahead < best) {
        best = ahead;
        line = right;
      }
    }
    return line;
  }

  static constexpr float SIGHT = 60;      // how far ahead a pad is seen
  static constexpr float LEAN_RATE = 1.5;   // lean per second per unit the car is off its line
  static constexpr float MAX_LEAN = 3;    // units
  bool holding = false;
  float lean = 0, lastLine = 0;
  Vector2 finger;
};
}  // namespace

void RegisterBot() {
  Autoplay::Bots()["RoadCrash.Level"] = [] { return std::make_unique<RoadCrashBot>(); };
}

}  // namespace RoadCrash
