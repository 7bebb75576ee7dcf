// Amaze: solving the hardest shipped maze, one headless frame while the car slides and paints,
// and loading the largest shipped maze (scene, tokens, every wall, floor and paint block).
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>

#include "bench/LevelBench.h"
#include "minigames/Amaze/Amaze.h"
#include "minigames/Amaze/puzzle/Solver.h"

namespace {
using namespace Platform;

constexpr const char* HARDEST = "Amaze_24";

void BM_AmazeSolveHardest(benchmark::State& state) {
  std::ifstream file(std::string(MINICARS_CONTENT_DIR) + "/Levels/Amaze/" + HARDEST + ".txt");
  std::ostringstream text;
  text << file.rdbuf();
  const Amaze::Puzzle::Maze maze = Amaze::Puzzle::ParseMazeText(text.str());
  Amaze::Puzzle::SolveResult r;
  for (auto _ : state) {
    r = Amaze::Puzzle::Solve(maze);
    benchmark::DoNotOptimize(r.moves);
  }
  state.counters["moves"] = r.moves;
  state.counters["positions"] = static_cast<double>(r.positionsVisited);
}
BENCHMARK(BM_AmazeSolveHardest)->Unit(benchmark::kMillisecond);

void BM_AmazeFrameWhileSliding(benchmark::State& state) {
  auto s = Bench::StartLevel(HARDEST);
  auto* level = Bench::LevelOf<Amaze::Level>(s.get());
  if (!level) {
    state.SkipWithError("the hardest maze does not load");
    return;
  }
  level->slideSpeed = 2;  // slow, so that nearly every frame is mid-slide
  int slides = 0;
  for (auto _ : state) {
    if (level->state == Amaze::Level::State::IDLE) {
      for (int d = 0; d < 4; ++d)  // the first direction that moves
        if (!level->IsWall(level->x + Amaze::Level::dx[(slides + d) % 4], level->y + Amaze::Level::dy[(slides + d) % 4])) {
          level->Slide((slides + d) % 4);
          break;
        }
      ++slides;
    }
    s->Frame();
  }
  state.counters["slides"] = slides;
}
BENCHMARK(BM_AmazeFrameWhileSliding)->Unit(benchmark::kMicrosecond);

void BM_AmazeLoadLargest(benchmark::State& state) {
  // 12x16 inside, 14x18 with the wall border.
  Bench::LevelLoad<Amaze::Level>(state, HARDEST, "a 12x16 maze",
                                 [](const Amaze::Level& l) { return l.width == 14 && l.height == 18; });
}
BENCHMARK(BM_AmazeLoadLargest)->Unit(benchmark::kMillisecond);
}  // namespace
