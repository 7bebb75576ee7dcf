// DrivePark in the headless engine: the frames of its busiest shipped level (six cars to park on
// the longest street: blocks recycled and laid out again with their cells and parked cars, the
// drift, the triggers, the skid marks and the bot's look at the street), and loading that level.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "bench/LevelBench.h"
#include "minigames/DrivePark/DrivePark.h"

namespace {
using namespace Platform;

// The scene is what the benchmark claims: the car stands on the street and the blocks are lined
// with parked cars.
bool Busy(Engine& e, const DrivePark::Level& l) {
  const DrivePark::Car* car = l.GetCar();
  return car && car->allWheels.size() == 4 && car->allWheels[0]->IsGrounded() &&
         e.FindObjectsOfType<DrivePark::ParkingCar>().size() >= 40 && l.numCars == 6;
}

void BM_DriveParkFrames(benchmark::State& state) {
  auto s = Bench::StartLevel("DrivePark_12", true, 7);
  auto* level = Bench::LevelOf<DrivePark::Level>(s.get());
  for (int i = 0; i < 10 && level; ++i) s->Frame();  // the wheels settle on the street
  if (!level || !Busy(s->GetEngine(), *level)) {
    state.SkipWithError("DrivePark_12 is not six cars on a street lined with parked cars");
    return;
  }
  std::vector<double> micros;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    s->Frame();
    micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
  }
  std::sort(micros.begin(), micros.end());
  state.counters["median_us"] = micros[micros.size() / 2];
  state.counters["p99_us"] = micros[micros.size() * 99 / 100];
  state.counters["worst_us"] = micros.back();
  state.counters["parked"] = level->carId;
}
// A fixed count keeps the run inside one play of the level (the last car parks after about 1250 frames).
BENCHMARK(BM_DriveParkFrames)->Unit(benchmark::kMicrosecond)->Iterations(1000);

void BM_DriveParkLoad(benchmark::State& state) {
  Bench::LevelLoad<DrivePark::Level>(state, "DrivePark_12", "six cars to park",
                                     [](const DrivePark::Level& l) { return l.numCars == 6 && l.GetCar(); });
}
BENCHMARK(BM_DriveParkLoad)->Unit(benchmark::kMillisecond);
}  // namespace
