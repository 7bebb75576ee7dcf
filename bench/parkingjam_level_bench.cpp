// ParkingJam in the headless engine: one frame while the cars of the hardest shipped lot drive
// out onto the road and round the ring, and loading that lot (scene, road pieces, cars).
#include <benchmark/benchmark.h>

#include "app/Play.h"
#include "minigames/ParkingJam/ParkingJam.h"

namespace {
using namespace Platform;

std::unique_ptr<App::PlaySession> Start(const char* level) {
  App::PlayOptions o;
  o.headless = true;
  o.level = level;
  auto s = std::make_unique<App::PlaySession>(o);
  s->GetEngine().GetLog().SetSink([](LogLevel, const std::string&) {});
  if (!s->Start()) return nullptr;
  for (int i = 0; i < 20 && !(s->GetGame()->IsRunning()); ++i) s->Frame();
  return s;
}

void BM_ParkingJamFrameWhileDriving(benchmark::State& state) {
  std::unique_ptr<App::PlaySession> s;
  ParkingJam::Level* level = nullptr;
  double driving = 0;
  long frame = 0;
  for (auto _ : state) {
    if (!level || level->HasFinished()) {
      state.PauseTiming();
      s.reset();  // one engine at a time
      s = Start("ParkingJam_24");
      level = dynamic_cast<ParkingJam::Level*>(s->GetGame()->GetLevel());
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
  {
    auto s = Start("ParkingJam_24");
    auto* level = s ? dynamic_cast<ParkingJam::Level*>(s->GetGame()->GetLevel()) : nullptr;
    if (!level || level->GetWidth() != 9 || level->GetHeight() != 11 || level->cars.size() != 19u) {
      state.SkipWithError("ParkingJam_24 is not the 9x11 lot of 19 cars this measures");
      return;
    }
  }
  for (auto _ : state) {
    auto s = Start("ParkingJam_24");
    benchmark::DoNotOptimize(s.get());
  }
}
BENCHMARK(BM_ParkingJamLoad9x11)->Unit(benchmark::kMillisecond);
}  // namespace
