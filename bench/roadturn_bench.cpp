// RoadTurn in the headless engine: the frames of the busiest shipped level (the four-lane coast
// highway, its traffic moved by hand as rigid bodies, the queues, the camera) with and without
// the bot tapping into gaps, each frame's CPU time summarised as median, p99 and worst; and
// loading that level.
#include <benchmark/benchmark.h>

#include <cmath>

#include "bench/LevelBench.h"
#include "minigames/RoadTurn/RoadTurn.h"

namespace {
using namespace Platform;

constexpr const char* BUSIEST = "RoadTurn_22";

// The level is what this benchmark claims: the coast's four lanes full of cars standing on the
// road, and three queues waiting.
bool IsBusyTraffic(const RoadTurn::Level& l, Engine& engine) {
  int running = 0;
  for (RoadTurn::Car* car : engine.FindObjectsOfType<RoadTurn::Car>()) {
    if (std::fabs(car->cachedTransform->GetPosition().y) > 0.05f) return false;
    if (car->state == RoadTurn::Car::State::RUN) ++running;
  }
  return engine.FindObjectsOfType<RoadTurn::RoadLane>().size() == 4 && running >= 40 && l.numTurnLands == 3;
}

void Frames(benchmark::State& state, bool autoplay) {
  auto s = Bench::StartLevel(BUSIEST, autoplay, 7);
  auto* level = Bench::LevelOf<RoadTurn::Level>(s.get());
  if (!level || !IsBusyTraffic(*level, s->GetEngine())) {
    state.SkipWithError("RoadTurn_22 does not start with four lanes of traffic on the road");
    return;
  }
  // The level's first running frame adds every car to the physics world: it belongs to the load
  // and is reported on its own.
  state.counters["first_frame_us"] = Bench::Timed([&] { s->Frame(); });
  Bench::FrameTimes times;
  size_t cars = 0;
  for (auto _ : state) {
    times.Add(Bench::Timed([&] { s->Frame(); }));
    cars += s->GetEngine().FindObjectsOfType<RoadTurn::Car>().size();
  }
  times.Report(state);
  state.counters["cars"] = static_cast<double>(cars) / static_cast<double>(times.micros.size());
  state.counters["turned"] = level->curTurn;
}

void BM_RoadTurnFrameWithBot(benchmark::State& state) { Frames(state, true); }
// A fixed count keeps the run inside one play of the level (the bot wins it after about 1550 frames).
BENCHMARK(BM_RoadTurnFrameWithBot)->Unit(benchmark::kMicrosecond)->Iterations(1500);

// The traffic alone: no tap, so the cost is the game's own.
void BM_RoadTurnFrameWithoutBot(benchmark::State& state) { Frames(state, false); }
BENCHMARK(BM_RoadTurnFrameWithoutBot)->Unit(benchmark::kMicrosecond)->Iterations(3000);

void BM_RoadTurnLoad(benchmark::State& state) {
  Bench::LevelLoad<RoadTurn::Level>(state, BUSIEST, "three queues of 8 cars on the coast highway",
                                    [](const RoadTurn::Level& l) { return l.numTurnLands == 3 && l.totalTurn == 24; });
}
BENCHMARK(BM_RoadTurnLoad)->Unit(benchmark::kMillisecond);
}  // namespace
