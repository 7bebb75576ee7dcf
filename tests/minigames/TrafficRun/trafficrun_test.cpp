// TrafficRun played in the headless engine: levels from data texts and shipped levels, driven by
// the same pointer input a player uses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "app/Play.h"
#include "minigames/TrafficRun/TrafficRun.h"
#include "tests/support/Levels.h"
#include "tests/support/TestSupport.h"

using namespace Platform;

namespace {
struct TrafficRunSession : TestSupport::LevelTextSession {
  explicit TrafficRunSession(const std::string& text, bool autoplay = false, uint64_t seed = 5,
                             const std::string& scene = "TrafficRun_01")
      : LevelTextSession(scene, text, autoplay, seed) {}
  TrafficRun::Level* Level() { return RunningLevel<TrafficRun::Level>(); }
  TrafficRun::Car* Car() { return Level() ? Level()->car.Get() : nullptr; }
  Vector2 Middle() { return E().ScreenSize() * 0.5f; }
  void Press() { E().GetInput().Press(Middle()); }
  void Release() { E().GetInput().Release(Middle()); }
  void Frames(int n) {
    for (int i = 0; i < n && session->Results().empty(); ++i) session->Frame();
  }
};

const char* const QUIET_ROAD =
    "none start 0 0 route 3 point 0 4 point 0 20 point 0 26 finish 0 20 lanes 1 car 9 1 5 300 300";
}  // namespace

TEST(TrafficRun, Debug) {
  TrafficRunSession s(QUIET_ROAD);
  ASSERT_NE(s.Level(), nullptr);
  s.Press();
  for (int i = 0; i < 300 && s.session->Results().empty(); ++i) {
    s.Frames(1);
    if (auto* c = s.Car(); c && i % 10 == 0) {
      Vector3 p = c->cachedTransform->GetPosition();
      Vector3 v = c->body->GetVelocity();
      std::printf("%d p %.2f %.2f %.2f v %.2f %.2f %.2f wp %d ground %d steer %.2f torque %.2f press %d\n", i, p.x, p.y,
                  p.z, v.x, v.y, v.z, c->currentWaypoint, c->IsOnGround(), c->inputSteer, c->inputTorque,
                  s.Level()->IsPressing());
    }
  }
}
