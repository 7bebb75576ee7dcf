/*
 * Projects points between world and screen for cameras, reports what lies under a pointer, and
 * names component types and their fields. Camera derives its matrices from the object's pose and
 * its own settings, and both projection directions share one cached set. PhysicsRaycaster sends a
 * camera ray through the pointer into the physics world, while TouchSurface answers for the whole
 * screen. Both hand themselves to the engine's events in OnEnable and are taken out in OnDisable.
 */
#include "platform/engine/Components.h"

#include <cmath>

#include "platform/engine/Effects.h"
#include "platform/engine/Engine.h"

namespace Platform {

void Camera::Describe(Fields<Camera>& f) {
  f("fieldOfView", &Camera::fieldOfView)("nearClipPlane", &Camera::nearClipPlane)("farClipPlane", &Camera::farClipPlane)(
      "orthographic", &Camera::orthographic)("orthographicSize", &Camera::orthographicSize)("depth", &Camera::depth)(
      "clearFlags", &Camera::clearFlags)("backgroundColor", &Camera::backgroundColor);
}

// With an unrotated camera at the origin, a world point at z = 5 gets view z = -5.
Matrix4 Camera::ViewMatrix() const {
  // The camera looks along its +z; the view space looks along -z, so flip z.
  Matrix4 world = Matrix4::TRS(GetGameObject()->GetPosition(), GetGameObject()->GetRotation(), {1, 1, -1});
  return world.Inverse();
}

Matrix4 Camera::ProjectionMatrix(float aspect) const {
  // The size is half the height: size 5 at aspect 2 spans -10..10 across and -5..5 up.
  if (orthographic)
    return Matrix4::Orthographic(-orthographicSize * aspect, orthographicSize * aspect, -orthographicSize,
                                 orthographicSize, nearClipPlane, farClipPlane);
  return Matrix4::Perspective(fieldOfView, aspect, nearClipPlane, farClipPlane);
}

// Returns a reference to the single cache, so a later call with another pose, setting or screen
// size overwrites what an earlier caller still holds.
const Camera::Matrices& Camera::CurrentMatrices(Vector2 screen) const {
  Vector3 position = GetGameObject()->GetPosition();
  Quaternion rotation = GetGameObject()->GetRotation();
  Matrices& m = cached;
  // Every input of the matrices must appear both in this test and in the copies below. A new
  // setting left out here would keep serving stale matrices.
  if (m.valid && m.position == position && m.rotation == rotation && m.screen == screen &&
      m.orthographic == orthographic && m.fieldOfView == fieldOfView && m.nearClipPlane == nearClipPlane &&
      m.farClipPlane == farClipPlane && m.orthographicSize == orthographicSize)
    return m;
  m.valid = true;
  m.position = position;
  m.rotation = rotation;
  m.screen = screen;
  m.orthographic = orthographic;
  m.fieldOfView = fieldOfView;
  m.nearClipPlane = nearClipPlane;
  m.farClipPlane = farClipPlane;
  m.orthographicSize = orthographicSize;
  m.view = Matrix4::TRS(position, rotation, {1, 1, -1}).Inverse();
  m.projection = ProjectionMatrix(screen.x / screen.y);
  // The old inverse belongs to the replaced matrices. ScreenPointToRay rebuilds it on demand, so
  // projecting points to the screen costs no extra inversion.
  m.hasInverse = false;
  return m;
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
  Vector2 screen = Engine::Current().ScreenSize();
  const Matrices& m = CurrentMatrices(screen);
  Vector3 v = m.view.MultiplyPoint3x4(world);
  Vector4 clip = m.projection * Vector4{v.x, v.y, v.z, 1};
  // Keeps the division finite for a point in the plane of a perspective camera, where w is 0.
  float w = std::fabs(clip.w) > 1e-9f ? clip.w : 1e-9f;
  // Maps -1..1 to pixels: 0.5 on a screen 1000 wide gives (0.25 + 0.5) * 1000 = 750. A point
  // behind the camera still gets x and y, so callers must check that z is positive.
  return {(clip.x / w * 0.5f + 0.5f) * screen.x, (clip.y / w * 0.5f + 0.5f) * screen.y, -v.z};
}

Ray Camera::ScreenPointToRay(Vector2 s) const {
  Vector2 screen = Engine::Current().ScreenSize();
  const Matrices& m = CurrentMatrices(screen);
  if (!m.hasInverse) {
    // m refers to this same cache, so the inverse written here is what m.inverseViewProjection
    // reads below.
    cached.inverseViewProjection = (m.projection * m.view).Inverse();
    cached.hasInverse = true;
  }
  const Matrix4& inv = m.inverseViewProjection;
  // The reverse mapping, pixels to -1..1: x = 250 on a screen 1000 wide gives -0.5.
  float nx = s.x / screen.x * 2 - 1, ny = s.y / screen.y * 2 - 1;
  Vector3 nearP = inv.MultiplyPoint({nx, ny, -1});
  Vector3 farP = inv.MultiplyPoint({nx, ny, 1});
  // Orthographic rays are parallel and start on the near plane. Perspective rays start at the
  // camera itself, so they also cover the space before the near plane.
  if (orthographic) return {nearP, GetGameObject()->Forward().Normalized()};
  Vector3 origin = GetGameObject()->GetPosition();
  return {origin, (farP - origin).Normalized()};
}

Camera* Camera::Main() {
  Camera* best = nullptr;
  bool bestTagged = false;
  for (Camera* c : Engine::Current().FindObjectsOfType<Camera>()) {
    if (!c->IsActiveAndEnabled()) continue;
    bool tagged = c->GetGameObject()->tag == "MainCamera";
    // The tag outranks depth: a tagged camera at depth 0 beats an untagged one at depth 5. Among
    // equals in tag the higher depth wins, and on a tie the one found first stays. Null when no
    // camera is enabled.
    if (!best || (tagged && !bestTagged) || (tagged == bestTagged && c->depth > best->depth)) {
      best = c;
      bestTagged = tagged;
    }
  }
  return best;
}

void PhysicsRaycaster::Raycast(const PointerEventData& e, std::vector<RaycastResult>& out) {
  Camera* cam = GetGameObject()->GetComponent<Camera>();
  if (!cam || !cam->IsActiveAndEnabled()) return;
  Engine::Current().SyncColliders();
  Ray ray = cam->ScreenPointToRay(e.position);
  // The ray reaches as far as the camera's far plane distance. The default mask of -1 converts to
  // all 32 bits set, so it excludes no layer.
  for (auto& hit : Engine::Current().Physics().RaycastAll(ray, cam->farClipPlane, static_cast<uint32_t>(eventMask))) {
    // The cast is unchecked: userData must be null or a Collider pointer.
    auto* col = static_cast<Collider*>(hit.userData);
    // Skipping a trigger does not end the search, so solid colliders behind it are still reported.
    if (!col || col->IsDestroyed() || col->isTrigger) continue;
    RaycastResult r;
    r.gameObject = col->GetGameObject();
    r.distance = hit.distance;
    r.worldPosition = hit.point;
    out.push_back(r);
  }
}

void PhysicsRaycaster::OnEnable() { Engine::Current().Events().AddRaycaster(this); }
void PhysicsRaycaster::OnDisable() { Engine::Current().Events().RemoveRaycaster(this); }
void PhysicsRaycaster::Describe(Fields<PhysicsRaycaster>& f) { f("eventMask", &PhysicsRaycaster::eventMask); }

void TouchSurface::Raycast(const PointerEventData&, std::vector<RaycastResult>& out) {
  RaycastResult r;
  r.gameObject = GetGameObject();
  // Reported for every pointer position without a test. The huge distance, like the priority of 0
  // against PhysicsRaycaster's 50, ranks it behind real hits.
  r.distance = 1e30f;
  out.push_back(r);
}

void TouchSurface::OnEnable() { Engine::Current().Events().AddRaycaster(this); }
void TouchSurface::OnDisable() { Engine::Current().Events().RemoveRaycaster(this); }

void MeshRenderer::Describe(Fields<MeshRenderer>& f) {
  f("mesh", &MeshRenderer::mesh)("color", &MeshRenderer::color)("texture", &MeshRenderer::texture)(
      "textureScaleOffset", &MeshRenderer::textureScaleOffset)(
      "transparent", &MeshRenderer::transparent)("castShadows", &MeshRenderer::castShadows)("specular",
                                                                                            &MeshRenderer::specular);
}

void Light::Describe(Fields<Light>& f) {
  f("color", &Light::color)("intensity", &Light::intensity)("ambient", &Light::ambient);
}

// The strings are independent of the class names, so renaming a class leaves its registered name
// as it was. A new built-in component needs its own line here to be known by name.
void RegisterEngineComponents() {
  auto& r = TypeRegistry::Global();
  r.Register<Camera>("Camera");
  r.Register<BoxCollider>("BoxCollider");
  r.Register<SphereCollider>("SphereCollider");
  r.Register<CapsuleCollider>("CapsuleCollider");
  r.Register<MeshCollider>("MeshCollider");
  r.Register<Rigidbody>("Rigidbody");
  r.Register<WheelCollider>("WheelCollider");
  r.Register<PhysicsRaycaster>("PhysicsRaycaster");
  r.Register<TouchSurface>("TouchSurface");
  r.Register<MeshRenderer>("MeshRenderer");
  r.Register<Light>("Light");
  r.Register<ParticleSystem>("ParticleSystem");
  r.Register<TrailRenderer>("TrailRenderer");
}

}  // namespace Platform
