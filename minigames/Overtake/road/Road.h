#pragma once
// Overtake's road maths and level data without the engine: straight and curved pieces (a
// position along a piece to a pose, a world point back to a distance), finding the piece a
// point lies on, and the six-token level text. The game, the checker and the tests share it.
#include <string>
#include <string_view>
#include <vector>

#include "core/leveldata/LevelData.h"
#include "platform/math/Math.h"

namespace Overtake::Road {

using Platform::Vector3;

// Shortest signed angle in degrees that turns `from` into `to`, in (-180, 180].
using Platform::DeltaAngle;
// Angle from a to b along the shortest arc at t (clamped to 0..1), degrees.
float LerpAngle(float a, float b, float t);

// A pose on the road: a world position and the pitch (x) and yaw (y) in degrees.
struct Pose {
  Vector3 position;
  float rotationX = 0;
  float rotationY = 0;
};

// The answer of a piece asked where a point lies: before it, on it, or beyond it.
enum PieceSide : int { BEFORE = -1, ON = 0, BEYOND = 1 };

struct StraightShape {
  Vector3 startPos, endPos, dir, dirNormal, normal;
  float angle = 0, pitch = 0;  // degrees
  void Init(Vector3 start, Vector3 end);
  float CalculateLength() const;  // the horizontal length
  // `length` is the piece's stored length; `offset` is sideways, positive to the right.
  Pose GetTransform(float distance, float length, float offset, bool isReversed) const;
  int GetPieceDistance(Vector3 p, float length, float& distance) const;
  Vector3 EndPosition() const { return endPos; }
  float EndYaw() const { return angle; }
};

struct CurveShape {
  Vector3 startPos, endPos, centerPos;
  bool counterClockwise = false;
  float radius = 0, startAngle = 0, endAngle = 0, pitch = 0, angleRange = 0;  // degrees
  void Init(Vector3 center, Vector3 start, Vector3 end, bool ccw);
  float CalculateLength() const;
  Pose GetTransform(float distance, float length, float offset, bool isReversed) const;
  int GetPieceDistance(Vector3 p, float& distance) const;
  Vector3 EndPosition() const { return endPos; }
  float EndYaw() const { return counterClockwise ? endAngle - 90 : endAngle + 90; }
};

// What the search below needs of a piece.
class PieceQuery {
 public:
  virtual ~PieceQuery() = default;
  virtual int QueryPieceDistance(Vector3 p, float& distance) const = 0;
  virtual float QueryLength() const = 0;
};

struct Located {
  int index = 0;         // into the list searched
  float distance = 0;    // along that piece (outside 0..length when no piece holds the point)
  bool onPiece = false;  // the piece answered ON
};

// The piece that holds p, starting at `start` and stepping the way the pieces answer. It stops
// at the ends of the list and where two neighbours point at each other (a point in the seam
// between them, or rounding), and then takes the piece the point lies nearest to; it never asks
// more than pieces.size() times.
Located LocatePiece(const std::vector<const PieceQuery*>& pieces, int start, Vector3 p);

// One level's data: the six tokens.
struct LevelText {
  std::string tutorial = "none";
  int targetOvertake = 1;
  float minRightGap = 0, maxRightGap = 0;
  float minLeftGap = -1, maxLeftGap = -1;
  // The lane receives cars (neither bound is negative).
  bool RightLaneHasCars() const { return minRightGap >= 0 && maxRightGap >= 0; }
  bool LeftLaneHasCars() const { return minLeftGap >= 0 && maxLeftGap >= 0; }
};

// Reads the six tokens and nothing more; throws LevelData::ParseError naming the token that is
// missing or bad.
LevelText ReadLevel(LevelData::Reader& reader);
// ReadLevel, then the lane and target faults of LaneProblems: the level as the game plays it,
// read alike by the game, its checker and its bot. A level whose right lane has no cars to
// overtake still loads (as an unsolvable board does elsewhere); `levels check` refuses it.
LevelText ReadPlayableLevel(LevelData::Reader& reader);
// Tokenizes and reads a level text (ReadLevel, ReadPlayableLevel); `source` names it in messages.
LevelText ParseLevelText(std::string_view text, const std::string& source = "");
LevelText LoadLevelText(std::string_view text, const std::string& source = "");
// The text as the generator writes it (one line, decimals with one place).
std::string FormatLevelText(const LevelText& level);
// What is wrong with the lanes and the target (empty when nothing): bounds out of order, a lane
// with one negative bound, gaps beyond the road window, a target below 1.
std::vector<std::string> LaneProblems(const LevelText& level);
// "" when the target can be reached, else why not (the right lane has no cars to overtake).
std::string ReachProblem(const LevelText& level);
// LaneProblems and ReachProblem together.
std::vector<std::string> Validate(const LevelText& level);

// Largest gap a lane may have: the length of road the traffic lives on (200 ahead of the car).
constexpr float MAX_GAP = 200;

// How far ahead of the player traffic cars are created (the level's spawn line).
constexpr float SPAWN_AHEAD = 150;
// A traffic car this close to the player (centre to centre, along the road) is in plain view:
// nearer than this it reads as a car on a phone screen, farther it is a speck at the horizon.
constexpr float VIEW_DISTANCE = 30;
// Longest wait for the first car a level may open with, seconds.
constexpr float MAX_FIRST_CAR_SECONDS = 3;

// What a level scene sets that decides when its first car arrives.
struct SceneSpeeds {
  float playerSpeed = 0;   // the player's full speed (it starts at it), units per second
  float startOffset = 0;   // where the player starts along the road, units
  float trafficSpeed = 0;  // every traffic car's speed, units per second
  float carGap = 0;        // added to every drawn gap, units
};

// Seconds from the start until the first traffic car of either lane is within VIEW_DISTANCE of
// the player, when the level holds full speed, cars are created by the spawn rule and every first
// gap is drawn at its largest (the slowest start the level can have); -1 when no car comes within
// `limit` seconds.
float FirstCarInViewSeconds(const LevelText& level, const SceneSpeeds& scene, float limit = 20);

}  // namespace Overtake::Road
