// The Overtake bot plays as a person would: it looks at the traffic cars in the camera's view
// (where they are, which way they face, how fast they move from frame to frame) and at how far
// the oncoming lane can be seen ahead, and holds the pointer only while a pass can be finished
// before anything coming the other way arrives.
#include <algorithm>
#include <cmath>
#include <map>

#include "core/autoplay/Bot.h"
#include "minigames/Overtake/Overtake.h"

namespace Overtake {

namespace {
using Platform::Vector2;

struct Seen {
  Vector3 position;
  float ahead = 0;     // along the player's heading from the player's car, world units
  float speed = 0;     // estimated from its motion, units per second
  bool oncoming = false;
};

class OvertakeBot : public Autoplay::Bot {
 public:
  void Step(Platform::Engine& engine, Base::Level& base) override {
    auto* level = dynamic_cast<Level*>(&base);
    if (!level) return;
    auto& input = engine.GetInput();
    Vector2 screen = engine.ScreenSize();
    Vector2 touch{screen.x * 0.5f, screen.y * 0.3f};
    float dt = engine.GetTime().deltaTime;
    if (Base::Tutorial* t = level->tutorial.get()) {
      // The hand asks for a tap: give one (the hold logic below takes over afterwards).
      if (dynamic_cast<TutorialWaitTapCommand*>(t->waitCommand.get())) {
        if (!holding) {
          input.Press(touch);
          holding = true;
        } else {
          input.Release(touch);
          holding = false;
        }
        return;
      }
    }
    Car* car = level->playerCar.Get();
    Platform::Camera* cam = level->ViewCamera();
    if (!car || !cam || car->isHit || dt <= 0) return;
    bool want = Decide(engine, *level, *car, *cam, dt);
    if (want && !holding) input.Press(touch);
    if (!want && holding) input.Release(touch);
    holding = want;
  }

 private:
  // Distance covered by the player's car and gained on a car of speed `leadSpeed` when holding
  // from now for `seconds`.
  void Simulate(const Car& car, float leadSpeed, float seconds, float& travelled, float& gained) const {
    float v = car.speed, step = 1.0f / 60;
    travelled = gained = 0;
    for (float t = 0; t < seconds; t += step) {
      v = std::min(car.maxSpeed, v + car.accel * step);
      travelled += v * step;
      gained += (v - leadSpeed) * step;
    }
  }

  // Seconds until the player has gained `distance` on a car of speed `leadSpeed`; -1 if never.
  float TimeToGain(const Car& car, float leadSpeed, float distance) const {
    float v = car.speed, step = 1.0f / 60, gained = 0;
    for (float t = 0; t < 20; t += step) {
      if (gained >= distance) return t;
      v = std::min(car.maxSpeed, v + car.accel * step);
      gained += (v - leadSpeed) * step;
    }
    return -1;
  }

  // How far ahead the oncoming lane stays inside the view (the road is in plain sight).
  float VisibleHorizon(const Level& level, const Car& car, const Platform::Camera& cam) const {
    Vector2 screen = Platform::Engine::Current().ScreenSize();
    float last = 0;
    for (float d = 5; d <= Level::CAR_SPAWN_OFFSET; d += 5) {
      int id = car.pieceId;
      float pd = car.pieceDistance + d;
      level.UpdatePieceDistance(id, pd);
      Vector3 s = cam.WorldToScreenPoint(level.GetPieceTransform(id, pd, 1, false).position);
      if (s.z <= 0 || s.x < 0 || s.x > screen.x || s.y < 0 || s.y > screen.y) break;
      last = d;
    }
    return last;
  }

  std::vector<Seen> Look(Platform::Engine& engine, const Car& car, const Platform::Camera& cam, float dt) {
    Vector2 screen = engine.ScreenSize();
    Vector3 p = car.cachedTransform->GetPosition();
    Vector3 fwd = car.cachedTransform->Forward();
    std::vector<Seen> out;
    std::map<uint64_t, Vector3> now;
    for (TrafficCar* t : engine.FindObjectsOfType<TrafficCar>()) {
      Vector3 w = t->cachedTransform->GetPosition();
      Vector3 s = cam.WorldToScreenPoint(w);
      if (s.z <= 0 || s.x < -40 || s.x > screen.x + 40 || s.y < -40 || s.y > screen.y + 40) continue;
      Seen seen;
      seen.position = w;
      seen.ahead = Vector3::Dot(w - p, fwd);
      seen.oncoming = Vector3::Dot(t->cachedTransform->Forward(), fwd) < 0;
      auto id = t->GetId();
      uint64_t key = (static_cast<uint64_t>(id.index) << 32) | id.generation;
      now[key] = w;
      // Cars move in fixed steps, so one frame's motion is noisy: the estimate is averaged.
      if (auto it = previous.find(key); it != previous.end() && t->cachedTransform->GetPosition().y < 0.5f)
        trafficSpeed += (std::min((w - it->second).Magnitude() / dt, 2 * car.maxSpeed) - trafficSpeed) * 0.02f;
      seen.speed = trafficSpeed;
      out.push_back(seen);
    }
    previous = std::move(now);
    return out;
  }

  bool Decide(Platform::Engine& engine, const Level& level, const Car& car, const Platform::Camera& cam, float dt) {
    if (trafficSpeed <= 0) trafficSpeed = car.maxSpeed * 0.6f;  // a first guess until cars are seen moving
    std::vector<Seen> seen = Look(engine, car, cam, dt);
    const float carLength = car.zRange.y - car.zRange.x;  // about the same for every car
    const float alongside = carLength + CLEARANCE;
    // Alongside a right-lane car: only going on gets out of it.
    for (const Seen& s : seen)
      if (!s.oncoming && std::fabs(s.ahead) < alongside && car.overtakeProgress > 0.05f) return true;
    // The right-lane cars ahead, nearest first.
    std::vector<const Seen*> ahead;
    for (const Seen& s : seen)
      if (!s.oncoming && s.ahead > 0) ahead.push_back(&s);
    std::sort(ahead.begin(), ahead.end(), [](const Seen* a, const Seen* b) { return a->ahead < b->ahead; });
    if (ahead.empty() || ahead.front()->ahead > ENGAGE_DISTANCE) return false;
    // Pass the chain of cars too close together to slip in between.
    size_t lastCar = 0;
    while (lastCar + 1 < ahead.size() && ahead[lastCar + 1]->ahead - ahead[lastCar]->ahead < carLength + MERGE_ROOM)
      ++lastCar;
    float leadSpeed = trafficSpeed;
    float gain = ahead[lastCar]->ahead + alongside;
    float t = TimeToGain(car, leadSpeed, gain);
    if (t < 0) return false;
    float seconds = t + (1 - car.overtakeProgress) / car.changeLaneSpeed + 1 / car.changeLaneSpeed + SAFETY_TIME;
    float travelled = 0, gained = 0;
    Simulate(car, leadSpeed, seconds, travelled, gained);
    // Oncoming cars in view, and one that may appear where the lane leaves the view.
    float horizon = VisibleHorizon(level, car, cam);
    float need = travelled + trafficSpeed * SPEED_MARGIN * seconds + carLength + SAFETY_DISTANCE;
    for (const Seen& s : seen) {
      if (!s.oncoming || s.ahead < -carLength) continue;
      float speed = s.speed * SPEED_MARGIN;
      if (s.ahead - speed * seconds - travelled < carLength + SAFETY_DISTANCE) return false;
    }
    if (horizon < need && horizon < Level::CAR_SPAWN_OFFSET) {
      // Too little open road in sight. Out in the other lane and closing fast on the car ahead,
      // swinging back in would run into it while no car is seen coming, so the pass goes on.
      if (car.overtakeProgress <= 0.05f) return false;
      float closing = car.speed - leadSpeed;
      float room = ahead.front()->ahead - carLength;
      return closing > 0 && closing * closing / (2 * car.deaccel) + CLEARANCE > room;
    }
    return true;
  }

  static constexpr float CLEARANCE = 1.5f;        // room kept to a passed car before swinging back
  static constexpr float MERGE_ROOM = 9;          // a right-lane gap the car can swing back into
  static constexpr float ENGAGE_DISTANCE = 30;    // start passing only cars this close
  static constexpr float SAFETY_TIME = 0.4f;      // seconds added to every pass
  static constexpr float SAFETY_DISTANCE = 6;     // room left to the oncoming car at the end
  static constexpr float SPEED_MARGIN = 1.15f;    // oncoming cars may be a little faster than they look

  bool holding = false;
  float trafficSpeed = 0;
  std::map<uint64_t, Vector3> previous;  // positions in the last frame
};
}  // namespace

void RegisterBot() {
  Autoplay::Bots()["Overtake.Level"] = [] { return std::make_unique<OvertakeBot>(); };
}

}  // namespace Overtake
