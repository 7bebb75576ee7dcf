// The DrivePark bot plays as a person would: it watches the arrow of the street block ahead, the
// no-parking markings beside it (where the free gap ends) and whether a car already stands in the
// gap, and holds the finger down when its car reaches the point where a drift ends in the middle
// of the gap, until the car has stopped.
#include <cmath>
#include <limits>
#include <map>
#include <utility>

#include "core/autoplay/Bot.h"
#include "minigames/DrivePark/DrivePark.h"

namespace DrivePark {

namespace {
using Platform::Vector2;

struct Gap {
  float start = 0, end = 0;  // world z
  int side = 0;
  int cells = 1;
  const RoadBlock* block = nullptr;
};

class DriveParkBot : public Autoplay::Bot {
 public:
  void Step(Platform::Engine& engine, Base::Level& base) override {
    auto* level = dynamic_cast<Level*>(&base);
    if (!level) return;
    auto& input = engine.GetInput();
    const Vector2 screen = engine.ScreenSize();
    const Vector2 touch{screen.x * 0.5f, screen.y * 0.3f};
    Car* car = level->GetCar();
    const bool drifting = car && car->state == Car::State::DRIFT;
    if (holding && !drifting) {
      input.Release(touch);
      holding = false;
      return;
    }
    if (!car || car->state != Car::State::RUN || holding) return;
    const float z = car->GetPosition().z;
    const float dt = engine.GetTime().deltaTime > 0 ? engine.GetTime().deltaTime : 1.0f / 60;
    float pressZ = std::numeric_limits<float>::infinity();
    int side = -1;
    for (RoadBlock* b : engine.FindObjectsOfType<RoadBlock>()) {
      Gap g;
      if (!SeeGap(*b, g) || Taken(engine, *car, g)) continue;
      const Park::Window w = WindowOf(*b, *car, g.cells);
      if (w.Length() <= 0) continue;
      const float at = 0.5f * (g.start + g.end) + 0.5f * (w.lo + w.hi);
      if (at < z - 0.05f || at >= pressZ) continue;
      pressZ = at;
      side = g.side;
    }
    // The car learns the gap's side when it enters the block; it drifts that way.
    if (side < 0 || side != car->GetParkSide()) return;
    // The press takes effect after the next frame's physics has moved the car on.
    if (z + car->maxSpeed * dt >= pressZ - 0.5f * car->maxSpeed * dt) {
      input.Press(touch);
      holding = true;
    }
  }

 private:
  // The free gap of a block as the street shows it: the arrow stands at its first cell and
  // points to its side; it runs until the next no-parking marking on that side.
  static bool SeeGap(const RoadBlock& b, Gap& g) {
    const Platform::GameObject* arrow = b.turnArrow.Get();
    if (!arrow || !arrow->IsActiveInHierarchy()) return false;
    const Platform::GameObject* self = b.GetGameObject();
    const float blockZ = self->GetPosition().z;
    g.side = arrow->localScale.x < 0 ? 1 : 0;
    g.block = &b;
    const float arrowZ = arrow->GetPosition().z;
    g.start = arrowZ - 0.5f * b.cellLength;
    g.end = blockZ + b.cellOffset + static_cast<float>(b.numCellPerSide) * b.cellLength;
    for (const auto& h : b.noParkingCells) {
      const Platform::GameObject* cell = h.Get();
      if (!cell) continue;
      const Vector3 p = cell->GetPosition();
      if ((p.x > 0) != (g.side == 1) || p.z < arrowZ) continue;
      g.end = std::min(g.end, p.z - 0.5f * b.cellLength);
    }
    g.cells = std::max(1, static_cast<int>(std::lround((g.end - g.start) / b.cellLength)));
    return g.end > g.start;
  }

  // Another of the player's cars already stands in the gap.
  static bool Taken(Platform::Engine& engine, const Car& self, const Gap& g) {
    for (Car* c : engine.FindObjectsOfType<Car>()) {
      if (c == &self) continue;
      const Vector3 p = c->GetPosition();
      if ((p.x > 0) == (g.side == 1) && std::fabs(p.x) > 1 && p.z > g.start - 1 && p.z < g.end + 1) return true;
    }
    return false;
  }

  // The press window of a gap, worked out once for each street and gap size.
  Park::Window WindowOf(const RoadBlock& b, const Car& car, int cells) {
    const auto key = std::make_pair(&b, cells);
    if (auto it = windows.find(key); it != windows.end()) return it->second;
    return windows[key] = Park::PressWindow(b.StreetOf(car), cells);
  }

  bool holding = false;
  std::map<std::pair<const RoadBlock*, int>, Park::Window> windows;
};
}  // namespace

void RegisterBot() {
  Autoplay::Bots()["DrivePark.Level"] = [] { return std::make_unique<DriveParkBot>(); };
}

}  // namespace DrivePark
