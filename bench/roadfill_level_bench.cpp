// RoadFill in the headless engine: one frame while the car drives the drawn road (with its
// coins being collected), and loading the last shipped board (8x8).
#include <benchmark/benchmark.h>

#include "app/Play.h"
#include "minigames/RoadFill/RoadFill.h"

namespace {
using namespace Platform;

std::unique_ptr<App::PlaySession> Start(const char* level, bool autoplay) {
  App::PlayOptions o;
  o.headless = true;
  o.level = level;
  o.autoplay = autoplay;
  auto s = std::make_unique<App::PlaySession>(o);
  s->GetEngine().GetLog().SetSink([](LogLevel, const std::string&) {});
  if (!s->Start()) return nullptr;
  for (int i = 0; i < 20 && !(s->GetGame()->IsRunning()); ++i) s->Frame();
  return s;
}

void BM_RoadFillFrameWhileDriving(benchmark::State& state) {
  auto s = Start("RoadFill_24", true);
  auto* level = dynamic_cast<RoadFill::Level*>(s->GetGame()->GetLevel());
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
  {
    auto s = Start("RoadFill_24", false);
    auto* level = s ? dynamic_cast<RoadFill::Level*>(s->GetGame()->GetLevel()) : nullptr;
    if (!level || level->width != 8 || level->height != 8) {
      state.SkipWithError("RoadFill_24 did not load as an 8x8 board");
      return;
    }
  }
  for (auto _ : state) {
    auto s = Start("RoadFill_24", false);
    benchmark::DoNotOptimize(s.get());
  }
}
BENCHMARK(BM_RoadFillLoad8x8)->Unit(benchmark::kMillisecond);
}  // namespace
