// Physics steps in the headless engine: each iteration is one engine frame of exactly one fixed
// step (1/50 s), so the figures include writing poses back and delivering contacts.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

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
void BM_StepBodiesColliding(benchmark::State& state) {
  const int count = int(state.range(0));
  std::unique_ptr<Engine> e;
  int steps = 0;
  for (auto _ : state) {
    if (!e || steps == 100) {
      state.PauseTiming();
      e.reset();
      e = NewEngine();
      MeshGround(*e);
      Pile(*e, count);
      Step(*e);
      steps = 0;
      state.ResumeTiming();
    }
    Step(*e);
    ++steps;
  }
}
BENCHMARK(BM_StepBodiesColliding)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);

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

// Four-wheeled cars driving to and fro in lanes of their own over the mesh ground: each car
// holds 4 units/s and turns back past 6 units from its lane's middle, so all stay on the ground.
struct Fleet {
  std::unique_ptr<Engine> e = NewEngine();
  struct Car {
    Rigidbody* body;
    float lane, home;  // x of its lane, z of its middle
    float sign = 1;    // the way it drives
    std::vector<WheelCollider*> wheels;
  };
  std::vector<Car> cars;
  explicit Fleet(int count) {
    MeshGround(*e);
    for (int c = 0; c < count; ++c) {
      GameObject* car = e->CreateGameObject("car");
      float home = c % 2 ? 8.0f : -14.0f;
      car->localPosition = {float(c / 2) * 3.6f - 25, 1.2f, home};
      car->AddComponent<BoxCollider>()->size = {1.6f, 0.5f, 3.6f};
      auto* rb = car->AddComponent<Rigidbody>();
      rb->mass = 1000;
      rb->centerOfMass = {0, -0.3f, 0};
      Car k{rb, car->localPosition.x, home, 1, {}};
      for (Vector3 p : {Vector3{-0.8f, -0.2f, 1.5f}, Vector3{0.8f, -0.2f, 1.5f}, Vector3{-0.8f, -0.2f, -1.5f},
                        Vector3{0.8f, -0.2f, -1.5f}}) {
        GameObject* w = e->CreateGameObject("wheel", car);
        w->localPosition = p;
        k.wheels.push_back(w->AddComponent<WheelCollider>());
      }
      cars.push_back(std::move(k));
    }
  }
  // One frame of driving; returns how many wheels were on the ground.
  int Drive() {
    int grounded = 0;
    for (auto& c : cars) {
      float z = c.body->GetPosition().z;
      if (z > c.home + 6) c.sign = -1;
      if (z < c.home - 6) c.sign = 1;
      float throttle = c.body->GetVelocity().z < 4 * c.sign ? 1.0f : -1.0f;
      for (auto* w : c.wheels) {
        w->motorTorque = 250 * throttle;
        grounded += w->IsGrounded() ? 1 : 0;
      }
    }
    Step(*e);
    return grounded;
  }
  // Whether every car is upright on the ground between its lane's ends.
  bool OnTheGround() const {
    for (auto& c : cars) {
      Vector3 p = c.body->GetPosition();
      if (p.y < 0 || p.y > 2 || std::fabs(p.z - c.home) > 10 || std::fabs(p.x - c.lane) > 1.5f) return false;
      if (Vector3::Dot(c.body->GetRotation() * Vector3{0, 1, 0}, {0, 1, 0}) < 0.9f) return false;
    }
    return true;
  }
};

void TimeFleet(benchmark::State& state, int count) {
  Fleet f(count);
  const int wheels = 4 * count;
  // The scene must be what it claims before it is timed: 20 s of driving with the cars upright
  // in their lanes and nearly all wheels on the waved ground.
  long long grounded = 0;
  const int warmup = 1000;
  for (int i = 0; i < warmup; ++i) {
    grounded += f.Drive();
    if (!f.OnTheGround()) {
      state.SkipWithError("a car left the ground while warming up");
      return;
    }
  }
  if (double(grounded) < 0.95 * double(warmup) * wheels) {
    state.SkipWithError("wheels off the ground while warming up");
    return;
  }
  grounded = 0;
  long long frames = 0;
  for (auto _ : state) {
    grounded += f.Drive();
    ++frames;
  }
  if (!f.OnTheGround() || double(grounded) < 0.95 * double(frames) * wheels)
    state.SkipWithError("a car left the ground while timed");
  state.counters["grounded"] = double(grounded) / double(std::max(1LL, frames) * wheels);
}

void BM_Step10WheeledCars(benchmark::State& state) { TimeFleet(state, 10); }
BENCHMARK(BM_Step10WheeledCars)->Unit(benchmark::kMicrosecond);

void BM_StepWheeledCars(benchmark::State& state) { TimeFleet(state, int(state.range(0))); }
BENCHMARK(BM_StepWheeledCars)->Arg(1)->Arg(30)->Unit(benchmark::kMicrosecond);

}  // namespace
