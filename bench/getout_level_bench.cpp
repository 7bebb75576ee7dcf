// GetOut in the headless engine: one frame while a car follows the pointer, and loading a
// 7x7 shipped board (scene load, tokenising, spawning every car, tile and barrier).
#include <benchmark/benchmark.h>

#include "bench/LevelBench.h"
#include "minigames/GetOut/GetOut.h"

namespace {
using namespace Platform;

void BM_GetOutFrameWhileDragging(benchmark::State& state) {
  auto s = Bench::StartLevel("GetOut_43");
  auto* level = Bench::LevelOf<GetOut::Level>(s.get());
  GetOut::Car* car = nullptr;
  for (auto& h : level->cars)  // a car with room to move
    if (GetOut::Car* c = h.Get()) {
      level->UnmarkCells(c->x, c->y, c->w, c->h);
      c->UpdateMoveRange();
      level->MarkCells(c->x, c->y, c->w, c->h);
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
  s->Frame();
  float t = 0;
  for (auto _ : state) {
    t += 0.05f;
    s->GetEngine().GetInput().Move(screen(start + axis * (0.8f * std::sin(t))));
    s->Frame();
  }
  state.counters["dragging"] = car->isDragging ? 1 : 0;
}
BENCHMARK(BM_GetOutFrameWhileDragging)->Unit(benchmark::kMicrosecond);

void BM_GetOutLoad7x7(benchmark::State& state) {
  Bench::LevelLoad<GetOut::Level>(state, "GetOut_43", "a 7x7 board with 17 cars", [](const GetOut::Level& l) {
    return l.width == 7 && l.height == 7 && l.cars.size() == 17;
  });
}
BENCHMARK(BM_GetOutLoad7x7)->Unit(benchmark::kMillisecond);
}  // namespace
