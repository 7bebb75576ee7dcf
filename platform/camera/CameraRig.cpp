/*
 * Poses the real camera from competing shots and adds shakes on top. Each LateUpdate the brain
 * takes off its old shake, moves the enabled virtual cameras, picks the live one, blends towards
 * it and adds the current shake offsets. Shots and shakes keep only their own smoothing or timing
 * state; the brain holds the blend and the offset it last applied. The order inside Apply matters,
 * since a blend must start from a pose without shake.
 */
#include "platform/camera/CameraRig.h"

#include <cmath>

#include "platform/engine/Engine.h"

namespace Platform {

namespace {
// Shared by all virtual cameras and raised before use, so the first activation gets 1 and a later
// one always has a higher number.
uint64_t activationCounter = 0;

// Eases in and out with zero slope at both ends: 0.25 gives 0.0625 * 2.5 = 0.156, and 0.5 stays
// 0.5.
float Smooth01(float t) {
  t = Clamp01(t);
  return t * t * (3 - 2 * t);
}
}  // namespace

void VirtualCamera::Describe(Fields<VirtualCamera>& f) {
  f("priority", &VirtualCamera::priority)("follow", &VirtualCamera::follow)("lookAt", &VirtualCamera::lookAt)(
      "followOffset", &VirtualCamera::followOffset)("offsetInTargetSpace", &VirtualCamera::offsetInTargetSpace)(
      "lookAtOffset", &VirtualCamera::lookAtOffset)("followDamping", &VirtualCamera::followDamping)(
      "lookAtDamping", &VirtualCamera::lookAtDamping)("fieldOfView", &VirtualCamera::fieldOfView);
}

void VirtualCamera::OnEnable() {
  activation = ++activationCounter;
  placed = false;  // a shot coming back starts where its targets are
}

void VirtualCamera::UpdateShot(float dt) {
  GameObject* self = GetGameObject();
  // The first update after enabling has no earlier pose worth smoothing from, so it jumps to the
  // goal.
  bool snap = !placed || dt <= 0;
  placed = true;
  if (GameObject* t = follow.Get()) {
    // In target space the offset turns with the target: behind a target turned half round, (0, 2,
    // -6) becomes (0, 2, 6) in the world.
    Vector3 goal = t->GetPosition() + (offsetInTargetSpace ? t->GetRotation() * followOffset : followOffset);
    if (snap || followDamping <= 0) {
      // Speed left over from earlier smoothing would push the shot past its goal once damping
      // resumes.
      velocity = {};
      self->SetPosition(goal);
    } else {
      self->SetPosition(SmoothDamp(self->GetPosition(), goal, velocity, followDamping, dt));
    }
    if (!lookAt) self->SetRotation(t->GetRotation());
  }
  // Runs after the follow step because the direction is taken from the position just set. The aim
  // point is smoothed, not the rotation.
  if (GameObject* t = lookAt.Get()) {
    Vector3 goal = t->GetPosition() + lookAtOffset;
    if (snap || lookAtDamping <= 0) {
      aim = goal;
      aimVelocity = {};
    } else {
      aim = SmoothDamp(aim, goal, aimVelocity, lookAtDamping, dt);
    }
    Vector3 dir = aim - self->GetPosition();
    // With the aim point practically on the camera there is no direction to normalize, so the
    // rotation stays as it was.
    if (dir.Magnitude() > 1e-5f) self->SetRotation(Quaternion::LookRotation(dir.Normalized()));
  }
}

void CameraShake::Describe(Fields<CameraShake>& f) {
  f("strength", &CameraShake::strength)("duration", &CameraShake::duration)("decay", &CameraShake::decay)(
      "frequency", &CameraShake::frequency)("playOnEnable", &CameraShake::playOnEnable);
}

void CameraShake::Shake() { Shake(strength, duration); }

// Restarts the shake instead of adding to a running one. The values are stored in the fields
// Offset reads, so a later Shake() without arguments uses them too.
void CameraShake::Shake(float newStrength, float newDuration) {
  strength = newStrength;
  duration = newDuration;
  remaining = std::max(0.0f, newDuration);
  elapsed = 0;
}

void CameraShake::OnEnable() {
  if (playOnEnable) Shake();
}

void CameraShake::Update(float dt) {
  if (remaining <= 0) return;
  elapsed += dt;
  remaining = std::max(0.0f, remaining - dt);
}

Vector3 CameraShake::Offset() const {
  if (remaining <= 0 || duration <= 0) return {};
  // Halfway through, with decay 2, the envelope is 0.5 ^ 2 = 0.25. The floor on decay keeps the
  // exponent positive, so the shake still fades.
  float envelope = std::pow(Clamp01(remaining / duration), std::max(0.01f, decay));
  // Sums of incommensurate sines: irregular, but the same in every run (no random draws).
  float t = elapsed * frequency * 2 * PI;
  // The weights 0.6 and 0.4 add up to 1, which keeps each axis within strength * envelope.
  Vector3 wobble{std::sin(t) * 0.6f + std::sin(t * 2.31f + 1.3f) * 0.4f,
                 std::sin(t * 1.17f + 0.7f) * 0.6f + std::sin(t * 2.73f + 2.1f) * 0.4f,
                 std::sin(t * 0.89f + 2.9f) * 0.6f + std::sin(t * 1.91f + 0.4f) * 0.4f};
  return wobble * (strength * envelope);
}

void CameraBrain::Describe(Fields<CameraBrain>& f) { f("blendTime", &CameraBrain::blendTime); }

// This is linear in time, while Apply eases the same ratio, so the pose is not at this fraction of
// the way except at the ends and the middle.
float CameraBrain::BlendProgress() const {
  return blendDuration > 0 ? Clamp01(blendElapsed / blendDuration) : 1.0f;
}

void CameraBrain::LateUpdate(float dt) { Apply(dt); }

void CameraBrain::Apply(float dt) {
  GameObject* self = GetGameObject();
  Camera* cam = self->GetComponent<Camera>();
  // The shake of the last frame comes off first, so it never accumulates.
  self->SetPosition(self->GetPosition() - shakeApplied);
  shakeApplied = {};

  VirtualCamera* best = nullptr;
  // Every enabled shot moves, not just the winner, so one that takes over later is already
  // tracking its targets.
  for (VirtualCamera* v : Engine::Current().FindObjectsOfType<VirtualCamera>()) {
    if (!v->IsActiveAndEnabled()) continue;
    v->UpdateShot(dt);
    if (!best || v->priority > best->priority ||
        (v->priority == best->priority && v->ActivationOrder() > best->ActivationOrder()))
      best = v;
  }
  if (best != live.Get()) {
    // A change of shot: blend from where the real camera is now (a first shot cuts).
    fromPosition = self->GetPosition();
    fromRotation = self->GetRotation();
    fromFov = cam ? cam->fieldOfView : 60;
    // Only a change from one shot to another blends; coming from no shot at all cuts. A change
    // during a blend starts a new one from the half-blended pose.
    blendDuration = hasLive && best ? blendTime : 0;
    blendElapsed = 0;
    live = best;
    hasLive = best != nullptr;
  } else {
    // The frame of the change itself counts as 0, so a blend begins exactly at the old pose.
    blendElapsed += dt;
  }
  if (best) {
    // The end of the blend is the shot's current pose, so a moving shot is followed even while
    // blending.
    float a = blendDuration > 0 ? Smooth01(blendElapsed / blendDuration) : 1.0f;
    self->SetPosition(Vector3::Lerp(fromPosition, best->ShotPosition(), a));
    self->SetRotation(Quaternion::Slerp(fromRotation, best->ShotRotation(), a));
    if (cam && best->fieldOfView > 0) cam->fieldOfView = Lerp(fromFov, best->fieldOfView, a);
  }
  for (CameraShake* s : Engine::Current().FindObjectsOfType<CameraShake>())
    if (s->IsActiveAndEnabled()) shakeApplied += s->Offset();
  self->SetPosition(self->GetPosition() + shakeApplied);
}

void RegisterCameraComponents() {
  auto& r = TypeRegistry::Global();
  r.Register<VirtualCamera>("VirtualCamera");
  r.Register<CameraShake>("CameraShake");
  r.Register<CameraBrain>("CameraBrain");
}

}  // namespace Platform
