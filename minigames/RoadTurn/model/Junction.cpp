/*
 * Turns level text into queue lengths and back, works out the quarter turn from a queue into the
 * road, and derives timing figures for lane traffic. The turn takes three steps: SetupTurn finds
 * the geometry from the sizes, MakeTurn fixes it to one car's position and yaw, and TurnPose gives
 * the pose at a given time.
 */
#include "minigames/RoadTurn/model/Junction.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace RoadTurn::Model {

using Platform::DEG2RAD;
using Platform::RAD2DEG;

int LevelText::TotalTurn() const {
  int total = 0;
  for (int c : carCounts) total += c;
  return total;
}

LevelText ReadLevel(LevelData::Reader& r) {
  LevelText l;
  l.file = r.File();
  l.laneToken = r.TokenAt(0);
  const int lanes = r.PositiveCount("number of turn lanes", MAX_TURN_LANES);
  for (int i = 0; i < lanes; ++i)
    l.carCounts.push_back(r.Count("cars waiting in turn lane " + std::to_string(i), MAX_WAITING_CARS));
  r.End();
  return l;
}

LevelText LoadLevelText(std::string_view text, const std::string& file) {
  return LevelData::ReadText(text, file, ReadLevel);
}

void CheckLaneCount(const LevelText& level, int sceneLanes) {
  const int lanes = static_cast<int>(level.carCounts.size());
  if (lanes <= sceneLanes) return;
  // The queues are the scene's turn lanes, visited in order: a text naming more would play
  // lanes that are not there.
  throw LevelData::ParseError(level.file, 0, level.laneToken,
                              "at most " + std::to_string(sceneLanes) + " turn lanes, as many as the scene has");
}

std::string FormatLevelText(const LevelText& level) {
  std::ostringstream out;
  out << level.carCounts.size();
  for (int c : level.carCounts) out << " " << c;
  out << "\n";
  return out.str();
}

// The car swings on a circle whose rim carries the point half a car length behind its origin.
// Solving radius = back + b for back puts that point in the road lane's middle at the end. With
// length 4, both widths 3 and offset 1: a = 2, right = 3.5, b = 1.5, back = 19 / 9 = 2.11, radius
// 3.61.
TurnSetup SetupTurn(float carLength, float laneWidth, float roadLaneWidth, float turnPointOffset) {
  TurnSetup s;
  s.a = carLength / 2;
  s.right = carLength / 2 + laneWidth / 2;
  const float b = roadLaneWidth / 2;
  s.turnOffset = turnPointOffset;
  // Chosen so the car ends its turn in the middle of the road lane, whose near edge is the turn point.
  s.back = (s.right * s.right + (s.a + turnPointOffset) * (s.a + turnPointOffset) - b * b) /
           (2 * (turnPointOffset + s.a + b));
  return s;
}

Turn MakeTurn(Vector3 position, float yaw, const TurnSetup& s, float speed, int lineDirection, int spawnDirection) {
  Turn t;
  const float ld = static_cast<float>(lineDirection), sd = static_cast<float>(spawnDirection);
  const float y = yaw * DEG2RAD;
  const Vector3 forward{std::sin(y), 0, std::cos(y)};
  const Vector3 rightAxis{std::cos(y), 0, -std::sin(y)};
  t.velRot = ld * sd * speed;
  // back counts from the turn point, which lies turnOffset ahead of the car, hence the difference.
  t.turnCenter = position + rightAxis * (ld * sd * s.right) - forward * (s.back - s.turnOffset);
  t.turnPivot = s.a;
  t.turnStartAngle = yaw;
  const float back = s.back - s.a - s.turnOffset;
  t.turnStartPositionAngle = std::atan2(s.right, back) * (-RAD2DEG) * sd;
  t.turnEndPositionAngle = 0;
  // In TurnPose angle 0 points to -x, the way a queue with lineDirection +1 drives out. The
  // opposite queue drives out towards +x, so its angles are mirrored to end at 180.
  if (ld < 0) {
    t.turnEndPositionAngle = 180;
    t.turnStartPositionAngle = 180 - t.turnStartPositionAngle;
  }
  t.turnRadius = std::sqrt(s.right * s.right + back * back);
  t.moveTime = speed > 0 ? 90 / speed : 0;
  return t;
}

void TurnPose(const Turn& turn, float t, Vector3& position, float& yaw) {
  t = std::clamp(t, 0.0f, turn.moveTime);
  yaw = turn.turnStartAngle + t * turn.velRot;
  const float f = turn.moveTime > 0 ? t / turn.moveTime : 1;
  const float p = Platform::Lerp(turn.turnStartPositionAngle, turn.turnEndPositionAngle, f) * DEG2RAD;
  const float y = yaw * DEG2RAD;
  position = turn.turnCenter + Vector3{-std::cos(p), 0, std::sin(p)} * turn.turnRadius +
             Vector3{std::sin(y), 0, std::cos(y)} * turn.turnPivot;
}

float LaneTraffic::CarsPerSecond() const {
  const float blockCars = (minBlockCount + maxBlockCount) / 2.0f;
  // The extra space after a group is shared among its cars: with length 4, gap 2, groups of 1 to 3
  // and block gaps of 6 to 12, spacing is 4 + 2 + 9 / 2 = 10.5, so speed 8 passes 0.76 cars a
  // second.
  const float spacing = carLength + carGap + (minBlockGap + maxBlockGap) / 2 / std::max(blockCars, 1.0f);
  return spacing > 0 ? speed / spacing : 0;
}

float LaneTraffic::LongestGroupSeconds() const {
  return speed > 0 ? (maxBlockCount * (carLength + carGap)) / speed : 0;
}

float LaneTraffic::ShortestGapSeconds() const { return speed > 0 ? (minBlockGap + carGap) / speed : 0; }

}  // namespace RoadTurn::Model
