#include "minigames/shared/Props.h"

#include <algorithm>
#include <numbers>

#include "platform/engine/Engine.h"

using Platform::Engine;

namespace {
// The "TouchTag" object under a screen point, seen by a camera (the main one when none is given).
Platform::GameObject* TouchedObject(Engine& e, Platform::Camera* cam, Platform::Vector2 screen) {
  if (!cam) cam = Platform::Camera::Main();
  if (!cam) return nullptr;
  e.SyncColliders();
  Platform::PhysicsHit hit;
  // Trigger zones are passed through: a touch is meant for what the player sees.
  if (!e.Physics().Raycast(cam->ScreenPointToRay(screen), cam->farClipPlane, 0xffffffffu, hit, false)) return nullptr;
  auto* col = static_cast<Platform::Collider*>(hit.userData);
  if (!col || col->IsDestroyed() || col->GetGameObject()->tag != "TouchTag") return nullptr;
  return col->GetGameObject();
}
}  // namespace

// ---- EngineSound ----

void EngineSound::OnCreated() {
  targetPitch = 1;
  if (Platform::AudioSource* s = sound.Get()) s->volume = volumeScale;
  isStarting = false;
}

// With an ignition sound the loop is not started here; Update starts it once the ignition has
// finished. Without one the loop starts at once.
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
  // Clearing the flag matters as much as stopping the sound: Update would otherwise see the silent
  // ignition as finished and start the loop.
  if (isStarting) {
    isStarting = false;
    if (Platform::AudioSource* st = startSound.Get()) st->Stop();
  } else if (Platform::AudioSource* s = sound.Get()) {
    s->Stop();
  }
}

// Only the target is set, and Update glides towards it. With the default range 0.8 to 1.6 a ratio
// of 0.5 gives 1.2.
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
  // The share of the remaining gap closed in this frame: 0.2 at 0.01 s. From 0.05 s on it is 1, so
  // a slow frame lands on the target without overshooting.
  float k = Platform::Clamp01(20 * dt);
  s->pitch = Platform::Lerp(s->pitch, targetPitch, k);
  // The volume read back already carries the scale, so a scale other than 1 settles lower.
  float v = Platform::Lerp(s->volume, targetPitch * 0.7f + 0.3f, k);
  // The volume target is 0.86 at pitch 0.8 and 1.42 at pitch 1.6, so at scale 1 the clamp is
  // needed at high speed.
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
  // The touched object is not compared with this one: any tagged collider under the finger lets
  // this object turn.
  if (!TouchedObject(GetGameObject()->GetEngine(), nullptr, screen)) return;
  GetGameObject()->RotateLocal({0, 1, 0}, -axisX * rotSpeed * std::numbers::pi_v<float> / 180.0f);
}

void DraggingRotate::Update(float) {
  Platform::Input& in = GetGameObject()->GetEngine().GetInput();
  if (in.TouchCount() == 0) return;
  const Platform::Touch& t = in.GetTouch(0);
  // A 25 pixel move to the right becomes 2.5 axis units.
  float axisX = t.deltaPosition.x / PIXELS_PER_AXIS_UNIT;
  if (t.phase == Platform::TouchPhase::BEGAN) TurnIfTouched(t.position, axisX);
  // While the finger stays down the same test and turn follow it.
  if (t.phase != Platform::TouchPhase::ENDED && t.phase != Platform::TouchPhase::CANCELED) TurnIfTouched(t.position, axisX);
}

// ---- Spawner ----

std::vector<Platform::Vector3> Spawner::MeshVertices(const std::string& mesh) {
  // A box gives its 8 corners, a quad 4 and a plane 121. An unlisted mesh gives an empty list,
  // which leaves a Spawner without points.
  std::vector<Platform::Vector3> v;
  if (mesh == "box") {
    for (float x : {-0.5f, 0.5f})
      for (float y : {-0.5f, 0.5f})
        for (float z : {-0.5f, 0.5f}) v.push_back({x, y, z});
  } else if (mesh == "quad") {
    for (float x : {-0.5f, 0.5f})
      for (float y : {-0.5f, 0.5f}) v.push_back({x, y, 0});
  } else if (mesh == "plane") {  // 10 × 10 units in the xz plane, 11 × 11 vertices
    for (int i = 0; i <= 10; ++i)
      for (int k = 0; k <= 10; ++k) v.push_back({static_cast<float>(i) - 5, 0, static_cast<float>(k) - 5});
  }
  return v;
}

void Spawner::Start() {
  Platform::GameObject* self = GetGameObject();
  // The canvas is recognised by its type name, so this code needs no knowledge of its class.
  for (auto& c : self->GetComponents())
    if (c->TypeName() == "PaintCanvas") canvas = c.get();
  auto* renderer = self->GetComponent<Platform::MeshRenderer>();
  if (crumb && renderer) {
    Platform::Matrix4 toWorld = self->LocalToWorld();
    // Vertices are local, so each goes through the object's matrix to land on the surface as it is
    // placed, turned and scaled.
    for (Platform::Vector3 local : MeshVertices(renderer->mesh)) {
      Platform::GameObject* p =
          self->GetEngine().Instantiate(*crumb.asset, toWorld.MultiplyPoint3x4(local), self->GetRotation(), self);
      if (auto* tp = p->GetComponent<TouchPoint>()) tp->spawner = this;
      Platform::Handle<Platform::GameObject> h = p;
      if (std::find(TouchPoints.begin(), TouchPoints.end(), h) == TouchPoints.end()) TouchPoints.push_back(h);
    }
  }
  // This count is the 100 percent that isClean measures against, so it is taken once, after the
  // last point is added, and must not follow later removals.
  maxTouchPoints = static_cast<float>(TouchPoints.size());
}

void Spawner::TouchAt(Platform::Vector2 screen) {
  // A template cannot name the scene's camera: without one set, the main camera looks.
  Engine& e = GetGameObject()->GetEngine();
  Platform::GameObject* obj = TouchedObject(e, _camera.Get(), screen);
  if (!obj) return;
  // The list is updated first, while the object's handle can still be matched; destruction comes
  // after.
  UpdateList(obj);
  e.Destroy(obj);
}

void Spawner::LateUpdate(float) {
  if (!canDrag) return;
  Platform::Input& in = GetGameObject()->GetEngine().GetInput();
  if (in.TouchCount() == 0) return;
  const Platform::Touch& t = in.GetTouch(0);
  if (t.phase == Platform::TouchPhase::BEGAN) TouchAt(t.position);
  // While the finger stays down (the mouse counts as the first finger) the same follows it.
  if (canDrag && t.phase != Platform::TouchPhase::ENDED && t.phase != Platform::TouchPhase::CANCELED) TouchAt(t.position);
}

void Spawner::UpdateList(Platform::GameObject* obj) {
  auto it = std::find(TouchPoints.begin(), TouchPoints.end(), Platform::Handle<Platform::GameObject>(obj));
  // A tagged object that is not one of this spawner's points changes no count and cannot bring
  // about a win.
  if (it == TouchPoints.end()) return;
  TouchPoints.erase(it);
  if (isClean()) win();
}

bool Spawner::isClean() const {
  // Whole percent of the points still there (an integer, as a count × 100 divided down).
  if (maxTouchPoints <= 0) return false;  // no points: nothing can ever be cleaned
  int remaining = static_cast<int>(TouchPoints.size()) * 100;
  // With 121 points and the default 11, 14 left give 11.57 and are too many, while 13 give 10.74
  // and pass. With 8 points one left is still 12.5, so all must go.
  return cleanPercentage > static_cast<float>(remaining) / maxTouchPoints;
}

void Spawner::win() {
  // Later calls return here, so the clean look is applied only once.
  if (isWin) return;
  isWin = true;
  if (Platform::Component* c = canvas.Get()) c->SetEnabled(false);
  if (auto* r = GetGameObject()->GetComponent<Platform::MeshRenderer>()) {
    r->color = OriginalMaterial.color;
    r->texture = OriginalMaterial.texture;
  }
  // LateUpdate checks this first, so touches no longer remove points after the win.
  canDrag = false;
}

void RegisterSharedComponents() {
  auto& r = Platform::TypeRegistry::Global();
  r.Register<EngineSound>("EngineSound");
  r.Register<AutoDestroy>("AutoDestroy");
  r.Register<AutoRotate>("AutoRotate");
  r.Register<Bar>("Bar");
  r.Register<DraggingRotate>("DraggingRotate");
  r.Register<Spawner>("Spawner");
  r.Register<TouchPoint>("TouchPoint");
}
