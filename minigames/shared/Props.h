#pragma once
// Small components that many levels place on their cars and scenery: the engine loop whose
// pitch follows the car's speed, self-destroying and spinning decorations, an empty marker and
// a drag-to-turn object. They run on the scene's own frame updates; levels call their operations.
#include <string>
#include <vector>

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

class Spawner;

// One touch point of a Spawner: touching its collider (tagged "TouchTag") clears it.
class TouchPoint : public Platform::Component {
 public:
  Platform::Handle<Spawner> spawner;  // the owner of the point
  static void Describe(Platform::Fields<TouchPoint>& f) { f("spawner", &TouchPoint::spawner); }
};

// The look a Spawner's object takes once it is clean.
struct SpawnerMaterial {
  Platform::Color color{1, 1, 1, 1};
  std::string texture;
  static void Describe(Platform::Fields<SpawnerMaterial>& f) {
    f("color", &SpawnerMaterial::color)("texture", &SpawnerMaterial::texture);
  }
};

// A touch-to-clear surface: a touch point on every vertex of its object's mesh; touching the
// points removes them, and once fewer than cleanPercentage percent remain the object is clean.
class Spawner : public Platform::Component {
 public:
  std::vector<Platform::Handle<Platform::GameObject>> TouchPoints;
  Platform::Handle<Platform::Camera> _camera;
  Platform::TemplateRef crumb;  // one touch point
  std::string OriginalTexture, DirtyTexture;  // not read by the logic
  SpawnerMaterial OriginalMaterial;
  Platform::Handle<Platform::Component> canvas;  // the paint canvas on the same object ("PaintCanvas"), if any
  float maxTouchPoints = 0;
  bool canDrag = true;
  float cleanPercentage = 11;
  bool isWin = false;
  static void Describe(Platform::Fields<Spawner>& f) {
    f("_camera", &Spawner::_camera)("crumb", &Spawner::crumb)("OriginalTexture", &Spawner::OriginalTexture)(
        "DirtyTexture", &Spawner::DirtyTexture)("OriginalMaterial", &Spawner::OriginalMaterial)(
        "cleanPercentage", &Spawner::cleanPercentage);
  }
  void Start() override;
  void LateUpdate(float dt) override;
  void UpdateList(Platform::GameObject* obj);
  bool isClean() const;
  void win();
  // Local vertex positions of a mesh renderer's primitive ("box", "quad", "plane"); none for
  // other shapes and mesh files.
  static std::vector<Platform::Vector3> MeshVertices(const std::string& mesh);

 private:
  void TouchAt(Platform::Vector2 screen);
};

// Registers the props' component types.
void RegisterSharedComponents();
