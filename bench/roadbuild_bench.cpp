// RoadBuild: solving the hardest shipped board (fewest taps, positions visited), one headless
// frame while the cars drive home or a block turns, and loading the largest shipped board.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>

#include "bench/LevelBench.h"
#include "minigames/RoadBuild/RoadBuild.h"
#include "minigames/RoadBuild/puzzle/Solver.h"

namespace {
using namespace Platform;

// The one board used throughout this file, both for solving and for the frame and load timings.
constexpr const char* HARDEST = "RoadBuild_24";

// Reads from the content folder fixed at build time. A file that can't be opened gives an empty
// string, not an error.
std::string LevelText(const char* name) {
  std::ifstream in(std::string(MINICARS_CONTENT_DIR) + "/Levels/RoadBuild/" + name + ".txt");
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void BM_RoadBuildSolveHardest(benchmark::State& state) {
  // Parsed once, outside the loop, so only Solve is timed.
  RoadBuild::Puzzle::Board board = RoadBuild::Puzzle::ParseBoardText(LevelText(HARDEST));
  RoadBuild::Puzzle::SolveResult r;
  for (auto _ : state) {
    r = RoadBuild::Puzzle::Solve(board);
    benchmark::DoNotOptimize(r.moves);
  }
  state.counters["moves"] = r.moves;
  state.counters["positions"] = static_cast<double>(r.positionsVisited);
}
BENCHMARK(BM_RoadBuildSolveHardest)->Unit(benchmark::kMillisecond);

// The bot solves the board; the frames measured are those of the cars driving home.
void BM_RoadBuildFrameWhileCarsDrive(benchmark::State& state) {
  auto s = Bench::StartLevel(HARDEST, true);
  auto level = [&] { return dynamic_cast<RoadBuild::Level*>(s->GetGame()->GetLevel()); };
  for (int i = 0; i < 3000 && level() && level()->state == RoadBuild::Level::State::WORKING; ++i) s->Frame();
  int frames = 0;
  for (auto _ : state) {
    if (!level() || level()->state != RoadBuild::Level::State::RUN) {
      state.PauseTiming();
      s.reset();
      s = Bench::StartLevel(HARDEST, true);
      for (int i = 0; i < 3000 && level() && level()->state == RoadBuild::Level::State::WORKING; ++i) s->Frame();
      state.ResumeTiming();
    }
    s->Frame();
    ++frames;
  }
  state.counters["frames"] = frames;
}
BENCHMARK(BM_RoadBuildFrameWhileCarsDrive)->Unit(benchmark::kMicrosecond);

// Every road block of the hardest board turning at once, tapped again as each turn ends.
void BM_RoadBuildFrameWhileBlocksTurn(benchmark::State& state) {
  auto s = Bench::StartLevel(HARDEST, false);
  auto* level = dynamic_cast<RoadBuild::Level*>(s->GetGame()->GetLevel());
  Camera* cam = level->gameCamera.Get();
  size_t next = 0;
  for (auto _ : state) {
    RoadBuild::RoadBlock* b = level->roadBlocks[next++ % level->roadBlocks.size()].Get();
    Vector3 p = cam->WorldToScreenPoint(b->cachedTransform->GetPosition() + Vector3{0, 0.1f, 0});
    s->GetEngine().GetInput().Press({p.x, p.y});
    s->Frame();
    s->GetEngine().GetInput().Release({p.x, p.y});
    if (level->state != RoadBuild::Level::State::WORKING) {  // solved by chance: start again
      state.PauseTiming();
      s.reset();
      s = Bench::StartLevel(HARDEST, false);
      level = dynamic_cast<RoadBuild::Level*>(s->GetGame()->GetLevel());
      cam = level->gameCamera.Get();
      state.ResumeTiming();
    }
  }
  state.counters["turning"] = level->turnCount;
}
BENCHMARK(BM_RoadBuildFrameWhileBlocksTurn)->Unit(benchmark::kMicrosecond);

void BM_RoadBuildLoadLargest(benchmark::State& state) {
  Bench::LevelLoad<RoadBuild::Level>(state, HARDEST, "a 7x8 board of 40 blocks", [](const RoadBuild::Level& l) {
    return l.width == 7 && l.height == 8 && l.board.blocks.size() == 40;
  });
}
BENCHMARK(BM_RoadBuildLoadLargest)->Unit(benchmark::kMillisecond);
}  // namespace
