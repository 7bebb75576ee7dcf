#include "minigames/RoadBuild/Bot.h"

#include <algorithm>

#include "core/autoplay/Bot.h"
#include "minigames/RoadBuild/puzzle/Solver.h"

namespace RoadBuild {

using Platform::Vector2;
using Platform::Vector3;

namespace {
// The block kind whose links, turned to the block's direction, are the block's links.
std::string KindOf(const BlockItem& item) {
  for (const Puzzle::BlockKind& kind : Puzzle::Kinds()) {
    if (kind.type != Puzzle::BlockType::ROAD || kind.links.size() != item.links.size() ||
        Puzzle::RotateMask(kind.neighbourMask, item.dir) != item.neighbourMask)
      continue;
    bool same = true;
    for (size_t i = 0; i < kind.links.size() && same; ++i) {
      const Puzzle::LinkDef& d = kind.links[i];
      const BlockItem::Link& l = item.links[i];
      same = (d.start + item.dir) % 4 == l.start && (d.end + item.dir) % 4 == l.end && d.pathId == l.pathId;
    }
    if (same) return std::string(kind.name);
  }
  return "";
}
}  // namespace

Puzzle::Board BoardOf(const Level& level) {
  Puzzle::Board b;
  b.width = level.width;
  b.height = level.height;
  // Road blocks are named by the shape of their links; sources and sinks by their class.
  for (int x = 0; x < level.width; ++x)
    for (int y = 0; y < level.height; ++y) {
      BlockItem* item = level.GetBlock(x, y);
      if (!item) continue;
      Puzzle::Block k;
      k.x = x;
      k.y = y;
      k.dir = item->dir;
      if (auto* s = dynamic_cast<Source*>(item)) {
        k.name = "Source";
        k.color = s->id;
      } else if (auto* s2 = dynamic_cast<Sink*>(item)) {
        k.name = "Sink";
        k.color = s2->id;
      } else {
        k.name = KindOf(*item);
      }
      b.blocks.push_back(k);
    }
  // The search visits sources in the level's order.
  std::stable_sort(b.blocks.begin(), b.blocks.end(), [&](const Puzzle::Block& p, const Puzzle::Block& q) {
    auto rank = [&](const Puzzle::Block& k) {
      for (size_t i = 0; i < level.sources.size(); ++i)
        if (Source* s = level.sources[i].Get(); s && s->x == k.x && s->y == k.y) return static_cast<int>(i);
      return static_cast<int>(level.sources.size());
    };
    return rank(p) < rank(q);
  });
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
