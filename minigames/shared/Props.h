#pragma once
// Small components that many levels place on their cars and scenery: the engine loop whose
// pitch follows the car's speed, self-destroying and spinning decorations, an empty marker and
// a drag-to-turn object. They run on the scene's own frame updates; levels call their operations.
#include "core/services/Services.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Fields.h"

// A car's engine: an optional one-shot ignition, then a loop whose pitch and volume follow the
// speed ratio the car reports.
class EngineSound : public Platform::Component, public Services::IEngineSound {
 public:
  Platform::Handle<Platform::AudioSource> startSound;  // optional ignition sound
  Platform::Handle<Platform::AudioSource> sound;       // the engine loop
  float volumeScale = 1;
  float minPitch = 0.8f, maxPitch = 1.6f;
  float targetPitch = 1;
  bool isStarting = false;  // the ignition plays and the loop has not started yet
  static void Describe(Platform::Fields<EngineSound>& f) {
    f("startSound", &EngineSound::startSound)("sound", &EngineSound::sound)("volumeScale", &EngineSound::volumeScale)(
        "minPitch", &EngineSound::minPitch)("maxPitch", &EngineSound::maxPitch);
  }
  void Play() override;
  void Stop() override;
  // Ratio 0..1 (clamped) between minPitch and maxPitch.
  void SetSpeedRatio(float ratio) override;
  void OnCreated() override;
  void Update(float dt) override;
};

// Destroys its object `time` seconds (game time) after its first update.
class AutoDestroy : public Platform::Component {
 public:
  float time = 1;  // seconds
  static void Describe(Platform::Fields<AutoDestroy>& f) { f("time", &AutoDestroy::time); }
  void Start() override;

 private:
  Platform::Routine DestroyLater();
};

// Spins its object about its own up axis.
class AutoRotate : public Platform::Component {
 public:
  float speed = 90;  // degrees per second
  static void Describe(Platform::Fields<AutoRotate>& f) { f("speed", &AutoRotate::speed); }
  void Update(float dt) override;
};

// An empty marker.
class Bar : public Platform::Component {
 public:
  void UpdateBar() {}
};

// Turns its object about its up axis while a finger drags over a collider tagged "TouchTag".
class DraggingRotate : public Platform::Component {
 public:
  static constexpr float PIXELS_PER_AXIS_UNIT = 10;  // pointer pixels that make one unit of the horizontal axis
  float rotSpeed = 10;
  static void Describe(Platform::Fields<DraggingRotate>& f) { f("rotSpeed", &DraggingRotate::rotSpeed); }
  void Update(float dt) override;

 private:
  void TurnIfTouched(Platform::Vector2 screen, float axisX);
};

// Registers the props' component types.
void RegisterSharedComponents();
