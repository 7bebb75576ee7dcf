// A four-wheeled car driven through the situations driving levels put it in, at several frame
// rates, with and without interpolation: the same fixed steps give the same state every time.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/engine/Engine.h"
#include "tests/platform/physics/TestCar.h"
#include "tests/support/TestSupport.h"

using namespace Platform;

namespace {

using Car = TestSupport::Car;

// Plays a program in the fixed steps, as game code does, reading the car through its transform.
struct Driver : Component {
  Car* car = nullptr;
  std::function<void(Driver&, int)> program;
  int steps = 0;
  int hashAt = 0;
  uint64_t hash = 0;
  void FixedUpdate(float) override {
    if (steps == hashAt) hash = Engine::Current().GetPhysicsScene().StateHash();
    program(*this, steps++);
  }
  // A cruise control on the speed the object's transform shows.
  void Hold(float speed) {
    float now = Vector3::Dot(car->body->GetVelocity(), GetGameObject()->GetRotation() * Vector3{0, 0, 1});
    car->Motor(Clamp((speed - now) * 400, -1500.0f, 1500.0f));
  }
};

struct Track {
  TestSupport::TestEngine t;
  void Road(Vector3 at = {0, -0.5f, 0}, Vector3 size = {60, 1, 1200}, Quaternion rot = Quaternion::Identity()) {
    GameObject* g = t->CreateGameObject("road");
    g->localPosition = at;
    g->localRotation = rot;
    g->AddComponent<BoxCollider>()->size = size;
  }
  // Triangles over a square of cells of 2 units, heights from a function of x and z.
  void Terrain(int cells, Vector3 origin, const std::function<float(float, float)>& height) {
    std::vector<Vector3> p;
    std::vector<uint32_t> idx;
    for (int z = 0; z <= cells; ++z)
      for (int x = 0; x <= cells; ++x) {
        float px = origin.x + float(x) * 2, pz = origin.z + float(z) * 2;
        p.push_back({px, origin.y + height(px, pz), pz});
      }
    for (int z = 0; z < cells; ++z)
      for (int x = 0; x < cells; ++x) {
        uint32_t a = uint32_t(z * (cells + 1) + x), b = a + 1, c = a + uint32_t(cells + 1), d = c + 1;
        idx.insert(idx.end(), {a, c, b, b, c, d});
      }
    t->CreateGameObject("terrain")->AddComponent<MeshCollider>()->SetMesh(p, idx);
  }
};

// One run of a scene at a frame rate: frames until the program has run `steps` fixed steps.
struct Run {
  uint64_t hash = 0;
  bool ok = true;
};

using Build = std::function<void(Track&, Car&, Driver&)>;

Run Play(const Build& build, Vector3 start, float yaw, int steps, float fps, bool interpolate) {
  Track k;
  Car car(*k.t.engine, start, yaw);
  car.body->interpolate = interpolate;
  auto* d = car.root->AddComponent<Driver>();
  d->car = &car;
  d->hashAt = steps;
  build(k, car, *d);
  for (int i = 0; i < 100000 && d->steps <= steps; ++i) k.t->Step(1.0f / fps);
  Run r;
  r.hash = d->hash;
  r.ok = !::testing::Test::HasFailure();
  return r;
}

// Every frame rate, with and without interpolation, twice: one state hash.
void PlayEverywhere(const char* name, const Build& build, Vector3 start, float yaw, int steps) {
  uint64_t first = 0;
  bool have = false;
  for (float fps : {30.0f, 60.0f, 144.0f})
    for (bool interpolate : {false, true}) {
      SCOPED_TRACE(std::string(name) + " at " + std::to_string(int(fps)) + " fps" +
                   (interpolate ? ", interpolated" : ""));
      Run r = Play(build, start, yaw, steps, fps, interpolate);
      if (!have) first = r.hash, have = true;
      EXPECT_EQ(r.hash, first);
      if (!r.ok) return;
    }
  EXPECT_EQ(Play(build, start, yaw, steps, 60, true).hash, first);
}

TEST(Driving, AcceleratesTurnsAndBrakes) {
  PlayEverywhere(
      "accelerate, turn, brake",
      [](Track& k, Car& car, Driver& d) {
        k.Road();
        d.program = [&car](Driver& self, int step) {
          if (step < 150) {
            car.Motor(600);  // 3 s flat out
          } else if (step == 150) {
            EXPECT_GT(car.Forward(), 12);
            EXPECT_NEAR(car.body->GetVelocity().x, 0, 0.05f);
          } else if (step < 300) {
            self.Hold(12);
            car.Steer(15);
          } else if (step == 300) {
            EXPECT_GT(car.body->GetRotation().EulerAngles().y, 30);  // turned right
            EXPECT_GT(car.Up(), 0.98f);
            car.Steer(0);
            car.Motor(0);
            car.Brake(3000);
          } else if (step == 450) {
            EXPECT_LT(car.Speed(), 0.02f);  // stopped
            EXPECT_EQ(car.Grounded(), 4);
          }
        };
      },
      {0, 1, 0}, 0, 451);
}

TEST(Driving, ABrakedCarHoldsOnATwentyDegreeSlope) {
  for (float yaw : {0.0f, 90.0f})
    for (float brake : {1500.0f, 10000.0f}) {
      SCOPED_TRACE(std::string(yaw == 0 ? "facing uphill" : "side-on") + ", brake " + std::to_string(int(brake)));
      PlayEverywhere(
          "slope",
          [brake](Track& k, Car& car, Driver& d) {
            // The slope rises towards +z.
            k.Road({0, 0, 0}, {60, 1, 200}, Quaternion::Euler(-20, 0, 0));
            car.root->localRotation = Quaternion::Euler(-20, 0, 0) * car.root->localRotation;
            car.Brake(brake);
            d.program = [&car](Driver&, int step) {
              static Vector3 held;
              if (step == 150) held = car.body->GetPosition();
              if (step == 400) {
                EXPECT_EQ(car.Grounded(), 4);
                EXPECT_LT(car.Speed(), 0.01f);
                EXPECT_LT((car.body->GetPosition() - held).Magnitude(), 0.02f);  // 5 s without creeping
              }
            };
          },
          {0, 1.4f, 0}, yaw, 401);
    }
}

// The tyres' grip comes out the same whatever the fixed step: the side slip of a car held at
// 15 units/s in a 20° turn.
TEST(Driving, GripDoesNotDependOnTheFixedStep) {
  float slip[2];
  for (int i = 0; i < 2; ++i) {
    Track k;
    float dt = i == 0 ? 0.02f : 0.01f;
    k.t->SetFixedDeltaTime(dt);
    k.Road();
    Car car(*k.t.engine, {0, 1, 0});
    auto* d = car.root->AddComponent<Driver>();
    d->car = &car;
    double sum = 0;
    int n = 0;
    d->program = [&](Driver& self, int step) {
      self.Hold(15);
      car.Steer(float(step) * dt > 4 ? 20 : 0);
      if (float(step) * dt > 6) {
        for (auto* w : car.wheels) {
          WheelHit h;
          if (w->GetGroundHit(h)) sum += std::fabs(Vector3::Dot(car.body->GetPointVelocity(h.point), h.sidewaysDir));
          ++n;
        }
      }
    };
    for (int s = 0; s < int(8 / dt); ++s) k.t->Step(dt);
    slip[i] = float(sum / std::max(1, n));
  }
  EXPECT_NEAR(slip[0], slip[1], 0.1f + 0.1f * slip[1]);
}

// A car landing hard stays on its wheels: the bump stop ends the travel before the body reaches
// the ground.
TEST(Driving, ABottomedOutSuspensionStopsOnItsBumpStop) {
  struct Touch : Component {
    int hits = 0;
    void OnCollisionEnter(const Collision&) override { ++hits; }
  };
  Track k;
  k.Road();
  Car car(*k.t.engine, {0, 2.6f, 0});
  auto* touch = car.root->AddComponent<Touch>();
  k.t->Step(k.t->FixedDeltaTime());
  car.body->SetVelocity({0, -12, 0});  // a landing from a jump of 7 units
  float lowest = 10;
  for (int i = 0; i < 150; ++i) {
    k.t->Step(k.t->FixedDeltaTime());
    lowest = std::min(lowest, car.body->GetPosition().y);
  }
  EXPECT_EQ(touch->hits, 0);
  EXPECT_GT(lowest, 0.25f + 0.05f);  // the body's bottom (0.25 below its centre) stays off the road
  EXPECT_EQ(car.Grounded(), 4);
  EXPECT_GT(car.Up(), 0.999f);
}

TEST(Driving, JumpsARampAndLands) {
  PlayEverywhere(
      "ramp",
      [](Track& k, Car& car, Driver& d) {
        k.Road();
        // A 15° ramp of triangles, 8 long, its foot at z 30.
        k.t->CreateGameObject("ramp")->AddComponent<MeshCollider>()->SetMesh(
            {{-4, 0, 30}, {4, 0, 30}, {-4, 2.14f, 38}, {4, 2.14f, 38}}, {0, 2, 1, 1, 2, 3});
        d.program = [&car](Driver& self, int step) {
          static int airborne, maxAir;
          if (step == 0) airborne = maxAir = 0;
          self.Hold(16);
          airborne = car.Grounded() == 0 ? airborne + 1 : 0;
          maxAir = std::max(maxAir, airborne);
          if (step == 400) {
            EXPECT_GT(maxAir, 15);  // a jump of more than 0.3 s
            EXPECT_GT(car.body->GetPosition().z, 60);
            EXPECT_EQ(car.Grounded(), 4);  // landed on its wheels
            EXPECT_GT(car.Up(), 0.99f);
            EXPECT_NEAR(car.Forward(), 16, 1);
          }
        };
      },
      {0, 1, 0}, 0, 401);
}

TEST(Driving, DrivesOverATriangleTerrain) {
  PlayEverywhere(
      "terrain",
      [](Track& k, Car& car, Driver& d) {
        k.Terrain(40, {-40, 0, -10}, [](float x, float z) { return 0.4f * std::sin(x * 0.35f) * std::cos(z * 0.25f); });
        d.program = [&car](Driver& self, int step) {
          static int grounded;
          if (step == 0) grounded = 0;
          self.Hold(10);
          car.Steer(step > 200 ? 8 : 0);
          grounded += car.Grounded();
          if (step == 500) {
            EXPECT_GT(grounded, 4 * 500 * 9 / 10);
            EXPECT_GT(car.Up(), 0.95f);
            EXPECT_GT(car.Speed(), 8);
            EXPECT_GT(car.body->GetPosition().y, -0.5f);
          }
        };
      },
      {0, 1.2f, 0}, 0, 501);
}

// At 50 units/s for 35 s the car holds its line: no flip, no pitch or roll building up.
TEST(Driving, HoldsFiftyUnitsASecondSteadily) {
  PlayEverywhere(
      "fast",
      [](Track& k, Car& car, Driver& d) {
        k.Road({0, -0.5f, 0}, {60, 1, 4000});
        d.program = [&car](Driver& self, int step) {
          static double wobble;
          static int n;
          if (step == 0) wobble = 0, n = 0;
          if (step == 20) car.body->SetVelocity({0, 0, 50});
          self.Hold(50);
          if (step > 100) {
            Vector3 w = car.body->GetAngularVelocity();
            wobble += double(w.x * w.x + w.z * w.z);
            ++n;
          }
          if (step == 1750) {
            EXPECT_GT(car.Up(), 0.999f);
            EXPECT_LT(std::sqrt(wobble / n), 0.01);  // pitch and roll, rad/s RMS
            EXPECT_NEAR(car.Forward(), 50, 1);
          }
        };
      },
      {0, 0.9f, -1900}, 0, 1751);
}

}  // namespace

namespace {

// The physics debug view shows each wheel's contact and travel, and the sweep of a fast body.
TEST(Driving, TheDebugViewShowsWheelContactsTravelAndSweeps) {
  Track k;
  k.Road();
  Car car(*k.t.engine, {0, 1, 0});
  GameObject* ball = k.t->CreateGameObject("ball");
  ball->localPosition = {10, 30, 0};
  ball->AddComponent<SphereCollider>()->radius = 0.2f;
  auto* rb = ball->AddComponent<Rigidbody>();
  for (int i = 0; i < 50; ++i) k.t->Step(k.t->FixedDeltaTime());
  rb->SetVelocity({0, -40, 0});
  k.t->Step(k.t->FixedDeltaTime());
  auto count = [&](Color c) {
    int n = 0;
    for (auto& l : k.t->GetPhysicsScene().DebugLines())
      n += std::fabs(l.color.r - c.r) + std::fabs(l.color.g - c.g) + std::fabs(l.color.b - c.b) < 1e-3f ? 1 : 0;
    return n;
  };
  EXPECT_EQ(count({1, 0.6f, 0.1f, 1}), 4 * 3);  // orange: each grounded wheel's normal and tyre axes
  EXPECT_EQ(count({1, 0.3f, 1, 1}), 4);         // magenta: each wheel's travel
  EXPECT_GT(count({0.6f, 0.3f, 1, 1}), 0);      // violet: the ball's swept step
}

}  // namespace
