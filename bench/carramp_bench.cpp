// CarRamp in the headless engine: every frame of the hardest shipped level played by the bot
// from the start to the win (the car on four wheel colliders down the run-up and the ramp's
// mesh, the flight with the thrusters and the shaking fly camera, the landing and the braked
// roll to rest), and loading that level. Frame times are the thread's CPU time.
#include <benchmark/benchmark.h>

#include "bench/LevelBench.h"
#include "minigames/CarRamp/CarRamp.h"

namespace {

// The car stands on its wheels on the run-up of the harbour ramp, with the scene's camera rig.
bool OnTheRunUp(const CarRamp::Level& l) {
  const CarRamp::Car* car = l.car.Get();
  if (!car || !l.gameCamera.Get() || car->state != CarRamp::Car::State::RUN) return false;
  int grounded = 0;
  for (const auto& w : car->allWheels) grounded += w.Get() && w.Get()->IsGrounded() ? 1 : 0;
  return grounded == 4 && car->GetPosition().z < -40;
}

void BM_CarRampFramesWholeJump(benchmark::State& state) {
  Bench::FrameTimes times;
  int won = 0, flew = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto s = Bench::StartLevel("CarRamp_24", true, 7);
    auto* level = Bench::LevelOf<CarRamp::Level>(s.get());
    for (int i = 0; level && i < 5; ++i) s->Frame();  // the car settles on its wheels
    if (!level || !OnTheRunUp(*level) || level->targetDistance != 98) {
      state.SkipWithError("CarRamp_24 does not start as the harbour jump with its car on the run-up");
      return;
    }
    state.ResumeTiming();
    bool sawFlight = false;
    for (int i = 0; i < 3000 && s->Results().empty(); ++i) {
      times.Add(Bench::Timed([&] { s->Frame(); }));
      if (auto* l = Bench::LevelOf<CarRamp::Level>(s.get()); l && l->car.Get() && l->car.Get()->HasSideView())
        sawFlight = true;
    }
    flew += sawFlight ? 1 : 0;
    won += !s->Results().empty() && s->Results()[0].won ? 1 : 0;
  }
  times.Report(state);
  state.counters["won"] = won;
  state.counters["flew"] = flew;
}
BENCHMARK(BM_CarRampFramesWholeJump)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_CarRampLoad(benchmark::State& state) {
  Bench::LevelLoad<CarRamp::Level>(state, "CarRamp_24", "the harbour jump with a target of 98 m and 1.9 s of boost",
                                   [](const CarRamp::Level& l) {
                                     return l.targetDistance == 98 && l.car.Get() &&
                                            l.car.Get()->startBoostTime > 1.85f && l.car.Get()->startBoostTime < 1.95f;
                                   });
}
BENCHMARK(BM_CarRampLoad)->Unit(benchmark::kMillisecond);

}  // namespace
