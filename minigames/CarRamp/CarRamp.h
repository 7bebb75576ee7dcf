#pragma once
// CarRamp: a jump for distance. Holding the finger drives the car down the run-up onto the
// ramp on its wheels; past the ramp's lip it flies, and holding in the air fires the thrusters
// while the boost budget lasts. The farthest metre reached fills the progress bar against the
// target; once the car has landed and come to rest the level is won (there is no loss).
#include <string>
#include <vector>

#include "core/game/Game.h"
#include "core/level/Level.h"
#include "minigames/CarRamp/model/Ramp.h"
#include "platform/audio/AudioSource.h"
#include "platform/camera/CameraRig.h"
#include "platform/engine/Effects.h"
#include "platform/engine/Physics.h"

class Emoji;

namespace CarRamp {

using Platform::Handle;
using Platform::Vector3;

class Level;
class LevelItem : public Base::LevelItemGeneric<Level, LevelItem> {};

class Car : public LevelItem {
 public:
  enum class State : int { RUN = 0, FLY = 1, HIT = 2, END = 3 };
  static constexpr float MAX_JUMP_SPEED = 22.5f;     // units/s
  static constexpr float STOP_SPEED = 1;             // units/s
  static constexpr float STOP_ANGULAR_SPEED = 5;     // degrees/s
  static constexpr float HIT_BRAKE_TORQUE = 10000;   // N m on every wheel once the car has landed

  std::vector<Handle<Platform::WheelCollider>> motorWheels, allWheels;
  std::vector<Handle<Platform::GameObject>> allWheelDisplays;  // parallel to allWheels
  std::vector<Handle<Platform::GameObject>> thrusters;         // particle effects (with children)
  float motorSpeed = 600;                                      // motor torque, N m
  float straightForce = 5, boostForce = 8, runForce = 10, runDownForce = 5;  // units/s²
  float boostTime = 0, startBoostTime = 0;                     // seconds
  Platform::GameObject* cachedTransform = nullptr;
  Handle<Platform::Rigidbody> body;
  Handle<Platform::GameObject> centerOfMass;
  State state = State::RUN;
  bool hasThruster = false;
  bool isEngineOn = false;
  Handle<Platform::GameObject> engineSound;  // an object with an EngineSound
  Handle<Platform::AudioSource> boostSound;
  Handle<Platform::GameObject> emojiRoot;
  std::vector<std::string> emojiNames;
  Handle<Platform::GameObject> emoji;

  static void Describe(Platform::Fields<Car>& f) {
    f("motorWheels", &Car::motorWheels)("allWheels", &Car::allWheels)("allWheelDisplays", &Car::allWheelDisplays)(
        "thrusters", &Car::thrusters)("motorSpeed", &Car::motorSpeed)("straightForce", &Car::straightForce)(
        "boostForce", &Car::boostForce)("runForce", &Car::runForce)("runDownForce", &Car::runDownForce)(
        "centerOfMass", &Car::centerOfMass)("engineSound", &Car::engineSound)("boostSound", &Car::boostSound)(
        "emojiRoot", &Car::emojiRoot)("emojiNames", &Car::emojiNames);
  }
  void OnCreated() override;
  void BeginLevel() override;
  void EndLevel() override;
  void UpdateLevel(float dt) override;
  void FixedUpdateLevel(float dt) override;
  void OnCollisionEnter(const Platform::Collision& c) override;

  void SetState(State s);
  // The ramp's end was crossed: a face, then FLY (only from RUN).
  void NotifyFly();
  void SetBoostTime(float seconds);
  bool HasThruster() const { return hasThruster; }
  Vector3 GetPosition() const;
  bool HasSideView() const { return state == State::FLY; }
  float GetForwardSpeed() const;  // units/s, absolute
  Emoji* GetEmoji() const;

 private:
  void OnContact();
  void SetThrusters(bool on);
  void SetMotor(float torque);
  void StartEngine();
  void StopEngine();
  // A wheel that touches down counts as a contact once the car has been wholly in the air.
  void NoteWheelTouchdowns();
  std::vector<bool> wheelWasGrounded;
  bool airborne = false;
};

// The trigger on the ramp's lip: a car body tagged "Player" entering it takes off.
class CarFlyDetector : public Platform::Component {
 public:
  static void Describe(Platform::Fields<CarFlyDetector>&) {}
  void OnTriggerEnter(Platform::Collider& other) override;
};

class GameCamera : public LevelItem {
 public:
  static constexpr int HIGH_PRIORITY = 11;
  static constexpr int LOW_PRIORITY = 9;
  static constexpr float SHAKE_AMPLITUDE = 2;    // gain on the fly camera's shake strength
  static constexpr float SHAKE_FREQUENCY = 0.5f;  // gain on its frequency
  Handle<Platform::Camera> viewCamera;
  Handle<Platform::VirtualCamera> runCamera, flyCamera;
  Handle<Platform::CameraShake> flyCameraNoise;
  Handle<Car> car;
  static void Describe(Platform::Fields<GameCamera>& f) {
    f("viewCamera", &GameCamera::viewCamera)("runCamera", &GameCamera::runCamera)("flyCamera", &GameCamera::flyCamera);
  }
  void OnCreated() override;
  void UpdateLevel(float dt) override;
  void SetCar(Car* c);

 private:
  // The shake as authored (at gain 1): strength in units, frequency in shakes a second.
  float noiseStrength = 0, noiseFrequency = 0;
  bool shaking = false;
};

class Level : public Base::LevelGeneric<Level, LevelItem> {
 public:
  bool isPressing = false;
  Handle<Car> car;
  Handle<GameCamera> gameCamera;
  std::vector<std::string> carNames;  // car templates under "Prefabs/CarRamp"
  Handle<Platform::GameObject> startPos;
  float targetDistance = 1;  // metres
  int curDistance = 0;       // the farthest whole metre reached
  Base::SoundLoop ambienceSound;
  Platform::TemplateRef emojiTemplate;

  static void Describe(Platform::Fields<Level>& f) {
    DescribeLevel(f);
    f("gameCamera", &Level::gameCamera)("carNames", &Level::carNames)("startPos", &Level::startPos)(
        "emojiTemplate", &Level::emojiTemplate);
  }
  void OnCreated() override;
  void LoadData(const std::vector<std::string>& words, int numTokens) override;
  void BeginLevel(bool isRefresh) override;
  void EndLevel(bool isRefresh) override;
  void UpdateLevel(float dt) override;
  void ProcessPointerDown(Platform::PointerEventData& e) override;
  void ProcessPointerUp(Platform::PointerEventData& e) override;

  Car* SpawnCar();
  bool IsPressing() const { return isPressing; }
  void CreateCarEmoji(Car& c);
  void UpdateThrusterAmount(float amount);
  void CheckEnd();
  Platform::Camera* ViewCamera() const;

 private:
  Game* Host() const;
  float boostSeconds = 0;  // from the level data, handed to the car
};

void RegisterComponents();
void RegisterBot();
void RegisterLevelTools();

}  // namespace CarRamp
