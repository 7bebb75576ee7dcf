#include "minigames/RoadBuild/Bot.h"

#include <algorithm>

#include "core/autoplay/Bot.h"
#include "minigames/RoadBuild/puzzle/Solver.h"

namespace RoadBuild {

using Platform::Vector2;
using Platform::Vector3;

Puzzle::Board BoardOf(const Level& level) {
  // The board the level read, each block at the direction it shows now.
  Puzzle::Board b = level.board;
  for (Puzzle::Block& k : b.blocks)
    if (BlockItem* item = level.GetBlock(k.x, k.y)) k.dir = item->dir;
  return b;
}

namespace {
class RoadBuildBot : public Autoplay::Bot {
 public:
  void Step(Platform::Engine& engine, Base::Level& base) override {
    auto* level = dynamic_cast<Level*>(&base);
    if (!level) return;
    auto& input = engine.GetInput();
    if (pressed) {
      input.Release(pressAt);
      pressed = false;
      return;
    }
    // The cars drive home on their own; a turning block must stop before the board is read.
    if (!level->IsWorking() || level->turnCount > 0) return;
    Platform::Camera* cam = level->gameCamera.Get();
    if (!cam) return;
    if (!planned) {
      Puzzle::Board board = BoardOf(*level);
      if (!Puzzle::Validate(board).empty()) return;
      auto result = Puzzle::Solve(board);
      plan = result.solution;
      next = 0;
      planned = true;
    }
    if (next >= plan.size()) {
      planned = false;  // the board is still not solved: look again
      return;
    }
    const Puzzle::Tap tap = plan[next++];
    BlockItem* block = level->GetBlock(tap.x, tap.y);
    if (!block) return;
    Vector3 s = cam->WorldToScreenPoint(block->cachedTransform->GetPosition() + Vector3{0, 0.1f, 0});
    pressAt = {s.x, s.y};
    input.Press(pressAt);
    pressed = true;
  }

 private:
  std::vector<Puzzle::Tap> plan;
  size_t next = 0;
  bool planned = false;
  bool pressed = false;
  Vector2 pressAt;
};
}  // namespace

void RegisterBot() {
  Autoplay::Bots()["RoadBuild.Level"] = [] { return std::make_unique<RoadBuildBot>(); };
}

}  // namespace RoadBuild
