// RoadChase in the headless engine: frames of the busiest shipped level while the bot drops peels
// on three chasers (road recycling, chaser spawning and steering, wrecks flying, the bot's look
// at the screen), each frame timed on its own, and loading that level.
#include <benchmark/benchmark.h>

#include <cmath>

#include "bench/LevelBench.h"
#include "minigames/RoadChase/RoadChase.h"

namespace {
using namespace Platform;

void BM_RoadChaseFrames(benchmark::State& state) {
  auto s = Bench::StartLevel("RoadChase_24", true, 7);
  auto* level = Bench::LevelOf<RoadChase::Level>(s.get());
  if (!level) {
    state.SkipWithError("RoadChase_24 does not start");
    return;
  }
  for (int i = 0; i < 300; ++i) s->Frame();  // the chasers come out and catch up
  // The scene is what it claims: the car drives on the land, and the chasers are behind it.
  RoadChase::Car* car = level->GetCar();
  if (!car || std::fabs(car->GetPosition().y) > 0.1f || level->numActiveChaseCars < 2 ||
      !s->GetGame()->IsRunning()) {
    state.SkipWithError("RoadChase_24 is not a car on the road with its chasers after 5 s");
    return;
  }
  Bench::FrameTimes times;
  size_t chasers = 0;
  for (auto _ : state) {
    times.Add(Bench::Timed([&] { s->Frame(); }));
    chasers += static_cast<size_t>(level->numActiveChaseCars);
  }
  times.Report(state);
  state.counters["chasers"] = static_cast<double>(chasers) / static_cast<double>(times.micros.size());
  state.counters["wrecks"] = level->curHitTargets;
}
// A fixed count keeps the run inside one play of the level (the bot wins it after about 1400 frames).
BENCHMARK(BM_RoadChaseFrames)->Unit(benchmark::kMicrosecond)->Iterations(900);

void BM_RoadChaseLoad(benchmark::State& state) {
  Bench::LevelLoad<RoadChase::Level>(state, "RoadChase_24", "18 wrecks with three attacking chasers",
                                     [](const RoadChase::Level& l) {
                                       return l.numHitTargets == 18 && l.chaseCarAttackable && l.numChaseCars == 3;
                                     });
}
BENCHMARK(BM_RoadChaseLoad)->Unit(benchmark::kMillisecond);
}  // namespace
