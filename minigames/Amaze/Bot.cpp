#include "minigames/Amaze/Bot.h"

#include <algorithm>

#include "core/autoplay/Bot.h"

namespace Amaze {

using Platform::Vector2;
using Platform::Vector3;

Puzzle::Maze MazeOf(const Level& level) {
  Puzzle::Maze m = level.maze;
  m.startX = level.x - 1;
  m.startY = level.y - 1;
  return m;
}

Puzzle::Position PositionOf(const Level& level) {
  Puzzle::Position p;
  const int w = std::max(level.width - 2, 0), h = std::max(level.height - 2, 0);
  p.x = level.x - 1;
  p.y = level.y - 1;
  p.painted.assign(static_cast<std::size_t>(w * h), false);
  // The solver keeps paint row by row, while the level indexes it [x][y].
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p.painted[static_cast<std::size_t>(y * w + x)] = level.IsPainted(x + 1, y + 1);
  return p;
}

namespace {
class AmazeBot : public Autoplay::Bot {
 public:
  void Step(Platform::Engine& engine, Base::Level& base) override {
    auto* level = dynamic_cast<Level*>(&base);
    if (!level || level->markers.empty()) return;
    Platform::Camera* cam = level->gameCamera.Get();
    Car* car = level->car.Get();
    if (!cam || !car) return;
    auto& input = engine.GetInput();
    // Zero means no swipe in hand. After the press, frames 1 to 3 move to 0.25, 0.5 and 0.75 of
    // the swipe and frame 4 releases at its full length, so the second move already passes the 0.4
    // limit.
    if (swipeFrame > 0) {
      // The finger moves a little further each frame; it lets go once well past the threshold.
      Vector2 s = Screen(*cam, groundStart + swipe * (static_cast<float>(swipeFrame) / SWIPE_FRAMES));
      if (swipeFrame++ < SWIPE_FRAMES) {
        input.Move(s);
      } else {
        input.Release(s);
        swipeFrame = 0;
      }
      return;
    }
    if (level->state != Level::State::IDLE) return;  // wait for the slide to end
    Puzzle::Maze maze = MazeOf(*level);
    Puzzle::Position now = PositionOf(*level);
    // The size test comes first because it guards expected[next]. It also forces a plan on the
    // first step, when both lists are empty.
    if (next >= plan.size() || now.x != expected[next].x || now.y != expected[next].y || now.painted != expected[next].painted)
      Plan(maze, now);
    int dir = 0;  // a maze painted already is won by any swipe
    if (next < plan.size()) {
      dir = plan[next++];
    } else if (!Puzzle::IsPainted(maze, now)) {
      return;  // nothing can paint the rest
    }
    Vector2 press = Screen(*cam, car->GetGameObject()->GetPosition());
    // Starting from the ground point under the press, as the level does, makes the swipe's ground
    // length match what ProcessDrag measures.
    groundStart = level->GetGroundPosition(press);
    swipe = Vector3{static_cast<float>(Level::dx[dir]), 0, static_cast<float>(Level::dy[dir])} * SWIPE_LENGTH;
    swipeFrame = 1;
    input.Press(press);
  }

 private:
  static constexpr int SWIPE_FRAMES = 4;
  static constexpr float SWIPE_LENGTH = 1.0f;  // ground units, well past Level::SWIPE_LIMIT

  static Vector2 Screen(Platform::Camera& cam, Vector3 world) {
    Vector3 s = cam.WorldToScreenPoint(world);
    return {s.x, s.y};
  }

  // Plans from what the board shows; expected[i] is the position the i-th swipe starts from.
  void Plan(const Puzzle::Maze& maze, const Puzzle::Position& now) {
    plan = Puzzle::SolveFrom(maze, now).solution;
    next = 0;
    expected.clear();
    Puzzle::Position p = now;
    for (int d : plan) {
      // Stored before the swipe is applied, so expected and plan stay the same length and share
      // the index next.
      expected.push_back(p);
      Puzzle::ApplySwipe(maze, p, d);
    }
  }

  int swipeFrame = 0;
  Vector3 groundStart, swipe;
  std::vector<int> plan;
  std::vector<Puzzle::Position> expected;
  std::size_t next = 0;
};
}  // namespace

void RegisterBot() {
  Autoplay::Bots()["Amaze.Level"] = [] { return std::make_unique<AmazeBot>(); };
}

}  // namespace Amaze
