// Solver speed on the hardest shipped GetOut levels: wall time per solve, with the positions
// the search stored and the moves found as counters. The hardest are the boards whose search
// visits the most positions (found by solving every board once at start-up), and the last level.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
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

// The boards that visit the most positions, and the last level of the set.
int RegisterHardestLevels(size_t count) {
  const std::vector<LevelSpec>& specs = ShippedLevelSpecs();
  std::vector<std::pair<long, std::pair<std::string, Board>>> boards;
  for (const LevelSpec& spec : specs) {
    std::ifstream file(ContentDir() / "Levels" / "GetOut" / (spec.name + ".txt"), std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    try {
      Board board = ParseBoardText(text.str());
      long visited = static_cast<long>(Solve(board).positionsVisited);
      // The last level always counts, whatever it visits.
      if (&spec == &specs.back()) visited = std::numeric_limits<long>::max();
      boards.push_back({visited, {spec.name, std::move(board)}});
    } catch (const std::exception& error) {
      std::cerr << spec.name << ": " << error.what() << '\n';
    }
  }
  std::sort(boards.begin(), boards.end(), [](auto& a, auto& b) { return a.first > b.first; });
  boards.resize(std::min(boards.size(), count + 1));
  for (auto& [visited, named] : boards)
    benchmark::RegisterBenchmark(("Solve/" + named.first).c_str(), SolveLevel, named.second)->Unit(benchmark::kMillisecond);
  return static_cast<int>(boards.size());
}

}  // namespace

int main(int argc, char** argv) {
  RegisterHardestLevels(4);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
