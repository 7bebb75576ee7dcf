/*
 * Plays the lot through pointer input, one input event per Step. While nothing drives, Step takes
 * the next swipe of the stored plan; when the plan is used up, Plan snapshots the level with LotOf
 * and runs the solver on it. The snapshot numbers just the cars still parked, so Plan translates
 * the solver's car numbers back to level indices. The phase field carries one swipe over three
 * Steps: press, move, release.
 */
#include "minigames/ParkingJam/Bot.h"

#include "core/autoplay/Bot.h"
#include "minigames/ParkingJam/puzzle/Solver.h"

namespace ParkingJam {

using Platform::Vector2;
using Platform::Vector3;

namespace {
// The rear-left anchor cell of a footprint facing d (the inverse of Puzzle::Footprint).
void Anchor(const Zone& z, int d, int& x, int& y) {
  // Rear-left is seen from the driver: facing 1 is towards +x, so the rear is x0 and the left side
  // is y1. A car on columns 3 to 4 of row 5 facing 1 is anchored at (3, 5).
  switch (d) {
    case 0: x = z.x0; y = z.y0; break;
    case 1: x = z.x0; y = z.y1; break;
    case 2: x = z.x1; y = z.y1; break;
    default: x = z.x1; y = z.y0; break;
  }
}
}  // namespace

Puzzle::Lot LotOf(const Level& level, std::vector<int>* carIndices) {
  Puzzle::Lot lot;
  lot.width = level.GetWidth();
  lot.height = level.GetHeight();
  if (carIndices) carIndices->clear();
  for (auto& h : level.levelItems) {
    auto* o = dynamic_cast<Obstacle*>(h.Get());
    if (!o) continue;
    Puzzle::Piece p;
    p.kind = Puzzle::Kind::Obstacle;
    p.width = o->width;
    p.height = o->height;
    p.name = o->width == 1 && o->height == 1 ? "Obstacles/Cone" : "Obstacles/Planter";
    p.dir = o->dir;
    Anchor(o->ZoneAt(o->position), o->dir, p.x, p.y);
    lot.pieces.push_back(p);
  }
  for (int i = 0; i < static_cast<int>(level.cars.size()); ++i) {
    Car* c = level.cars[static_cast<size_t>(i)].Get();
    // Skipped cars make the lot's numbering differ from the level's: with car 0 gone and car 1
    // parked, the lot's car 0 is the level's car 1, which is what carIndices records.
    if (!c || c->HasLeftLot() || c->isOnRoad || !c->hasCollision) continue;
    Puzzle::Piece p;
    p.kind = Puzzle::Kind::Car;
    p.width = c->width;
    p.height = c->height;
    p.name = "Car" + std::to_string(c->height);
    p.dir = c->dir;
    Anchor(c->HeldZone(), c->dir, p.x, p.y);
    lot.pieces.push_back(p);
    if (carIndices) carIndices->push_back(i);
  }
  return lot;
}

bool IsLotBusy(const Level& level) {
  for (auto& h : level.cars)
    if (Car* c = h.Get(); c && !c->IsStanding() && !c->HasLeftLot()) return true;
  return false;
}

namespace {
class ParkingJamBot : public Autoplay::Bot {
 public:
  void Step(Platform::Engine& engine, Base::Level& base) override {
    auto* level = dynamic_cast<Level*>(&base);
    if (!level || level->HasFinished()) return;
    Platform::Camera* cam = level->gameCamera.Get();
    if (!cam) return;
    auto& input = engine.GetInput();
    // The two running phases come before the IsLotBusy test because the move event can already
    // start the car; testing first would hold back the release until that car stopped.
    if (phase == PRESSED) {
      input.Move(target);
      phase = MOVED;
      return;
    }
    if (phase == MOVED) {
      input.Release(target);
      phase = IDLE;
      return;
    }
    if (IsLotBusy(*level)) return;
    if (next >= plan.size()) Plan(*level);
    if (next >= plan.size()) return;
    const Puzzle::Swipe s = plan[next++];
    Car* car = level->GetCar(s.car);
    if (!car || !car->IsStanding() || !car->hasCollision || car->isOnRoad) {
      plan.clear();  // the lot changed under the plan: plan again
      next = 0;
      return;
    }
    // Press on the middle of the car's roof, then move along its axis well past the swipe limit.
    const Vector3 f = car->GetMoveVector();
    // position is the middle of the car's front edge, so half the length is taken off to reach the
    // centre.
    const Vector3 middle = car->position - f * (static_cast<float>(car->height) * car->cellSize * 0.5f);
    const Vector3 press = Screen3(*cam, middle + Vector3{0, 0.4f, 0});
    const Vector2 pressAt{press.x, press.y};
    // Car measures a drag between ground points, and the roof point projects to another spot than
    // the car's centre. Starting from the projected point makes the measured drag one world unit
    // along the car's axis.
    const Vector3 ground = level->GetGroundPosition(pressAt);
    const Vector3 to = Screen3(*cam, ground + f * (s.forward ? 1.0f : -1.0f));
    target = {to.x, to.y};
    input.Press(pressAt);
    phase = PRESSED;
  }

 private:
  enum Phase { IDLE, PRESSED, MOVED };
  static Vector3 Screen3(Platform::Camera& cam, Vector3 world) { return cam.WorldToScreenPoint(world); }

  void Plan(Level& level) {
    std::vector<int> indices;
    const Puzzle::Lot lot = LotOf(level, &indices);
    plan.clear();
    next = 0;
    if (!Puzzle::Validate(lot).empty()) return;
    for (Puzzle::Swipe s : Puzzle::Solve(lot).solution) {
      s.car = indices[static_cast<size_t>(s.car)];
      plan.push_back(s);
    }
  }

  Phase phase = IDLE;
  Vector2 target;
  std::vector<Puzzle::Swipe> plan;
  size_t next = 0;
};
}  // namespace

void RegisterBot() {
  Autoplay::Bots()["ParkingJam.Level"] = [] { return std::make_unique<ParkingJamBot>(); };
}

}  // namespace ParkingJam
