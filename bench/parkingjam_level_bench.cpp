// ParkingJam in the headless engine: one frame while the cars of the hardest shipped lot drive
// out onto the road and round the ring, and loading that lot (scene, road pieces, cars).
#include <benchmark/benchmark.h>

#include "bench/LevelBench.h"
#include "minigames/ParkingJam/ParkingJam.h"

namespace {
using namespace Platform;

void BM_ParkingJamFrameWhileDriving(benchmark::State& state) {
  std::unique_ptr<App::PlaySession> s;
  ParkingJam::Level* level = nullptr;
  double driving = 0;
  long frame = 0;
  for (auto _ : state) {
    if (!level || level->HasFinished()) {
      state.PauseTiming();
      s.reset();  // one engine at a time
      s = Bench::StartLevel("ParkingJam_24");
      level = Bench::LevelOf<ParkingJam::Level>(s.get());
      state.ResumeTiming();
    }
    // Every car that can drives, forwards and backwards by turns: some bump, the others leave
    // and queue on the road.
    ++frame;
    for (auto& h : level->cars)
      if (ParkingJam::Car* c = h.Get()) {
        if (c->IsStanding() && c->hasCollision) c->Move((frame / 8) % 2 == 0);
        driving += c->IsStanding() ? 0 : 1;
      }
    s->Frame();
  }
  state.counters["cars_driving"] = driving / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ParkingJamFrameWhileDriving)->Unit(benchmark::kMicrosecond);

void BM_ParkingJamLoad9x11(benchmark::State& state) {
  Bench::LevelLoad<ParkingJam::Level>(state, "ParkingJam_24", "a 9x11 lot of 19 cars", [](const ParkingJam::Level& l) {
    return l.GetWidth() == 9 && l.GetHeight() == 11 && l.cars.size() == 19u;
  });
}
BENCHMARK(BM_ParkingJamLoad9x11)->Unit(benchmark::kMillisecond);
}  // namespace
