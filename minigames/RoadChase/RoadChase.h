#pragma once
// RoadChase: the player's car drives by itself down an endless road. Chasers come out of side
// roads behind it and follow; one that stays close grows an angry face and may attack. The car
// picks up banana peels that swing behind it, and a tap drops the peel: a chaser that runs over
// it is wrecked. Wrecking the level's number of chasers wins; a chaser touching the car loses.
#include <string>
#include <vector>

#include "core/game/Game.h"
#include "core/level/Level.h"
#include "minigames/RoadChase/model/Chase.h"
#include "platform/engine/Components.h"
#include "platform/engine/Physics.h"

namespace RoadChase {

using Platform::Color;
using Platform::GameObject;
using Platform::Handle;
using Platform::Vector3;

class Level;
class LevelItem : public Base::LevelItemGeneric<Level, LevelItem> {};

// Steers a car's body towards a world point: forward speed by how straight ahead the point
// lies, a yaw rate by how far to the side (rotateSpeed in degrees a second), no roll.
void SteerTowards(Platform::Rigidbody& body, const GameObject& car, Vector3 target, float speed, float rotateSpeed);

// One step of the held peel's swing: x moves by speed × direction × t and bounces off ±range
// (as often as the step passes a bound); the direction flips with each bounce. Returns the new x.
float SwingStep(float x, int& direction, float range, float speed, float t);

// ---- road ----

// A side road a chaser drives out of: from its start point to the turn point on the main road.
class TurnRoad : public Platform::Component {
 public:
  float MIN_SPAWN_Z = Model::MIN_SPAWN_Z;
  float MAX_SPAWN_Z = Model::MAX_SPAWN_Z;
  Handle<GameObject> startPoint, turnPoint;
  static void Describe(Platform::Fields<TurnRoad>& f) {
    f("startPoint", &TurnRoad::startPoint)("turnPoint", &TurnRoad::turnPoint);
  }
  // The player at z is between MIN_SPAWN_Z and MAX_SPAWN_Z past the junction.
  bool CanSpawn(float z) const;
};

// A piece of road with its side roads; the level moves it from the back of the road to the front.
class Segment : public Platform::Component {
 public:
  std::vector<Handle<TurnRoad>> turnRoads;
  float length = 40;
  float z = 0;  // start z, read from the object when created
  static void Describe(Platform::Fields<Segment>& f) {
    f("turnRoads", &Segment::turnRoads)("length", &Segment::length);
  }
  void OnCreated() override;
  float GetStartZ() const { return z; }
  float GetEndZ() const { return z + length; }
  void SetZ(float value);
  // The last of its turn roads (from the end of the list) that CanSpawn(z), or null.
  TurnRoad* GetTurnRoad(float playerZ) const;
};

// ---- the player's car and its peels ----

class BananaPeel;

class Car : public LevelItem {
 public:
  static constexpr float RUN_TARGET_OFFSET = 15;
  float bananaPeelCooldown = 1.5f;  // seconds to get a new peel
  float bananaPeelTimer = 0;
  float bananaPeelDummyXRange = 1.5f;  // half width of the swing, units
  float bananaPeelDummyXSpeed = 3;     // units per second
  float bananaPeelDummyX = 0;
  int bananaPeelDummyXDir = 1;
  Handle<Platform::Rigidbody> body;
  GameObject* cachedTransform = nullptr;
  Handle<GameObject> engineSound;  // an object with an EngineSound
  float speed = 14;                // units per second
  float rotateSpeed = 90;          // degrees per second
  Handle<GameObject> bananaPeelDummy;
  Handle<BananaPeel> curBananaPeel;

  static void Describe(Platform::Fields<Car>& f) {
    f("bananaPeelCooldown", &Car::bananaPeelCooldown)("bananaPeelDummyXRange", &Car::bananaPeelDummyXRange)(
        "bananaPeelDummyXSpeed", &Car::bananaPeelDummyXSpeed)("engineSound", &Car::engineSound)("speed", &Car::speed)(
        "rotateSpeed", &Car::rotateSpeed)("bananaPeelDummy", &Car::bananaPeelDummy);
  }
  void OnCreated() override;
  void BeginLevel() override;
  void EndLevel() override;
  void UpdateLevel(float dt) override;
  void FixedUpdateLevel(float dt) override;
  // A chaser reached the car: the engine falls silent.
  void NotifyHit();
  Vector3 GetPosition() const;
  // Drops the held peel (a tap).
  void ReleaseBanana();
  bool HasBananaPeel() const;

 private:
  Services::IEngineSound* EngineLoop() const;
};

class BananaPeel : public LevelItem {
 public:
  enum class State { IDLE = 0, RUN = 1, STOP = 2 };
  State state = State::IDLE;
  float speed = 10;  // units per second backwards once dropped
  Handle<GameObject> parent;
  Handle<Platform::Rigidbody> body;
  static void Describe(Platform::Fields<BananaPeel>& f) { f("speed", &BananaPeel::speed); }
  void OnCreated() override;
  void BeginLevel() override;
  void UpdateLevel(float dt) override;
  void OnCollisionEnter(const Platform::Collision& c) override;
  // Drops it if it is still held.
  void Release();
  void SetState(State s);

 private:
  void SetCollisions(bool on);
};

// ---- chasers ----

class ChaseCar : public LevelItem {
 public:
  enum class State { IDLE = 0, TURN = 1, CHASE = 2, HIT = 3, DIE = 4 };
  static constexpr float WHEEL_ROTATE_SCALE = 50;
  static constexpr float RUN_TARGET_OFFSET = 15;
  static constexpr float TURN_NEAR_DISTANCE = 1;
  static constexpr float SLOW_DISTANCE_OFFSET = 10;
  static constexpr float ANGRY_ALPHA_SPEED = 1;
  static constexpr float DEAD_UNSPAWN_TIME = 3;
  // A chaser that has not come near its turn point after this many seconds (its turn is too
  // wide for the point, so it circles it, or the point is out of reach) joins the chase from
  // where it is: a new chaser waits for every other one to chase, so it would hold them back.
  static constexpr float TURN_MAX_TIME = 2;

  std::vector<Handle<GameObject>> wheels;
  bool attackable = true;
  State state = State::IDLE;
  Vector3 turnPosition;
  Handle<Platform::Rigidbody> body;
  GameObject* cachedTransform = nullptr;
  float maxSpeed = 30, rotateSpeed = 240;
  float targetSpeed = 0, speed = 0, runX = 0, brakeDistance = 0, slowDistance = 0;
  float accel = 20, deaccel = 40;
  Handle<GameObject> angryFace;
  Handle<Platform::MeshRenderer> angryMaterial;
  float angryStartSize = 0.6f, angryEndSize = 1.4f;
  Color angryStartColor{1, 0.8f, 0.2f, 1}, angryEndColor{1, 0.1f, 0.1f, 1};
  bool isAngry = false, shouldAngry = false;
  float angryAlpha = 0;
  Color angryColor;
  float angryTime = 2, angryTimer = 0, deadTimer = 0;
  float turnTimer = 0;
  Handle<Car> car;

  static void Describe(Platform::Fields<ChaseCar>& f) {
    f("wheels", &ChaseCar::wheels)("maxSpeed", &ChaseCar::maxSpeed)("rotateSpeed", &ChaseCar::rotateSpeed)(
        "accel", &ChaseCar::accel)("deaccel", &ChaseCar::deaccel)("angryFace", &ChaseCar::angryFace)(
        "angryStartSize", &ChaseCar::angryStartSize)("angryEndSize", &ChaseCar::angryEndSize)(
        "angryStartColor", &ChaseCar::angryStartColor)("angryEndColor", &ChaseCar::angryEndColor);
  }
  void OnCreated() override;
  void BeginLevel() override;
  void UpdateLevel(float dt) override;
  void FixedUpdateLevel(float dt) override;
  void OnCollisionEnter(const Platform::Collision& c) override;

  void SetAngryTime(float t) { angryTime = t; }
  void SetAttackable(bool a) { attackable = a; }
  void Setup(const GameObject& startPoint, const GameObject& turnPoint, float chaseDistance, float x);
  // Wrecked by a peel at a world point: thrown up and forward, spinning.
  void Hit(Vector3 hitPosition);
  // Wrecked without a push.
  void Hit();
  bool IsDead() const { return state == State::DIE; }
  bool IsRunning() const { return state == State::TURN || state == State::CHASE; }
  bool IsChasing() const { return state == State::CHASE; }
  Vector3 GetPosition() const;
  void SetState(State s);

 private:
  void UpdateAnger(float dt);
  void ShowAngryColor(Color c, float alpha);
};

// ---- camera ----

// Each frame it takes the player's car's place on the road (its own height stays).
class GameCamera : public LevelItem {
 public:
  GameObject* cachedTransform = nullptr;
  Handle<Car> car;
  void OnCreated() override;
  void LateUpdateLevel(float dt) override;
};

// ---- level ----

class Level : public Base::LevelGeneric<Level, LevelItem> {
 public:
  static constexpr float UNSPAWN_SEGMENT_OFFSET = 200;
  static constexpr float UNSPAWN_BANANA_OFFSET = 150;

  // One chaser slot: the x it keeps while following and the distance behind the car it brakes at.
  struct ChaseInfo {
    float runX = 0;
    float chaseDistance = 8;
    static void Describe(Platform::Fields<ChaseInfo>& f) {
      f("runX", &ChaseInfo::runX)("chaseDistance", &ChaseInfo::chaseDistance);
    }
  };

  std::vector<ChaseInfo> chaseInfos;
  Handle<GameObject> chaseCarRoot;
  std::vector<Handle<ChaseCar>> chaseCars;  // one slot per chaseInfos entry
  int numChaseCars = 0;
  int numActiveChaseCars = 0;
  bool chaseCarAttackable = false;
  Handle<GameCamera> gameCamera;
  Handle<GameObject> startPos;
  std::vector<std::string> carNames, chaseCarNames;
  Handle<Car> car;
  std::vector<Handle<Segment>> segments;
  float lastZ = 0;
  Platform::TemplateRef bananaPeelTemplate;
  Handle<GameObject> bananaPeelRoot;
  float spawnChaseCarDelay = 1.5f;
  float spawnChaseCarTimer = 0;
  int numHitTargets = 1;
  int curHitTargets = 0;
  float chaseAngryTime = 2;
  float winTime = 1;
  float winTimer = 0;
  bool isWinning = false;
  float activeTime = 0.5f;
  float activeTimer = 0;
  bool isActive = false;
  Base::SoundLoop ambienceSound;
  bool reported = false;  // the win or the loss went to the game

  static void Describe(Platform::Fields<Level>& f) {
    DescribeLevel(f);
    f("chaseInfos", &Level::chaseInfos)("chaseCarRoot", &Level::chaseCarRoot)("gameCamera", &Level::gameCamera)(
        "startPos", &Level::startPos)("carNames", &Level::carNames)("chaseCarNames", &Level::chaseCarNames)(
        "segments", &Level::segments)("bananaPeelTemplate", &Level::bananaPeelTemplate)(
        "bananaPeelRoot", &Level::bananaPeelRoot)("spawnChaseCarDelay", &Level::spawnChaseCarDelay)(
        "winTime", &Level::winTime)("activeTime", &Level::activeTime);
  }
  void OnCreated() override;
  void LoadData(const std::vector<std::string>& words, int numTokens) override;
  void BeginLevel(bool isRefresh) override;
  void EndLevel(bool isRefresh) override;
  void UpdateLevel(float dt) override;
  void ProcessPointerDown(Platform::PointerEventData& e) override;

  Car* GetCar() const { return car.Get(); }
  // z lies further behind the player's car than UNSPAWN_BANANA_OFFSET.
  bool CheckUnspawn(float z) const;
  BananaPeel* SpawnBananaPeel(GameObject* root);
  bool IsActive() const { return isActive; }
  void NotifyHitTarget();
  void SetBananaPeelProgress(float v);
  void RemoveChaseCar(ChaseCar* chaseCar);
  // A chaser touched the player's car: the loss, reported once.
  void NotifyLose();

 private:
  void RecycleSegments(float playerZ);
  void SpawnChaseCars(float dt, float playerZ);
  bool AllChasing() const;
  Game* HostGame() const;
};

void RegisterComponents();
void RegisterBot();
void RegisterLevelTools();

}  // namespace RoadChase
