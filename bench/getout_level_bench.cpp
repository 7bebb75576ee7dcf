// GetOut in the headless engine: one frame while a car follows the pointer, and loading a
// 7x7 shipped board (scene load, tokenising, spawning every car, tile and barrier).
#include <benchmark/benchmark.h>

#include "app/Play.h"
#include "minigames/GetOut/GetOut.h"

namespace {
using namespace Platform;

std::unique_ptr<App::PlaySession> Start(const char* level) {
  App::PlayOptions o;
  o.headless = true;
  o.level = level;
  auto s = std::make_unique<App::PlaySession>(o);
  s->GetEngine().GetLog().SetSink([](LogLevel, const std::string&) {});
  if (!s->Start()) return nullptr;
  // Allows at most 20 frames for the level to start running, and stops early once it does.
  for (int i = 0; i < 20 && !(s->GetGame()->IsRunning()); ++i) s->Frame();
  return s;
}

void BM_GetOutFrameWhileDragging(benchmark::State& state) {
  auto s = Start("GetOut_43");
  auto* level = dynamic_cast<GetOut::Level*>(s->GetGame()->GetLevel());
  GetOut::Car* car = nullptr;
  for (auto& h : level->cars)  // a car with room to move
    if (GetOut::Car* c = h.Get()) {
      // The car's own cells are cleared first, or it would block itself when its range is worked
      // out. They are marked again at once, so the next car in the loop sees a full board.
      level->UnmarkCells(c->x, c->y, c->w, c->h);
      c->UpdateMoveRange();
      level->MarkCells(c->x, c->y, c->w, c->h);
      // There is no break, so the last car with room in either direction is the one dragged.
      if (c->lowRange + c->highRange > 0) car = c;
    }
  Camera* cam = level->gameCamera.Get();
  auto screen = [&](Vector3 w) {
    Vector3 p = cam->WorldToScreenPoint(w);
    return Vector2{p.x, p.y};
  };
  Vector3 start = car->position + Vector3{0, 0.5f, 0};
  Vector3 axis = car->isVertical ? Vector3{0, 0, 1} : Vector3{1, 0, 0};
  s->GetEngine().GetInput().Press(screen(start));
  // Gives the press a frame of its own before the pointer starts to move.
  s->Frame();
  float t = 0;
  for (auto _ : state) {
    t += 0.05f;
    // Swings the pointer up to 0.8 units either way along the car's axis. At 0.05 a frame, a full
    // swing takes about 126 frames.
    s->GetEngine().GetInput().Move(screen(start + axis * (0.8f * std::sin(t))));
    s->Frame();
  }
  // Reports whether the car was still held at the end: 0 means that the last frames timed no drag.
  state.counters["dragging"] = car->isDragging ? 1 : 0;
}
BENCHMARK(BM_GetOutFrameWhileDragging)->Unit(benchmark::kMicrosecond);

void BM_GetOutLoad7x7(benchmark::State& state) {
  for (auto _ : state) {
    auto s = Start("GetOut_43");
    benchmark::DoNotOptimize(s.get());
  }
}
BENCHMARK(BM_GetOutLoad7x7)->Unit(benchmark::kMillisecond);
}  // namespace
