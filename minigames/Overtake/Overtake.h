#pragma once
// Overtake: an endless two-lane road. The player's car follows slower traffic in the right
// lane; holding a finger swings it into the oncoming left lane at full speed, letting go swings
// it back, where it slows behind the car ahead. Passing enough right-lane cars places a finish
// sign ahead, and driving past it wins; touching any traffic car loses after a short wait.
#include <memory>
#include <string>
#include <vector>

#include "core/game/Game.h"
#include "core/level/Level.h"
#include "core/level/OneButtonLevel.h"
#include "minigames/Overtake/road/Road.h"
#include "platform/animation/Animator.h"
#include "platform/engine/Effects.h"
#include "platform/engine/Physics.h"

class Emoji;

namespace Overtake {

using Platform::Handle;
using Platform::Vector2;
using Platform::Vector3;

class Level;
class LevelItem : public Base::LevelItemGeneric<Level, LevelItem> {};
class TutorialWaitTapCommand;

// ---- road ----

class RoadPiece : public LevelItem, public Road::PieceQuery {
 public:
  float length = 0;        // world units
  float pathDistance = 0;  // from the start of the road
  void OnCreated() override;
  virtual float CalculateLength() const = 0;
  virtual Vector3 GetEndPosition() const = 0;
  virtual float GetEndRotation() const = 0;  // yaw, degrees
  virtual void Init() = 0;
  virtual Road::Pose GetTransform(float distance, float offset, bool isReversed) const = 0;
  // BEFORE (-1), ON (0) or BEYOND (+1); distance along the piece either way.
  virtual int GetPieceDistance(Vector3 position, float& distance) const = 0;
  int QueryPieceDistance(Vector3 p, float& distance) const override { return GetPieceDistance(p, distance); }
  float QueryLength() const override { return length; }
};

class StraightRoadPiece : public RoadPiece {
 public:
  Handle<Platform::GameObject> startPoint, endPoint;
  Road::StraightShape shape;
  static void Describe(Platform::Fields<StraightRoadPiece>& f) {
    f("startPoint", &StraightRoadPiece::startPoint)("endPoint", &StraightRoadPiece::endPoint);
  }
  float CalculateLength() const override { return shape.CalculateLength(); }
  Vector3 GetEndPosition() const override { return shape.EndPosition(); }
  float GetEndRotation() const override { return shape.EndYaw(); }
  void Init() override;
  Road::Pose GetTransform(float distance, float offset, bool isReversed) const override {
    return shape.GetTransform(distance, length, offset, isReversed);
  }
  int GetPieceDistance(Vector3 p, float& distance) const override { return shape.GetPieceDistance(p, length, distance); }
};

class CurveRoadPiece : public RoadPiece {
 public:
  Handle<Platform::GameObject> centerPoint, startPoint, endPoint;
  bool counterClockwise = false;
  Road::CurveShape shape;
  static void Describe(Platform::Fields<CurveRoadPiece>& f) {
    f("centerPoint", &CurveRoadPiece::centerPoint)("startPoint", &CurveRoadPiece::startPoint)(
        "endPoint", &CurveRoadPiece::endPoint)("counterClockwise", &CurveRoadPiece::counterClockwise);
  }
  float CalculateLength() const override { return shape.CalculateLength(); }
  Vector3 GetEndPosition() const override { return shape.EndPosition(); }
  float GetEndRotation() const override { return shape.EndYaw(); }
  void Init() override;
  Road::Pose GetTransform(float distance, float offset, bool isReversed) const override {
    return shape.GetTransform(distance, length, offset, isReversed);
  }
  int GetPieceDistance(Vector3 p, float& distance) const override { return shape.GetPieceDistance(p, distance); }
};

// A run of pieces that moves as one from the back of the road to its front.
class RoadSegment : public Platform::Component {
 public:
  std::vector<Handle<RoadPiece>> pieces;
  Handle<Platform::GameObject> pieceRoot;
  std::vector<Platform::TemplateRef> pieceTemplates;
  Vector3 endPosition;
  float endRotation = 0;  // yaw, degrees
  float pathDistance = 0;
  float length = 0;
  static void Describe(Platform::Fields<RoadSegment>& f) {
    f("pieces", &RoadSegment::pieces)("pieceRoot", &RoadSegment::pieceRoot)("pieceTemplates", &RoadSegment::pieceTemplates);
  }
  // Rebuilds the pieces from the templates, laid end to end under pieceRoot.
  void SetupPieces();
  void UpdateLength();
  float GetEndPathDistance() const { return pathDistance + length; }
  int GetPieceCount() const { return static_cast<int>(pieces.size()); }
  void UpdateTransform(Vector3 position, float yaw);
  // Re-reads every piece's points and gives them path distances from this segment's.
  void ResetPieces();
};

// ---- cars ----

class Car : public LevelItem {
 public:
  static constexpr float WHEEL_ROTATE_SCALE = 1;
  std::vector<Handle<Platform::GameObject>> wheels;
  bool isHit = false;
  float maxSpeed = 20, minSpeed = 0, accel = 12, deaccel = 25;  // units/s, units/s²
  float speed = 0, targetSpeed = 0;
  float changeLaneSpeed = 3;  // lane changes per second
  Platform::GameObject* cachedTransform = nullptr;
  Handle<Platform::Rigidbody> body;  // kinematic: moved along the road by MovePosition / MoveRotation
  float startOffset = 0;
  int pieceId = 0;
  float pieceDistance = 0;
  float overtakeProgress = 0;  // 0 right lane, 1 left lane
  Handle<Platform::BoxCollider> boxCollider;
  Vector2 zRange;  // rear (negative) and front extent along the car
  Handle<Platform::GameObject> engineSound;  // an object with an EngineSound
  Handle<Platform::GameObject> windPS;
  Handle<Platform::Animator> driverAnimator;
  float lastRotationY = 0;
  int turnDirection = 0, segmentTurnDirection = 0;
  float lastOvertakeProgress = 0;
  Handle<Platform::GameObject> emojiRoot;
  Handle<Platform::GameObject> emoji;

  static void Describe(Platform::Fields<Car>& f) {
    f("wheels", &Car::wheels)("maxSpeed", &Car::maxSpeed)("minSpeed", &Car::minSpeed)("accel", &Car::accel)(
        "deaccel", &Car::deaccel)("changeLaneSpeed", &Car::changeLaneSpeed)("startOffset", &Car::startOffset)(
        "boxCollider", &Car::boxCollider)("engineSound", &Car::engineSound)("driverAnimator", &Car::driverAnimator)(
        "emojiRoot", &Car::emojiRoot);
  }
  void OnCreated() override;
  void BeginLevel() override;
  void EndLevel() override;
  void UpdateLevel(float dt) override;
  void FixedUpdateLevel(float dt) override;
  void OnCollisionEnter(const Platform::Collision& c) override;

  // 0 at minSpeed, 1 at maxSpeed.
  float GetSpeedRatio() const;
  float GetPathDistance() const;
  bool IsOvertaking() const;
  void SetTargetSpeed(float v) { targetSpeed = v; }
  void SetMaxSpeed() { targetSpeed = maxSpeed; }
  void SetWindEffect(Platform::GameObject* wind) { windPS = wind; }
  void StopEffect();
  void PlayEngineSound();
  void StopEngineSound();
  Emoji* GetEmoji() const;
  void UpdateTransform();

 private:
  void PlayEffect();
  bool EffectPlaying() const;
  Services::IEngineSound* EngineLoop() const;
};

class TrafficCar : public LevelItem {
 public:
  static constexpr float WHEEL_ROTATE_SCALE = 50;
  static constexpr float CORRECTION_ROTATE_SPEED_SCALE = 5;
  static constexpr float MOVE_FORCE = 20;
  static constexpr float SMALL_VELOCITY = 1;
  std::vector<Handle<Platform::GameObject>> wheels;
  bool isHit = false;
  float speed = 0;
  Platform::GameObject* cachedTransform = nullptr;
  Handle<Platform::Rigidbody> body;  // dynamic: driven by velocity and a steady push along the lane
  int pieceId = 0;
  float pieceDistance = 0;
  int direction = 1;  // +1 right lane (with the player), -1 left lane (oncoming)
  Handle<Platform::BoxCollider> boxCollider;
  Vector2 zRange;
  Handle<Platform::GameObject> centerOfMass;
  Handle<Platform::GameObject> emojiRoot;
  Handle<Platform::GameObject> emoji;

  static void Describe(Platform::Fields<TrafficCar>& f) {
    f("wheels", &TrafficCar::wheels)("boxCollider", &TrafficCar::boxCollider)("centerOfMass", &TrafficCar::centerOfMass)(
        "emojiRoot", &TrafficCar::emojiRoot);
  }
  void OnCreated() override;
  void BeginLevel() override;
  void EndLevel() override;
  void UpdateLevel(float dt) override;
  void FixedUpdateLevel(float dt) override;
  void OnCollisionEnter(const Platform::Collision& c) override;
  void Init(float carSpeed, int carDirection, int carPieceId, float carPieceDistance);
  float GetPathDistance() const;
  Emoji* GetEmoji() const;
};

// ---- camera ----

class GameCamera : public LevelItem {
 public:
  static constexpr float LOOK_AHEAD_DISTANCE = 8;
  static constexpr float SMOOTH_TIME = 0.1f;  // seconds
  Platform::GameObject* cachedTransform = nullptr;
  Handle<Platform::GameObject> cameraTransform;
  Handle<Platform::GameObject> closePoint, farPoint;
  Platform::Quaternion closeRotation, farRotation;
  Vector3 closePosition, farPosition;
  float currentSpeedRatio = 1, speedRatioVelocity = 0;
  Handle<Platform::Camera> viewCamera;
  Handle<Car> car;
  static void Describe(Platform::Fields<GameCamera>& f) {
    f("cameraTransform", &GameCamera::cameraTransform)("closePoint", &GameCamera::closePoint)(
        "farPoint", &GameCamera::farPoint)("viewCamera", &GameCamera::viewCamera);
  }
  void OnCreated() override;
  void BeginLevel() override;
  void UpdateLevel(float dt) override;
  void SetCar(Car* c) { car = c; }
};

// ---- level ----

class Level : public Base::OneButtonLevel<Level, LevelItem, TutorialWaitTapCommand> {
 public:
  enum class State { RUN = 0, WAIT_LOSE = 1, WAIT_WIN = 2 };
  static constexpr float SEGMENT_REMOVE_OFFSET = 25;
  static constexpr float CAR_UNSPAWN_MIN_OFFSET = 20;
  static constexpr float CAR_UNSPAWN_MAX_OFFSET = 200;
  static constexpr float CAR_SPAWN_OFFSET = Road::SPAWN_AHEAD;
  static constexpr float FINISH_SIGN_SPAWN_OFFSET = 180;
  static constexpr float FINISH_WIN_OFFSET = 15;

  float brakeDistance = 2, slowDistance = 8, laneOffset = 1.5f;
  std::vector<Handle<RoadSegment>> segments;
  std::vector<Handle<RoadPiece>> pieces;
  std::vector<std::string> trafficCarNames, playerCarNames;
  Handle<Car> playerCar;
  Handle<GameCamera> gameCamera;
  Handle<Platform::GameObject> startPos;
  Handle<Platform::GameObject> windPS;
  int pieceOffset = 0;
  std::vector<Handle<TrafficCar>> trafficCars;
  float trafficCarSpeed = 8;
  float carGap = 6;
  float minTrafficCarRightGap = 0, maxTrafficCarRightGap = 0;
  float lastLeftTrafficCarDistance = 0, leftTrafficCarGap = -1;
  float minTrafficCarLeftGap = -1, maxTrafficCarLeftGap = -1;
  float lastRightTrafficCarDistance = 0, rightTrafficCarGap = -1;
  Handle<TrafficCar> nearRightTrafficCar;
  float nearRightTrafficCarGap = 0;
  bool hadNearRightCar = false;
  int targetOvertake = 1;
  int curOvertake = 0;
  float endTime = 1.5f;  // seconds from a crash to the loss
  State state = State::RUN;
  float targetWin = 0;
  Base::SoundLoop ambience;
  Platform::TemplateRef emojiTemplate;
  Handle<Platform::GameObject> finishSign;
  bool reported = false;  // the win or loss went to the game

  static void Describe(Platform::Fields<Level>& f) {
    DescribeLevel(f);
    f("brakeDistance", &Level::brakeDistance)("slowDistance", &Level::slowDistance)("laneOffset", &Level::laneOffset)(
        "segments", &Level::segments)("pieces", &Level::pieces)("trafficCarNames", &Level::trafficCarNames)(
        "playerCarNames", &Level::playerCarNames)("gameCamera", &Level::gameCamera)("startPos", &Level::startPos)(
        "windPS", &Level::windPS)("trafficCarSpeed", &Level::trafficCarSpeed)("carGap", &Level::carGap)(
        "endTime", &Level::endTime)("emojiTemplate", &Level::emojiTemplate);
  }
  void OnCreated() override;
  void LoadData(const std::vector<std::string>& words, int numTokens) override;
  void BeginLevel(bool isRefresh) override;
  void EndLevel(bool isRefresh) override;
  void UpdateLevel(float dt) override;
  void RunTutorialCommand(const std::string& commandName, const std::vector<std::string>& words, int& pos) override;

  float GetPathDistance(int pieceId, float pieceDistance) const;
  RoadPiece* GetRoadPiece(int pieceId) const;
  void UpdatePieceDistance(int& pieceId, float& pieceDistance) const;
  Road::Pose GetPieceTransform(int pieceId, float pieceDistance, float overtakeProgress, bool isReversed) const;
  // The piece id and distance of a world point, searched from pieceId (see Road::LocatePiece).
  void LocatePiece(Vector3 position, int& pieceId, float& pieceDistance) const;
  void IncreaseOvertake();
  void NotifyHit();
  bool HasNearRightCar() const;
  bool IsPressing() const { return isPressing; }
  void CreateCarEmoji(Car& car);
  void CreateTrafficCarEmoji(TrafficCar& car);
  // Authoring: lays the segments end to end from the origin and refills `pieces`.
  void SetupSegments();
  void SetState(State s);
  Platform::Camera* ViewCamera() const;
  // Path distances from 0 in road order (begin of the level).
  void AssignPathDistances();
  void UpdateLeftTrafficCarGap(const TrafficCar* car);
  void UpdateRightTrafficCarGap(const TrafficCar* car);

 private:
  void UpdateTraffic(float dt, float playerDistance);
  void RecycleSegments(float playerDistance);
  void UpdateTrafficList(float playerDistance);
  void UpdatePlayerTargetSpeed();
  TrafficCar* SpawnTrafficCar(int direction, int pieceId, float pieceDistance);
  void CreateAttachment(Handle<Platform::GameObject>& slot, Platform::GameObject* root);
  void RebuildQueries();
  std::vector<const Road::PieceQuery*> queries;  // `pieces` for the piece search
};

// The tutorial's "Wait Tap": holds until a finger goes down.
class TutorialWaitTapCommand : public Base::TutorialWaitTouchCommand<Level> {
 public:
  using TutorialWaitTouchCommand::TutorialWaitTouchCommand;
};

void RegisterComponents();
void RegisterBot();
void RegisterLevelTools();

}  // namespace Overtake
