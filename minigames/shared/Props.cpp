#include "minigames/shared/Props.h"

#include <numbers>

#include "platform/engine/Engine.h"

using Platform::Engine;

// ---- EngineSound ----

void EngineSound::OnCreated() {
  targetPitch = 1;
  if (Platform::AudioSource* s = sound.Get()) s->volume = volumeScale;
  isStarting = false;
}

void EngineSound::Play() {
  if (Platform::AudioSource* st = startSound.Get()) {
    isStarting = true;
    st->volume = volumeScale;
    st->Play();
  } else if (Platform::AudioSource* s = sound.Get()) {
    s->Play();
  }
}

void EngineSound::Stop() {
  if (isStarting) {
    isStarting = false;
    if (Platform::AudioSource* st = startSound.Get()) st->Stop();
  } else if (Platform::AudioSource* s = sound.Get()) {
    s->Stop();
  }
}

void EngineSound::SetSpeedRatio(float ratio) { targetPitch = Platform::Lerp(minPitch, maxPitch, Platform::Clamp01(ratio)); }

void EngineSound::Update(float dt) {
  Platform::AudioSource* s = sound.Get();
  if (isStarting) {
    Platform::AudioSource* st = startSound.Get();
    if (st && st->IsPlaying()) return;
    isStarting = false;
    if (s) s->Play();
    return;
  }
  if (!s) return;
  float k = Platform::Clamp01(20 * dt);
  s->pitch = Platform::Lerp(s->pitch, targetPitch, k);
  // The volume read back already carries the scale, so a scale other than 1 settles lower.
  float v = Platform::Lerp(s->volume, targetPitch * 0.7f + 0.3f, k);
  s->volume = Platform::Clamp01(v * volumeScale);  // a source's volume is 0..1
}

// ---- AutoDestroy ----

void AutoDestroy::Start() { StartRoutine(DestroyLater()); }

Platform::Routine AutoDestroy::DestroyLater() {
  co_await Platform::Seconds(time);
  GetGameObject()->GetEngine().Destroy(GetGameObject());
}

// ---- AutoRotate ----

void AutoRotate::Update(float dt) { GetGameObject()->RotateLocal({0, 1, 0}, speed * dt); }

// ---- DraggingRotate ----

void DraggingRotate::TurnIfTouched(Platform::Vector2 screen, float axisX) {
  Platform::Camera* cam = Platform::Camera::Main();
  if (!cam) return;
  Engine& e = GetGameObject()->GetEngine();
  e.SyncColliders();
  Platform::PhysicsHit hit;
  if (!e.Physics().Raycast(cam->ScreenPointToRay(screen), cam->farClipPlane, 0xffffffffu, hit)) return;
  auto* col = static_cast<Platform::Collider*>(hit.userData);
  if (!col || col->IsDestroyed() || col->GetGameObject()->tag != "TouchTag") return;
  GetGameObject()->RotateLocal({0, 1, 0}, -axisX * rotSpeed * std::numbers::pi_v<float> / 180.0f);
}

void DraggingRotate::Update(float) {
  Platform::Input& in = GetGameObject()->GetEngine().GetInput();
  if (in.TouchCount() == 0) return;
  const Platform::Touch& t = in.GetTouch(0);
  float axisX = t.deltaPosition.x / PIXELS_PER_AXIS_UNIT;
  if (t.phase == Platform::TouchPhase::BEGAN) TurnIfTouched(t.position, axisX);
  // While the finger stays down the same test and turn follow it.
  if (t.phase != Platform::TouchPhase::ENDED && t.phase != Platform::TouchPhase::CANCELED) TurnIfTouched(t.position, axisX);
}

void RegisterSharedComponents() {
  auto& r = Platform::TypeRegistry::Global();
  r.Register<EngineSound>("EngineSound");
  r.Register<AutoDestroy>("AutoDestroy");
  r.Register<AutoRotate>("AutoRotate");
  r.Register<Bar>("Bar");
  r.Register<DraggingRotate>("DraggingRotate");
}
