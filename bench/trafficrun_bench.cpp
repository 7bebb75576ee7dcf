// TrafficRun in the headless engine: frames of the busiest shipped level (ten car lanes, about
// thirty cars passing, spawned from and returned to their pools; physics included), with the car
// waiting at the start and with the bot driving, and loading that level. Each frame is timed on
// its own: the median, the 99th percentile and the worst frame are the counters.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "bench/LevelBench.h"
#include "minigames/TrafficRun/TrafficRun.h"

namespace {
using namespace Platform;

constexpr const char* BUSIEST = "TrafficRun_21";

int ActiveTraffic(Engine& e) {
  int n = 0;
  for (TrafficRun::TrafficCar* c : e.FindObjectsOfType<TrafficRun::TrafficCar>()) n += !c->pooled;
  return n;
}

void Frames(benchmark::State& state, bool autoplay) {
  auto s = Bench::StartLevel(BUSIEST, autoplay, 7);
  auto* level = Bench::LevelOf<TrafficRun::Level>(s.get());
  if (!level || !level->car.Get()) {
    state.SkipWithError("the level does not run");
    return;
  }
  for (int i = 0; i < 60; ++i) s->Frame();  // the car settles on its wheels
  Engine& e = s->GetEngine();
  const int traffic = ActiveTraffic(e);
  if (!level->car->IsOnGround() || traffic < 25 || level->lanes.size() != 10) {
    state.SkipWithError("not the scene claimed: the car on the ground, ten lanes and 25 or more passing cars");
    return;
  }
  std::vector<double> us;
  const int madeBefore = level->trafficInstantiated;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    s->Frame();
    us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
  }
  state.counters["worst_frame"] = static_cast<double>(std::max_element(us.begin(), us.end()) - us.begin());
  std::sort(us.begin(), us.end());
  state.counters["median_us"] = us[us.size() / 2];
  state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
  state.counters["worst_us"] = us.back();
  state.counters["trafficCars"] = traffic;
  state.counters["carsMadeWhileTimed"] = level->trafficInstantiated - madeBefore;
}

// The car waits at the start while the lanes stream past: the game's own cost.
void BM_TrafficRunFrameWaiting(benchmark::State& state) { Frames(state, false); }
BENCHMARK(BM_TrafficRunFrameWaiting)->Unit(benchmark::kMicrosecond)->Iterations(3000);

// The bot looks at the traffic and drives the route (it wins after about 1000 frames).
void BM_TrafficRunFrameBot(benchmark::State& state) { Frames(state, true); }
BENCHMARK(BM_TrafficRunFrameBot)->Unit(benchmark::kMicrosecond)->Iterations(600);

// The first two seconds after the load, while the pools fill a car a frame.
void BM_TrafficRunFirstFrames(benchmark::State& state) {
  double worst = 0, sum = 0;
  int frames = 0;
  for (auto _ : state) {
    auto s = Bench::StartLevel(BUSIEST, false, 7);
    auto* level = Bench::LevelOf<TrafficRun::Level>(s.get());
    if (!level) {
      state.SkipWithError("the level does not run");
      return;
    }
    for (int i = 0; i < 120; ++i) {
      const auto t0 = std::chrono::steady_clock::now();
      s->Frame();
      const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
      worst = std::max(worst, us);
      sum += us;
      ++frames;
    }
  }
  state.counters["mean_us"] = sum / std::max(frames, 1);
  state.counters["worst_us"] = worst;
}
BENCHMARK(BM_TrafficRunFirstFrames)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TrafficRunLoad(benchmark::State& state) {
  Bench::LevelLoad<TrafficRun::Level>(state, BUSIEST, "ten car lanes crossing the route",
                                      [](const TrafficRun::Level& l) { return l.lanes.size() == 10; });
}
BENCHMARK(BM_TrafficRunLoad)->Unit(benchmark::kMillisecond);
}  // namespace
