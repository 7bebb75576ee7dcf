/*
 * Turns a spec (shape, crossings, difficulty, mirroring) into the text of a playable level. Lanes
 * are laid first, along rising z, because the route is then drawn from their positions and from
 * the z at which the last crossing has been left behind. The shipped set goes through the same
 * builder, is sorted by density once and is kept for the life of the program. Before a level is
 * handed out as text, it is formatted and read back by the loader, so the checks that apply to a
 * level file apply here too.
 */
#include "minigames/TrafficRun/route/LevelSet.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>
#include <stdexcept>

namespace TrafficRun::Route {

namespace {
constexpr float FIRST_LANE_Z = 9;     // the first lane, a second's drive from the start
// LayRoute also uses this as a threshold: neighbouring lanes at least this far apart belong to
// different crossings. Lanes within one crossing are 3.5 or 4 apart, so a lane width of 7 or more
// would break the zigzag.
constexpr float SAFE_ZONE = 7;        // open ground between two crossings, where the car may wait
constexpr float CAR_LANE_WIDTH = 3.5f;
constexpr float TRACK_WIDTH = 4;
constexpr float END_STRETCH = 6;      // the finish line to the last waypoint

// A crossing: a two-way road, a one-way avenue of three lanes, a railway, a double railway.
enum class Group { ROAD, AVENUE, RAIL, DOUBLE_RAIL };

// A level takes the first `crossings` entries, so four is the most a spec can ask for.
std::array<Group, 4> GroupsOf(Shape shape) {
  switch (shape) {
    case Shape::STRAIGHT: return {Group::ROAD, Group::AVENUE, Group::ROAD, Group::AVENUE};
    case Shape::S_CURVE: return {Group::ROAD, Group::RAIL, Group::ROAD, Group::RAIL};
    case Shape::ZIGZAG: return {Group::RAIL, Group::ROAD, Group::DOUBLE_RAIL, Group::AVENUE};
  }
  return {};
}

// Rounds to one decimal, which fits in the six significant digits a default stream prints, so
// these values come through FormatLevelText unchanged.
float R1(double v) { return static_cast<float>(std::round(v * 10) / 10); }

// `index` is the lane's number in the whole level and staggers the speeds by 0, 0.4 or 0.8. For
// index 0, difficulty 0 gives speed 4.5 and gaps 22 to 36; difficulty 1 gives speed 7 and gaps 16
// to 26. The maximum stays above the minimum over the whole 0..1 range.
Lane CarLane(float z, int dir, double d, int index) {
  Lane l;
  l.kind = LaneKind::CAR;
  l.z = z;
  l.dir = dir;
  l.speed = R1(4.5 + 2.5 * d + 0.4 * (index % 3));
  l.minGap = R1(22 - 6 * d);
  l.maxGap = R1(l.minGap + 14 - 4 * d);
  return l;
}

Lane TrainLane(float z, int dir, double d, int index) {
  Lane l;
  l.kind = LaneKind::TRAIN;
  l.z = z;
  l.dir = dir;
  l.speed = R1(12 + 4 * d);
  l.minGap = R1(80 - 20 * d);
  l.maxGap = R1(l.minGap + 40);
  // Staggers the first trains: lane numbers 0, 1 and 2 wait 0.5, 2 and 3.5 seconds, then the
  // pattern repeats.
  l.delay = R1(0.5 + 1.5 * (index % 3));
  return l;
}

// Lays the crossings from FIRST_LANE_Z on; returns the z where open ground begins after the last.
float LayLanes(const Spec& spec, LevelText& l) {
  // The near edge of the crossing being laid. Lanes must be appended in rising z, since LayRoute
  // compares neighbours.
  float z = FIRST_LANE_Z;
  const auto groups = GroupsOf(spec.shape);
  int lane = 0;
  for (int g = 0; g < spec.crossings; ++g) {
    switch (groups[static_cast<size_t>(g)]) {
      case Group::ROAD:
        l.lanes.push_back(CarLane(z, 1, spec.difficulty, lane++));
        l.lanes.push_back(CarLane(z + CAR_LANE_WIDTH, -1, spec.difficulty, lane++));
        z += 2 * CAR_LANE_WIDTH;
        break;
      case Group::AVENUE:
        // Three lanes one way, to be crossed at one go: their cars keep longer gaps.
        for (int i = 0; i < 3; ++i) {
          Lane a = CarLane(z + i * CAR_LANE_WIDTH, -1, spec.difficulty, lane++);
          a.minGap = R1(a.minGap * 1.4);
          a.maxGap = R1(a.maxGap * 1.4);
          l.lanes.push_back(a);
        }
        z += 3 * CAR_LANE_WIDTH;
        break;
      case Group::RAIL:
        l.lanes.push_back(TrainLane(z + 0.5f, g % 2 == 0 ? 1 : -1, spec.difficulty, lane++));
        z += TRACK_WIDTH;
        break;
      case Group::DOUBLE_RAIL:
        l.lanes.push_back(TrainLane(z + 0.5f, 1, spec.difficulty, lane++));
        l.lanes.push_back(TrainLane(z + 0.5f + TRACK_WIDTH, -1, spec.difficulty, lane++));
        z += 2 * TRACK_WIDTH;
        break;
    }
    z += SAFE_ZONE;
  }
  // Takes back the safe zone added after the last crossing and goes 4 units past its far edge. One
  // road: lanes at 9 and 12.5, edge at 16, z at 23, result 20.
  return z - SAFE_ZONE + 4;
}

void LayRoute(const Spec& spec, float lastZ, LevelText& l) {
  const float side = spec.mirrored ? -1.0f : 1.0f;
  float endX = 0;
  auto point = [&](float x, float z) {
    RoutePart p;
    p.x = R1(x);
    p.z = R1(z);
    l.parts.push_back(p);
  };
  switch (spec.shape) {
    case Shape::STRAIGHT:
      point(0, 4);
      point(0, lastZ);
      break;
    case Shape::ZIGZAG: {
      // A turn in the open ground before each crossing after the first, and one after the last.
      float x = 0;
      int turn = 0;
      point(0, 4);
      // Needs the lanes already laid. With a railway at 9.5 and a road at 20 and 23.5, the gap of
      // 10.5 puts a turn at z 14.8, and the gap of 3.5 inside the road is skipped.
      for (size_t i = 1; i < l.lanes.size(); ++i) {
        const float gap = l.lanes[i].z - l.lanes[i - 1].z;
        if (gap < SAFE_ZONE) continue;
        x = (turn++ % 2 == 0 ? 5.0f : -5.0f) * side;
        point(x, l.lanes[i - 1].z + gap * 0.5f);
      }
      // Keeps the x of the last turn, so the last crossing is met straight on. With a single
      // crossing there is no turn and x stays 0.
      point(x, lastZ);
      endX = x;
      break;
    }
    case Shape::S_CURVE: {
      // Two arcs of one radius, turning one way and back, shifting the route sideways by `shift`.
      const float z0 = 3, shift = 10 * side, L = lastZ - z0;
      // Two arcs of angle phi advance 2R sin(phi) in z and 2R(1 - cos(phi)) in x; setting these to
      // L and the shift gives tan(phi / 2) = shift / L. For one road, L is 17, phi about 61
      // degrees and R 9.725.
      const double phi = 2 * std::atan(std::fabs(shift) / L);
      const double R = L / (2 * std::sin(phi));
      // About one point for every three units of arc, but at least 4, and no more than the reader
      // accepts.
      const int n = std::clamp(static_cast<int>(R * phi / 3), 4, MAX_ARC_POINTS);
      RoutePart a, b;
      a.arc = b.arc = true;
      a.radius = b.radius = R1(R);
      a.count = b.count = n;
      const double r = a.radius;
      // The angle is worked out again because the radius was rounded (9.725 to 9.7), so that the
      // arcs still span L. The min keeps asin from returning NaN should rounding push the ratio
      // above 1.
      const double phiR = std::asin(std::min(1.0, L / (2 * r)));  // the rounded radius's angle
      const double degR = phiR * 180 / 3.14159265358979;
      a.x = static_cast<float>(side * r);
      a.z = z0;
      a.startAngle = side > 0 ? 180 : 0;
      a.endAngle = R1(side > 0 ? 180 - degR : degR);
      // Places the second centre so that this arc starts where the first one ends and finishes at
      // its own side, heading straight along z again.
      b.x = static_cast<float>(side * (r - 2 * r * std::cos(phiR)));
      b.z = static_cast<float>(z0 + 2 * r * std::sin(phiR));
      b.startAngle = R1(side > 0 ? -degR : 180 + degR);
      b.endAngle = side > 0 ? 0 : 180;
      a.x = R1(a.x);
      b.x = R1(b.x);
      b.z = R1(b.z);
      l.parts.push_back(a);
      l.parts.push_back(b);
      endX = b.x + (side > 0 ? b.radius : -b.radius);
      point(endX, b.z + 2);
      // Moves the finish past the curve, onto the short straight just added.
      lastZ = b.z + 2;
      break;
    }
  }
  // The finish line stands a little before the route's end, so the car drives through it.
  point(endX, lastZ + END_STRETCH);
  l.finishX = R1(endX);
  l.finishZ = R1(lastZ);
}

struct Shipped {
  std::vector<LevelText> levels;
  std::vector<Shape> shapes;
};

// The shipped candidates (every shape at every count of crossings, a few difficulties), in order
// of rising traffic density, which is the order they are played in.
const Shipped& ShippedSet() {
  static const Shipped set = [] {
    struct Made {
      LevelText text;
      Shape shape;
      double density;
    };
    std::vector<Made> all;
    for (int i = 0; i < SHIPPED_LEVEL_COUNT; ++i) {
      Spec s;
      s.shape = static_cast<Shape>(i % 3);
      // Integer division splits the 24 levels into blocks of six: i = 0..5 has one crossing,
      // 18..23 has four.
      s.crossings = 1 + i * 4 / SHIPPED_LEVEL_COUNT;
      s.difficulty = i / double(SHIPPED_LEVEL_COUNT - 1);
      s.mirrored = (i / 3) % 2 == 1;
      LevelText t = MakeLevelText(s);
      all.push_back({t, s.shape, TrafficDensity(t)});
    }
    // Stable, so levels of equal density keep the order they were built in. Text and shape are
    // sorted as one record, which keeps the two lists below matched by index.
    std::stable_sort(all.begin(), all.end(), [](const Made& a, const Made& b) { return a.density < b.density; });
    Shipped out;
    for (const Made& m : all) {
      out.levels.push_back(m.text);
      out.shapes.push_back(m.shape);
    }
    return out;
  }();
  return set;
}
}  // namespace

LevelText MakeLevelText(const Spec& spec) {
  if (spec.crossings < 1 || spec.crossings > 4) throw std::invalid_argument("crossings must be 1 to 4");
  // Written as a negation so that NaN is refused as well.
  if (!(spec.difficulty >= 0 && spec.difficulty <= 1)) throw std::invalid_argument("difficulty must be 0 to 1");
  LevelText l;
  const float lastZ = LayLanes(spec, l);
  LayRoute(spec, lastZ, l);
  ExpandRoute(l);
  return l;
}

const std::vector<std::string>& ShippedNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    for (int i = 0; i < SHIPPED_LEVEL_COUNT; ++i) n.push_back(LevelCheck::LevelName("TrafficRun", i + 1));
    return n;
  }();
  return names;
}

// A negative index becomes a huge size_t, so at() throws std::out_of_range for it just as for one
// past the end.
LevelText ShippedLevel(int index) { return ShippedSet().levels.at(static_cast<size_t>(index)); }
Shape ShippedShape(int index) { return ShippedSet().shapes.at(static_cast<size_t>(index)); }

LevelCheck::MadeLevel MakeLevel(const LevelText& level) {
  const std::string text = FormatLevelText(level);
  try {
    // Run for its checks alone; the parsed level is dropped. A failure is returned as a message
    // instead of being thrown on.
    LoadLevelText(text, "generated");
  } catch (const std::exception& e) {
    return {false, "", "", e.what()};
  }
  int trains = 0;
  for (const Lane& lane : level.lanes) trains += lane.kind == LaneKind::TRAIN;
  std::ostringstream summary;
  summary.setf(std::ios::fixed);
  summary.precision(2);
  summary << level.lanes.size() << " lanes (" << trains << " train), density " << TrafficDensity(level);
  return {true, text, summary.str(), ""};
}

LevelCheck::Generator MakeGenerator() {
  LevelCheck::Generator g;
  g.flags = {"--shape", "--crossings", "--difficulty", "--mirrored"};
  g.usage = "--shape straight|s|zigzag --crossings 1-4 --difficulty 0-1 [--mirrored yes|no]";
  g.make = [](const LevelCheck::Options& o) {
    Spec s;
    const std::string shape = o.Text("--shape", "straight");
    if (shape == "straight") s.shape = Shape::STRAIGHT;
    else if (shape == "s") s.shape = Shape::S_CURVE;
    else if (shape == "zigzag") s.shape = Shape::ZIGZAG;
    else throw LevelCheck::UsageError("--shape is straight, s or zigzag");
    s.crossings = o.Int("--crossings", 1, 1, 4);
    s.difficulty = o.Decimal("--difficulty", 0);
    s.mirrored = o.YesNo("--mirrored", false);
    return MakeLevel(MakeLevelText(s));
  };
  g.shippedLevels = [] {
    std::vector<LevelCheck::LevelRecipe> levels;
    for (int i = 0; i < SHIPPED_LEVEL_COUNT; ++i) {
      // Captures i by value because the recipe may run after the loop has ended.
      levels.push_back({ShippedNames()[static_cast<size_t>(i)], [i] {
                          LevelCheck::MadeLevel made = MakeLevel(ShippedLevel(i));
                          made.scene = ShippedNames()[static_cast<size_t>(i)];
                          return made;
                        }});
    }
    return levels;
  };
  return g;
}

}  // namespace TrafficRun::Route
