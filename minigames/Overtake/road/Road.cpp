/*
 * Maps distances along straight and curved road pieces to poses and world points back to
 * distances, and reads, writes and checks a level's lane data. Init fills a shape's stored fields,
 * so it has to run before the other calls on that shape. The side a piece reports, through
 * PieceQuery, steers LocatePiece from one piece to its neighbour. Level text goes through
 * ReadLevel, with ReadPlayableLevel adding the lane checks; Validate runs the same checks and also
 * asks whether the target can be reached. FirstCarInViewSeconds replays traffic spawning on local
 * state of its own.
 */
#include "minigames/Overtake/road/Road.h"

#include <cmath>
#include <limits>
#include <sstream>

#include "core/leveldata/LevelData.h"

namespace Overtake::Road {

using Platform::DEG2RAD;
using Platform::RAD2DEG;

namespace {
Vector3 Flat(Vector3 v) { return {v.x, 0, v.z}; }
float FlatLength(Vector3 v) { return std::sqrt(v.x * v.x + v.z * v.z); }
}  // namespace

float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Platform::Clamp01(t); }

// ---- straight ----

void StraightShape::Init(Vector3 start, Vector3 end) {
  startPos = start;
  endPos = end;
  Vector3 d = end - start;
  dir = Flat(d);
  // Turns the flat direction a quarter turn to the right: heading along +z, (0, 0, 1), gives (1,
  // 0, 0), which is why a positive offset moves a pose right.
  normal = Vector3{dir.z, 0, -dir.x}.Normalized();
  angle = std::atan2(dir.x, dir.z) * RAD2DEG;
  pitch = std::atan2(-d.y, dir.Magnitude()) * RAD2DEG;
  dirNormal = dir.Normalized();
}

float StraightShape::CalculateLength() const { return dir.Magnitude(); }

Pose StraightShape::GetTransform(float distance, float length, float offset, bool isReversed) const {
  float t = length > 0 ? Platform::Clamp01(distance / length) : 0;
  Pose p;
  p.position = Vector3::Lerp(startPos, endPos, t) + normal * offset;
  p.rotationX = isReversed ? -pitch : pitch;
  p.rotationY = isReversed ? angle + 180 : angle;
  return p;
}

// Projects the point onto the horizontal direction, so height and sideways offset do not count.
// The distance is written for all three answers, negative before the start, because LocatePiece
// measures its miss from it; both ends count as on the piece.
int StraightShape::GetPieceDistance(Vector3 p, float length, float& distance) const {
  distance = Vector3::Dot(Flat(p - startPos), dirNormal);
  if (distance < 0) return BEFORE;
  if (distance > length) return BEYOND;
  return ON;
}

// ---- curve ----

void CurveShape::Init(Vector3 center, Vector3 start, Vector3 end, bool ccw) {
  centerPos = center;
  startPos = start;
  endPos = end;
  counterClockwise = ccw;
  Vector3 s = start - center, e = end - center;
  radius = FlatLength(s);
  startAngle = std::atan2(s.x, s.z) * RAD2DEG;
  endAngle = std::atan2(e.x, e.z) * RAD2DEG;
  Vector3 d = end - start;
  pitch = std::atan2(-d.y, FlatLength(d)) * RAD2DEG;
  // Start minus end along the shorter arc, so the range is positive when the yaw falls from start
  // to end: start 90 and end 0 give 90. An arc of more than half a turn cannot be expressed.
  angleRange = DeltaAngle(endAngle, startAngle);
}

float CurveShape::CalculateLength() const { return std::fabs(angleRange) * DEG2RAD * radius; }

Pose CurveShape::GetTransform(float distance, float length, float offset, bool isReversed) const {
  float t = length > 0 ? Platform::Clamp01(distance / length) : 0;
  float a = LerpAngle(startAngle, endAngle, t);
  float s = counterClockwise ? 1.0f : -1.0f;
  // Travelling counterclockwise, the right-hand side is the outer one, so a positive offset widens
  // the radius; clockwise it narrows it.
  float r = radius + s * offset;
  Pose p;
  p.position = centerPos + Vector3{std::sin(a * DEG2RAD), 0, std::cos(a * DEG2RAD)} * r;
  p.position.y = Platform::Lerp(startPos.y, endPos.y, t);
  p.rotationX = isReversed ? -pitch : pitch;
  p.rotationY = (counterClockwise ? a - 90 : a + 90) + (isReversed ? 180.0f : 0.0f);
  return p;
}

// Works from the angle round the centre alone, so a point in any lane gets the distance along the
// centre line. With start 90, range 90 and radius 10, a point at 60 degrees gives c = 30 and a
// distance of about 5.24. A negative range mirrors the signs of the tests.
int CurveShape::GetPieceDistance(Vector3 p, float& distance) const {
  Vector3 v = p - centerPos;
  float c = DeltaAngle(std::atan2(v.x, v.z) * RAD2DEG, startAngle);
  if (angleRange > 0) {
    distance = c * DEG2RAD * radius;
    if (c < 0) return BEFORE;
    if (c > angleRange) return BEYOND;
    return ON;
  }
  distance = -c * DEG2RAD * radius;
  if (c > 0) return BEFORE;
  if (c < angleRange) return BEYOND;
  return ON;
}

// ---- search ----

Located LocatePiece(const std::vector<const PieceQuery*>& pieces, int start, Vector3 p) {
  Located best;
  int count = static_cast<int>(pieces.size());
  if (count == 0) return best;
  int index = Platform::Clamp(start, 0, count - 1);
  int previous = -1;
  float bestMiss = std::numeric_limits<float>::infinity();
  for (int asked = 0; asked < count; ++asked) {
    float d = 0;
    int side = pieces[static_cast<size_t>(index)]->QueryPieceDistance(p, d);
    if (side == ON) return {index, d, true};
    // How far outside this piece the point lies.
    float miss = side == BEFORE ? -d : d - pieces[static_cast<size_t>(index)]->QueryLength();
    if (miss < bestMiss) {
      bestMiss = miss;
      best = {index, d, false};
    }
    int next = index + (side == BEFORE ? -1 : 1);
    // Asking the previous piece again means two neighbours point at each other; without this stop
    // the search would swing between them until the count ran out.
    if (next < 0 || next >= count || next == previous) break;
    previous = index;
    index = next;
  }
  return best;
}

// ---- level data ----

LevelText ReadLevel(LevelData::Reader& r) {
  LevelText l;
  l.tutorial = r.Word("tutorial name");
  l.targetOvertake = r.Int("target overtakes");
  l.minRightGap = r.Float("minimum right-lane gap");
  l.maxRightGap = r.Float("maximum right-lane gap");
  l.minLeftGap = r.Float("minimum left-lane gap");
  l.maxLeftGap = r.Float("maximum left-lane gap");
  r.End();
  return l;
}

LevelText ReadPlayableLevel(LevelData::Reader& r) {
  LevelText l = ReadLevel(r);
  std::string all;
  for (const std::string& p : LaneProblems(l)) all += (all.empty() ? "" : "; ") + p;
  if (!all.empty()) r.Fail(-1, all);
  return l;
}

LevelText ParseLevelText(std::string_view text, const std::string& source) {
  return LevelData::ReadText(text, source, ReadLevel);
}

LevelText LoadLevelText(std::string_view text, const std::string& source) {
  return LevelData::ReadText(text, source, ReadPlayableLevel);
}

std::string FormatLevelText(const LevelText& l) {
  std::ostringstream o;
  o.setf(std::ios::fixed);
  o.precision(1);
  o << l.tutorial << " " << l.targetOvertake << " " << l.minRightGap << " " << l.maxRightGap << " " << l.minLeftGap
    << " " << l.maxLeftGap << "\n";
  return o.str();
}

std::vector<std::string> LaneProblems(const LevelText& l) {
  std::vector<std::string> problems;
  // Tokens are numbered from 0, the tutorial name, so the right lane's bounds are 2 and 3 and the
  // left lane's 4 and 5.
  auto lane = [&](const char* name, int firstToken, float lo, float hi) {
    bool negLo = lo < 0, negHi = hi < 0;
    std::string where = "tokens " + std::to_string(firstToken) + "-" + std::to_string(firstToken + 1) + " (" + name + " lane)";
    if (negLo != negHi) {
      problems.push_back(where + ": one bound is negative; a lane without cars has both bounds negative");
    } else if (!negLo) {
      if (lo > hi) problems.push_back(where + ": the minimum gap is above the maximum");
      if (hi > MAX_GAP) problems.push_back(where + ": a gap above " + std::to_string(static_cast<int>(MAX_GAP)));
    }
  };
  lane("right", 2, l.minRightGap, l.maxRightGap);
  lane("left", 4, l.minLeftGap, l.maxLeftGap);
  if (l.targetOvertake < 1) problems.push_back("token 1: the target must be at least 1 overtake");
  return problems;
}

std::string ReachProblem(const LevelText& l) {
  if (l.targetOvertake >= 1 && !l.RightLaneHasCars())
    return "token 1: the target cannot be reached, the right lane has no cars to overtake";
  return "";
}

std::vector<std::string> Validate(const LevelText& l) {
  std::vector<std::string> problems = LaneProblems(l);
  if (std::string reach = ReachProblem(l); !reach.empty()) problems.push_back(reach);
  return problems;
}

float FirstCarInViewSeconds(const LevelText& level, const SceneSpeeds& scene, float limit) {
  // The level's own bookkeeping, frame by frame: the last car of each lane followed by dead
  // reckoning from 0, a lane spawning once the spawn line is a gap past its last car. A car's
  // body lies wholly beyond the spawn line, so its centre is half a car (at most 1.2) further.
  constexpr float DT = 1.0f / 60, HALF_CAR = 1.2f;
  const float rightGap = level.RightLaneHasCars() ? level.maxRightGap + scene.carGap : -1;
  const float leftGap = level.LeftLaneHasCars() ? level.maxLeftGap + scene.carGap : -1;
  float player = scene.startOffset, lastRight = 0, lastLeft = 0;
  bool right = false, left = false;  // the lane's first car exists
  float rightCar = 0, leftCar = 0;   // its centre's path distance
  for (int frame = 0; frame * DT <= limit; ++frame) {
    const float moved = scene.trafficSpeed * DT;
    lastRight += moved;
    lastLeft -= moved;
    if (!right && rightGap > 0 && player + SPAWN_AHEAD - lastRight > rightGap) {
      right = true;
      rightCar = player + SPAWN_AHEAD + HALF_CAR;
    }
    if (!left && leftGap > 0 && player + SPAWN_AHEAD - lastLeft > leftGap) {
      left = true;
      leftCar = player + SPAWN_AHEAD + HALF_CAR;
    }
    // With the player at 30 and traffic at 10 units a second, a car created 151.2 ahead has 121.2
    // to close: about 6.1 s in the right lane at 20 a second, about 3 s in the left at 40.
    if ((right && rightCar - player <= VIEW_DISTANCE) || (left && leftCar - player <= VIEW_DISTANCE))
      return frame * DT;
    player += scene.playerSpeed * DT;
    rightCar += moved;
    leftCar -= moved;
  }
  return -1;
}

}  // namespace Overtake::Road
