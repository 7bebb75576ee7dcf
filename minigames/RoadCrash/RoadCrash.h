#pragma once
// RoadCrash: a closed track that every car drives by itself. The player only slides the car's
// line sideways by dragging. CHASE: ram every rival; HIT: drive into every obstacle;
// TIME_ATTACK: run the laps over speed pads against the clock. No mode can be lost; rivals and
// obstacles left far behind come round again ahead.
#include <string>
#include <vector>

#include "core/level/Level.h"
#include "minigames/RoadCrash/track/Track.h"
#include "platform/engine/Effects.h"
#include "platform/engine/Physics.h"

class AttachmentObject;

namespace RoadCrash {

using Platform::Handle;
using Platform::Quaternion;
using Platform::Vector3;

class Level;
class LevelItem : public Base::LevelItemGeneric<Level, LevelItem> {};

// The closed loop of waypoints: the children of waypointRoot, in child order. Built when created;
// a track that cannot be driven (two waypoints in one place) is a content error naming the scene
// and the waypoint.
class WaypointPath : public Platform::Component {
 public:
  Handle<Platform::GameObject> waypointRoot;
  float width = 8;  // the road's full width, world units; the barriers stand at its edges
  std::vector<Vector3> waypointPositions;
  std::vector<float> waypointAccumDistances, waypointDistances;
  std::vector<Vector3> waypointForwards, waypointRights;
  std::vector<Quaternion> waypointRotations;
  float totalDistance = 0;
  int numWaypoints = 0;
  Track::Loop loop;
  static void Describe(Platform::Fields<WaypointPath>& f) {
    f("waypointRoot", &WaypointPath::waypointRoot)("width", &WaypointPath::width);
  }
  void OnCreated() override;
  void Build();
  const std::vector<Vector3>& GetWaypoints() const { return waypointPositions; }
  float GetTotalDistance() const { return totalDistance; }
  Vector3 GetForwardVector(int id) const;
  Vector3 GetRightVector(int id) const;
  float GetPathDistance(int id, float forward) const;
  Vector3 GetWaypointPosition(int id, float forward, float right) const;
  Quaternion GetWaypointRotation(int id, float forward) const;
  void CorrectWaypointData(int& id, float& forward) const;
  bool GetWaypointData(Vector3 position, int& id, float& forward, float& right) const;
};

// The arcade vehicle every car of the game is: a rigid body driven by its own acceleration,
// steering, grip, suspension and gravity rules, steered towards a point TARGET_DISTANCE ahead on
// the loop at its lateral offset.
class Car : public LevelItem {
 public:
  static constexpr float TARGET_DISTANCE = 10;
  Handle<WaypointPath> waypointPath;
  Handle<Platform::GameObject> centerPos;
  bool isActive = false;
  int waypointId = 0;
  float waypointForward = 0, waypointRight = 0;  // the steering target on the path
  float minSpeed = 5, minOffsetX = -3, maxOffsetX = 3, offsetX = 0;
  float topSpeed = 10, accel = 5, reverseSpeed = 5, reverseAccel = 5, accelCurve = 4, braking = 10, coastingDrag = 4;
  float steer = 5;  // degrees per unit of turn input
  float grip = 0.95f, addedGravity = 1, suspension = 0.2f;
  Handle<Platform::GameObject> centerOfMass;
  std::vector<Handle<Platform::GameObject>> wheels;
  int groundLayers = ~(1 << 2);  // a layer mask
  float raycastDist = 0.3f, minHeightThreshold = 0.02f;
  Handle<Platform::GameObject> suspensionBody;
  Handle<Platform::Rigidbody> body;
  float airPercent = 0, groundPercent = 0;
  Vector3 suspensionNeutralPos;
  Quaternion suspensionNeutralRot;
  Handle<Platform::GameObject> lastGroundCollided;
  float accelInput = 0, turnInput = 0;
  bool hasSpeedBoost = false;
  float speedBoostAmount = 0, speedBoostTime = 0;
  Handle<Platform::TrailRenderer> speedBoostTrail;
  Handle<Platform::GameObject> engineSound;  // an object with an engine loop

  template <class C>
  static void DescribeCar(Platform::Fields<C>& f) {
    f("centerPos", &Car::centerPos)("minSpeed", &Car::minSpeed)("minOffsetX", &Car::minOffsetX)(
        "maxOffsetX", &Car::maxOffsetX)("topSpeed", &Car::topSpeed)("accel", &Car::accel)(
        "reverseSpeed", &Car::reverseSpeed)("reverseAccel", &Car::reverseAccel)("accelCurve", &Car::accelCurve)(
        "braking", &Car::braking)("coastingDrag", &Car::coastingDrag)("steer", &Car::steer)("grip", &Car::grip)(
        "addedGravity", &Car::addedGravity)("suspension", &Car::suspension)("centerOfMass", &Car::centerOfMass)(
        "wheels", &Car::wheels)("groundLayers", &Car::groundLayers)("raycastDist", &Car::raycastDist)(
        "minHeightThreshold", &Car::minHeightThreshold)("suspensionBody", &Car::suspensionBody)(
        "speedBoostTrail", &Car::speedBoostTrail)("engineSound", &Car::engineSound);
  }
  static void Describe(Platform::Fields<Car>& f) { DescribeCar(f); }
  void OnCreated() override;
  void BeginLevel() override;
  void EndLevel() override;
  void UpdateLevel(float dt) override;
  void FixedUpdateLevel(float dt) override;
  void OnCollisionEnter(const Platform::Collision& c) override;

  void SetSpeedBoost(float amount, float time);
  bool IsActive() const { return isActive; }
  void SetWaypointPath(WaypointPath* path) { waypointPath = path; }
  void SetWaypointData(int id, float forward, float right);
  void GetWaypointData(int& id, float& forward, float& right) const;
  float GetOffsetX() const { return offsetX; }
  void SetOffsetX(float v) { offsetX = v; }
  Vector3 GetVelocity() const;
  void SetVelocity(Vector3 v);
  void SetPosition(Vector3 p);
  void SetRotation(Quaternion r);
  float GetPathDistance() const;
  // Where the body is (the simulated pose).
  Vector3 BodyPosition() const;

 protected:
  void UpdateControl();
  void MoveVehicle(float accelInput, float turnInput, float dt);
  void UpdateSuspension(float dt);
  void UpdateBodyTilt(float dt);
};

class PlayerCar : public Car {
 public:
  float moveXScale = 10;  // offset change per screen width dragged
  Handle<Platform::GameObject> cameraTarget;
  static void Describe(Platform::Fields<PlayerCar>& f) {
    DescribeCar(f);
    f("moveXScale", &PlayerCar::moveXScale);
  }
  void MoveX(float dx);
  void SetCameraTarget(Platform::GameObject* t) { cameraTarget = t; }
  void LateUpdateLevel(float dt) override;
};

// A rival: wrecked by the player's car, or by a wreck sliding into it.
class AICar : public Car {
 public:
  static constexpr float HIT_TIME = 3;  // seconds from the wreck to its removal
  enum class State { RUN = 0, HIT = 1 };
  State state = State::RUN;
  float hitTimer = 0;
  Handle<Platform::ParticleSystem> hitPS;
  static void Describe(Platform::Fields<AICar>& f) {
    DescribeCar(f);
    f("hitPS", &AICar::hitPS);
  }
  void BeginLevel() override;
  void UpdateLevel(float dt) override;
  void OnCollisionEnter(const Platform::Collision& c) override;
};

// An obstacle on the track that only the player's car knocks away.
class CrashObject : public LevelItem {
 public:
  static constexpr float HIT_TIME = 3;
  Handle<Platform::GameObject> centerPos;
  Handle<Platform::Rigidbody> body;
  bool isHit = false;
  float hitTimer = 0;
  Handle<Platform::ParticleSystem> hitPS;
  int waypointId = 0;
  float waypointForward = 0, waypointRight = 0;
  static void Describe(Platform::Fields<CrashObject>& f) {
    f("centerPos", &CrashObject::centerPos)("hitPS", &CrashObject::hitPS);
  }
  void OnCreated() override;
  void BeginLevel() override;
  void UpdateLevel(float dt) override;
  void FixedUpdateLevel(float dt) override;
  void OnCollisionEnter(const Platform::Collision& c) override;
  float GetOffsetX() const { return waypointRight; }
  float GetPathDistance() const;
};

// A trigger on the road that lifts the player's top speed by `amount` for `time` seconds.
class SpeedPad : public Platform::Component {
 public:
  float amount = 5, time = 2;
  static void Describe(Platform::Fields<SpeedPad>& f) { f("amount", &SpeedPad::amount)("time", &SpeedPad::time); }
  void OnTriggerEnter(Platform::Collider& other) override;
};

class StartFinishLine : public LevelItem {
 public:
  static void Describe(Platform::Fields<StartFinishLine>&) {}
  void OnTriggerEnter(Platform::Collider& other) override;
};

class Level : public Base::LevelGeneric<Level, LevelItem> {
 public:
  using GameMode = Track::GameMode;
  std::string chaseHintId, chaseEndTextIdStart, chaseEndTextIdEnd;
  std::string hitHintId, hitEndTextIdStart, hitEndTextIdEnd;
  std::string timeAttackHintId, timeAttackEndTextIdStart, timeAttackEndTextIdEnd;
  GameMode gameMode = GameMode::CHASE;
  const float FALLBACK_GAP = -25, REAPPEAR_GAP = 75, FRONT_GAP = -10;
  Handle<Platform::Camera> gameCamera;
  Handle<WaypointPath> waypointPath;
  Handle<PlayerCar> car;
  bool isPressing = false;
  float screenWidth = 1;
  float lastDragX = 0;
  float yOffset = 0;
  Handle<Platform::GameObject> cameraTarget;
  std::vector<std::string> playerCarNames;
  float playerStartDistance = 0;
  std::vector<std::string> aiCarNames;
  std::vector<float> aiCarOffsetXs;
  float aiCarStartDistance = 20, aiCarGap = 20;
  int numAICars = 0;
  std::vector<Handle<AICar>> activeAICars, fallbackAICars;
  std::vector<std::string> crashObjectNames;
  float crashObjectOffsetXMin = -2, crashObjectOffsetXMax = 2, crashObjectStartDistance = 20, crashObjectGap = 15;
  int numCrashObjects = 0;
  std::vector<Handle<CrashObject>> activeCrashObjects, fallbackCrashObjects;
  Handle<Platform::GameObject> speedPadRoot;
  int numTargetLaps = 0;
  float startLapDistance = 0;
  int numHits = 0, numLaps = 0;
  float runTime = 0;
  int runTimeInt = 0;
  Platform::TemplateRef crosshairTemplate;
  Handle<AttachmentObject> crosshair;
  Handle<Platform::GameObject> crosshairFollowing;  // the centre the crosshair follows, if any
  bool won = false;

  static void Describe(Platform::Fields<Level>& f);
  void OnCreated() override;
  void LoadData(const std::vector<std::string>& words, int numTokens) override;
  void BeginLevel(bool isRefresh) override;
  void EndLevel(bool isRefresh) override;
  void UpdateLevel(float dt) override;
  void ProcessPointerDown(Platform::PointerEventData& e) override;
  void ProcessPointerUp(Platform::PointerEventData& e) override;
  void ProcessDrag(Platform::PointerEventData& e) override;

  void NotifyHit(AICar* aiCar);
  void NotifyHit(CrashObject* crashObject);
  void NotifyStartLap();
  // The number of rivals, obstacles or laps the level asks for.
  int TargetCount() const;
  // The target the crosshair marks (the nearest rival or obstacle ahead), or null.
  Platform::GameObject* CrosshairTarget() const { return crosshairFollowing.Get(); }

 private:
  void PlaceAICars();
  void PlaceCrashObjects();
  void UpdateChase();
  void UpdateHit();
  void UpdateTimeAttack(float dt);
  void SetCrosshair(Platform::GameObject* target);
  void CountHit();
};

void RegisterComponents();
void RegisterBot();
void RegisterLevelTools();

}  // namespace RoadCrash
