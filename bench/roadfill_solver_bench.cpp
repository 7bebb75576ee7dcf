// Solver speed on shipped RoadFill boards: wall time per solve (the first road and the search
// for a second one), with the positions visited as a counter.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "minigames/RoadFill/puzzle/Solver.h"

namespace {

using namespace RoadFill::Puzzle;

Grid Load(const char* name) {
  const char* fromEnvironment = std::getenv("MINICARS_CONTENT_DIR");
  std::filesystem::path dir = fromEnvironment != nullptr && *fromEnvironment != '\0' ? fromEnvironment : MINICARS_CONTENT_DIR;
  std::ifstream file(dir / "Levels" / "RoadFill" / (std::string(name) + ".txt"), std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return ParseGridText(text.str());
}

void BM_RoadFillSolve(benchmark::State& state, const char* name) {
  const Grid grid = Load(name);
  SolveResult result;
  for (auto _ : state) {
    result = Solve(grid);
    benchmark::DoNotOptimize(result.moves);
  }
  state.counters["positions"] = static_cast<double>(result.positionsVisited);
  state.counters["moves"] = result.moves;
  state.counters["unique"] = result.unique ? 1 : 0;
}
// 19: the most positions of the set (7x7, one road); 24: the largest board (8x9).
BENCHMARK_CAPTURE(BM_RoadFillSolve, RoadFill_19, "RoadFill_19")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RoadFillSolve, RoadFill_24, "RoadFill_24")->Unit(benchmark::kMicrosecond);

// An open 6x6 board with every road counted out to the budget: the search's raw speed.
void BM_RoadFillOpenBoardBudget(benchmark::State& state) {
  const Grid grid = ParseGridText("6 6 45 0 0 0 111111 111111 111111 111111 111111 121111");
  SolveOptions options;
  options.maxSolutions = 1 << 30;
  options.maxPositions = 200000;
  SolveResult result;
  for (auto _ : state) {
    result = Solve(grid, options);
    benchmark::DoNotOptimize(result.solutions);
  }
  state.counters["positions_per_s"] =
      benchmark::Counter(static_cast<double>(result.positionsVisited), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_RoadFillOpenBoardBudget)->Unit(benchmark::kMillisecond);

}  // namespace
