// Frame times of scenes that spawn and destroy objects every frame, where the cost must follow
// what changes, not what exists: 5,000 scenery objects under one parent with a spawner that
// places one more and drops the oldest each frame, and Overtake with its traffic thickened to
// 100 cars; and the frames that load each game's densest level. Frame times are the thread's CPU
// time, so a frame the machine preempted (a shared CI runner) does not count as slow.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <deque>
#include <vector>

#include "app/Play.h"
#include "bench/LevelBench.h"
#include "minigames/Overtake/Overtake.h"
#include "platform/engine/Engine.h"

namespace {
using namespace Platform;

using Bench::FrameTimes;
using Bench::Timed;

struct Scenery : Component {
  float sway = 0;
  void Update(float dt) override { sway += dt; }
};

// Something that runs after the scenery in hierarchy order, so a new scenery object never
// simply goes to the end of the live list.
struct Traffic : Component {
  float distance = 0;
  void Update(float dt) override { distance += dt; }
};

void BM_SpawnUnderParentOf5000(benchmark::State& state) {
  constexpr int kScenery = 5000;
  constexpr int kFrames = 600;
  EngineOptions o;
  o.contentDir = MINICARS_CONTENT_DIR;
  Engine engine(std::move(o));
  GameObject* parent = engine.CreateGameObject("Scenery");
  std::deque<GameObject*> placed;
  int serial = 0;
  auto place = [&] {
    GameObject* x = engine.CreateGameObject("Tree", parent);
    x->localPosition.z = static_cast<float>(serial++);
    x->AddComponent<Scenery>();
    placed.push_back(x);
  };
  for (int i = 0; i < kScenery; ++i) place();
  GameObject* traffic = engine.CreateGameObject("Traffic");
  for (int i = 0; i < 20; ++i) engine.CreateGameObject("Car", traffic)->AddComponent<Traffic>();
  engine.StepFrames(2);
  if (parent->GetChildren().size() != kScenery || engine.LiveComponentCount() != kScenery + 20) {
    state.SkipWithError("the scene is not 5,000 scenery objects under one parent");
    return;
  }
  FrameTimes times;
  for (auto _ : state) {
    for (int f = 0; f < kFrames; ++f) {
      place();
      engine.Destroy(placed.front());
      placed.pop_front();
      times.Add(Timed([&] { engine.StepFrames(1); }));
    }
  }
  times.Report(state);
  state.counters["children"] = static_cast<double>(parent->GetChildren().size());
}
BENCHMARK(BM_SpawnUnderParentOf5000)->Unit(benchmark::kMillisecond)->Iterations(1);

// Overtake_24 with gaps shrunk until about 100 traffic cars are on the road at once; the player
// waits behind the right-lane traffic (no bot) while both lanes spawn and drop cars.
void BM_OvertakeWith100TrafficCars(benchmark::State& state) {
  App::PlayOptions o;
  o.headless = true;
  o.level = "Overtake_24";
  o.seed = 7;
  App::PlaySession s(o);
  s.GetEngine().GetLog().SetSink([](LogLevel, const std::string&) {});
  if (!s.Start()) {
    state.SkipWithError(s.Error().c_str());
    return;
  }
  for (int i = 0; i < 30 && !(s.GetGame()->IsRunning()); ++i) s.Frame();
  auto* level = dynamic_cast<Overtake::Level*>(s.GetGame()->GetLevel());
  if (!level) {
    state.SkipWithError("Overtake_24 did not start");
    return;
  }
  // About 0.7 m from car to car in both lanes (the cars overlap: only their number matters here).
  level->carGap = 0.2f;
  level->minTrafficCarLeftGap = level->maxTrafficCarLeftGap = 0.5f;
  level->minTrafficCarRightGap = level->maxTrafficCarRightGap = 0.5f;
  level->leftTrafficCarGap = level->rightTrafficCarGap = 0.7f;
  for (int i = 0; i < 600; ++i) s.Frame();  // the road ahead fills
  size_t least = SIZE_MAX, most = 0;
  FrameTimes times;
  for (auto _ : state) {
    for (int f = 0; f < 2000; ++f) {
      times.Add(Timed([&] { s.Frame(); }));
      least = std::min(least, level->trafficCars.size());
      most = std::max(most, level->trafficCars.size());
    }
  }
  if (least < 95) {
    state.SkipWithError(("traffic fell to " + std::to_string(least) + " cars").c_str());
    return;
  }
  times.Report(state);
  state.counters["fewest_cars"] = static_cast<double>(least);
  state.counters["most_cars"] = static_cast<double>(most);
}
BENCHMARK(BM_OvertakeWith100TrafficCars)->Unit(benchmark::kMillisecond)->Iterations(1);

// Projecting points through a camera, as the HUD does for each face bubble every frame.
void BM_WorldToScreenPoint(benchmark::State& state) {
  EngineOptions o;
  o.contentDir = MINICARS_CONTENT_DIR;
  Engine engine(std::move(o));
  GameObject* rig = engine.CreateGameObject("rig");
  rig->localPosition = {0, 4, -10};
  GameObject* eye = engine.CreateGameObject("cam", rig);
  eye->localRotation = Quaternion::Euler(20, 0, 0);
  Camera* camera = eye->AddComponent<Camera>();
  float x = 0;
  for (auto _ : state) {
    x += 0.001f;
    benchmark::DoNotOptimize(camera->WorldToScreenPoint({x, 0, 5}));
  }
}
BENCHMARK(BM_WorldToScreenPoint)->Unit(benchmark::kNanosecond);

// The frames that load a level on its own (as `minicars play --level NAME` does) from a fresh
// session, so every template and scene file is parsed for the first time: the worst of them, and
// the worst frame of the first ten seconds after it (first spawns; no bot, so the player waits).
void BM_LevelLoadFrame(benchmark::State& state, const char* levelName) {
  double worstLoad = 0, worstAfter = 0;
  for (auto _ : state) {
    App::PlayOptions o;
    o.headless = true;
    o.level = levelName;
    o.seed = 7;
    App::PlaySession s(o);
    s.GetEngine().GetLog().SetSink([](LogLevel, const std::string&) {});
    if (!s.Start()) {
      state.SkipWithError(s.Error().c_str());
      return;
    }
    bool running = false;
    for (int i = 0; i < 200 && !running; ++i) {
      size_t scenes = s.GetEngine().Scenes().GetLoadedScenes().size();
      double us = Timed([&] { s.Frame(); });
      if (s.GetEngine().Scenes().GetLoadedScenes().size() != scenes) worstLoad = std::max(worstLoad, us);
      running = s.GetGame() && s.GetGame()->IsRunning() && s.GetGame()->GetLevel();
    }
    if (!running) {
      state.SkipWithError("the level did not start");
      return;
    }
    for (int i = 0; i < 600 && !s.Over(); ++i) worstAfter = std::max(worstAfter, Timed([&] { s.Frame(); }));
  }
  state.counters["load_frame_us"] = worstLoad;
  state.counters["worst_after_us"] = worstAfter;
}
BENCHMARK_CAPTURE(BM_LevelLoadFrame, Overtake_24, "Overtake_24")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_LevelLoadFrame, RoadBuild_24, "RoadBuild_24")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_LevelLoadFrame, Drive_turbo, "Drive_turbo")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_LevelLoadFrame, GetOut_43, "GetOut_43")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_LevelLoadFrame, Amaze_24, "Amaze_24")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_LevelLoadFrame, ParkingJam_24, "ParkingJam_24")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_LevelLoadFrame, RoadFill_24, "RoadFill_24")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_LevelLoadFrame, DrivePark_12, "DrivePark_12")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_LevelLoadFrame, RoadTurn_22, "RoadTurn_22")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_LevelLoadFrame, CarRamp_24, "CarRamp_24")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_LevelLoadFrame, CarWash_24, "CarWash_24")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_LevelLoadFrame, RoadChase_24, "RoadChase_24")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_LevelLoadFrame, TrafficRun_21, "TrafficRun_21")->Unit(benchmark::kMillisecond)->Iterations(1);
}  // namespace
