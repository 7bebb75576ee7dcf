#include "minigames/GetOut/Bot.h"

#include "core/autoplay/Bot.h"
#include "minigames/GetOut/puzzle/Solver.h"

namespace GetOut {

using Platform::Vector2;
using Platform::Vector3;

Puzzle::Board BoardOf(const Level& level) {
  // The board as the level read it, with each car where it stands now.
  Puzzle::Board b = level.board;
  if (TargetCar* t = level.targetCar.Get()) {
    b.target.x = t->x;
    b.target.y = t->y;
    b.target.dir = t->dir;
    b.exitRow = t->y;
  }
  b.cars.clear();
  for (size_t i = 0; i < level.cars.size(); ++i) {
    Car* c = level.cars[i].Get();
    if (!c) continue;
    Puzzle::Car pc = i < level.board.cars.size() ? level.board.cars[i] : Puzzle::Car{};
    pc.x = c->x;
    pc.y = c->y;
    pc.dir = c->dir;
    b.cars.push_back(pc);
  }
  return b;
}

namespace {
class GetOutBot : public Autoplay::Bot {
 public:
  void Step(Platform::Engine& engine, Base::Level& base) override {
    auto* level = dynamic_cast<Level*>(&base);
    if (!level || !level->IsWorking()) return;
    Platform::Camera* cam = level->gameCamera.Get();
    if (!cam) return;
    auto& input = engine.GetInput();
    if (phase == DRAGGING) {
      ++dragFrame;
      Vector3 g = groundStart + delta * (static_cast<float>(dragFrame) / DRAG_FRAMES);
      Vector2 s = Screen(*cam, g);
      input.Move(s);
      if (dragFrame >= DRAG_FRAMES) {
        input.Release(s);
        phase = IDLE;
      }
      return;
    }
    for (auto& h : level->cars)
      if (Car* c = h.Get(); c && (c->isDragging || c->isSnapping)) return;  // let it settle
    if (FollowTutorial(*level, *cam, input)) return;
    if (!planned) {
      auto result = Puzzle::Solve(BoardOf(*level));
      plan = result.solution;
      next = 0;
      planned = true;
      if (!result.solvable) return;
    }
    if (next >= plan.size()) {
      // The exit is clear but only a release runs the finish test: nudge a car in place once.
      if (!nudged && level->GetCar(0)) {
        nudged = true;
        StartDrag(*level, *cam, input, *level->GetCar(0), {0, 0, 0});
      }
      return;
    }
    const Puzzle::Move& m = plan[next++];
    Car* car = level->GetCar(m.carIndex);
    if (!car || car->x != m.fromX || car->y != m.fromY) {
      planned = false;  // the board changed under us: plan again
      return;
    }
    StartDrag(*level, *cam, input, *car, {static_cast<float>(m.toX - m.fromX), 0, static_cast<float>(m.toY - m.fromY)});
  }

 private:
  static constexpr int DRAG_FRAMES = 6;
  enum Phase { IDLE, DRAGGING };

  static Vector2 Screen(Platform::Camera& cam, Vector3 world) {
    Vector3 s = cam.WorldToScreenPoint(world);
    return {s.x, s.y};
  }

  // A tutorial shows the move it waits for: wait for its hand, then make that move (once per
  // wait; when the car cannot get there the solver's plan takes over).
  bool FollowTutorial(Level& level, Platform::Camera& cam, Platform::Input& input) {
    Base::Tutorial* t = level.tutorial.get();
    if (!t) return false;
    // Until the view has loaded the hand is not shown yet (a view that never comes is not waited for long).
    if (t->needStart && t->curLine < t->totalLines && Services::Get<Services::IViewManager>() && ++viewWait < 600)
      return true;
    auto* wait = dynamic_cast<TutorialWaitCarCommand*>(t->waitCommand.get());
    if (!wait || (t == followedTutorial && t->curLine == followedLine)) return false;
    followedTutorial = t;
    followedLine = t->curLine;
    Car* car = level.GetCar(wait->id);
    if (!car || (car->x == wait->x && car->y == wait->y)) return false;
    if (car->isVertical ? car->x != wait->x : car->y != wait->y) return false;  // not along its axis
    planned = false;  // the board changes under the plan
    StartDrag(level, cam, input, *car, {static_cast<float>(wait->x - car->x), 0, static_cast<float>(wait->y - car->y)});
    return true;
  }

  void StartDrag(Level& level, Platform::Camera& cam, Platform::Input& input, Car& car, Vector3 move) {
    // Press on the car's roof so the ray meets the car itself.
    Vector2 press = Screen(cam, car.position + Vector3{0, 0.5f, 0});
    groundStart = level.GetGroundPosition(press);
    delta = move;
    dragFrame = 0;
    phase = DRAGGING;
    input.Press(press);
  }

  Phase phase = IDLE;
  int dragFrame = 0;
  Vector3 groundStart, delta;
  std::vector<Puzzle::Move> plan;
  size_t next = 0;
  bool planned = false;
  bool nudged = false;
  const Base::Tutorial* followedTutorial = nullptr;
  int followedLine = -1;  // the line after the wait that was followed
  int viewWait = 0;
};
}  // namespace

void RegisterBot() {
  Autoplay::Bots()["GetOut.Level"] = [] { return std::make_unique<GetOutBot>(); };
}

}  // namespace GetOut
