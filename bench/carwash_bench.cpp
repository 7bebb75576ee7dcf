// The car wash in the headless engine: frames of the hardest shipped level while the bot sprays
// the turning car (the aim's ray cast against the body's mesh, a brush stamp and the coverage
// grid, the hose, the jet's particles, the wheels), that level's load, and one brush stamp with
// its coverage update on its own.
#include <benchmark/benchmark.h>

#include "bench/LevelBench.h"
#include "minigames/CarWash/CarWash.h"
#include "platform/engine/Engine.h"

namespace {
using namespace Platform;

// The scene is what the figures claim: the car on the turntable, the jet on, the body taking
// paint. Null (and the benchmark skipped) otherwise.
CarWash::Level* Spraying(benchmark::State& state, App::PlaySession* s) {
  auto* level = Bench::LevelOf<CarWash::Level>(s);
  for (int i = 0; i < 20 && s; ++i) s->Frame();
  const bool ok = level && level->autoRotate && level->mousePainter &&
                  level->mousePainter->GetGameObject()->GetParent() == level->autoRotate->GetGameObject() &&
                  level->hose && level->hose->isActive && level->score > 0;
  if (!ok) state.SkipWithError("CarWash_24 is not a car on its turntable being sprayed");
  return ok ? level : nullptr;
}

void BM_CarWashFrameSpraying(benchmark::State& state) {
  for (auto _ : state) {
    auto s = Bench::StartLevel("CarWash_24", true, 3);
    CarWash::Level* level = Spraying(state, s.get());
    if (!level) return;
    Bench::FrameTimes times;
    int sprayed = 0;
    // Every frame until the target is met (the closing that follows sprays nothing).
    while (level->state == CarWash::Level::State::RUN && times.micros.size() < 3000) {
      times.Time([&] { s->Frame(); });
      sprayed += level->hose->isActive ? 1 : 0;
    }
    times.Report(state);
    state.counters["sprayedShare"] = static_cast<double>(sprayed) / static_cast<double>(times.micros.size());
    state.counters["cells"] = level->score;
  }
}
BENCHMARK(BM_CarWashFrameSpraying)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_CarWashLoad(benchmark::State& state) {
  Bench::LevelLoad<CarWash::Level>(state, "CarWash_24", "a target of 72 cells on the jeep",
                                   [](const CarWash::Level& l) {
                                     return l.maxScore == 72 && l.mousePainter &&
                                            l.mousePainter->GetGameObject()->name.find("Jeep") != std::string::npos;
                                   });
}
BENCHMARK(BM_CarWashLoad)->Unit(benchmark::kMillisecond);

// One stamp of the shipped brush and its mark in the coverage grid, over a sweep of the texture.
void BM_CarWashBrushStamp(benchmark::State& state) {
  EngineOptions o;
  o.contentDir = MINICARS_CONTENT_DIR;
  Engine engine(std::move(o));
  auto* canvas = engine.CreateGameObject("Body")->AddComponent<CarWash::PaintCanvas>();
  const Brush brush{0.085f, 1, 0.55f};
  if (canvas->Mask().Resolution() != 128) state.SkipWithError("the canvas is not the shipped 128 texels a side");
  float u = 0, v = 0;
  for (auto _ : state) {
    u += 0.013f;
    if (u > 1) {
      u -= 1;
      v += 0.017f;
      if (v > 1) {
        v -= 1;
        canvas->ResetPaint();
      }
    }
    benchmark::DoNotOptimize(canvas->PaintUV({u, v}, brush));
  }
  state.counters["cells"] = canvas->GetTotalNumber();
}
BENCHMARK(BM_CarWashBrushStamp)->Unit(benchmark::kMicrosecond);
}  // namespace
