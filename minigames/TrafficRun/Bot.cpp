// The TrafficRun bot plays as a person would: it watches the cars and trains in the camera's
// view (where they are and how fast they move from frame to frame), the roads and railways the
// route crosses and the crossing lights, and holds the finger only while the car can cross the
// next stretch of lanes before anything reaches its crossing. Traffic still out of view may come
// at any moment from the edge of the view, so the bot counts on it being there.
#include <algorithm>
#include <cmath>
#include <map>

#include "core/autoplay/Bot.h"
#include "minigames/TrafficRun/TrafficRun.h"

namespace TrafficRun {

namespace {
using Platform::Vector2;

struct Seen {
  uint64_t key = 0;
  float x = 0, z = 0, vx = 0;
  float halfLength = 1.2f;  // along x
  bool known = false;       // its speed was measured
  bool fresh = false;       // not in view the frame before
};

// What the bot remembers of a lane: the car that came into view last (where it is now, followed
// at its speed once out of view) and the smallest spacing seen between two of its cars.
struct LaneMemory {
  bool have = false;
  uint64_t key = 0;
  float x = 0, vx = 0;  // the last car's centre and speed along x
  float gapMin = 0;     // 0: no two cars seen yet
  float fastest = 0;
  float halfLength = 1.2f;  // the longest of its cars, half
};

struct LaneView {
  const Route::Lane* lane = nullptr;
  float halfWidth = 1.75f;
  float in = 0, out = 0;  // route distances over which the car overlaps the lane
  float crossX = 0;
};

class TrafficRunBot : public Autoplay::Bot {
 public:
  void Step(Platform::Engine& engine, Base::Level& base) override {
    auto* level = dynamic_cast<Level*>(&base);
    if (!level) return;
    auto& input = engine.GetInput();
    const Vector2 screen = engine.ScreenSize();
    const Vector2 touch{screen.x * 0.5f, screen.y * 0.3f};
    Car* car = level->car.Get();
    Platform::Camera* cam = level->ViewCamera();
    const float dt = engine.GetTime().deltaTime;
    if (!car || !cam || car->isHit) return;
    Observe(*level, *cam, dt, screen);
    const bool want = Decide(*level, *car, *cam, screen);
    if (want && !holding) input.Press(touch);
    if (!want && holding) input.Release(touch);
    holding = want;
  }

 private:
  static constexpr float CAR_HALF_LENGTH = 1.2f;
  static constexpr float CAR_HALF_WIDTH = 0.7f;
  static constexpr float MARGIN = 0.8f;          // room kept to every car, units
  static constexpr float SLOW_FACTOR = 0.9f;     // the car slows in turns: its latest arrival
  static constexpr float TIME_MARGIN = 0.25f;    // seconds added to every lane's window
  static constexpr float CAR_SPEED_GUESS = 10;   // a lane not seen moving yet: at most this fast
  static constexpr float TRAIN_SPEED_GUESS = 18;
  static constexpr float ALARM_REACH = 34;       // the crossing lights see a train this far upstream

  bool holding = false;
  std::map<uint64_t, Vector3> previous;
  std::vector<Seen> seen;
  std::map<float, LaneMemory> memory;  // by lane z

  static float LaneKey(float z) { return std::round(z * 2) / 2; }

  static bool OnScreen(const Platform::Camera& cam, Vector3 p, Vector2 screen) {
    const Vector3 s = cam.WorldToScreenPoint(p);
    return s.z > 0 && s.x >= 0 && s.x <= screen.x && s.y >= 0 && s.y <= screen.y;
  }

  static const Route::Lane* LaneAt(const Level& level, float z) {
    for (const Route::Lane& lane : level.route.lanes)
      if (std::fabs(lane.z - z) < 1) return &lane;
    return nullptr;
  }

  void Observe(const Level& level, const Platform::Camera& cam, float dt, Vector2 screen) {
    std::map<uint64_t, Vector3> now;
    seen.clear();
    for (TrafficCar* t : Platform::Engine::Current().FindObjectsOfType<TrafficCar>()) {
      if (t->pooled || t->isHit || !t->GetGameObject()->IsActiveInHierarchy()) continue;
      GameObject* o = t->GetGameObject();
      const Vector3 p = o->GetPosition();
      // Its extent along the lane: every part of it (a train is several wagons).
      std::vector<Platform::BoxCollider*> boxes;
      o->GetComponentsInChildren(boxes);
      float lo = p.x, hi = p.x;
      for (auto* box : boxes) {
        const Platform::Bounds b = box->GetBounds();
        lo = std::min(lo, b.Min().x);
        hi = std::max(hi, b.Max().x);
      }
      // Seen when any part of it is in view.
      if (!OnScreen(cam, p, screen) && !OnScreen(cam, {hi, p.y, p.z}, screen) && !OnScreen(cam, {lo, p.y, p.z}, screen))
        continue;
      const auto id = o->GetId();
      Seen s;
      s.key = (static_cast<uint64_t>(id.index) << 32) | id.generation;
      now[s.key] = p;
      s.x = (lo + hi) * 0.5f;
      s.z = p.z;
      s.halfLength = boxes.empty() ? CAR_HALF_LENGTH : (hi - lo) * 0.5f;
      auto it = previous.find(s.key);
      s.fresh = it == previous.end() || std::fabs(p.x - it->second.x) > 3;  // a pooled car may come back
      if (!s.fresh && dt > 0) {
        s.vx = (p.x - it->second.x) / dt;
        s.known = true;
      }
      seen.push_back(s);
    }
    // Cars that came into view, downstream ones first, so each is compared with the one ahead.
    std::vector<const Seen*> order;
    for (const Seen& s : seen) order.push_back(&s);
    std::sort(order.begin(), order.end(), [&](const Seen* a, const Seen* b) {
      const Route::Lane* la = LaneAt(level, a->z);
      const Route::Lane* lb = LaneAt(level, b->z);
      return (la ? -la->dir * a->x : 0) < (lb ? -lb->dir * b->x : 0);
    });
    for (auto& [z, m] : memory)
      if (m.have && !now.contains(m.key)) m.x += m.vx * dt;
    for (const Seen* s : order) {
      const Route::Lane* lane = LaneAt(level, s->z);
      if (!lane) continue;
      LaneMemory& m = memory[LaneKey(lane->z)];
      if (s->known) m.fastest = std::max(m.fastest, std::fabs(s->vx));
      m.halfLength = std::max(m.halfLength, s->halfLength);
      // The last car back in view (the camera turned away and back) is the same car, not a new
      // one right behind it.
      if (m.have && s->key == m.key && (!s->fresh || std::fabs(s->x - m.x) < 3)) {
        m.x = s->x;
        if (s->known) m.vx = s->vx;
        continue;
      }
      if (!s->fresh) continue;
      const float up = -lane->dir * s->x, lastUp = -lane->dir * m.x;
      if (m.have && up > lastUp) {
        const float gap = up - lastUp;
        m.gapMin = m.gapMin > 0 ? std::min(m.gapMin, gap) : gap;
      }
      if (!m.have || up > lastUp) {
        m.have = true;
        m.key = s->key;
        m.x = s->x;
        m.vx = lane->dir * (m.fastest > 0 ? m.fastest : lane->kind == Route::LaneKind::TRAIN ? TRAIN_SPEED_GUESS
                                                                                             : CAR_SPEED_GUESS);
      }
    }
    previous.swap(now);
  }

  // The route from the start through the waypoints to the finish, and the car's distance on it.
  static float RouteDistance(const Level& level, const Car& car, Vector3 p) {
    std::vector<Vector3> line;
    line.push_back({level.route.startX, 0, level.route.startZ});
    line.insert(line.end(), level.waypoints.begin(), level.waypoints.end());
    float along = 0;
    const int w = std::clamp(car.currentWaypoint, 0, static_cast<int>(level.waypoints.size()) - 1);
    for (int i = 1; i <= w; ++i) along += Vector3::Distance(line[static_cast<size_t>(i - 1)], line[static_cast<size_t>(i)]);
    // On the segment towards waypoint w: the way since its start.
    const Vector3 a = line[static_cast<size_t>(w)], b = line[static_cast<size_t>(w + 1)];
    const Vector3 ab = b - a;
    const float len2 = ab.x * ab.x + ab.z * ab.z;
    float t = len2 > 0 ? ((p.x - a.x) * ab.x + (p.z - a.z) * ab.z) / len2 : 0;
    t = std::clamp(t, 0.0f, 1.0f);
    return along + std::sqrt(len2) * t;
  }

  // How far upstream of its crossing a lane can be seen (or watched by its crossing lights).
  static float UpstreamReach(const Level& level, const Platform::Camera& cam, const LaneView& v, Vector2 screen) {
    const float dir = static_cast<float>(v.lane->dir);
    float reach = 0;
    for (float d = 1; d <= 90; d += 1) {
      const float x = v.crossX - dir * d;
      if (std::fabs(x) > Route::LANE_HALF_LENGTH) break;
      if (!OnScreen(cam, {x, 0, v.lane->z}, screen)) break;
      reach = d;
    }
    // Dark crossing lights: no train on the stretch they watch.
    if (v.lane->kind == Route::LaneKind::TRAIN)
      for (const auto& h : level.alarms)
        if (TrackAlarm* a = h.Get();
            a && !a->IsRinging() && std::fabs(a->GetGameObject()->GetPosition().z - v.lane->z) < 1)
          reach = std::max(reach, ALARM_REACH);
    return reach;
  }

  // Flashing crossing lights with no train in sight to explain them: one is coming, closer than
  // the spacing of the trains seen so far may tell.
  bool UnseenTrainRinging(const Level& level, const LaneView& v) const {
    if (v.lane->kind != Route::LaneKind::TRAIN) return false;
    bool ringing = false;
    for (const auto& h : level.alarms)
      if (TrackAlarm* a = h.Get(); a && a->IsRinging() && std::fabs(a->GetGameObject()->GetPosition().z - v.lane->z) < 1)
        ringing = true;
    if (!ringing) return false;
    const float dir = static_cast<float>(v.lane->dir);
    for (const Seen& s : seen) {
      if (std::fabs(s.z - v.lane->z) > v.halfWidth) continue;
      // Its upstream end, from the crossing; the lights go on a while after it passed.
      const float tailUp = -dir * (s.x - v.crossX) + s.halfLength;
      if (tailUp > -(std::fabs(s.vx) * TrackAlarm::RING_TIME + 2)) return false;
    }
    return true;
  }

  // True when nothing reaches the lane's crossing while the car is on it, [tIn, tOut] seconds
  // from now.
  bool LaneClear(const Level& level, const Platform::Camera& cam, const LaneView& v, float tIn, float tOut,
                 Vector2 screen) const {
    const Route::Lane& lane = *v.lane;
    const bool train = lane.kind == Route::LaneKind::TRAIN;
    const float reachX = CAR_HALF_WIDTH + MARGIN;
    for (const Seen& s : seen) {
      if (std::fabs(s.z - lane.z) > v.halfWidth) continue;
      const float vx = s.known ? s.vx : lane.dir * (train ? TRAIN_SPEED_GUESS : CAR_SPEED_GUESS);
      // Times at which |x(t) - crossX| < halfLength + reachX.
      const float r = s.halfLength + reachX;
      const float rel = s.x - v.crossX;
      float t0, t1;
      if (std::fabs(vx) < 1e-3f) {
        if (std::fabs(rel) >= r) continue;
        t0 = -1e9f;
        t1 = 1e9f;
      } else {
        t0 = (-r - rel) / vx;
        t1 = (r - rel) / vx;
        if (t0 > t1) std::swap(t0, t1);
      }
      if (t1 >= tIn && t0 <= tOut) return false;
    }
    // Something just out of view, as fast as the lane runs: beyond the edge of the view, and
    // behind the lane's last car by at least the spacing its cars keep.
    auto it = memory.find(LaneKey(lane.z));
    const LaneMemory* m = it != memory.end() ? &it->second : nullptr;
    const float speed = m && m->fastest > 0.5f ? m->fastest * 1.05f : (train ? TRAIN_SPEED_GUESS : CAR_SPEED_GUESS);
    float reach = UpstreamReach(level, cam, v, screen);
    if (m && m->have && m->gapMin > 0 && !UnseenTrainRinging(level, v)) {
      const float lastUp = -lane.dir * (m->x - v.crossX);
      reach = std::max(reach, lastUp + m->gapMin - m->halfLength);
    }
    const float arrive = (reach - reachX) / speed;
    return arrive > tOut;
  }

  bool Decide(const Level& level, const Car& car, const Platform::Camera& cam, Vector2 screen) {
    const Vector3 p = car.cachedTransform->GetPosition();
    const float s = RouteDistance(level, car, p);
    // The lanes ahead (or under the car) in route order.
    std::vector<LaneView> ahead;
    for (const Route::Lane& lane : level.route.lanes) {
      LaneView v;
      v.lane = &lane;
      v.halfWidth = lane.kind == Route::LaneKind::TRAIN ? 2.0f : 1.75f;
      Route::Crossing c0, c1, c;
      if (!Route::FirstCrossing(level.route, lane.z - v.halfWidth, c0) ||
          !Route::FirstCrossing(level.route, lane.z + v.halfWidth, c1) || !Route::FirstCrossing(level.route, lane.z, c))
        continue;
      v.in = std::min(c0.distance, c1.distance) - CAR_HALF_LENGTH - MARGIN;
      v.out = std::max(c0.distance, c1.distance) + CAR_HALF_LENGTH + MARGIN;
      v.crossX = c.x;
      if (v.out > s) ahead.push_back(v);
    }
    std::sort(ahead.begin(), ahead.end(), [](const LaneView& a, const LaneView& b) { return a.in < b.in; });
    if (ahead.empty()) return true;  // open road to the finish
    // The next group: lanes with no room to wait between them.
    size_t n = 1;
    while (n < ahead.size() && ahead[n].in < ahead[n - 1].out + 0.3f) ++n;
    // On the lane itself (past the room kept in front of it): never stop there.
    const bool inside = s > ahead[0].in + MARGIN;
    const float v = std::max(car.maxSpeed, 0.1f);
    bool clear = true;
    for (size_t i = 0; i < n && clear; ++i) {
      const float tIn = std::max(0.0f, (ahead[i].in - s) / v - TIME_MARGIN);
      const float tOut = (ahead[i].out - s) / (v * SLOW_FACTOR) + TIME_MARGIN;
      clear = LaneClear(level, cam, ahead[i], tIn, tOut, screen);
    }
    if (clear || inside) return true;  // go; once on the lanes, never stop on them
    // Creep up to the first lane's edge and wait there.
    return s + std::max(v * 0.1f, 0.5f) < ahead[0].in;
  }
};
}  // namespace

void RegisterBot() {
  Autoplay::Bots()["TrafficRun.Level"] = [] { return std::make_unique<TrafficRunBot>(); };
}

}  // namespace TrafficRun
