// RoadCrash in the headless engine: frames of the busiest shipped level (twelve rivals driving the
// city block, each an arcade vehicle casting its wheel rays every fixed step, the player's car
// ramming them under the bot), and loading that level.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "bench/LevelBench.h"
#include "minigames/RoadCrash/RoadCrash.h"

namespace {
using namespace Platform;

void BM_RoadCrashFrameTwelveRivals(benchmark::State& state) {
  auto s = Bench::StartLevel("RoadCrash_23", true, 7);
  auto* level = Bench::LevelOf<RoadCrash::Level>(s.get());
  for (int i = 0; i < 10; ++i) s->Frame();  // the cars settle on the road
  // What the benchmark claims: twelve rivals and the player's car driving on the road.
  auto onGround = [](const RoadCrash::Car* c) { return c && c->IsActive() && c->groundPercent >= 1; };
  if (level->activeAICars.size() != 12 || !onGround(level->car.Get()) ||
      !std::all_of(level->activeAICars.begin(), level->activeAICars.end(),
                   [&](const Handle<RoadCrash::AICar>& h) { return onGround(h.Get()); })) {
    state.SkipWithError("RoadCrash_23 is not twelve rivals and the player's car on the road");
    return;
  }
  std::vector<double> micros;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    s->Frame();
    micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(micros.begin(), micros.end());
  auto at = [&](double q) { return micros[std::min(micros.size() - 1, static_cast<size_t>(q * micros.size()))]; };
  state.counters["median_us"] = at(0.5);
  state.counters["p99_us"] = at(0.99);
  state.counters["worst_us"] = micros.back();
  state.counters["wrecked"] = level->numHits;
}
// A fixed count keeps the run inside one play of the level (it is won after about 2000 frames).
BENCHMARK(BM_RoadCrashFrameTwelveRivals)->Unit(benchmark::kMicrosecond)->Iterations(1500);

void BM_RoadCrashLoad(benchmark::State& state) {
  Bench::LevelLoad<RoadCrash::Level>(state, "RoadCrash_23", "a chase of twelve rivals on the city block",
                                     [](const RoadCrash::Level& l) {
                                       return l.gameMode == RoadCrash::Track::GameMode::CHASE && l.numAICars == 12 &&
                                              l.activeAICars.size() == 12;
                                     });
}
BENCHMARK(BM_RoadCrashLoad)->Unit(benchmark::kMillisecond);

// The frames from the session's start until the level runs, timed one by one: the longest is the
// frame that loads the level scene and spawns the cars (the rest of a session's start is not in it).
void BM_RoadCrashLoadFrame(benchmark::State& state) {
  double longest = 0;
  for (auto _ : state) {
    App::PlayOptions o;
    o.headless = true;
    o.level = "RoadCrash_23";
    App::PlaySession s(o);
    s.GetEngine().GetLog().SetSink([](LogLevel, const std::string&) {});
    if (!s.Start()) {
      state.SkipWithError("RoadCrash_23 does not start");
      return;
    }
    double worst = 0;
    for (int i = 0; i < 30 && !(s.GetGame() && s.GetGame()->IsRunning()); ++i) {
      const auto start = std::chrono::steady_clock::now();
      s.Frame();
      worst = std::max(worst, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    if (!s.GetGame() || !s.GetGame()->IsRunning()) {
      state.SkipWithError("RoadCrash_23 does not run");
      return;
    }
    state.SetIterationTime(worst / 1000);
    longest = std::max(longest, worst);
  }
  state.counters["worst_ms"] = longest;
}
BENCHMARK(BM_RoadCrashLoadFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
}  // namespace
