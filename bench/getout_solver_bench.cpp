// Solver speed on the hardest shipped GetOut levels: wall time per solve, with the positions
// the search stored and the moves found as counters.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "minigames/GetOut/puzzle/LevelSet.h"
#include "minigames/GetOut/puzzle/Solver.h"

namespace {

using namespace GetOut::Puzzle;

std::filesystem::path ContentDir() {
  const char* fromEnvironment = std::getenv("MINICARS_CONTENT_DIR");
  return fromEnvironment != nullptr && *fromEnvironment != '\0' ? fromEnvironment : MINICARS_CONTENT_DIR;
}

void SolveLevel(benchmark::State& state, const Board& board) {
  SolveResult result;
  for (auto _ : state) {
    result = Solve(board);
    benchmark::DoNotOptimize(result.moves);
  }
  state.counters["positions"] = static_cast<double>(result.positionsVisited);
  state.counters["moves"] = result.moves;
  state.counters["positions_per_s"] =
      benchmark::Counter(static_cast<double>(result.positionsVisited), benchmark::Counter::kIsIterationInvariantRate);
}

// The last levels of the set are its hardest ones.
int RegisterHardestLevels(int count) {
  const std::vector<LevelSpec>& specs = ShippedLevelSpecs();
  int registered = 0;
  for (auto spec = specs.rbegin(); spec != specs.rend() && registered < count; ++spec, ++registered) {
    std::ifstream file(ContentDir() / "Levels" / "GetOut" / (spec->name + ".txt"), std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    try {
      const Board board = ParseBoardText(text.str());
      benchmark::RegisterBenchmark(("Solve/" + spec->name).c_str(), SolveLevel, board)->Unit(benchmark::kMillisecond);
    } catch (const std::exception& error) {
      std::cerr << spec->name << ": " << error.what() << '\n';
    }
  }
  return registered;
}

}  // namespace

int main(int argc, char** argv) {
  RegisterHardestLevels(4);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
