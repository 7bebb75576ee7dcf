#pragma once
// The camera rig: virtual cameras say where a shot is (following and looking at targets with
// critically damped smoothing); the CameraBrain on the real Camera shows the live one (highest
// priority; on a tie the latest activated), blends over a set time when the live one changes,
// and adds the offsets of CameraShake components. The brain works in LateUpdate, after the
// objects it films have moved.
#include "platform/engine/Components.h"
#include "platform/engine/Fields.h"

namespace Platform {

// A shot. Without a follow target it stands where its object stands; without a look-at target
// it faces the way its object (or, when following, the target) faces.
class VirtualCamera : public Component {
 public:
  int priority = 10;
  Handle<GameObject> follow;
  Handle<GameObject> lookAt;
  Vector3 followOffset{0, 2, -6};  // in the follow target's frame (world when offsetInTargetSpace is false)
  bool offsetInTargetSpace = true;
  Vector3 lookAtOffset;            // added to the look-at target's position (world)
  float followDamping = 0.2f;      // seconds to catch up with the target; 0 = rigid
  float lookAtDamping = 0.1f;      // seconds for the aim point to catch up; 0 = rigid
  float fieldOfView = 0;           // degrees; 0 keeps the real camera's
  static void Describe(Fields<VirtualCamera>& f);

  // Moves this shot for a frame of dt seconds (the brain calls it); snaps when dt <= 0.
  void UpdateShot(float dt);
  Vector3 ShotPosition() const { return GetGameObject()->GetPosition(); }
  Quaternion ShotRotation() const { return GetGameObject()->GetRotation(); }
  // The order of activation, for ties of priority (later wins).
  uint64_t ActivationOrder() const { return activation; }
  void OnEnable() override;

 private:
  uint64_t activation = 0;
  bool placed = false;
  Vector3 velocity;
  Vector3 aim, aimVelocity;
};

// Shakes the live camera: a pseudo-random offset of up to strength units, fading over duration
// seconds as (1 - t / duration) ^ decay. It can sit anywhere; every playing shake adds up.
class CameraShake : public Component {
 public:
  float strength = 0.3f;   // world units
  float duration = 0.5f;   // seconds
  float decay = 2;         // envelope exponent: 1 linear, higher fades sooner
  float frequency = 20;    // shakes per second
  bool playOnEnable = false;
  static void Describe(Fields<CameraShake>& f);

  void Shake();  // with the authored strength and duration
  void Shake(float newStrength, float newDuration);
  bool IsShaking() const { return remaining > 0; }
  // The offset now (world units); zero when not shaking.
  Vector3 Offset() const;
  void OnEnable() override;
  void Update(float dt) override;

 private:
  float remaining = 0;
  float elapsed = 0;
};

// On the object with the real Camera: poses it from the live virtual camera each LateUpdate.
class CameraBrain : public Component {
 public:
  float blendTime = 1;  // seconds of the blend when the live camera changes; 0 cuts
  static void Describe(Fields<CameraBrain>& f);

  VirtualCamera* LiveCamera() const { return live.Get(); }
  bool IsBlending() const { return blendElapsed < blendDuration; }
  // 0 at the start of a blend to 1 at its end (1 when not blending).
  float BlendProgress() const;
  void LateUpdate(float dt) override;
  // Picks the live camera and poses the real one now (LateUpdate does this every frame).
  void Apply(float dt);

 private:
  Handle<VirtualCamera> live;
  bool hasLive = false;
  Vector3 fromPosition;
  Quaternion fromRotation;
  float fromFov = 60;
  float blendElapsed = 0, blendDuration = 0;
  Vector3 shakeApplied;
};

// Registers VirtualCamera, CameraShake and CameraBrain by name (idempotent).
void RegisterCameraComponents();

}  // namespace Platform
