#pragma once
// CarHill: a one-button ride over endless hills. The car runs forward by itself over terrain
// patches that move from behind it to the front; holding the finger accelerates it on the ground
// and dives it in the air. Landing hard while pressing on a boost zone adds speed; pressing on a
// drag zone, or not pressing elsewhere, throws the speed back to the minimum. The distance
// covered, weighted by the car's height, fills the progress bar; the target distance wins.
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "core/game/Game.h"
#include "core/level/Level.h"
#include "core/level/OneButtonLevel.h"
#include "minigames/CarHill/model/Hill.h"
#include "platform/engine/Layers.h"
#include "platform/engine/Physics.h"

class Emoji;

namespace CarHill {

using Platform::Handle;
using Platform::Vector2;
using Platform::Vector3;

class Level;
class LevelItem : public Base::LevelItemGeneric<Level, LevelItem> {};
class TutorialWaitTapCommand;

// The player's car: a ball-shaped body that rolls over the terrain with the car model drawn on
// top (`display`), oriented along its motion.
class Car : public LevelItem {
 public:
  static constexpr float WHEEL_ROTATE_SCALE = 50;
  static constexpr float IMPACT_VELOCITY_Y = Hill::IMPACT_VELOCITY_Y;
  static constexpr float MAX_VELOCITY_Y = Hill::MAX_VELOCITY_Y;
  static constexpr float GOOD_VELOCITY_Y = Hill::GOOD_VELOCITY_Y;
  std::vector<Handle<Platform::GameObject>> wheels;
  float minSpeed = 10, accel = 8, drag = 0.5f, boostSpeed = 5, downForce = 30;  // units/s, units/s², 1/s
  Handle<Platform::GameObject> centerOfMass;
  Handle<Platform::Rigidbody> body;
  int groundCount = 0;  // ground colliders touching the detector
  float sideSpring = 20, sideDamper = 6, targetX = 0;
  Handle<Platform::GameObject> display;
  float displayRadius = 0.5f;
  Handle<Platform::GameObject> engineSound;  // an object with an EngineSound
  float runSpeed = 0;
  bool isInBoostZone = false, isInDragZone = false;
  float flyVelY = 0;
  Handle<Platform::GameObject> emojiRoot;
  std::vector<std::string> emojiNames;
  Handle<Platform::GameObject> emoji;
  bool needShowEmoji = false;

  static void Describe(Platform::Fields<Car>& f) {
    f("wheels", &Car::wheels)("minSpeed", &Car::minSpeed)("accel", &Car::accel)("drag", &Car::drag)(
        "boostSpeed", &Car::boostSpeed)("downForce", &Car::downForce)("centerOfMass", &Car::centerOfMass)(
        "sideSpring", &Car::sideSpring)("sideDamper", &Car::sideDamper)("targetX", &Car::targetX)(
        "display", &Car::display)("displayRadius", &Car::displayRadius)("engineSound", &Car::engineSound)(
        "emojiRoot", &Car::emojiRoot)("emojiNames", &Car::emojiNames);
  }
  void OnCreated() override;
  void BeginLevel() override;
  void EndLevel() override;
  void UpdateLevel(float dt) override;
  void FixedUpdateLevel(float dt) override;

  // Called by the car's ground detector as a collider on layer "Ground" enters or leaves it.
  void OnGroundEnter();
  void OnGroundExit();
  void StopEngineSound();
  void PlayEngineSound();
  void ResetRunSpeed() { runSpeed = minSpeed; }
  void IncreaseRunSpeed(float v) { runSpeed += v; }
  void EnterBoostZone() { isInBoostZone = true; }
  void ExitBoostZone() { isInBoostZone = false; }
  void EnterDragZone() { isInDragZone = true; }
  void ExitDragZone() { isInDragZone = false; }
  bool IsOnGround() const { return groundCount > 0; }
  Vector3 GetPosition() const;
  Emoji* GetEmoji() const;

 private:
  bool LevelPressing() const;
};

// Drifting clouds in the sky behind the track, created ahead of the car and removed behind it.
class CloudLayer : public LevelItem {
 public:
  static constexpr float UNSPAWN_OFFSET_Z = 32;
  static constexpr float SPAWN_OFFSET_Z = 320;
  Handle<Car> car;
  Platform::TemplateRef cloudTemplate;
  float minY = 10, maxY = 20, minX = -40, maxX = -20, minGap = 20, maxGap = 40, minScale = 1, maxScale = 2;
  std::deque<Handle<Platform::GameObject>> cloudNodes;  // oldest first
  float spawnZ = 0;
  static void Describe(Platform::Fields<CloudLayer>& f) {
    f("cloudTemplate", &CloudLayer::cloudTemplate)("minY", &CloudLayer::minY)("maxY", &CloudLayer::maxY)(
        "minX", &CloudLayer::minX)("maxX", &CloudLayer::maxX)("minGap", &CloudLayer::minGap)(
        "maxGap", &CloudLayer::maxGap)("minScale", &CloudLayer::minScale)("maxScale", &CloudLayer::maxScale);
  }
  void BeginLevel() override;
  void UpdateLevel(float dt) override;
  void SetCar(Car* c) { car = c; }
};

// The camera rig: it stands where the car is, the camera itself a child looking at the track
// from the side.
class GameCamera : public LevelItem {
 public:
  Handle<Platform::Camera> viewCamera;
  Handle<Car> car;
  static void Describe(Platform::Fields<GameCamera>& f) { f("viewCamera", &GameCamera::viewCamera); }
  void UpdateLevel(float dt) override;
  void SetCar(Car* c) { car = c; }
};

// A trigger on the car that tells it when ground (layer "Ground") comes within reach.
class CarGroundDetector : public Platform::Component {
 public:
  int groundLayer = -1;  // the scene layer "Ground"
  Handle<Car> car;
  static void Describe(Platform::Fields<CarGroundDetector>& f) { f("car", &CarGroundDetector::car); }
  void OnCreated() override;
  void OnTriggerEnter(Platform::Collider& other) override;
  void OnTriggerExit(Platform::Collider& other) override;
};

// A stretch of down-slope where a hard landing while pressing adds speed.
class BoostZone : public Platform::Component {
 public:
  void OnTriggerEnter(Platform::Collider& other) override;
  void OnTriggerExit(Platform::Collider& other) override;
};

// A stretch where a hard landing while pressing throws the speed back to the minimum.
class DragZone : public Platform::Component {
 public:
  void OnTriggerEnter(Platform::Collider& other) override;
  void OnTriggerExit(Platform::Collider& other) override;
};

class Level : public Base::OneButtonLevel<Level, LevelItem, TutorialWaitTapCommand> {
 public:
  enum class State { RUN = 0, WAIT_WIN = 1 };
  static constexpr float UNSPAWN_OFFSET_Z = 96;
  static constexpr float WAIT_WIN_TIME = 1;  // seconds

  float terrainPatchOffset = 60;  // length of one patch along z
  int patchCount = 5;
  std::vector<std::string> patchNames;
  std::vector<std::string> carNames;
  Handle<GameCamera> gameCamera;
  Handle<CloudLayer> cloudLayer;
  std::vector<Handle<Platform::GameObject>> terrainPatches;  // nearest first
  Handle<Car> car;
  float targetDistance = 0;
  Handle<Platform::GameObject> terrainRoot;
  int startPatchId = 0;
  float waitTimer = 0;
  Handle<Platform::GameObject> carStartPoint;
  State state = State::RUN;
  Base::SoundLoop ambienceSound;
  std::vector<Vector2> distanceScaleCurve;  // (height, weight) keys
  float lastCarZ = 0, curDistance = 0;
  Platform::TemplateRef emojiTemplate;

  static void Describe(Platform::Fields<Level>& f) {
    DescribeLevel(f);
    f("terrainPatchOffset", &Level::terrainPatchOffset)("patchCount", &Level::patchCount)(
        "patchNames", &Level::patchNames)("carNames", &Level::carNames)("gameCamera", &Level::gameCamera)(
        "cloudLayer", &Level::cloudLayer)("terrainRoot", &Level::terrainRoot)("carStartPoint", &Level::carStartPoint)(
        "distanceScaleCurve", &Level::distanceScaleCurve)("emojiTemplate", &Level::emojiTemplate);
  }
  void OnCreated() override;
  void LoadData(const std::vector<std::string>& words, int numTokens) override;
  void BeginLevel(bool isRefresh) override;
  void EndLevel(bool isRefresh) override;
  void UpdateLevel(float dt) override;
  void RunTutorialCommand(const std::string& commandName, const std::vector<std::string>& words, int& pos) override;

  // Pressing, or waiting for the win (the car then keeps accelerating by itself).
  bool IsPressing() const { return isPressing || state == State::WAIT_WIN; }
  void CreateCarEmoji(Car& c);
  Platform::Camera* ViewCamera() const;

 private:
  void SpawnCar();
  void SpawnTerrain();
  void RecycleTerrain(float carZ);
};

// The tutorial's "Wait Tap": holds until a finger goes down.
class TutorialWaitTapCommand : public Base::TutorialWaitTouchCommand<Level> {
 public:
  using TutorialWaitTouchCommand::TutorialWaitTouchCommand;
};

void RegisterComponents();
void RegisterBot();
void RegisterLevelTools();

}  // namespace CarHill
