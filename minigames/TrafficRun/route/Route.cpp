/*
 * Reads and writes the level text and does the route geometry on plain values, with no state kept
 * between calls. Reading goes through the fields in a fixed order, expands the route parts into
 * waypoints, and for a playable level then measures the route and tests where it meets each lane.
 * The writer emits the same fields in the same order, so a change to the format has to be made on
 * both sides. Progress depends on lengths measured from the same waypoints it is given.
 */
#include "minigames/TrafficRun/route/Route.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace TrafficRun::Route {

namespace {
float Flat(Vector3 a, Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

float Coordinate(LevelData::Reader& r, std::string_view what) {
  return static_cast<float>(r.Decimal(what, -MAX_COORDINATE, MAX_COORDINATE));
}

void Keyword(LevelData::Reader& r, const char* word) {
  // Taken before the word is read, so that the error points at the word itself and not at the one
  // after it.
  const int at = r.Index();
  if (r.Word(word) != word) r.Fail(at, std::string("expected \"") + word + "\"");
}

// A train counts as this many cars where a lane's density is summed.
constexpr float TRAIN_CARS = 4;
}  // namespace

// The way from the start to the first waypoint is not counted. Waypoints at z 4, 20 and 26 with
// the finish at 20 give lengths 0, 16 and 22, a total of 22 and an end length of 6. Without
// waypoints everything stays 0 or empty.
Lengths MeasureRoute(const std::vector<Vector3>& waypoints, Vector3 endPoint) {
  Lengths l;
  l.accumLengths.reserve(waypoints.size());
  for (size_t i = 0; i < waypoints.size(); ++i) {
    if (i > 0) l.totalLength += Vector3::Distance(waypoints[i - 1], waypoints[i]);
    l.accumLengths.push_back(l.totalLength);
  }
  if (!waypoints.empty()) l.endLength = Vector3::Distance(waypoints.back(), endPoint);
  return l;
}

std::vector<Vector3> ArcPoints(Vector3 centre, float radius, float startAngle, float endAngle, int count) {
  // The step divides by count - 1, so a count of 1 would divide by zero. Both end angles are
  // included: 180 to 90 in 4 points gives 180, 150, 120 and 90.
  count = std::max(count, 2);
  std::vector<Vector3> points;
  points.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const float t = (startAngle + (endAngle - startAngle) * static_cast<float>(i) / static_cast<float>(count - 1)) *
                    Platform::DEG2RAD;
    points.push_back(centre + Vector3{radius * std::cos(t), 0, radius * std::sin(t)});
  }
  return points;
}

std::string ProgressProblem(const Lengths& l) {
  // Progress divides by this difference, so it must be above zero.
  if (l.totalLength - l.endLength > 0) return "";
  std::ostringstream s;
  s << "the route (" << l.totalLength << " units) must be longer than its end stretch (" << l.endLength
    << " units) for the progress to be measured";
  return s.str();
}

std::string GapProblem(float minGap, float maxGap) {
  // A minimum of 0 passes as long as the maximum is positive.
  if (minGap <= 0 && maxGap <= 0) return "a lane's minimum and maximum gap are both 0: it could never space its cars";
  if (minGap > maxGap) return "a lane's minimum gap is above its maximum gap";
  return "";
}

// `current` may equal the number of waypoints, for a car past the last one. With waypoints at z 4,
// 20 and 26, a total of 22 and an end length of 6, a car at z 12 heading for waypoint 1 has done 8
// of 16, or 0.5. It reaches 1 at z 20 and is held there.
float Progress(const Lengths& l, const std::vector<Vector3>& waypoints, int current, float x, float z) {
  const float span = l.totalLength - l.endLength;
  if (current < 1 || current > static_cast<int>(waypoints.size()) || span <= 0) return 0;
  const size_t w = static_cast<size_t>(current - 1);
  const float along = l.accumLengths[w] + Flat({x, 0, z}, waypoints[w]);
  return std::min(along / span, 1.0f);
}

// The offsets come out in falling order, starting with T. Length 90, speed 9 and a constant gap of
// 18 give T = 10 and offsets 10, 8, 6, 4 and 2. A speed of 0 or less gives none, since both
// divisions need a positive speed.
std::vector<float> PreSpawnOffsets(float length, float speed, const std::function<float()>& drawGap) {
  std::vector<float> offsets;
  if (speed <= 0) return offsets;
  const float T = length / speed;
  float t = 0;
  while (t < T && static_cast<int>(offsets.size()) < MAX_PRESPAWN) {
    offsets.push_back(T - t);
    t += drawGap() / speed;
  }
  return offsets;
}

// Uses the expanded waypoints, so ExpandRoute must have run. `out` is left untouched when the
// result is false.
bool FirstCrossing(const LevelText& l, float z, Crossing& out) {
  std::vector<Vector3> line;
  line.push_back({l.startX, 0, l.startZ});
  line.insert(line.end(), l.waypoints.begin(), l.waypoints.end());
  line.push_back({l.finishX, 0, l.finishZ});
  float distance = 0;
  for (size_t i = 1; i < line.size(); ++i) {
    const Vector3 a = line[i - 1], b = line[i];
    const float seg = Flat(a, b);
    // The product is zero or negative when the ends lie on opposite sides of the line or one lies
    // on it. Segments of constant z are passed over, as t would divide by zero. From z 4 to 20, a
    // line at 9 gives t = 0.3125.
    if ((a.z - z) * (b.z - z) <= 0 && a.z != b.z) {
      const float t = (z - a.z) / (b.z - a.z);
      out.distance = distance + seg * t;
      out.x = a.x + (b.x - a.x) * t;
      return true;
    }
    distance += seg;
  }
  return false;
}

double TrafficDensity(const LevelText& l) {
  double sum = 0;
  for (const Lane& lane : l.lanes) {
    const double gap = (lane.minGap + lane.maxGap) * 0.5;
    // Leaves out a lane without a usable gap instead of dividing by zero.
    if (gap <= 0) continue;
    // A car lane at speed 4.5 with gaps 22 to 36 adds about 0.16; a train lane at 12 with gaps 80
    // to 120 adds 0.12 times 4, or 0.48.
    sum += lane.speed / gap * (lane.kind == LaneKind::TRAIN ? TRAIN_CARS : 1);
  }
  return sum;
}

LevelText ReadLevel(LevelData::Reader& r) {
  LevelText l;
  l.tutorial = r.Word("tutorial name or \"none\"");
  Keyword(r, "start");
  l.startX = Coordinate(r, "start x");
  l.startZ = Coordinate(r, "start z");
  Keyword(r, "route");
  const int parts = r.PositiveCount("route parts", MAX_ROUTE_PARTS);
  for (int i = 0; i < parts; ++i) {
    const int at = r.Index();
    const std::string& kind = r.Word("\"point\" or \"arc\"");
    RoutePart part;
    if (kind == "point") {
      part.x = Coordinate(r, "point x");
      part.z = Coordinate(r, "point z");
    } else if (kind == "arc") {
      part.arc = true;
      part.x = Coordinate(r, "arc centre x");
      part.z = Coordinate(r, "arc centre z");
      part.radius = static_cast<float>(r.Decimal("arc radius", 0, MAX_COORDINATE));
      part.startAngle = static_cast<float>(r.Decimal("arc start angle", -720, 720));
      part.endAngle = static_cast<float>(r.Decimal("arc end angle", -720, 720));
      part.count = r.PositiveCount("arc points", MAX_ARC_POINTS);
    } else {
      r.Fail(at, "expected \"point\" or \"arc\"");
    }
    l.parts.push_back(part);
  }
  ExpandRoute(l);
  Keyword(r, "finish");
  l.finishX = Coordinate(r, "finish x");
  l.finishZ = Coordinate(r, "finish z");
  Keyword(r, "lanes");
  const int lanes = r.Count("lanes", MAX_LANES);
  for (int i = 0; i < lanes; ++i) {
    const int at = r.Index();
    const std::string& kind = r.Word("\"car\" or \"train\"");
    Lane lane;
    if (kind == "car") lane.kind = LaneKind::CAR;
    else if (kind == "train") lane.kind = LaneKind::TRAIN;
    else r.Fail(at, "expected \"car\" or \"train\"");
    lane.z = Coordinate(r, "lane z");
    const int dirAt = r.Index();
    lane.dir = r.Int("lane direction (1 or -1)", -1, 1);
    // The range above lets 0 through, and a direction of 0 would put the lane's start and end both
    // at x = 0.
    if (lane.dir == 0) r.Fail(dirAt, "expected a lane direction of 1 or -1");
    lane.speed = static_cast<float>(r.Decimal("lane speed", 0.1, MAX_SPEED));
    const int gapAt = r.Index();
    lane.minGap = static_cast<float>(r.Decimal("minimum gap", 0, MAX_GAP));
    lane.maxGap = static_cast<float>(r.Decimal("maximum gap", 0, MAX_GAP));
    if (std::string p = GapProblem(lane.minGap, lane.maxGap); !p.empty()) r.Fail(gapAt, p);
    // Car records have no delay field, so reading one here would swallow the first word of the
    // next record.
    if (lane.kind == LaneKind::TRAIN) lane.delay = static_cast<float>(r.Decimal("train delay", 0, MAX_DELAY));
    l.lanes.push_back(lane);
  }
  r.End();
  return l;
}

LevelText ReadPlayableLevel(LevelData::Reader& r) {
  LevelText l = ReadLevel(r);
  // Comes after the whole text is read, because it needs both the waypoints and the finish.
  if (std::string p = ProgressProblem(MeasureRoute(l.waypoints, {l.finishX, 0, l.finishZ})); !p.empty())
    r.Fail(-1, p);
  for (size_t i = 0; i < l.lanes.size(); ++i) {
    Crossing c;
    // Tests the first meeting only, and keeps it 5 units clear of the lane's ends: an x of 40
    // passes, 41 is refused.
    if (!FirstCrossing(l, l.lanes[i].z, c) || std::fabs(c.x) > LANE_HALF_LENGTH - 5)
      r.Fail(-1, "lane " + std::to_string(i + 1) + " does not cross the route within its length");
  }
  return l;
}

void ExpandRoute(LevelText& l) {
  // Lets the function be called again after `parts` has changed without doubling the points.
  l.waypoints.clear();
  for (const RoutePart& p : l.parts) {
    if (!p.arc) l.waypoints.push_back({p.x, 0, p.z});
    else
      for (const Vector3& q : ArcPoints({p.x, 0, p.z}, p.radius, p.startAngle, p.endAngle, p.count))
        l.waypoints.push_back(q);
  }
}

LevelText LoadLevelText(std::string_view text, const std::string& file) {
  return LevelData::ReadText(text, file, ReadPlayableLevel);
}

// Waypoints are not written, since the reader derives them from the parts. Numbers use the
// stream's default six significant digits, so a finer value is rounded.
std::string FormatLevelText(const LevelText& l) {
  std::ostringstream s;
  s << l.tutorial << "\nstart " << l.startX << " " << l.startZ << "\nroute " << l.parts.size() << "\n";
  for (const RoutePart& p : l.parts) {
    if (p.arc)
      s << "arc " << p.x << " " << p.z << " " << p.radius << " " << p.startAngle << " " << p.endAngle << " " << p.count
        << "\n";
    else
      s << "point " << p.x << " " << p.z << "\n";
  }
  s << "finish " << l.finishX << " " << l.finishZ << "\nlanes " << l.lanes.size() << "\n";
  for (const Lane& lane : l.lanes) {
    s << (lane.kind == LaneKind::TRAIN ? "train " : "car ") << lane.z << " " << lane.dir << " " << lane.speed << " "
      << lane.minGap << " " << lane.maxGap;
    if (lane.kind == LaneKind::TRAIN) s << " " << lane.delay;
    s << "\n";
  }
  return s.str();
}

}  // namespace TrafficRun::Route
