// Physics steps in the headless engine: each iteration is one engine frame of exactly one fixed
// step (1/50 s), so the figures include writing poses back and delivering contacts.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/engine/Engine.h"

namespace {
using namespace Platform;

std::unique_ptr<Engine> NewEngine() {
  EngineOptions o;
  o.seed = 1;
  auto e = std::make_unique<Engine>(std::move(o));
  e->GetLog().SetSink([](LogLevel, const std::string&) {});
  return e;
}

// A 60 x 60 ground of 2 x 2 cells as a triangle mesh, gently waved.
void MeshGround(Engine& e) {
  std::vector<Vector3> p;
  std::vector<uint32_t> idx;
  const int n = 30;
  for (int z = 0; z <= n; ++z)
    for (int x = 0; x <= n; ++x)
      p.push_back({float(x * 2 - n), 0.3f * std::sin(float(x) * 0.7f) * std::cos(float(z) * 0.5f), float(z * 2 - n)});
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x) {
      uint32_t a = uint32_t(z * (n + 1) + x), b = a + 1, c = a + uint32_t(n + 1), d = c + 1;
      idx.insert(idx.end(), {a, c, b, b, c, d});
    }
  e.CreateGameObject("ground")->AddComponent<MeshCollider>()->SetMesh(p, idx);
}

void Pile(Engine& e, int count, bool spheres = true) {
  for (int i = 0; i < count; ++i) {
    GameObject* o = e.CreateGameObject("body");
    o->localPosition = {float(i % 10) * 1.2f - 6, 2 + float(i / 100) * 1.2f, float((i / 10) % 10) * 1.2f - 6};
    if (spheres && i % 2) o->AddComponent<SphereCollider>();
    else o->AddComponent<BoxCollider>();
    o->AddComponent<Rigidbody>();
  }
}

void Step(Engine& e) { e.Step(e.FixedDeltaTime()); }

// Bodies falling onto the ground and each other: the first 2 s of a pile, rebuilt as needed.
void BM_Step200BodiesColliding(benchmark::State& state) {
  std::unique_ptr<Engine> e;
  int steps = 0;
  for (auto _ : state) {
    if (!e || steps == 100) {
      state.PauseTiming();
      e.reset();
      e = NewEngine();
      MeshGround(*e);
      Pile(*e, 200);
      Step(*e);
      steps = 0;
      state.ResumeTiming();
    }
    Step(*e);
    ++steps;
  }
}
BENCHMARK(BM_Step200BodiesColliding)->Unit(benchmark::kMicrosecond);

// A pile of boxes once it has come to rest (bodies asleep, contacts kept). Spheres are left
// out: on the waved ground they roll on for good.
void BM_Step200BodiesResting(benchmark::State& state) {
  auto e = NewEngine();
  MeshGround(*e);
  Pile(*e, 200, false);
  for (int i = 0; i < 600; ++i) Step(*e);
  int asleep = 0;
  for (Rigidbody* r : e->FindObjectsOfType<Rigidbody>()) asleep += r->IsSleeping() ? 1 : 0;
  state.counters["asleep"] = asleep;
  for (auto _ : state) Step(*e);
}
BENCHMARK(BM_Step200BodiesResting)->Unit(benchmark::kMicrosecond);

// Ten four-wheeled cars driving over the mesh ground.
void BM_Step10WheeledCars(benchmark::State& state) {
  auto e = NewEngine();
  MeshGround(*e);
  std::vector<WheelCollider*> wheels;
  for (int c = 0; c < 10; ++c) {
    GameObject* car = e->CreateGameObject("car");
    car->localPosition = {float(c) * 4 - 18, 1.2f, -20};
    car->AddComponent<BoxCollider>()->size = {1.6f, 0.5f, 3.6f};
    auto* rb = car->AddComponent<Rigidbody>();
    rb->mass = 1000;
    rb->centerOfMass = {0, -0.3f, 0};
    for (Vector3 p : {Vector3{-0.8f, -0.2f, 1.5f}, Vector3{0.8f, -0.2f, 1.5f}, Vector3{-0.8f, -0.2f, -1.5f},
                      Vector3{0.8f, -0.2f, -1.5f}}) {
      GameObject* w = e->CreateGameObject("wheel", car);
      w->localPosition = p;
      auto* wc = w->AddComponent<WheelCollider>();
      wc->motorTorque = 150;
      wheels.push_back(wc);
    }
  }
  for (int i = 0; i < 50; ++i) Step(*e);
  int steps = 0;
  for (auto _ : state) {
    // Forward and back, so the cars stay on the ground.
    if (++steps % 300 == 0)
      for (auto* w : wheels) w->motorTorque = -w->motorTorque;
    Step(*e);
  }
}
BENCHMARK(BM_Step10WheeledCars)->Unit(benchmark::kMicrosecond);

}  // namespace
