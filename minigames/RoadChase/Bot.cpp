// The RoadChase bot plays as a person would: it watches the chasers on the screen behind the car
// (where they are, how they drift sideways from frame to frame, which were thrown up, how angry
// their faces look) and the peel swinging behind the car, and taps when the peel swings into the
// lane of a chaser close behind (the angriest, while one shows a face), so the chaser runs over it.
#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "core/autoplay/Bot.h"
#include "minigames/RoadChase/RoadChase.h"

namespace RoadChase {

namespace {
using Platform::Vector2;

class RoadChaseBot : public Autoplay::Bot {
 public:
  void Step(Platform::Engine& engine, Base::Level& base) override {
    auto* level = dynamic_cast<Level*>(&base);
    if (!level) return;
    auto& input = engine.GetInput();
    const Vector2 screen = engine.ScreenSize();
    const Vector2 touch{screen.x * 0.5f, screen.y * 0.45f};
    if (pressed) {  // a tap: the finger comes up the next frame
      input.Release(touch);
      pressed = false;
      return;
    }
    const float dt = engine.GetTime().deltaTime;
    Car* car = level->GetCar();
    Platform::Camera* cam = Platform::Camera::Main();
    if (!car || !cam || dt <= 0) return;
    const BananaPeel* peel = car->curBananaPeel.Get();
    WatchDroppedPeels(engine, peel, dt);
    std::map<uint64_t, Vector3> now;
    const Vector3 self = car->GetPosition();
    // The chasers in sight that are still a danger, with where each will be when a peel dropped
    // now reaches it, and how angry its face looks.
    struct Target {
      float meetX = 0, face = 0;
    };
    std::vector<Target> targets;
    for (ChaseCar* c : engine.FindObjectsOfType<ChaseCar>()) {
      const Vector3 w = c->GetPosition();
      const Vector3 s = cam->WorldToScreenPoint(w);
      if (s.z <= 0 || s.x < 0 || s.x > screen.x || s.y < 0 || s.y > screen.y) continue;
      const auto id = c->GetId();
      const uint64_t key = (static_cast<uint64_t>(id.index) << 32) | id.generation;
      now[key] = w;
      Vector3 motion;
      if (auto it = previous.find(key); it != previous.end()) motion = (w - it->second) * (1 / dt);
      // A car seen thrown up or on its side is a wreck, also once it has landed.
      if (w.y > 0.4f || c->cachedTransform->Up().y < 0.8f) wrecks.insert(key);
      if (wrecks.contains(key) || !peel) continue;
      const Vector3 p = peel->GetGameObject()->GetPosition();
      const float gap = p.z - w.z;  // how far the peel lies ahead of the chaser's middle
      if (gap < 0 || self.z - w.z > REACH) continue;
      // The dropped peel slides back while the chaser comes on: they meet in about this long.
      const float closing = std::max(peelSpeed + std::max(motion.z, 0.0f), 1.0f);
      targets.push_back({w.x + motion.x * (gap / closing), Anger(*c)});
    }
    previous = std::move(now);
    if (!peel || targets.empty()) return;
    // The angriest face attacks first: while one shows, the peel is kept for it.
    float angriest = 0;
    for (const Target& t : targets) angriest = std::max(angriest, t.face);
    const float x = peel->GetGameObject()->GetPosition().x;
    for (const Target& t : targets)
      if (t.face >= angriest && std::fabs(t.meetX - x) < TOLERANCE) {
        input.Press(touch);
        pressed = true;
        return;
      }
  }

 private:
  // How fast a dropped peel slides back, as the peels on the road show it.
  void WatchDroppedPeels(Platform::Engine& engine, const BananaPeel* held, float dt) {
    std::map<uint64_t, float> seen;
    for (BananaPeel* p : engine.FindObjectsOfType<BananaPeel>()) {
      if (p == held) continue;
      const auto id = p->GetId();
      const uint64_t key = (static_cast<uint64_t>(id.index) << 32) | id.generation;
      const float z = p->GetGameObject()->GetPosition().z;
      seen[key] = z;
      if (auto it = peelZ.find(key); it != peelZ.end() && it->second - z > 0.01f) peelSpeed = (it->second - z) / dt;
    }
    peelZ = std::move(seen);
  }

  // How angry a chaser's face looks: its size grows while it is fully shown; a face still
  // fading in has not started growing, so it is the least angry of all shown.
  static float Anger(const ChaseCar& c) {
    const GameObject* face = c.angryFace.Get();
    if (!face || !face->IsActiveInHierarchy()) return 0;
    const Platform::MeshRenderer* look = c.angryMaterial.Get();
    const float alpha = look ? look->color.a : 1;
    return alpha < 1 ? alpha * 0.01f : face->localScale.x;
  }

  static constexpr float REACH = 30;       // chasers further behind than this are left for later
  static constexpr float TOLERANCE = 0.3f; // the peel's x this near the chaser's wheels' middle


  bool pressed = false;
  std::map<uint64_t, Vector3> previous;  // chaser positions in the last frame
  std::set<uint64_t> wrecks;             // chasers seen wrecked
  std::map<uint64_t, float> peelZ;       // the dropped peels' places in the last frame
  float peelSpeed = 8;                   // a first guess until a dropped peel is seen sliding
};
}  // namespace

void RegisterBot() {
  Autoplay::Bots()["RoadChase.Level"] = [] { return std::make_unique<RoadChaseBot>(); };
}

}  // namespace RoadChase
