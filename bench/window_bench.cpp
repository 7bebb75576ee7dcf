// A GetOut level and the home screen (the turntable car under the shop's UI) in the window at
// the default size (720 x 1280 fitted to the desktop): each iteration is one whole frame, game
// update, drawing and buffer swap, unpaced; and each game's densest level played by its bot, with
// its worst and first frames and the frames over 16.7 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <iostream>

#include "app/Play.h"
#include "minigames/GetOut/GetOut.h"
#include "platform/window/Window.h"
#include "ui/shop/ShopView.h"
#include "ui/views/UIManager.h"

namespace {
using namespace Platform;

void BM_GetOutWindowFrame(benchmark::State& state, const char* level) {
  if (!DisplayAvailable()) {
    state.SkipWithError("no display: run under scripts/with_display.sh");
    return;
  }
  App::PlayOptions o;
  o.level = level;
  o.window = true;
  o.fpsReport = true;  // unpaced, no vsync
  App::PlaySession s(o);
  s.GetEngine().GetLog().SetSink([](LogLevel, const std::string&) {});
  if (!s.Start()) {
    state.SkipWithError(s.Error().c_str());
    return;
  }
  for (int i = 0; i < 20 && !s.GetGame()->IsRunning(); ++i) s.Frame();
  // A second into play, as a player sees the board: the pieces at rest have been merged.
  for (int i = 0; i < 60; ++i) s.Frame();
  for (auto _ : state) s.Frame();
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["draws"] = s.GetWindow()->SceneDrawCalls();
  Vector2 size = s.GetEngine().ScreenSize();
  state.SetLabel(std::to_string(static_cast<int>(size.x)) + "x" + std::to_string(static_cast<int>(size.y)) + " " +
                 s.GetWindow()->RendererInfo());
}
void BM_HomeWindowFrame(benchmark::State& state) {
  if (!DisplayAvailable()) {
    state.SkipWithError("no display: run under scripts/with_display.sh");
    return;
  }
  App::PlayOptions o;
  o.window = true;
  o.fpsReport = true;
  App::PlaySession s(o);
  s.GetEngine().GetLog().SetSink([](LogLevel, const std::string&) {});
  if (!s.Start()) {
    state.SkipWithError(s.Error().c_str());
    return;
  }
  for (int i = 0; i < 600; ++i) {
    ShopView* v = ShopView::Find();
    if (v && v->IsSceneReady() && UIManager::Instance() && UIManager::Instance()->IsReady()) break;
    s.Frame();
  }
  for (int i = 0; i < 120; ++i) s.Frame();  // past the splash's fade
  for (auto _ : state) s.Frame();
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["draws"] = s.GetWindow()->SceneDrawCalls();
  Vector2 size = s.GetEngine().ScreenSize();
  state.SetLabel(std::to_string(static_cast<int>(size.x)) + "x" + std::to_string(static_cast<int>(size.y)) + " " +
                 s.GetWindow()->RendererInfo());
}
// A level as its bot plays it, from its first frame to its win (or maxFrames), and the window's
// very first frame before it: GetOut's cars leave
// their batches when dragged and come back when they stop, so this counts the frames that bake
// batches again; for the other games it is their densest level's worst frames.
void BM_LevelWindowPlayed(benchmark::State& state, const char* level, int maxFrames) {
  if (!DisplayAvailable()) {
    state.SkipWithError("no display: run under scripts/with_display.sh");
    return;
  }
  double worst = 0, first = 0, windowFirst = 0;
  int frames = 0, slow = 0;
  for (auto _ : state) {
    App::PlayOptions o;
    o.level = level;
    o.window = true;
    o.autoplay = true;
    o.fpsReport = true;
    App::PlaySession s(o);
    s.GetEngine().GetLog().SetSink([](LogLevel, const std::string&) {});
    if (!s.Start()) {
      state.SkipWithError(s.Error().c_str());
      return;
    }
    auto start = std::chrono::steady_clock::now();
    s.Frame();
    windowFirst = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    for (int i = 0; i < 20 && !s.GetGame()->IsRunning(); ++i) s.Frame();
    auto begin = std::chrono::steady_clock::now();
    frames = slow = 0;
    worst = 0;
    while (s.Results().empty() && frames < maxFrames) {
      auto t0 = std::chrono::steady_clock::now();
      s.Frame();
      double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      if (frames == 0) first = ms;
      worst = std::max(worst, ms);
      slow += ms > 1000.0 / 60;
      ++frames;
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
  }
  state.counters["frames"] = frames;
  state.counters["fps"] = benchmark::Counter(static_cast<double>(frames) * static_cast<double>(state.iterations()),
                                             benchmark::Counter::kIsRate);
  state.counters["worst_frame_ms"] = worst;
  state.counters["first_frame_ms"] = first;
  state.counters["window_first_frame_ms"] = windowFirst;
  state.counters["frames_over_16.7ms"] = slow;
  state.counters["share_over_16.7ms"] = frames > 0 ? static_cast<double>(slow) / frames : 0;
}

BENCHMARK(BM_HomeWindowFrame)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK_CAPTURE(BM_GetOutWindowFrame, GetOut_01, "GetOut_01")->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK_CAPTURE(BM_GetOutWindowFrame, GetOut_43, "GetOut_43")->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK_CAPTURE(BM_LevelWindowPlayed, GetOut_43, "GetOut_43", 3000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
// Each other game's densest level, fifteen seconds of it at 60 frames a second.
BENCHMARK_CAPTURE(BM_LevelWindowPlayed, Overtake_24, "Overtake_24", 900)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK_CAPTURE(BM_LevelWindowPlayed, Drive_turbo, "Drive_turbo", 900)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK_CAPTURE(BM_LevelWindowPlayed, RoadBuild_24, "RoadBuild_24", 900)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK_CAPTURE(BM_LevelWindowPlayed, RoadFill_24, "RoadFill_24", 900)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK_CAPTURE(BM_LevelWindowPlayed, ParkingJam_24, "ParkingJam_24", 900)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK_CAPTURE(BM_LevelWindowPlayed, Amaze_24, "Amaze_24", 900)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK_CAPTURE(BM_LevelWindowPlayed, DrivePark_12, "DrivePark_12", 900)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK_CAPTURE(BM_LevelWindowPlayed, RoadTurn_22, "RoadTurn_22", 900)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK_CAPTURE(BM_LevelWindowPlayed, CarRamp_24, "CarRamp_24", 560)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK_CAPTURE(BM_LevelWindowPlayed, CarWash_24, "CarWash_24", 700)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK_CAPTURE(BM_LevelWindowPlayed, RoadChase_24, "RoadChase_24", 900)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK_CAPTURE(BM_LevelWindowPlayed, TrafficRun_21, "TrafficRun_21", 900)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK_CAPTURE(BM_LevelWindowPlayed, RoadCrash_23, "RoadCrash_23", 900)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK_CAPTURE(BM_LevelWindowPlayed, CarHill_24, "CarHill_24", 900)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
}  // namespace

BENCHMARK_MAIN();
