#pragma once
// RoadTurn: queues of cars wait in side roads (turn lanes) beside a busy main road whose traffic
// comes in groups. Each tap sends the front car of the current queue through a quarter turn into
// the main road while the rest of the queue moves up one place. A sent car that touches another
// car loses the level after a short wait; emptying every queue wins it. With several turn lanes
// the camera glides from one to the next.
#include <string>
#include <vector>

#include "core/game/Game.h"
#include "core/level/Level.h"
#include "minigames/RoadTurn/model/Junction.h"
#include "platform/engine/Physics.h"

class Emoji;

namespace RoadTurn {

using Platform::Handle;
using Platform::Vector3;

class Level;
class LevelItem : public Base::LevelItemGeneric<Level, LevelItem> {};
class TurnLane;

class Car : public LevelItem {
 public:
  enum class State { IDLE = 0, RUN = 1, TURN = 2, ADVANCE = 3, HIT = 4 };
  static constexpr float EMOJI_IDLE_TIME_MIN = 5;  // seconds
  static constexpr float EMOJI_IDLE_TIME_MAX = 7.5f;
  static constexpr float HIT_FORCE = 200;
  static constexpr float HIT_UP_VELOCITY = 3.5f;

  Handle<Platform::BoxCollider> boxCollider;
  float length = 0;  // the larger of the collider's x and z sizes
  float velZ = 0, endZ = 0;
  Vector3 advanceVel, advanceStartPos;
  Model::Turn turn;  // velRot, turnRadius, turnPivot, turnCenter and the angles of the turn
  float moveTimer = 0, moveTime = 0;  // seconds
  Handle<TurnLane> turnLane;
  Platform::GameObject* cachedTransform = nullptr;
  Handle<Platform::Rigidbody> body;
  State state = State::IDLE;
  Handle<Platform::GameObject> emoji;
  Handle<Platform::GameObject> emojiRoot;
  float emojiIdleTimer = 0, emojiIdleTime = 0;
  bool sentByPlayer = false;  // a tap sent it from a queue

  static void Describe(Platform::Fields<Car>& f) {
    f("boxCollider", &Car::boxCollider)("emojiRoot", &Car::emojiRoot);
  }
  void OnCreated() override;
  void BeginLevel() override;
  void EndLevel() override;
  void UpdateLevel(float dt) override;
  void OnCollisionEnter(const Platform::Collision& c) override;

  float GetLength() const { return length; }
  void Run(float carVelZ, float carEndZ);
  void SetTurnLane(TurnLane* lane) { turnLane = lane; }
  // Moves `distance` along x at `velX` units/s, then waits again.
  void Advance(float distance, float velX, TurnLane* lane);
  // The quarter turn into `lane`'s road lane at `speed` degrees/s (see Model::SetupTurn).
  void Turn(float right, float back, float turnOffset, float a, float speed, TurnLane* lane);
  Emoji* GetEmoji() const;

 private:
  void ShowFace(int face);
  void NewIdleTime();
};

// A lane of the main road: it starts full and keeps spawning cars in groups.
class RoadLane : public LevelItem {
 public:
  Handle<Platform::GameObject> spawnPoint, endPoint;
  Vector3 spawnPosition;
  int spawnDirection = 1;  // +1: the cars drive towards +z
  float speed = 8, carGap = 2;  // units/s; units between two cars of a group
  int minBlockCount = 1, maxBlockCount = 3;
  float minBlockGap = 6, maxBlockGap = 12;  // extra units after a group
  int curBlockCount = 0;
  float spawnTimer = 0;  // seconds
  float width = 3;
  float endZ = 0;

  static void Describe(Platform::Fields<RoadLane>& f) {
    f("spawnPoint", &RoadLane::spawnPoint)("endPoint", &RoadLane::endPoint)("speed", &RoadLane::speed)(
        "carGap", &RoadLane::carGap)("minBlockCount", &RoadLane::minBlockCount)("maxBlockCount", &RoadLane::maxBlockCount)(
        "minBlockGap", &RoadLane::minBlockGap)("maxBlockGap", &RoadLane::maxBlockGap)("width", &RoadLane::width);
  }
  void OnCreated() override;
  void BeginLevel() override;
  void UpdateLevel(float dt) override;
  int GetDirection() const { return spawnDirection; }
  float GetVelZ() const { return speed * static_cast<float>(spawnDirection); }
  float GetEndZ() const { return endZ; }

 private:
  void SpawnCar(float timeOffset);
  void NewBlockCount();
};

// A queue of waiting cars in a side road.
class TurnLane : public LevelItem {
 public:
  float turnPointOffset = 1;  // from the turn point back to the front car's middle
  Handle<Platform::GameObject> turnPoint, cameraPoint;
  Vector3 lineVector;     // the queue's direction, opposite to the turn point's forward
  int lineDirection = 1;  // +1 when lineVector.x > 0
  Handle<RoadLane> roadLane;
  int numCars = 0;
  float turnSpeed = 120;  // degrees per second
  float width = 3;
  std::vector<Handle<Car>> waitingCars;  // front first
  bool isTurning = false;
  int turningCount = 0;
  Vector3 turnPosition;
  float carGap = 1;

  static void Describe(Platform::Fields<TurnLane>& f) {
    f("turnPointOffset", &TurnLane::turnPointOffset)("turnPoint", &TurnLane::turnPoint)(
        "cameraPoint", &TurnLane::cameraPoint)("roadLane", &TurnLane::roadLane)("turnSpeed", &TurnLane::turnSpeed)(
        "width", &TurnLane::width)("carGap", &TurnLane::carGap);
  }
  void OnCreated() override;
  void Init();
  void Run();
  void FinishTurnAction(Car* car);
  bool HasEnded() const { return !isTurning && numCars <= 0; }
  int GetDirection() const { return lineDirection; }
  void SetNumCars(int n) { numCars = n; }
  int GetNumCars() const { return numCars; }
  Vector3 GetCameraPosition() const;
};

class GameCamera : public LevelItem {
 public:
  Handle<Platform::Camera> viewCamera;
  Platform::GameObject* cachedTransform = nullptr;
  bool isMoving = false;
  Vector3 targetPos;
  float moveSpeed = 20;  // units/s

  static void Describe(Platform::Fields<GameCamera>& f) {
    f("viewCamera", &GameCamera::viewCamera)("moveSpeed", &GameCamera::moveSpeed);
  }
  void OnCreated() override;
  void UpdateLevel(float dt) override;
  void SetPos(Vector3 p);
  void SetTargetPos(Vector3 p);
  bool IsMoving() const { return isMoving; }
};

class Level : public Base::LevelGeneric<Level, LevelItem> {
 public:
  enum class State { WAIT = 0, MOVE = 1, WAIT_LOSE = 2, WAIT_WIN = 3 };

  Handle<GameCamera> gameCamera;
  float endTime = 1.5f;  // seconds from the end of play to the report
  std::vector<std::string> carLaneNames, carTurnNames;
  std::vector<Handle<TurnLane>> turnLanes;  // in visiting order
  int turnLaneIndex = 0;
  int numTurnLands = 0;  // turn lanes in play
  int curTurn = 0, totalTurn = 0;
  Platform::TemplateRef explosionTemplate;
  State state = State::WAIT;
  Base::SoundLoop ambienceSound;
  Platform::TemplateRef emojiTemplate;
  bool reported = false;

  static void Describe(Platform::Fields<Level>& f) {
    DescribeLevel(f);
    f("gameCamera", &Level::gameCamera)("endTime", &Level::endTime)("carLaneNames", &Level::carLaneNames)(
        "carTurnNames", &Level::carTurnNames)("turnLanes", &Level::turnLanes)(
        "explosionTemplate", &Level::explosionTemplate)("emojiTemplate", &Level::emojiTemplate);
  }
  void OnCreated() override;
  void LoadData(const std::vector<std::string>& words, int numTokens) override;
  void BeginLevel(bool isRefresh) override;
  void EndLevel(bool isRefresh) override;
  void UpdateLevel(float dt) override;
  void ProcessPointerDown(Platform::PointerEventData& e) override;

  Platform::GameObject* CreateCarEmoji(Car& car);
  void NotifyHit();
  void NotifyFinishTurn();
  bool IsRunning() const { return state == State::WAIT || state == State::MOVE; }
  void SpawnExplosion(Vector3 position);
  Car* SpawnRunCar(Vector3 position, int direction, float speed, float carEndZ);
  Car* SpawnWaitCar(Vector3 position, int direction);
  TurnLane* CurrentTurnLane() const;
  Platform::Camera* ViewCamera() const;

 private:
  void ShowProgress();
};

void RegisterComponents();
void RegisterBot();
void RegisterLevelTools();

}  // namespace RoadTurn
