// CarHill in the headless engine: frames of the longest shipped level in the steepest scenery
// while the bot rides it (the ball body on the patches' mesh colliders, the ground detector and
// the zones' triggers, patches moving to the front, clouds coming and going), and its load.
// Each frame is timed on its own in the thread's CPU time (a busy machine's preemptions are not
// the game's cost), so the counters give the median, the 99th percentile and the worst frame in
// microseconds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <vector>

#include "bench/LevelBench.h"
#include "minigames/CarHill/CarHill.h"

namespace {
// The calling thread's CPU time, microseconds.
double CpuMicros() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

void Percentiles(benchmark::State& state, std::vector<double> frames) {
  if (frames.empty()) return;
  std::sort(frames.begin(), frames.end());
  auto at = [&](double q) { return frames[static_cast<size_t>(q * static_cast<double>(frames.size() - 1))]; };
  state.counters["median_us"] = at(0.5);
  state.counters["p99_us"] = at(0.99);
  state.counters["worst_us"] = frames.back();
}

// The level is what the benchmark says: the car rides the terrain on the ground, every patch is
// there with its ground collider, and it has come a good way (patches have moved to the front).
bool RidingTheHills(const CarHill::Level& l, bool wasOnGround) {
  const CarHill::Car* car = l.car.Get();
  if (!car || !wasOnGround || l.startPatchId < 1) return false;
  if (static_cast<int>(l.terrainPatches.size()) != l.patchCount) return false;
  for (const auto& p : l.terrainPatches)
    if (!p.Get() || !p->GetComponent<Platform::MeshCollider>()) return false;
  return car->runSpeed >= car->minSpeed;
}

void BM_CarHillFrame(benchmark::State& state, bool autoplay) {
  auto s = Bench::StartLevel("CarHill_24", autoplay, 7);
  auto* level = Bench::LevelOf<CarHill::Level>(s.get());
  if (!level || level->GetGameObject()->GetScene()->name != "CarHillSnow") {
    state.SkipWithError("CarHill_24 does not run in CarHillSnow");
    return;
  }
  bool onGround = false;
  for (int i = 0; i < 1000 && level->startPatchId < 1; ++i) {  // out of the start, the first patch moved on
    s->Frame();
    onGround = onGround || level->car->IsOnGround();
  }
  if (!RidingTheHills(*level, onGround)) {
    state.SkipWithError("the car is not riding the hills of CarHill_24");
    return;
  }
  std::vector<double> frames;
  for (auto _ : state) {
    const double t = CpuMicros();
    s->Frame();
    frames.push_back(CpuMicros() - t);
  }
  Percentiles(state, std::move(frames));
  state.counters["patchesMoved"] = level->startPatchId;
}
// A fixed count keeps the run inside one ride (the bot wins the level after about 1300 frames).
BENCHMARK_CAPTURE(BM_CarHillFrame, Bot, true)->Unit(benchmark::kMicrosecond)->Iterations(800);
BENCHMARK_CAPTURE(BM_CarHillFrame, Untouched, false)->Unit(benchmark::kMicrosecond)->Iterations(800);

// The frame that loads the level (scene, patches with their mesh colliders, car, clouds), the
// longest of the frames until the level runs.
void BM_CarHillLoadFrame(benchmark::State& state) {
  std::vector<double> loads;
  for (auto _ : state) {
    App::PlayOptions o;
    o.headless = true;
    o.level = "CarHill_24";
    o.seed = 1;
    App::PlaySession s(o);
    s.GetEngine().GetLog().SetSink([](Platform::LogLevel, const std::string&) {});
    if (!s.Start()) {
      state.SkipWithError("CarHill_24 does not start");
      return;
    }
    double longest = 0;
    for (int i = 0; i < 30 && !(s.GetGame() && s.GetGame()->IsRunning()); ++i) {
      const double t = CpuMicros();
      s.Frame();
      longest = std::max(longest, CpuMicros() - t);
    }
    if (!Bench::LevelOf<CarHill::Level>(&s)) {
      state.SkipWithError("CarHill_24 does not load as a CarHill level");
      return;
    }
    loads.push_back(longest);
  }
  Percentiles(state, std::move(loads));
}
BENCHMARK(BM_CarHillLoadFrame)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_CarHillLoad(benchmark::State& state) {
  Bench::LevelLoad<CarHill::Level>(state, "CarHill_24", "the longest ride in the snowy mountains",
                                   [](const CarHill::Level& l) { return l.targetDistance >= 800 && l.car; });
}
BENCHMARK(BM_CarHillLoad)->Unit(benchmark::kMillisecond);
}  // namespace
