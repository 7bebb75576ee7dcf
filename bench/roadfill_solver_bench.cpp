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

void BM_RoadFillSolve(benchmark::State& state, const char* name, int width, int height) {
  const Grid grid = Load(name);
  if (grid.width != width || grid.height != height) {
    state.SkipWithError("the shipped board is not the size this benchmark names");
    return;
  }
  SolveResult result;
  for (auto _ : state) {
    result = Solve(grid);
    benchmark::DoNotOptimize(result.moves);
  }
  state.counters["positions"] = static_cast<double>(result.positionsVisited);
  state.counters["moves"] = result.moves;
  state.counters["unique"] = result.unique ? 1 : 0;
}
// 21: the longest road (7x9); 24: the most positions of the set, as it is the last level (8x8).
BENCHMARK_CAPTURE(BM_RoadFillSolve, RoadFill_21_7x9, "RoadFill_21", 7, 9)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RoadFillSolve, RoadFill_24_8x8, "RoadFill_24", 8, 8)->Unit(benchmark::kMicrosecond);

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
