// The RoadTurn bot plays as a person would: it watches the cars on the screen (where they are,
// which way they face, how fast they move from frame to frame) and taps when the front car's
// quarter turn, and its first moments in the main road after it, meet none of them.
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "core/autoplay/Bot.h"
#include "minigames/RoadTurn/RoadTurn.h"

namespace RoadTurn {

namespace {
using Platform::Vector2;

struct Seen {
  Vector3 position;
  Vector3 velocity;  // from its motion, units per second
  float yaw = 0;     // degrees
  Vector2 half;      // half width and half length
};

// Two rectangles on the ground, each from its middle, yaw and half sizes, overlap (separating
// axes).
bool Overlap(Vector3 a, float yawA, Vector2 halfA, Vector3 b, float yawB, Vector2 halfB) {
  auto axes = [](float yaw, Vector2& f, Vector2& r) {
    const float y = yaw * Platform::DEG2RAD;
    f = {std::sin(y), std::cos(y)};
    r = {std::cos(y), -std::sin(y)};
  };
  Vector2 fa, ra, fb, rb;
  axes(yawA, fa, ra);
  axes(yawB, fb, rb);
  const Vector2 d{b.x - a.x, b.z - a.z};
  auto dot = [](Vector2 u, Vector2 v) { return u.x * v.x + u.y * v.y; };
  for (Vector2 axis : {fa, ra, fb, rb}) {
    const float ea = halfA.x * std::fabs(dot(ra, axis)) + halfA.y * std::fabs(dot(fa, axis));
    const float eb = halfB.x * std::fabs(dot(rb, axis)) + halfB.y * std::fabs(dot(fb, axis));
    if (std::fabs(dot(d, axis)) > ea + eb) return false;
  }
  return true;
}

Vector2 HalfSize(const Car& car) {
  const Platform::BoxCollider* box = car.boxCollider.Get();
  const Vector3 s = box ? box->size : Vector3{1, 1, 2};
  return {s.x / 2, s.z / 2};
}

class RoadTurnBot : public Autoplay::Bot {
 public:
  void Step(Platform::Engine& engine, Base::Level& base) override {
    auto* level = dynamic_cast<Level*>(&base);
    if (!level) return;
    auto& input = engine.GetInput();
    const Vector2 screen = engine.ScreenSize();
    const Vector2 touch{screen.x * 0.5f, screen.y * 0.5f};
    const float dt = engine.GetTime().deltaTime;
    if (pressed) {  // a tap is a press and a release
      input.Release(touch);
      pressed = false;
      return;
    }
    Platform::Camera* cam = level->ViewCamera();
    std::vector<Seen> seen = Look(engine, cam, dt);
    GameCamera* rig = level->gameCamera.Get();
    TurnLane* lane = level->CurrentTurnLane();
    if (!cam || !lane || dt <= 0 || !level->IsRunning() || (rig && rig->IsMoving())) return;
    if (lane->isTurning || lane->waitingCars.empty()) return;  // the queue is still moving up
    Car* front = lane->waitingCars.front().Get();
    RoadLane* road = lane->roadLane.Get();
    if (!front || !road || ++settled < SETTLE_FRAMES) return;  // speeds need a few frames to read
    if (Clear(*lane, *front, *road, seen)) {
      input.Press(touch);
      pressed = true;
    }
  }

 private:
  std::vector<Seen> Look(Platform::Engine& engine, Platform::Camera* cam, float dt) {
    std::vector<Seen> out;
    std::map<uint64_t, Vector3> now;
    if (!cam) return out;
    const Vector2 screen = engine.ScreenSize();
    for (Car* car : engine.FindObjectsOfType<Car>()) {
      if (car->IsDeleted() || car->state == Car::State::IDLE || car->state == Car::State::ADVANCE) continue;
      const Vector3 w = car->cachedTransform->GetPosition();
      const Vector3 s = cam->WorldToScreenPoint(w);
      if (s.z <= 0 || s.x < -MARGIN_PX || s.x > screen.x + MARGIN_PX || s.y < -MARGIN_PX || s.y > screen.y + MARGIN_PX)
        continue;
      const auto id = car->GetId();
      const uint64_t key = (static_cast<uint64_t>(id.index) << 32) | id.generation;
      now[key] = w;
      auto it = previous.find(key);
      if (it == previous.end() || dt <= 0) {
        settled = 0;  // a car just came into view: its speed is not known yet
        continue;
      }
      Seen seen;
      seen.position = w;
      seen.velocity = (w - it->second) * (1 / dt);
      seen.yaw = car->cachedTransform->GetRotation().EulerAngles().y;
      seen.half = HalfSize(*car);
      out.push_back(seen);
    }
    previous = std::move(now);
    return out;
  }

  // The front car's turn and the moments after it, step by step against every seen car.
  bool Clear(const TurnLane& lane, const Car& front, const RoadLane& road, const std::vector<Seen>& seen) const {
    const Model::TurnSetup s = Model::SetupTurn(front.GetLength(), lane.width, road.width, lane.turnPointOffset);
    const Model::Turn turn = Model::MakeTurn(front.cachedTransform->GetPosition(),
                                             front.cachedTransform->GetRotation().EulerAngles().y, s, lane.turnSpeed,
                                             lane.lineDirection, road.spawnDirection);
    Vector3 end;
    float endYaw = 0;
    Model::TurnPose(turn, turn.moveTime, end, endYaw);
    Vector2 half = HalfSize(front);
    half = {half.x + CLEARANCE, half.y + CLEARANCE};
    const float horizon = turn.moveTime + AFTER_TURN_SECONDS;
    struct Place {
      float t;
      Vector3 p;
      float yaw;
    };
    std::vector<Place> path;
    float zMin = end.z, zMax = end.z;
    for (float t = 0; t <= horizon; t += STEP) {
      Place at{t, {}, endYaw};
      if (t <= turn.moveTime) Model::TurnPose(turn, t + REACTION_SECONDS, at.p, at.yaw);
      else at.p = end + Vector3{0, 0, road.GetVelZ() * (t - turn.moveTime)};
      zMin = std::min(zMin, at.p.z);
      zMax = std::max(zMax, at.p.z);
      path.push_back(at);
    }
    // Only cars whose way along z meets the path's are looked at step by step.
    const float reach = std::max(half.x, half.y) + CAR_REACH;
    for (const Seen& other : seen) {
      const float z0 = other.position.z, z1 = other.position.z + other.velocity.z * (horizon + REACTION_SECONDS);
      if (std::max(z0, z1) < zMin - reach || std::min(z0, z1) > zMax + reach) continue;
      for (const Place& at : path)
        if (Overlap(at.p, at.yaw, half, other.position + other.velocity * (at.t + REACTION_SECONDS), other.yaw, other.half))
          return false;
    }
    return true;
  }

  static constexpr float STEP = 1.0f / 30;              // seconds between two looks along the turn
  static constexpr float CLEARANCE = 0.45f;             // room kept around the turning car
  static constexpr float AFTER_TURN_SECONDS = 0.8f;     // watched after the turn, in the main road
  static constexpr float REACTION_SECONDS = 1.0f / 30;  // the tap lands a frame or two later
  static constexpr float MARGIN_PX = 30;                // cars just off the screen's edge count
  static constexpr int SETTLE_FRAMES = 2;
  static constexpr float CAR_REACH = 3;                 // more than half the longest car

  bool pressed = false;
  int settled = 0;
  std::map<uint64_t, Vector3> previous;  // positions in the last frame
};
}  // namespace

void RegisterBot() {
  Autoplay::Bots()["RoadTurn.Level"] = [] { return std::make_unique<RoadTurnBot>(); };
}

}  // namespace RoadTurn
