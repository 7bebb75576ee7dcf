// Frame times of scenes that spawn and destroy objects every frame, where the cost must follow
// what changes, not what exists: 5,000 scenery objects under one parent with a spawner that
// places one more and drops the oldest each frame, and Overtake with its traffic thickened to
// 100 cars. Each reports the median, 99th percentile and worst of the engine's frame times.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <deque>
#include <vector>

#include "app/Play.h"
#include "minigames/Overtake/Overtake.h"
#include "platform/engine/Engine.h"

namespace {
using namespace Platform;

// The engine's own time of each frame (Engine::LastStepMicros), summarised as counters.
struct FrameTimes {
  std::vector<double> micros;
  void Add(double us) { micros.push_back(us); }
  void Report(benchmark::State& state) {
    if (micros.empty()) return;
    std::sort(micros.begin(), micros.end());
    auto at = [&](double q) { return micros[std::min(micros.size() - 1, static_cast<size_t>(q * micros.size()))]; };
    state.counters["frames"] = static_cast<double>(micros.size());
    state.counters["median_us"] = at(0.5);
    state.counters["p99_us"] = at(0.99);
    state.counters["worst_us"] = micros.back();
  }
};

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
      engine.StepFrames(1);
      times.Add(engine.LastStepMicros());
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
      s.Frame();
      times.Add(s.GetEngine().LastStepMicros());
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
}  // namespace
