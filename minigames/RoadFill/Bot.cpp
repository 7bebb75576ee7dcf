#include "minigames/RoadFill/Bot.h"

#include "core/autoplay/Bot.h"
#include "minigames/RoadFill/puzzle/Solver.h"

namespace RoadFill {

using Platform::Vector2;
using Platform::Vector3;

Puzzle::Grid GridOf(const Level& level) { return level.grid; }

namespace {
class RoadFillBot : public Autoplay::Bot {
 public:
  void Step(Platform::Engine& engine, Base::Level& base) override {
    auto* level = dynamic_cast<Level*>(&base);
    if (!level || !level->IsWorking()) return;  // the car drives: wait for it
    Platform::Camera* cam = level->gameCamera.Get();
    if (!cam) return;
    auto& input = engine.GetInput();
    if (!planned) {
      planned = true;
      Puzzle::SolveResult r = Puzzle::Solve(GridOf(*level));
      road = r.solution;
      next = 0;
      frame = 0;
    }
    // With fewer than two cells there is nothing to drag; planned stays true, so the solver is not
    // run again on each step.
    if (road.size() < 2) return;
    if (next == 0) {
      // A press on the start cell cuts any road back to it and begins the stroke.
      input.Press(Screen(*cam, road[0]));
      next = 1;
      frame = 0;
      return;
    }
    if (next < road.size()) {
      ++frame;
      const Vector3 from = Centre(road[next - 1]), to = Centre(road[next]);
      // frame runs 1, 2, 3, so the pointer goes a third, two thirds and then all the way to the
      // next centre. Level::CheckTouch extends the road only to a direct neighbour, so no cell may
      // be skipped.
      input.Move(Screen(*cam, Vector3::Lerp(from, to, static_cast<float>(frame) / FRAMES_PER_CELL)));
      if (frame >= FRAMES_PER_CELL) {
        frame = 0;
        ++next;
      }
      return;
    }
    if (next == road.size()) {
      input.Release(Screen(*cam, road.back()));
      ++next;
      return;
    }
    // Released and still drawing after a while: the stroke missed a cell, so draw it again.
    if (++frame > 30) planned = false;
  }

 private:
  static constexpr int FRAMES_PER_CELL = 3;

  static Vector3 Centre(Puzzle::Cell c) { return {c.x + 0.5f, 0, c.y + 0.5f}; }
  static Vector2 Screen(Platform::Camera& cam, Puzzle::Cell c) { return Screen(cam, Centre(c)); }
  static Vector2 Screen(Platform::Camera& cam, Vector3 world) {
    Vector3 s = cam.WorldToScreenPoint(world);
    return {s.x, s.y};
  }

  bool planned = false;
  std::vector<Puzzle::Cell> road;
  size_t next = 0;
  int frame = 0;
};
}  // namespace

void RegisterBot() {
  Autoplay::Bots()["RoadFill.Level"] = [] { return std::make_unique<RoadFillBot>(); };
}

}  // namespace RoadFill
