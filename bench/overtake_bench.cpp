// Overtake in the headless engine: one frame of the densest shipped level while the bot drives
// through traffic both ways (road recycling, traffic spawning and bookkeeping, rigid bodies,
// the bot's look at the road), and loading that level.
#include <benchmark/benchmark.h>

#include "app/Play.h"
#include "minigames/Overtake/Overtake.h"

namespace {
using namespace Platform;

std::unique_ptr<App::PlaySession> Start(const char* level, bool autoplay) {
  App::PlayOptions o;
  o.headless = true;
  o.level = level;
  o.autoplay = autoplay;
  o.seed = 7;
  auto s = std::make_unique<App::PlaySession>(o);
  s->GetEngine().GetLog().SetSink([](LogLevel, const std::string&) {});
  if (!s->Start()) return nullptr;
  for (int i = 0; i < 30 && !(s->GetGame()->IsRunning()); ++i) s->Frame();
  return s;
}

void BM_OvertakeFrameDenseTraffic(benchmark::State& state) {
  auto s = Start("Overtake_24", true);
  auto* level = dynamic_cast<Overtake::Level*>(s->GetGame()->GetLevel());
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
  auto s = Start("Overtake_24", false);
  auto* level = dynamic_cast<Overtake::Level*>(s->GetGame()->GetLevel());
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
  for (auto _ : state) {
    auto s = Start("Overtake_24", false);
    benchmark::DoNotOptimize(s.get());
  }
}
BENCHMARK(BM_OvertakeLoad)->Unit(benchmark::kMillisecond);
}  // namespace
