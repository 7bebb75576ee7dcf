// The CarHill bot plays as a person would: it watches the car (where it is, how it moves from
// frame to frame, whether it is clear of the ground), the hills ahead and the coloured zones on
// them, and holds on the ground to gain speed. In the air it foresees where the car comes down,
// diving or not, picks the way that lands on a boost zone or clear of a drag zone, and has the
// finger down at the landing unless it is a hard one on a drag zone.
#include <algorithm>
#include <cmath>
#include <deque>

#include "core/autoplay/Bot.h"
#include "minigames/CarHill/CarHill.h"

namespace CarHill {

namespace {
using Platform::Vector2;

// A coloured stretch of track seen on screen: its z range.
struct Zone {
  float from = 0, to = 0;
  bool drag = false;
};

class CarHillBot : public Autoplay::Bot {
 public:
  void Step(Platform::Engine& engine, Base::Level& base) override {
    auto* level = dynamic_cast<Level*>(&base);
    if (!level) return;
    const Vector2 screen = engine.ScreenSize();
    const Vector2 touch{screen.x * 0.5f, screen.y * 0.3f};
    const float dt = engine.GetTime().deltaTime;
    auto& input = engine.GetInput();
    if (Base::Tutorial* t = level->tutorial.get())
      if (dynamic_cast<TutorialWaitTapCommand*>(t->waitCommand.get())) {
        // The hand asks for a touch: a new one, so lift the finger first if it is down.
        if (holding) input.Release(touch);
        else input.Press(touch);
        holding = !holding;
        return;
      }
    Car* car = level->car.Get();
    bool want = true;  // on the ground, and whenever in doubt: gain speed
    if (car && dt > 0) {
      const Vector3 p = car->GetGameObject()->GetPosition();
      if (seen) {
        velocity = (p - last) / dt;
        if (Airborne(*car, p)) want = HoldInAir(*car, p);
        else diving = true;
      }
      last = p;
      seen = true;
      Forget(p.z);
      LookAhead(p.z);
    }
    if (want && !holding) input.Press(touch);
    if (!want && holding) input.Release(touch);
    holding = want;
  }

 private:
  static constexpr float STEP = 1.0f / 25;       // seconds a foreseen step
  static constexpr float HORIZON = 6;            // seconds foreseen at most
  static constexpr float SAMPLE = 0.5f;          // ground heights every half unit of z
  static constexpr float CLEARANCE = 0.25f;      // a gap under the car this big is air
  static constexpr float VIEW_AHEAD = 70;        // how far ahead of the car the screen shows the track
  static constexpr int LOOKS_PER_FRAME = 8;      // ground heights taken in at most a frame
  static constexpr float DETECTOR_REACH = 0.15f; // the ground detector feels the ground this far below the car
  static constexpr float TOUCHDOWN = 0.1f;       // seconds before landing the finger is set for it
  static constexpr long MAX_KNOWN = 1000;        // ground heights kept ahead at most

  uint32_t GroundMask() const { return 1u << Platform::NameToLayer("Ground"); }

  // The ground's height at z on the track's middle, as the hills show it; false past the terrain.
  bool GroundAt(float z, float& height) {
    const long key = std::lround(z / SAMPLE);
    const long at = key - firstKey;
    if (at >= 0 && at < static_cast<long>(heights.size()) && !std::isnan(heights[static_cast<size_t>(at)])) {
      height = heights[static_cast<size_t>(at)];
      return true;
    }
    Platform::RaycastHit hit;
    if (!Platform::Raycast({{0, 200, static_cast<float>(key) * SAMPLE}, {0, -1, 0}}, hit, 400, GroundMask())) return false;
    height = hit.point.y;
    // The terrain ahead stays where it is until the car has passed it.
    if (at >= 0 && at < MAX_KNOWN) {
      if (at >= static_cast<long>(heights.size())) heights.resize(static_cast<size_t>(at) + 1, NAN);
      heights[static_cast<size_t>(at)] = height;
    }
    return true;
  }

  // Takes in the hills ahead a few points a frame, as far as the screen shows them, so the
  // foresight in the air finds them known.
  void LookAhead(float z) {
    float h = 0;
    for (int i = 0; i < LOOKS_PER_FRAME && lookedTo < z + VIEW_AHEAD; ++i, lookedTo += SAMPLE)
      if (lookedTo >= z) GroundAt(lookedTo, h);
    if (lookedTo < z) lookedTo = z;
  }

  void Forget(float z) {
    const long behind = std::lround((z - 10) / SAMPLE);
    for (; firstKey < behind; ++firstKey)
      if (!heights.empty()) heights.pop_front();
  }

  bool Airborne(const Car& car, Vector3 p) {
    float ground = 0;
    if (!GroundAt(p.z, ground)) return false;
    return p.y - car.displayRadius - ground > CLEARANCE;
  }

  std::vector<Zone> SeenZones() const {
    std::vector<Zone> zones;
    auto add = [&](Platform::GameObject* o, bool drag) {
      if (auto* box = o->GetComponent<Platform::BoxCollider>()) {
        const Platform::Bounds b = box->GetBounds();
        zones.push_back({b.Min().z, b.Max().z, drag});
      }
    };
    auto& engine = Platform::Engine::Current();
    for (auto* z : engine.FindObjectsOfType<BoostZone>()) add(z->GetGameObject(), false);
    for (auto* z : engine.FindObjectsOfType<DragZone>()) add(z->GetGameObject(), true);
    return zones;
  }

  // How the car comes down from p when diving (holding) or not.
  struct Fall {
    bool lands = false;  // within the horizon and the view
    float z = 0;         // where
    float seconds = 0;   // when
    bool hard = false;   // fast enough to change the run speed
  };

  Fall Foresee(const Car& car, Vector3 p, bool dive) {
    Fall f;
    const float g = Platform::GetGravity().y - (dive ? car.downForce : 0);
    const float limit = p.z + VIEW_AHEAD;
    Vector3 v = velocity;
    for (float t = STEP; t < HORIZON && p.z < limit; t += STEP) {
      v.y = std::max(v.y + g * STEP, -Hill::MAX_VELOCITY_Y);
      p = p + v * STEP;
      float ground = 0;
      if (!GroundAt(p.z, ground)) return f;
      if (p.y - car.displayRadius - DETECTOR_REACH <= ground) {
        f = {true, p.z, t, v.y < -Hill::IMPACT_VELOCITY_Y};
        return f;
      }
    }
    return f;
  }

  // 0 outside the zones, 1 on a boost zone, 2 on a drag zone (which counts first).
  static int ZoneAt(const std::vector<Zone>& zones, float z) {
    int kind = 0;
    for (const Zone& zone : zones)
      if (z >= zone.from && z <= zone.to) {
        if (zone.drag) return 2;
        kind = 1;
      }
    return kind;
  }

  // In the air the finger dives the car; what counts is whether it is down as the car lands:
  // down on a boost zone or outside the zones, up on a drag zone. Until then the bot dives when
  // that brings the car down on a boost zone or short of a drag zone, and coasts when coasting
  // does.
  bool HoldInAir(const Car& car, Vector3 p) {
    const std::vector<Zone> zones = SeenZones();
    const Fall coast = Foresee(car, p, false), dive = Foresee(car, p, true);
    const Fall& now = diving ? dive : coast;
    if (!now.lands) return diving = true;  // nothing in sight: come down
    if (now.seconds <= TOUCHDOWN) return !(now.hard && ZoneAt(zones, now.z) == 2);
    const int coastZone = coast.lands ? ZoneAt(zones, coast.z) : 0;
    const int diveZone = dive.lands ? ZoneAt(zones, dive.z) : 0;
    if (coastZone == 1 && diveZone != 1) diving = false;
    else if (diveZone == 1) diving = true;
    else diving = !(dive.hard && diveZone == 2) || (coastZone == 2 && coast.hard);
    return diving;
  }

  bool holding = false;
  bool diving = true;  // the path the car is on in the air
  bool seen = false;
  float lookedTo = 0;  // the ground is known up to here
  Vector3 last, velocity;
  std::deque<float> heights;  // ground heights from firstKey on, a key z / SAMPLE; NaN: not seen yet
  long firstKey = 0;
};
}  // namespace

void RegisterBot() {
  Autoplay::Bots()["CarHill.Level"] = [] { return std::make_unique<CarHillBot>(); };
}

}  // namespace CarHill
