// Overtake in the headless engine: one frame of the densest shipped level while the bot drives
// through traffic both ways (road recycling, traffic spawning and bookkeeping, rigid bodies,
// the bot's look at the road), and loading that level.
#include <benchmark/benchmark.h>

#include "bench/LevelBench.h"
#include "minigames/Overtake/Overtake.h"

namespace {
using namespace Platform;

void BM_OvertakeFrameDenseTraffic(benchmark::State& state) {
  auto s = Bench::StartLevel("Overtake_24", true, 7);
  auto* level = Bench::LevelOf<Overtake::Level>(s.get());
  for (int i = 0; i < 900; ++i) s->Frame();  // traffic fills the road ahead
  size_t cars = 0, frames = 0;
  for (auto _ : state) {
    s->Frame();
    cars += level->trafficCars.size();
    ++frames;
  }
  state.counters["trafficCars"] = static_cast<double>(cars) / static_cast<double>(frames);
  state.counters["overtakes"] = level->curOvertake;
}
// A fixed count keeps the run inside one play of the level (it is won after about 8000 frames).
BENCHMARK(BM_OvertakeFrameDenseTraffic)->Unit(benchmark::kMicrosecond)->Iterations(4000);

// The same level without the bot: the car waits behind the right-lane traffic while the oncoming
// lane streams past, so the cost is the game's own.
void BM_OvertakeFrameWithoutBot(benchmark::State& state) {
  auto s = Bench::StartLevel("Overtake_24", false, 7);
  auto* level = Bench::LevelOf<Overtake::Level>(s.get());
  for (int i = 0; i < 900; ++i) s->Frame();
  size_t cars = 0, frames = 0;
  for (auto _ : state) {
    s->Frame();
    cars += level->trafficCars.size();
    ++frames;
  }
  state.counters["trafficCars"] = static_cast<double>(cars) / static_cast<double>(frames);
}
BENCHMARK(BM_OvertakeFrameWithoutBot)->Unit(benchmark::kMicrosecond)->Iterations(4000);

void BM_OvertakeLoad(benchmark::State& state) {
  Bench::LevelLoad<Overtake::Level>(state, "Overtake_24", "the target of 30 overtakes with oncoming traffic",
                                    [](const Overtake::Level& l) {
                                      return l.targetOvertake == 30 && l.minTrafficCarLeftGap >= 0;
                                    });
}
BENCHMARK(BM_OvertakeLoad)->Unit(benchmark::kMillisecond);
}  // namespace
