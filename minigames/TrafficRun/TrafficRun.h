#pragma once
// TrafficRun: the player's car follows a route of waypoints across roads and railways on which
// cars and trains pass in lanes. It drives only while a finger is held and stops dead when it is
// lifted. Touching a car or train loses the level a moment later; reaching the finish line wins.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/game/Game.h"
#include "core/level/Level.h"
#include "core/level/Pool.h"
#include "minigames/TrafficRun/route/Route.h"
#include "platform/animation/Animator.h"
#include "platform/engine/Effects.h"
#include "platform/engine/Physics.h"

class Emoji;

namespace TrafficRun {

using Platform::GameObject;
using Platform::Handle;
using Platform::Vector3;

class Level;
class LevelItem : public Base::LevelItemGeneric<Level, LevelItem> {};

// Keeps one axle level: pushes the body down on the compressed side and up on the other.
class AntiRollBar : public Platform::Component {
 public:
  Handle<Platform::Rigidbody> body;
  Handle<Platform::WheelCollider> WheelL, WheelR;
  float AntiRoll = 5000;  // N per unit of travel difference
  bool isOnGround = false;
  static void Describe(Platform::Fields<AntiRollBar>& f) {
    f("body", &AntiRollBar::body)("WheelL", &AntiRollBar::WheelL)("WheelR", &AntiRollBar::WheelR)(
        "AntiRoll", &AntiRollBar::AntiRoll);
  }
  void FixedUpdate(float dt) override;
  bool IsOnGround() const { return isOnGround; }
};

// The player's car: steers itself towards the next waypoint and drives while the finger is held.
class Car : public LevelItem {
 public:
  static constexpr float EMOJI_IDLE_TIME_MIN = 5;  // seconds
  static constexpr float EMOJI_IDLE_TIME_MAX = 7.5f;
  static constexpr float WAYPOINT_NEAR_DISTANCE = 1;
  bool isHit = false;
  Handle<Platform::WheelCollider> FrontLeftWheel, FrontRightWheel;
  float motorSpeed = 0, steerSpeed = 0;  // authored, not used by the logic
  float maxSpeed = 8;                    // units/s
  float rotateSpeed = 4;                 // radians/s per unit of steering
  float inputSteer = 0, inputTorque = 0;
  Handle<AntiRollBar> frontAntiRollBar, backAntiRollBar;
  bool isRunning = false;
  GameObject* cachedTransform = nullptr;
  Handle<Platform::Rigidbody> body;
  const std::vector<Vector3>* waypoints = nullptr;  // the level's
  int currentWaypoint = 0;
  float brakeForce = 0;  // authored, not used by the logic
  Vector3 centerOfMass;
  Handle<GameObject> engineSound;  // an object with an EngineSound
  bool isEngineOn = false;
  std::vector<Handle<GameObject>> runParticleSystems;
  Handle<Platform::Animator> bodyAnimator;
  Handle<GameObject> emojiRoot;
  Handle<GameObject> emoji;
  float emojiIdleTimer = 0, emojiIdleTime = 0;

  static void Describe(Platform::Fields<Car>& f) {
    f("FrontLeftWheel", &Car::FrontLeftWheel)("FrontRightWheel", &Car::FrontRightWheel)("motorSpeed", &Car::motorSpeed)(
        "steerSpeed", &Car::steerSpeed)("maxSpeed", &Car::maxSpeed)("rotateSpeed", &Car::rotateSpeed)(
        "frontAntiRollBar", &Car::frontAntiRollBar)("backAntiRollBar", &Car::backAntiRollBar)(
        "brakeForce", &Car::brakeForce)("centerOfMass", &Car::centerOfMass)("engineSound", &Car::engineSound)(
        "runParticleSystems", &Car::runParticleSystems)("bodyAnimator", &Car::bodyAnimator)("emojiRoot", &Car::emojiRoot);
  }
  void OnCreated() override;
  void BeginLevel() override;
  void EndLevel() override;
  void UpdateLevel(float dt) override;
  void FixedUpdateLevel(float dt) override;
  void OnCollisionEnter(const Platform::Collision& c) override;
  void StartEngine();
  void StopEngine();
  bool IsOnGround() const;
  // The heading of the route segment the car is on (degrees, atan2(x, z)); 0 before the first.
  float TargetDirection() const;

 private:
  void RestartIdleTimer();
};

// A passing car or train: runs along its lane at a steady speed until its travel limit.
class TrafficCar : public LevelItem {
 public:
  GameObject* cachedTransform = nullptr;
  bool isHit = false;
  float maxMoveDistance = 0, moveDistance = 0, speed = 0;
  Vector3 velocity;
  Handle<GameObject> emojiRoot;  // optional
  Handle<GameObject> emoji;
  Handle<Platform::Rigidbody> body;
  Vector3 spawnPosition;
  std::string templatePath;  // the pool it returns to
  bool pooled = false;       // idle in its pool

  static void Describe(Platform::Fields<TrafficCar>& f) { f("emojiRoot", &TrafficCar::emojiRoot); }
  void OnCreated() override;
  void BeginLevel() override;
  void EndLevel() override;
  void UpdateLevel(float dt) override;
  void FixedUpdateLevel(float dt) override;
  void OnCollisionEnter(const Platform::Collision& c) override;
  // Starts a run from `position` with `v` (units/s) for `maxDistance` units.
  void Launch(Vector3 position, Vector3 v, float maxDistance);
  // Hit: its own motion ends (Loosen) and it shows its anger once.
  void SetHit();
  // Gravity and every axis free: it falls and tumbles as a contact throws it.
  void Loosen();
};

// A straight lane traffic runs along, from its start point to its end point.
class CarLane : public LevelItem {
 public:
  Handle<GameObject> startPoint, endPoint;
  Vector3 startPos, endPos, trafficDir;
  float speed = 8, minGap = 10, maxGap = 20;  // units/s, units
  float spawnTimer = 0, length = 0;
  template <class C>
  static void DescribeLane(Platform::Fields<C>& f) {
    f("startPoint", &CarLane::startPoint)("endPoint", &CarLane::endPoint)("speed", &CarLane::speed)(
        "minGap", &CarLane::minGap)("maxGap", &CarLane::maxGap);
  }
  static void Describe(Platform::Fields<CarLane>& f) { DescribeLane(f); }
  void OnCreated() override { Setup(); }
  // Reads the points again; a content error for gaps that could never space cars.
  void Setup();
  void UpdateLevel(float dt) override;
  virtual void PreSpawn();
  virtual std::string GetTemplateGroupName() const { return "CarLane"; }
  virtual void SpawnTrafficCar(float timeOffset);
  int spawned = 0;  // cars this lane has spawned, for tests and the benchmark

 protected:
  float DrawGap() const;
};

class TrainLane : public CarLane {
 public:
  float delayTime = 0;  // seconds before the first train
  static void Describe(Platform::Fields<TrainLane>& f) {
    DescribeLane(f);
    f("delayTime", &TrainLane::delayTime);
  }
  void PreSpawn() override { spawnTimer = delayTime; }
  std::string GetTemplateGroupName() const override { return "TrainLane"; }
};

class GameCamera : public LevelItem {
 public:
  static constexpr float ROTATE_SMOOTH_TIME = 0.15f;  // seconds
  Handle<Car> car;
  GameObject* cachedTransform = nullptr;
  float direction = 0, rotateVel = 0;  // degrees, degrees/s
  Handle<Platform::Camera> viewCamera;
  static void Describe(Platform::Fields<GameCamera>& f) { f("viewCamera", &GameCamera::viewCamera); }
  void OnCreated() override { cachedTransform = GetGameObject(); }
  void BeginLevel() override;
  void LateUpdateLevel(float dt) override;
  void SetCar(Car* c) { car = c; }
};

// The finish line's trigger: the player's car entering it wins.
class FinishLine : public LevelItem {
 public:
  void OnTriggerEnter(Platform::Collider& other) override;
};

// A railway crossing's warning: a train entering its trigger sets the lights flashing.
class TrackAlarm : public Platform::Component {
 public:
  static constexpr float RING_TIME = 1;  // seconds the lights go on flashing after a train left
  Handle<Platform::Animator> alarmAnimator;
  float ringing = 0;  // seconds of flashing left
  static void Describe(Platform::Fields<TrackAlarm>& f) { f("alarmAnimator", &TrackAlarm::alarmAnimator); }
  void OnTriggerEnter(Platform::Collider& other) override;
  void OnTriggerStay(Platform::Collider& other) override;
  void Update(float dt) override;
  bool IsRinging() const { return ringing > 0; }
};

// Authoring: a curve of route points placed under the waypoint root.
class CurveWaypointPointGroup : public Platform::Component {
 public:
  float radius = 5, startAngle = 0, endAngle = 90;  // units, degrees
  int numPoints = 5;
  static void Describe(Platform::Fields<CurveWaypointPointGroup>& f) {
    f("radius", &CurveWaypointPointGroup::radius)("startAngle", &CurveWaypointPointGroup::startAngle)(
        "endAngle", &CurveWaypointPointGroup::endAngle)("numPoints", &CurveWaypointPointGroup::numPoints);
  }
  // Replaces the children with numPoints "Point" children on the arc.
  void Generate();
};

// Authoring: how a route's road was laid; no effect during play.
class RoadMaker : public Platform::Component {
 public:
  static constexpr float GROUND_OVERLAP = 0.01f;
  struct SegmentInfo {
    Platform::TemplateRef templateRef;
    float length = 0, angle = 0;
    int count = 0;
    static void Describe(Platform::Fields<SegmentInfo>& f) {
      f("template", &SegmentInfo::templateRef)("length", &SegmentInfo::length)("angle", &SegmentInfo::angle)(
          "count", &SegmentInfo::count);
    }
  };
  float groundOffsetY = 0, groundEndPadding = 0;
  Platform::TemplateRef groundTemplate;
  std::vector<SegmentInfo> segmentInfos;
  Handle<GameObject> roadRoot, groundRoot;
  static void Describe(Platform::Fields<RoadMaker>& f) {
    f("groundOffsetY", &RoadMaker::groundOffsetY)("groundEndPadding", &RoadMaker::groundEndPadding)(
        "groundTemplate", &RoadMaker::groundTemplate)("segmentInfos", &RoadMaker::segmentInfos)(
        "roadRoot", &RoadMaker::roadRoot)("groundRoot", &RoadMaker::groundRoot);
  }
};

class Level : public Base::LevelGeneric<Level, LevelItem> {
 public:
  enum class State { RUN = 0, WAIT_LOSE = 1, LOSE = 2 };
  static constexpr float LOSE_WAIT_TIME = 1.5f;  // seconds from a crash to the loss

  std::vector<Base::CarGroupEntry> carGroup;
  Handle<Car> car;
  Handle<GameObject> startPos;
  Handle<GameCamera> gameCamera;
  State state = State::RUN;
  float loseTimer = 0;
  bool isPressing = false;
  Handle<GameObject> waypointRoot;
  Handle<GameObject> endPoint;
  std::vector<Vector3> waypoints;
  float endLength = 0, totalLength = 0;
  std::vector<float> accumLengths;
  float curProgress = 0;
  Platform::TemplateRef explosionTemplate;
  Base::SoundLoop ambienceSound;
  Platform::TemplateRef emojiTemplate;
  Route::LevelText route;  // as read from the level text
  std::vector<Handle<CarLane>> lanes;
  std::vector<Handle<TrackAlarm>> alarms;
  bool reported = false;  // the win or loss went to the game
  int trafficInstantiated = 0;  // traffic cars made from templates (the rest came from the pools)

  static void Describe(Platform::Fields<Level>& f) {
    DescribeLevel(f);
    f("carGroup", &Level::carGroup)("startPos", &Level::startPos)("gameCamera", &Level::gameCamera)(
        "waypointRoot", &Level::waypointRoot)("endPoint", &Level::endPoint)(
        "explosionTemplate", &Level::explosionTemplate)("emojiTemplate", &Level::emojiTemplate);
  }
  void OnCreated() override;
  void LoadData(const std::vector<std::string>& words, int numTokens) override;
  void BeginLevel(bool isRefresh) override;
  void EndLevel(bool isRefresh) override;
  void UpdateLevel(float dt) override;
  void ProcessPointerDown(Platform::PointerEventData& e) override;
  void ProcessPointerUp(Platform::PointerEventData& e) override;

  const std::vector<Vector3>& GetWaypoints() const { return waypoints; }
  void CreateCarEmoji(Car& c);
  void CreateTrafficCarEmoji(TrafficCar& c);
  void NotifyFinish();
  void SpawnExplosion(Vector3 position);
  bool IsPressing() const { return isPressing; }
  void NotifyHit();
  TrafficCar* SpawnTrafficCar(const std::string& groupName, Vector3 position, Vector3 velocity, float maxDistance);
  // A car at the end of its travel goes back to its pool, to be reused by the next spawn.
  void ReturnTrafficCar(TrafficCar& c);
  Platform::Camera* ViewCamera() const;

 private:
  void BuildRoute();
  // The route's points as objects under waypointRoot (arcs as curve groups), read back in order.
  void LayWaypoints();
  void PlanPoolWarmUp();
  TrafficCar* MakeTrafficCar(const std::string& path);
  std::map<std::string, std::vector<Handle<TrafficCar>>> pools;  // idle cars by template path
  std::map<std::string, int> made;                                // cars made by template path
  std::vector<std::string> warmUp;  // templates still to fill the pools with, one a frame
};

void RegisterComponents();
void RegisterBot();
void RegisterLevelTools();

}  // namespace TrafficRun
