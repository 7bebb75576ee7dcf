// ParkingJam solver speed: the hardest shipped lot, the shipped lot whose search stores the most
// lot states, and a full 8x4 lot of 16 cars where many orders of leaving are open, with the lot
// states stored and the swipes found as counters.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "minigames/ParkingJam/puzzle/LevelSet.h"
#include "minigames/ParkingJam/puzzle/Solver.h"

namespace {
using namespace ParkingJam::Puzzle;

std::string ReadLevel(const std::string& name) {
  const char* env = std::getenv("MINICARS_CONTENT_DIR");
  const std::filesystem::path dir = env != nullptr && *env != '\0' ? env : MINICARS_CONTENT_DIR;
  std::ifstream file(dir / "Levels" / "ParkingJam" / (name + ".txt"), std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

void Run(benchmark::State& state, const Lot& lot, int moves) {
  if (const SolveResult check = Solve(lot); !check.solvable || check.moves != moves) {
    state.SkipWithError("the lot does not need the swipes this measures");
    return;
  }
  SolveResult r;
  for (auto _ : state) {
    r = Solve(lot);
    benchmark::DoNotOptimize(r.moves);
  }
  state.counters["positions"] = static_cast<double>(r.positionsVisited);
  state.counters["moves"] = r.moves;
}

void BM_SolveHardestShipped(benchmark::State& state) {
  const LevelSpec& last = ShippedLevelSpecs().back();
  Run(state, ParseLotText(ReadLevel(last.name)), last.options.minMoves);
}
BENCHMARK(BM_SolveHardestShipped)->Unit(benchmark::kMicrosecond);

void BM_SolveLargestSearchShipped(benchmark::State& state) {
  Run(state, ParseLotText(ReadLevel("ParkingJam_23")), 23);  // 18 cars, 5 swipes to make room
}
BENCHMARK(BM_SolveLargestSearchShipped)->Unit(benchmark::kMillisecond);

void BM_SolveFullLot(benchmark::State& state) {
  std::string text = "8 4 50.0 0\n";
  for (int x = 0; x < 8; ++x)
    for (int y = 0; y < 4; y += 2) text += std::to_string(x) + " " + std::to_string(y) + " 0 Car Car2\n";
  Run(state, ParseLotText(text), 16);
}
BENCHMARK(BM_SolveFullLot)->Unit(benchmark::kMicrosecond);
}  // namespace
