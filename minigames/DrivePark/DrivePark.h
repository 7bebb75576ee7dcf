#pragma once
// DrivePark: the player's car drives itself down a street lined with parked cars. Each road
// block has one free gap on one side, marked by an arrow; holding a finger starts a handbrake
// drift that slides the car sideways into the gap while it spins half a turn, and letting go
// early cancels it. A car that stops clear of every no-parking cell is parked and the next one
// comes; touching a car or stopping on a no-parking cell loses, parking every car wins.
#include <string>
#include <vector>

#include "core/game/Game.h"
#include "core/level/Level.h"
#include "minigames/DrivePark/model/Park.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Effects.h"
#include "platform/engine/Physics.h"

class Emoji;

namespace DrivePark {

using Platform::Handle;
using Platform::Vector3;

class Level;
class Car;
class LevelItem : public Base::LevelItemGeneric<Level, LevelItem> {};

// ---- street ----

// A stretch of street laid end to end with the others under the level's block root.
class Block : public LevelItem {
 public:
  float length = 20;  // world units along +z
  static void Describe(Platform::Fields<Block>& f) { f("length", &Block::length); }
  virtual void Setup() {}
  virtual void ShowEnd() {}
};

class ParkingCar;

// A block of cells on both kerbs: parked cars and no-parking markings everywhere but one gap.
class RoadBlock : public Block {
 public:
  Platform::TemplateRef noParkingCellTemplate, parkingCellTemplate;
  Handle<Platform::GameObject> cellRoot, parkingCarRoot;
  float cellOffset = 4, cellLength = 3;  // z of the first cell, cell size along the street
  int numCellPerSide = 6;
  float width = 9;  // kerb to kerb
  float parkingCarSideDistance = 2.4f;
  std::vector<Handle<Platform::GameObject>> noParkingCells, parkingCells;
  std::vector<Handle<ParkingCar>> parkingCars;
  Handle<Platform::GameObject> turnArrow;
  int parkSide = 0;  // 0 left (-x), 1 right (+x)

  static void Describe(Platform::Fields<RoadBlock>& f) {
    f("length", &Block::length)("noParkingCellTemplate", &RoadBlock::noParkingCellTemplate)(
        "parkingCellTemplate", &RoadBlock::parkingCellTemplate)("cellRoot", &RoadBlock::cellRoot)(
        "parkingCarRoot", &RoadBlock::parkingCarRoot)("cellOffset", &RoadBlock::cellOffset)(
        "cellLength", &RoadBlock::cellLength)("numCellPerSide", &RoadBlock::numCellPerSide)("width", &RoadBlock::width)(
        "parkingCarSideDistance", &RoadBlock::parkingCarSideDistance)("turnArrow", &RoadBlock::turnArrow);
  }
  void Setup() override;
  void ShowEnd() override;
  int GetParkSide() const { return parkSide; }
  Vector3 GetNoParkingCellPosition(int side, int index) const;  // local to the block
  Platform::Quaternion GetNoParkingCellRotation(int side) const;
  Vector3 GetParkingCarPosition(int side, int index) const;  // local to the block
  // The street geometry of this block with `car`'s handling, for the drift maths.
  Park::Street StreetOf(const Car& car) const;

 private:
  void ClearCells();
};

class NoParkingDetector;

// ---- cars ----

// Lays skid marks behind one wheel while active and the wheel is on the ground.
class TrailEmitter : public Platform::Component {
 public:
  std::vector<Handle<Platform::GameObject>> trails;  // marks still showing, the newest last
  bool isActive = false;
  float width = 0.22f;     // world units
  float decayTime = 2.5f;  // seconds until a point has faded out
  Platform::Color material{0.1f, 0.1f, 0.1f, 0.75f};
  float roughness = 0;     // sideways jitter of the mark, world units
  bool trailing = false;   // a mark is being laid now
  Handle<Platform::GameObject> parent;  // where marks are kept (they stay where they were laid)
  Vector3 offset{0, 0.02f, 0};          // from the wheel's ground contact
  Handle<Platform::WheelCollider> wheel;
  static void Describe(Platform::Fields<TrailEmitter>& f) {
    f("isActive", &TrailEmitter::isActive)("width", &TrailEmitter::width)("decayTime", &TrailEmitter::decayTime)(
        "material", &TrailEmitter::material)("roughness", &TrailEmitter::roughness)("offset", &TrailEmitter::offset)(
        "wheel", &TrailEmitter::wheel);
  }
  void LateUpdate(float dt) override;
  void OnDestroy() override;

 private:
  void StartMark();
  void FinishMark();
};

class Car : public LevelItem {
 public:
  enum class State { RUN = 0, DRIFT = 1, END = 2, FAILED = 3 };
  static constexpr float RUN_TARGET_OFFSET = 1;
  static constexpr float DRIFT_RECOVER_TIME = 0.15f;  // seconds
  static constexpr float DRIFT_CHECK_TIME = 0.35f;    // seconds
  static constexpr float DRIFT_TARGET_DISTANCE = 0.05f;
  static constexpr float DRIF_SOUND_LERP_SPEED = 2;

  Handle<Platform::GameObject> emojiRoot;
  Handle<Platform::GameObject> emoji;
  float maxSpeed = 9, rotateSpeed = 90;  // units/s, degrees/s
  Vector3 driftOffset{3.3f, 0, 2.5f};   // where a drift ends, from the car on the centre line
  Vector3 driftTargetPos;
  float driftSpeed = 0;
  float driftRotateSpeed = 300;  // degrees per second
  float jumpSpeed = 8;
  Platform::GameObject* cachedTransform = nullptr;
  Handle<Platform::Rigidbody> body;
  Vector3 centerOfMass{0, -0.2f, 0};
  State state = State::RUN;
  int parkSide = 0;
  float driftTime = 0;
  std::vector<Handle<NoParkingDetector>> noParkingZones;
  Handle<Platform::AudioSource> driftSound;
  Handle<Platform::GameObject> engineSound;  // an object with an EngineSound
  std::vector<Handle<TrailEmitter>> trailEmitters;
  std::vector<Handle<Platform::WheelCollider>> allWheels;
  std::vector<Handle<Platform::GameObject>> allWheelDisplays;
  Vector3 size{1.1f, 0.7f, 2.2f};  // the body's footprint (width, height, length)

  static void Describe(Platform::Fields<Car>& f) {
    f("emojiRoot", &Car::emojiRoot)("maxSpeed", &Car::maxSpeed)("rotateSpeed", &Car::rotateSpeed)(
        "driftOffset", &Car::driftOffset)("driftRotateSpeed", &Car::driftRotateSpeed)("jumpSpeed", &Car::jumpSpeed)(
        "centerOfMass", &Car::centerOfMass)("driftSound", &Car::driftSound)("engineSound", &Car::engineSound)(
        "trailEmitters", &Car::trailEmitters)("allWheels", &Car::allWheels)("allWheelDisplays", &Car::allWheelDisplays)(
        "size", &Car::size);
  }
  void OnCreated() override;
  void BeginLevel() override;
  void EndLevel() override;
  void UpdateLevel(float dt) override;
  void FixedUpdateLevel(float dt) override;
  void OnCollisionEnter(const Platform::Collision& c) override;

  void EnterNoParkingZone(NoParkingDetector* zone);
  void ExitNoParkingZone(NoParkingDetector* zone);
  bool IsInNoParkingZone() const;
  void SetParkSide(int side) { parkSide = side; }
  int GetParkSide() const { return parkSide; }
  Vector3 GetPosition() const { return cachedTransform->GetPosition(); }
  void SetState(State s);
  // Not used by the game flow: a hop with an explosion.
  void Jump();

 private:
  void UpdateDriftSound(float dt);
  void ShowFace(int face);
  void SetTrails(bool active);
};

class ParkingCar : public LevelItem {
 public:
  Handle<Platform::GameObject> emojiRoot;
  Handle<Platform::GameObject> emoji;
  bool hasHit = false;
  static void Describe(Platform::Fields<ParkingCar>& f) { f("emojiRoot", &ParkingCar::emojiRoot); }
  void BeginLevel() override;
  void EndLevel() override;
  void OnCollisionEnter(const Platform::Collision& c) override;
};

// On each no-parking cell: knows the player's car standing on it. It keeps a handle, so a car
// destroyed on the cell is never reached again, and the physics reports the car leaving then.
class NoParkingDetector : public Platform::Component {
 public:
  Handle<Block> block;
  Handle<Car> currentCar;
  static void Describe(Platform::Fields<NoParkingDetector>& f) { f("block", &NoParkingDetector::block); }
  void OnTriggerEnter(Platform::Collider& other) override;
  void OnTriggerExit(Platform::Collider& other) override;
  void OnDestroy() override;
};

// On each road block: tells a player's car entering it which side the block's gap is on.
class CarDetector : public Platform::Component {
 public:
  Handle<RoadBlock> roadBlock;
  static void Describe(Platform::Fields<CarDetector>& f) { f("roadBlock", &CarDetector::roadBlock); }
  void OnTriggerEnter(Platform::Collider& other) override;
};

// The view: follows the current car along the street and never moves back.
class GameCamera : public LevelItem {
 public:
  Handle<Platform::Camera> viewCamera;
  Platform::GameObject* cachedTransform = nullptr;
  static void Describe(Platform::Fields<GameCamera>& f) { f("viewCamera", &GameCamera::viewCamera); }
  void OnCreated() override;
  void UpdateLevel(float dt) override;
};

// ---- level ----

class Level : public Base::LevelGeneric<Level, LevelItem> {
 public:
  enum class State { RUN = 0, WAIT_CAR = 1, WAIT_LOSE = 2, LOSE = 3, WAIT_WIN = 4, WIN = 5 };
  static constexpr float LOSE_TIME = 1, WIN_TIME = 1, CAR_WAIT_TIME = 0.5f;  // seconds
  static constexpr float CAR_SPAWN_OFFSET = 10, CAR_UNSPAWN_OFFSET = 10, BLOCK_UNSPAWN_OFFSET = 20;

  Handle<GameCamera> gameCamera;
  std::vector<std::string> parkingCarNames, carNames;
  Handle<Platform::GameObject> blockRoot;
  Handle<Car> car;
  std::vector<Handle<Block>> blocks;
  float lastZ = 0;
  bool isPressing = false;
  float timer = 0;
  State state = State::RUN;
  int numCars = 0;
  std::vector<int> parkGaps;
  int carId = 0;
  Platform::TemplateRef explosionTemplate;
  Base::SoundLoop ambienceSound;
  Platform::TemplateRef emojiTemplate;

  static void Describe(Platform::Fields<Level>& f) {
    DescribeLevel(f);
    f("gameCamera", &Level::gameCamera)("parkingCarNames", &Level::parkingCarNames)("carNames", &Level::carNames)(
        "blockRoot", &Level::blockRoot)("explosionTemplate", &Level::explosionTemplate)(
        "emojiTemplate", &Level::emojiTemplate);
  }
  void OnCreated() override;
  void LoadData(const std::vector<std::string>& words, int numTokens) override;
  void BeginLevel(bool isRefresh) override;
  void EndLevel(bool isRefresh) override;
  void UpdateLevel(float dt) override;
  void ProcessPointerDown(Platform::PointerEventData& e) override;
  void ProcessPointerUp(Platform::PointerEventData& e) override;

  Platform::GameObject* CreateParkingCarEmoji(ParkingCar& c);
  Platform::GameObject* CreateCarEmoji(Car& c);
  Car* GetCar() const { return car.Get(); }
  bool IsPressing() const { return isPressing; }
  void ShowEnd();
  void SpawnExplosion(Vector3 position);
  void NotifyLose();
  void NotifyPark();
  void CheckUnspawnCar(Car& c);
  int GetParkGap() const;
  Car* SpawnPlayerCar(Vector3 position);
  ParkingCar* SpawnParkingCar(Platform::GameObject* root, Vector3 localPosition);
  Platform::Camera* ViewCamera() const;
  float CameraZ() const;

 private:
  Platform::GameObject* CreateAttachment(Platform::GameObject* root);
  void RecycleBlocks();
};

void RegisterComponents();
void RegisterBot();
void RegisterLevelTools();

}  // namespace DrivePark
