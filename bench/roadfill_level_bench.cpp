// RoadFill in the headless engine: one frame while the car drives the drawn road (with its
// coins being collected), and loading the last shipped board (8x8).
#include <benchmark/benchmark.h>

#include "bench/LevelBench.h"
#include "minigames/RoadFill/RoadFill.h"

namespace {
using namespace Platform;

void BM_RoadFillFrameWhileDriving(benchmark::State& state) {
  auto s = Bench::StartLevel("RoadFill_24", true);
  auto* level = Bench::LevelOf<RoadFill::Level>(s.get());
  if (!level) {
    state.SkipWithError("RoadFill_24 does not load");
    return;
  }
  for (int i = 0; i < 2000 && level->IsWorking(); ++i) s->Frame();  // the bot draws the road
  RoadFill::Car* car = level->car.Get();
  const int pieces = static_cast<int>(level->roadBlocks.size());
  for (auto _ : state) {
    // Keep the car on the road: back to the start before it arrives.
    if (car->segmentId >= pieces - 2) car->segmentId = 0;
    s->Frame();
  }
  state.counters["driving"] = car->state == RoadFill::Car::State::RUN ? 1 : 0;
  state.counters["pieces"] = pieces;
}
BENCHMARK(BM_RoadFillFrameWhileDriving)->Unit(benchmark::kMicrosecond);

void BM_RoadFillLoad8x8(benchmark::State& state) {
  Bench::LevelLoad<RoadFill::Level>(state, "RoadFill_24", "an 8x8 board",
                                    [](const RoadFill::Level& l) { return l.width == 8 && l.height == 8; });
}
BENCHMARK(BM_RoadFillLoad8x8)->Unit(benchmark::kMillisecond);
}  // namespace
