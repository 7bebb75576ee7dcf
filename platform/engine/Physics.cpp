/*
 * Connects the scene's collider and rigid body components to bodies in the physics world.
 * Components register with PhysicsScene; its Sync creates or rebuilds world bodies and sends over
 * poses, scales, layers and surfaces that game code changed. FixedStep syncs, steps the world,
 * writes the body poses back to the objects and then delivers contact hooks. Between steps,
 * Interpolate shows a blended pose and RestorePoses puts the stepped one back. Queries call the
 * engine's SyncColliders first and turn world hits back into colliders. A body index of -1 means
 * the component has no world body of its own.
 */
#include "platform/engine/Physics.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <unordered_map>

#include "platform/engine/Engine.h"
#include "platform/engine/Mesh.h"
#include "platform/storage/Files.h"

namespace Platform {

namespace {
PhysicsWorld& World() { return Engine::Current().Physics(); }
PhysicsScene& Bodies() { return Engine::Current().GetPhysicsScene(); }

int GroupOf(const Rigidbody* r) { return r->Group(); }

Vector3 Abs(Vector3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
float MaxOf(Vector3 v) { return std::max(v.x, std::max(v.y, v.z)); }

// Deliver a hook to every live component of the collider's object and of its body's object.
template <class F>
void DeliverTo(Collider* self, F&& call) {
  std::vector<GameObject*> targets{self->GetGameObject()};
  // The rigid body often sits on the collider's own object; it is added only when it differs, so
  // no component is called twice.
  if (Rigidbody* r = self->GetAttachedRigidbody(); r && r->GetGameObject() != targets[0]) targets.push_back(r->GetGameObject());
  for (GameObject* o : targets) {
    if (!o || o->IsDestroyed()) continue;
    // Handles are collected before the first call because a hook may add or destroy components. A
    // handle to a destroyed one resolves to null and is skipped.
    std::vector<Handle<Component>> list;
    for (auto& c : o->GetComponents()) list.emplace_back(c.get());
    for (auto& h : list)
      if (Component* c = h.Get(); c && c->IsEnabled()) call(*c);
  }
}
}  // namespace

void PhysicMaterial::Describe(Fields<PhysicMaterial>& f) {
  f("friction", &PhysicMaterial::friction)("bounciness", &PhysicMaterial::bounciness);
}

GameObject* RaycastHit::GetGameObject() const { return collider ? collider->GetGameObject() : nullptr; }

// ---- colliders ----

void Collider::OnEnable() { Bodies().Register(this); }
void Collider::OnDisable() { Bodies().Unregister(this); }
// Unregister returns at once for a collider that is not registered, so a destroy that follows a
// disable changes nothing.
void Collider::OnDestroy() { Bodies().Unregister(this); }

// A collider merged into a rigid body's shape has no body of its own and answers with its owner's
// index. The result is -1 when neither exists, for example before the first Sync.
int Collider::Body() const { return body >= 0 ? body : (attached ? attached->body : -1); }

// Sends scale, layer and pose to the collider's own world body, each only when it differs from the
// value sent last. Colliders merged into a rigid body return at once, since CollectShapes places
// them.
void Collider::SyncPose() {
  if (body < 0) return;
  GameObject* o = GetGameObject();
  Vector3 s = o->GetLossyScale();
  auto& physics = World();
  // Scale is baked into the shape's dimensions, so a new scale needs a new shape and not just a
  // new pose.
  if (!(s == lastScale)) {
    lastScale = s;
    physics.SetShape(body, Shape());
  }
  if (o->layer != lastLayer) {
    lastLayer = o->layer;
    physics.SetLayer(body, o->layer);
  }
  // Most colliders stand still; only a moved one needs its bounds in the broad phase updated.
  Vector3 p = o->TransformPoint(center);
  Quaternion r = o->GetRotation();
  if (p == lastPosition && r == lastRotation) return;
  lastPosition = p;
  lastRotation = r;
  physics.SetPose(body, p, r);
}

// World-space box around the shape, worked out from the object's present transform instead of the
// world body, so it does not depend on a Sync having run.
Bounds Collider::GetBounds() const {
  GameObject* o = GetGameObject();
  ShapeDesc d = Shape();
  Vector3 c = o->TransformPoint(center);
  Quaternion r = o->GetRotation();
  Vector3 half = d.halfExtents;
  if (d.kind == ShapeKind::SPHERE) half = {d.radius, d.radius, d.radius};
  if (d.kind == ShapeKind::CAPSULE) {
    // The height includes both round ends, so half of it is the reach along the capsule's axis.
    // Radius 0.5 and height 2 on axis 1 give half extents (0.5, 1, 0.5).
    half = {d.radius, d.radius, d.radius};
    (d.axis == 0 ? half.x : d.axis == 2 ? half.z : half.y) = std::max(d.radius, d.height * 0.5f);
  }
  if (d.kind == ShapeKind::MESH) {
    // A mesh without vertices yields this zero-size box at the centre. Otherwise the first vertex
    // replaces it, so the centre itself does not enlarge the result. The vertices already carry
    // the scale, which is why only rotation and offset are applied.
    Bounds b{c, {}};
    bool first = true;
    if (d.mesh)
      for (Vector3 p : d.mesh->positions) {
        Vector3 w = c + r * p;
        if (first) b = {w, {}};
        else b.Encapsulate(w);
        first = false;
      }
    return b;
  }
  // The rotated box's extents along the world axes.
  Vector3 ax = r * Vector3{half.x, 0, 0}, ay = r * Vector3{0, half.y, 0}, az = r * Vector3{0, 0, half.z};
  // Adding the absolute parts of the three turned axes gives the half size of the enclosing
  // upright box. Half extents (1, 1, 1) turned 45 degrees about y become about (1.41, 1, 1.41).
  Vector3 e = Abs(ax) + Abs(ay) + Abs(az);
  return {c, e};
}

ShapeDesc BoxCollider::Shape() const {
  Vector3 s = GetGameObject()->GetLossyScale();
  ShapeDesc d;
  d.kind = ShapeKind::BOX;
  // The absolute value keeps the extents from going negative under a mirrored scale: size 2 with
  // scale -3 gives a half extent of 3.
  d.halfExtents = {std::fabs(size.x * s.x) * 0.5f, std::fabs(size.y * s.y) * 0.5f, std::fabs(size.z * s.z) * 0.5f};
  return d;
}

void BoxCollider::Describe(Fields<BoxCollider>& f) {
  f("center", &BoxCollider::center)("size", &BoxCollider::size)("isTrigger", &BoxCollider::isTrigger)(
      "material", &BoxCollider::material);
}

ShapeDesc SphereCollider::Shape() const {
  ShapeDesc d;
  d.kind = ShapeKind::SPHERE;
  // A sphere cannot be stretched along one axis, so the largest scale counts: radius 0.5 under
  // scale (1, 3, 2) becomes 1.5.
  d.radius = radius * MaxOf(Abs(GetGameObject()->GetLossyScale()));
  return d;
}

void SphereCollider::Describe(Fields<SphereCollider>& f) {
  f("center", &SphereCollider::center)("radius", &SphereCollider::radius)("isTrigger", &SphereCollider::isTrigger)(
      "material", &SphereCollider::material);
}

ShapeDesc CapsuleCollider::Shape() const {
  Vector3 s = Abs(GetGameObject()->GetLossyScale());
  ShapeDesc d;
  d.kind = ShapeKind::CAPSULE;
  // Values outside 0..2 are pulled to the nearest axis, so a direction of 5 acts as z.
  d.axis = std::clamp(direction, 0, 2);
  float along = d.axis == 0 ? s.x : d.axis == 2 ? s.z : s.y;
  // The cross-section stays round, so the larger of the two scales across the axis sets the
  // radius.
  float across = d.axis == 0 ? std::max(s.y, s.z) : d.axis == 2 ? std::max(s.x, s.y) : std::max(s.x, s.z);
  d.radius = radius * across;
  // The height can't fall below the diameter, as the two ends alone take that much. Along y,
  // radius 0.5 and height 2 under scale (3, 1, 1) give radius 1.5 and height max(2, 3) = 3.
  d.height = std::max(height * along, 2 * d.radius);
  return d;
}

void CapsuleCollider::Describe(Fields<CapsuleCollider>& f) {
  f("center", &CapsuleCollider::center)("radius", &CapsuleCollider::radius)("height", &CapsuleCollider::height)(
      "direction", &CapsuleCollider::direction)("isTrigger", &CapsuleCollider::isTrigger)(
      "material", &CapsuleCollider::material);
}

// Gives the collider triangles built in code instead of a named mesh. The lists are copied, so the
// caller may change its own afterwards.
void MeshCollider::SetMesh(const std::vector<Vector3>& positions, const std::vector<uint32_t>& indices,
                           const std::vector<Vector2>& uvs) {
  auto m = std::make_shared<TriangleMesh>();
  m->positions = positions;
  m->indices = indices;
  m->uvs = uvs;
  // Indices past the vertices would read outside the mesh: such triangles are left out.
  std::vector<uint32_t> kept;
  // One or two leftover indices that form no full triangle are dropped as well: 7 indices give at
  // most two triangles.
  for (size_t i = 0; i + 2 < m->indices.size(); i += 3)
    if (m->indices[i] < positions.size() && m->indices[i + 1] < positions.size() && m->indices[i + 2] < positions.size())
      kept.insert(kept.end(), {m->indices[i], m->indices[i + 1], m->indices[i + 2]});
  m->indices = std::move(kept);
  // UVs belong to vertices by index, so a list of another length cannot be matched up and is
  // discarded.
  if (m->uvs.size() != m->positions.size()) m->uvs.clear();
  source = std::move(m);
  // With the name cleared, Load returns at once and cannot replace the triangles set here.
  mesh.clear();
  loaded.clear();
  scaled.reset();
  lastScale = {-1, -1, -1};  // rebuild at the next sync
}

// Turns the mesh name into triangles on first use, and again whenever the name differs from the
// one loaded last. Shape calls it each time, so the unchanged case has to be cheap.
void MeshCollider::Load() const {
  if (mesh.empty() || mesh == loaded) return;
  // Recorded before the attempt, so a failed load is not tried again until the name changes.
  loaded = mesh;
  scaled.reset();
  auto m = std::make_shared<TriangleMesh>();
  MeshData data;
  if (IsPrimitiveMesh(mesh)) {
    data = MakePrimitiveMesh(mesh);
  } else {
    Engine& e = Engine::Current();
    std::string file = e.GetResources().FilePath(mesh + ".json");
    auto text = ReadFile(file);
    try {
      if (!text) throw ContentError("mesh collider \"" + mesh + "\": no file " + file);
      data = ParseMeshFile(*text, file);
    } catch (const ContentError& err) {
      // Reported once; the collider then has no triangles rather than stopping the game.
      e.GetLog().Error(err.what());
    }
  }
  // After a failed load data is still empty, so source becomes a mesh with no triangles and does
  // not keep those of the previous name.
  m->positions = std::move(data.positions);
  m->indices = std::move(data.indices);
  m->uvs = std::move(data.uvs);
  source = std::move(m);
}

ShapeDesc MeshCollider::Shape() const {
  Load();
  ShapeDesc d;
  d.kind = ShapeKind::MESH;
  Vector3 s = GetGameObject()->GetLossyScale();
  // The scaled copy is kept and shared between calls. It is remade only when the scale has changed
  // or when SetMesh or Load has replaced the source, both of which reset it. Under scale (2, 1, 1)
  // a vertex (1, 2, 3) becomes (2, 2, 3).
  if (source && (!scaled || !(scaledFor == s))) {
    auto m = std::make_shared<TriangleMesh>(*source);
    for (auto& p : m->positions) p = Vector3::Scale(p, s);
    scaled = std::move(m);
    scaledFor = s;
  }
  // Null when no mesh was ever named or set; GetBounds checks for that.
  d.mesh = scaled;
  return d;
}

void MeshCollider::Describe(Fields<MeshCollider>& f) {
  f("center", &MeshCollider::center)("mesh", &MeshCollider::mesh)("isTrigger", &MeshCollider::isTrigger)(
      "material", &MeshCollider::material);
}

// ---- rigid bodies ----

void Rigidbody::Describe(Fields<Rigidbody>& f) {
  f("mass", &Rigidbody::mass)("drag", &Rigidbody::drag)("angularDrag", &Rigidbody::angularDrag)(
      "useGravity", &Rigidbody::useGravity)("isKinematic", &Rigidbody::isKinematic)(
      "interpolate", &Rigidbody::interpolate)("continuousCollision", &Rigidbody::continuousCollision)("centerOfMass", &Rigidbody::centerOfMass)(
      "freezePositionX", &Rigidbody::freezePositionX)("freezePositionY", &Rigidbody::freezePositionY)(
      "freezePositionZ", &Rigidbody::freezePositionZ)("freezeRotationX", &Rigidbody::freezeRotationX)(
      "freezeRotationY", &Rigidbody::freezeRotationY)("freezeRotationZ", &Rigidbody::freezeRotationZ);
}

// Gathers the component's settings in the form the world takes. It is used to create the body and
// again whenever a setting, the layer or the set of parts changes.
BodyDesc Rigidbody::Desc() const {
  BodyDesc d;
  d.type = isKinematic ? BodyType::KINEMATIC : BodyType::DYNAMIC;
  d.mass = mass;
  // The world body is given no scale of its own, so the object's scale is applied to the centre of
  // mass here.
  d.centerOfMass = Vector3::Scale(centerOfMass, GetGameObject()->GetLossyScale());
  d.layer = GetGameObject()->layer;
  d.group = GroupOf(this);
  d.linearDamping = drag;
  d.angularDamping = angularDrag;
  d.gravity = useGravity;
  d.continuous = continuousCollision;
  d.linearFactor = {freezePositionX ? 0.0f : 1.0f, freezePositionY ? 0.0f : 1.0f, freezePositionZ ? 0.0f : 1.0f};
  d.angularFactor = {freezeRotationX ? 0.0f : 1.0f, freezeRotationY ? 0.0f : 1.0f, freezeRotationZ ? 0.0f : 1.0f};
  d.userData = const_cast<Rigidbody*>(this);
  // One surface is set for the whole body, taken from the first collider merged into it. Colliders
  // with their own world body are passed over because OwnDesc gives them their surface. With no
  // merged part the defaults of BodyDesc remain.
  for (Collider* c : colliders)
    if (c->body < 0) {  // the surface of the first part
      d.friction = c->material.friction;
      d.restitution = c->material.bounciness;
      break;
    }
  return d;
}

// Builds the body's combined shape by expressing each part in the body's frame, undoing the
// object's position and rotation. With an unrotated body at (10, 0, 0), a part centred at (11, 0,
// 0) lands at (1, 0, 0).
std::vector<BodyShape> Rigidbody::CollectShapes(std::vector<Collider*>& parts) const {
  std::vector<BodyShape> out;
  GameObject* o = GetGameObject();
  Vector3 p = o->GetPosition();
  Quaternion inv = o->GetRotation().Inverse();
  for (Collider* c : parts) {
    // Triggers and meshes riding on the body have bodies of their own: they are no part of its shape.
    if (c->body >= 0) continue;
    GameObject* co = c->GetGameObject();
    BodyShape s;
    s.shape = c->Shape();
    s.position = inv * (co->TransformPoint(c->center) - p);
    s.rotation = inv * co->GetRotation();
    s.userData = c;
    // Remembers the scale baked into this shape, so Sync can notice a later change and have the
    // shapes collected again.
    c->lastScale = co->GetLossyScale();
    out.push_back(std::move(s));
  }
  return out;
}

void Rigidbody::OnEnable() { Bodies().Register(this); }
void Rigidbody::OnDisable() { Bodies().Unregister(this); }
void Rigidbody::OnDestroy() { Bodies().Unregister(this); }

Vector3 Rigidbody::GetVelocity() const {
  if (body >= 0) return World().GetLinearVelocity(body);
  return hasStartVelocity ? startVelocity : Vector3{};
}
// Kinematic bodies ignore the call. Without a world body the value is stored, the latest call
// winning, and Restructure applies it when it adds the body.
void Rigidbody::SetVelocity(Vector3 v) {
  if (isKinematic) return;
  if (body >= 0) {
    World().SetLinearVelocity(body, v);
  } else {
    hasStartVelocity = true;
    startVelocity = v;
  }
}
Vector3 Rigidbody::GetAngularVelocity() const { return body >= 0 ? World().GetAngularVelocity(body) : Vector3{}; }
// Unlike SetVelocity, this stores nothing for later: without a world body the call has no effect.
void Rigidbody::SetAngularVelocity(Vector3 w) {
  if (body >= 0 && !isKinematic) World().SetAngularVelocity(body, w);
}
Vector3 Rigidbody::GetPointVelocity(Vector3 worldPoint) const {
  return body >= 0 ? World().GetPointVelocity(body, worldPoint) : Vector3{};
}

// Reads the world body and not the object, because an interpolated object shows a pose that lags
// behind its body.
Vector3 Rigidbody::GetPosition() const {
  if (body < 0) return GetGameObject()->GetPosition();
  Vector3 p;
  Quaternion r;
  World().GetPose(body, p, r);
  return p;
}

Quaternion Rigidbody::GetRotation() const {
  if (body < 0) return GetGameObject()->GetRotation();
  Vector3 p;
  Quaternion r;
  World().GetPose(body, p, r);
  return r;
}

void Rigidbody::SetPosition(Vector3 p) {
  GetGameObject()->SetPosition(p);
  if (body >= 0) {
    // The rotation comes from the body as well, so a blended rotation shown on the object does not
    // leak into the simulation.
    World().SetPose(body, p, GetRotation());
    // Sync compares the object's pose with this value exactly. Reading it back, instead of storing
    // p, keeps a small rounding difference from looking like another move.
    writtenPosition = GetGameObject()->GetPosition();
    steppedPosition = writtenPosition;
    // Interpolation then starts from the new place, and the object does not glide over from the
    // old one.
    previousPosition = p;
  }
}

void Rigidbody::SetRotation(Quaternion r) {
  GetGameObject()->SetRotation(r);
  if (body >= 0) {
    World().SetPose(body, GetPosition(), r);
    writtenRotation = GetGameObject()->GetRotation();
    steppedRotation = writtenRotation;
    previousRotation = r;
  }
}

// Dropped for kinematic bodies and for those without a world body. The two modes that disregard
// mass multiply by it first, since the world divides it out again: a velocity change of 3 on a
// mass of 2 is sent as an impulse of 6, and 6 / 2 = 3.
void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
  if (body < 0 || isKinematic) return;
  auto& w = World();
  float m = w.GetMass(body);
  switch (mode) {
    case ForceMode::FORCE: w.AddForce(body, force); break;
    case ForceMode::ACCELERATION: w.AddForce(body, force * m); break;
    case ForceMode::IMPULSE: w.AddImpulse(body, force); break;
    case ForceMode::VELOCITY_CHANGE: w.AddImpulse(body, force * m); break;
  }
}

void Rigidbody::AddForceAtPosition(Vector3 force, Vector3 worldPoint, ForceMode mode) {
  if (body < 0 || isKinematic) return;
  auto& w = World();
  float m = w.GetMass(body);
  switch (mode) {
    case ForceMode::FORCE: w.AddForceAtPoint(body, force, worldPoint); break;
    case ForceMode::ACCELERATION: w.AddForceAtPoint(body, force * m, worldPoint); break;
    case ForceMode::IMPULSE: w.AddImpulseAtPoint(body, force, worldPoint); break;
    case ForceMode::VELOCITY_CHANGE: w.AddImpulseAtPoint(body, force * m, worldPoint); break;
  }
}

// Uses the body's rotation when there is one, so interpolation of the object does not bend the
// direction.
void Rigidbody::AddRelativeForce(Vector3 localForce, ForceMode mode) { AddForce(GetRotation() * localForce, mode); }

void Rigidbody::AddTorque(Vector3 torque, ForceMode mode) {
  if (body < 0 || isKinematic) return;
  auto& w = World();
  switch (mode) {
    case ForceMode::FORCE: w.AddTorque(body, torque); break;
    case ForceMode::IMPULSE: w.AddTorqueImpulse(body, torque); break;
    case ForceMode::ACCELERATION:
    case ForceMode::VELOCITY_CHANGE: {
      // Whatever the inertia: the angular velocity changes by torque (per second, or at once).
      Vector3 change = mode == ForceMode::ACCELERATION ? torque * Engine::Current().GetTime().fixedDeltaTime : torque;
      // With a fixed step of 0.02, an ACCELERATION torque of 5 adds 0.1 per call, while a
      // VELOCITY_CHANGE of 5 adds the full 5.
      w.SetAngularVelocity(body, w.GetAngularVelocity(body) + change);
      break;
    }
  }
}

// Only stores a target. Sync passes it to the world for kinematic bodies, and FixedStep clears it
// after the step, so continuous motion needs a call for each step. The rotation is filled in with
// the current one unless MoveRotation has already set it, which lets the two calls combine in
// either order.
void Rigidbody::MovePosition(Vector3 p) {
  hasMove = movePos = true;
  targetPosition = p;
  if (!moveRot) targetRotation = GetRotation();
}

void Rigidbody::MoveRotation(Quaternion r) {
  hasMove = moveRot = true;
  targetRotation = r;
  if (!movePos) targetPosition = GetPosition();
}

void Rigidbody::SetCenterOfMass(Vector3 local) {
  centerOfMass = local;
  ApplySettings();
}

Vector3 Rigidbody::GetWorldCenterOfMass() const {
  return body >= 0 ? World().GetWorldCenterOfMass(body) : GetGameObject()->TransformPoint(centerOfMass);
}

void Rigidbody::SetKinematic(bool kinematic) {
  isKinematic = kinematic;
  ApplySettings();
}

void Rigidbody::SetMass(float kg) {
  mass = kg;
  ApplySettings();
}

void Rigidbody::SetDrag(float perSecond) {
  drag = perSecond;
  ApplySettings();
}

void Rigidbody::SetAngularDrag(float perSecond) {
  angularDrag = perSecond;
  ApplySettings();
}

void Rigidbody::SetUseGravity(bool on) {
  useGravity = on;
  ApplySettings();
}

// Sends the settings at once if the world body exists; otherwise Restructure reads them when it
// adds the body. Sync does not compare these fields, so a setter that left out this call would
// keep the body on its old values until something else sent them.
void Rigidbody::ApplySettings() {
  if (body >= 0) World().SetDesc(body, Desc());
}

bool Rigidbody::IsSleeping() const { return body >= 0 && World().IsSleeping(body); }
void Rigidbody::WakeUp() {
  if (body >= 0) World().WakeUp(body);
}

// ---- queries ----

namespace {
RaycastHit ToHit(const PhysicsHit& h) {
  RaycastHit out;
  out.point = h.point;
  out.normal = h.normal;
  out.distance = h.distance;
  // The cast relies on the world handing back the user data of the shape, which CollectShapes and
  // Restructure set to the Collider. A body's own user data may be a Rigidbody instead.
  out.collider = static_cast<Collider*>(h.userData);
  out.rigidbody = out.collider ? out.collider->GetAttachedRigidbody() : nullptr;
  out.triangleIndex = h.triangle;
  out.textureCoord = h.textureCoord;
  return out;
}
}  // namespace

bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, uint32_t layerMask, bool hitTriggers,
             const Rigidbody* ignore) {
  Engine::Current().SyncColliders();
  // Goes through the hits until one belongs to a live collider, so a destroyed one does not hide
  // what lies behind it. For this to be the closest, the world has to list hits nearest first.
  // Group 0 is passed when no body is to be ignored.
  for (auto& h : World().RaycastAll(ray, maxDistance, layerMask, hitTriggers, ignore ? GroupOf(ignore) : 0)) {
    auto* c = static_cast<Collider*>(h.userData);
    if (!c || c->IsDestroyed()) continue;
    hit = ToHit(h);
    return true;
  }
  return false;
}

std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance, uint32_t layerMask, bool hitTriggers,
                                   const Rigidbody* ignore) {
  Engine::Current().SyncColliders();
  std::vector<RaycastHit> out;
  for (auto& h : World().RaycastAll(ray, maxDistance, layerMask, hitTriggers, ignore ? GroupOf(ignore) : 0)) {
    auto* c = static_cast<Collider*>(h.userData);
    if (c && !c->IsDestroyed()) out.push_back(ToHit(h));
  }
  return out;
}

namespace {
// Common path of SphereCast and BoxCast. The caller's hit is written only on success and keeps its
// old value when the result is false.
bool Cast(const ShapeDesc& shape, Vector3 from, Quaternion rotation, Vector3 direction, RaycastHit& hit,
          float maxDistance, uint32_t layerMask, bool hitTriggers, const Rigidbody* ignore) {
  Engine::Current().SyncColliders();
  PhysicsHit h;
  if (!World().ShapeCast(shape, from, rotation, direction, maxDistance, layerMask, h, hitTriggers,
                         ignore ? GroupOf(ignore) : 0))
    return false;
  auto* c = static_cast<Collider*>(h.userData);
  if (!c || c->IsDestroyed()) return false;
  hit = ToHit(h);
  return true;
}
}  // namespace

bool SphereCast(const Ray& ray, float radius, RaycastHit& hit, float maxDistance, uint32_t layerMask,
                bool hitTriggers, const Rigidbody* ignore) {
  ShapeDesc d;
  d.kind = ShapeKind::SPHERE;
  d.radius = radius;
  return Cast(d, ray.origin, Quaternion::Identity(), ray.direction, hit, maxDistance, layerMask, hitTriggers, ignore);
}

bool BoxCast(Vector3 center, Vector3 halfExtents, Vector3 direction, RaycastHit& hit, Quaternion orientation,
             float maxDistance, uint32_t layerMask, bool hitTriggers, const Rigidbody* ignore) {
  ShapeDesc d;
  d.kind = ShapeKind::BOX;
  d.halfExtents = halfExtents;
  return Cast(d, center, orientation, direction, hit, maxDistance, layerMask, hitTriggers, ignore);
}

// The world keeps which layers do collide, so the flag is inverted here and in the getter.
void IgnoreLayerCollision(int a, int b, bool ignore) { World().SetLayersCollide(a, b, !ignore); }
bool GetIgnoreLayerCollision(int a, int b) { return !World().LayersCollide(a, b); }
void SetGravity(Vector3 g) { World().SetGravity(g); }
Vector3 GetGravity() { return World().GetGravity(); }

// ---- the scene's bookkeeping ----

// Colliders in pairs are registered: Unregister drops their pairs first, so the pointers hold.
struct PhysicsScene::Pair {
  Collider* a = nullptr;
  Collider* b = nullptr;
  // Kept from the moment the pair began, so its exit is sent as the same kind even if isTrigger
  // has changed since.
  bool trigger = false;
  // Step number at which the pair was last reported; a pair whose number lags behind the current
  // step has ended.
  int seen = 0;
};

// Contact state that lasts from one step to the next. The active pairs are ordered by serial,
// which follows registration order and not memory addresses, so exits come in the same order in
// repeated runs.
struct PhysicsScene::Pairs {
  std::map<std::pair<uint64_t, uint64_t>, Pair> active;
  std::unordered_map<uint64_t, Collider*> live;  // registered colliders by serial
  int stepCount = 0;
  std::vector<ContactInfo> last;
};

PhysicsScene::PhysicsScene(PhysicsWorld& w) : world(w), pairs(std::make_unique<Pairs>()) {}
PhysicsScene::~PhysicsScene() = default;

// Only records the collider; its world body is made at the next Sync. Each registration takes a
// fresh serial, so a collider that is disabled and enabled again is not mistaken for its earlier
// self by events still waiting.
void PhysicsScene::Register(Collider* c) {
  if (c->registered) return;
  c->registered = true;
  c->serial = nextSerial++;
  pairs->live[c->serial] = c;
  colliders.push_back(c);
  structureDirty = true;
}

void PhysicsScene::Unregister(Collider* c) {
  if (!c->registered) return;
  // Cleared before any exit hook runs, so a hook that disables this collider again finds nothing
  // left to do.
  c->registered = false;
  pairs->live.erase(c->serial);
  // Has to happen while attached is still set, because Send finds the rigid body's components
  // through it and reports that body to the partner.
  DropPairsOf(c);
  colliders.erase(std::remove(colliders.begin(), colliders.end(), c), colliders.end());
  if (c->body >= 0) world.RemoveBody(c->body);
  c->body = -1;
  if (c->attached) {
    auto& list = c->attached->colliders;
    list.erase(std::remove(list.begin(), list.end(), c), list.end());
    c->attached->shapesDirty = true;
  }
  c->attached = nullptr;
  c->lastScale = {-1, -1, -1};
  c->lastLayer = -1;
  structureDirty = true;
}

void PhysicsScene::Register(Rigidbody* r) {
  if (std::find(bodies.begin(), bodies.end(), r) != bodies.end()) return;
  bodies.push_back(r);
  structureDirty = true;
}

// The body's colliders stay registered but lose their place in the world. The next Sync gives them
// new bodies, either free-standing or under a rigid body further up the parent chain.
void PhysicsScene::Unregister(Rigidbody* r) {
  auto it = std::find(bodies.begin(), bodies.end(), r);
  if (it == bodies.end()) return;
  bodies.erase(it);
  // A copy, because exit hooks called from DropPairsOf may unregister colliders, which removes
  // them from r->colliders during the loop.
  auto parts = r->colliders;
  for (Collider* c : parts) {
    DropPairsOf(c);
    if (c->body >= 0) world.RemoveBody(c->body);
    c->body = -1;
    c->attached = nullptr;
    c->lastScale = {-1, -1, -1};
    c->lastLayer = -1;
  }
  r->colliders.clear();
  for (WheelCollider* w : wheels)
    if (w->attached == r) w->attached = nullptr;
  wheelsDirty = true;
  if (r->body >= 0) world.RemoveBody(r->body);
  r->body = -1;
  r->hasMove = r->movePos = r->moveRot = false;
  structureDirty = true;
}

void PhysicsScene::Register(WheelCollider* w) {
  if (std::find(wheels.begin(), wheels.end(), w) == wheels.end()) wheels.push_back(w);
  wheelsDirty = true;
}

void PhysicsScene::Unregister(WheelCollider* w) {
  wheels.erase(std::remove(wheels.begin(), wheels.end(), w), wheels.end());
  w->attached = nullptr;
  wheelsDirty = true;
}

// Adds a world body for each registered rigid body that lacks one, then decides for each collider
// whether it joins a rigid body's shape or gets its own body. Rigid bodies go first because the
// search for an owner accepts only those that already have a world body.
void PhysicsScene::Restructure() {
  structureDirty = false;
  wheelsDirty = true;
  for (Rigidbody* r : bodies) {
    if (r->body >= 0) continue;
    GameObject* o = r->GetGameObject();
    // Added without shapes: the colliders are not assigned yet, and shapesDirty makes Sync supply
    // the shapes afterwards.
    r->body = world.AddBody(r->Desc(), {}, o->GetPosition(), o->GetRotation());
    if (r->hasStartVelocity && !r->isKinematic) world.SetLinearVelocity(r->body, r->startVelocity);
    r->hasStartVelocity = false;
    r->builtLayer = o->layer;
    // Starting all the remembered poses at the object's pose keeps Sync from seeing a move and
    // Interpolate from blending in from somewhere else.
    r->writtenPosition = r->previousPosition = o->GetPosition();
    r->steppedPosition = r->writtenPosition;
    r->writtenRotation = r->previousRotation = o->GetRotation();
    r->steppedRotation = r->writtenRotation;
    r->shapesDirty = true;
  }
  for (Collider* c : colliders) {
    Rigidbody* owner = nullptr;
    // The nearest rigid body wins, starting at the collider's own object. A disabled one has no
    // world body and is passed over in favour of one higher up.
    for (GameObject* o = c->GetGameObject(); o && !owner; o = o->GetParent())
      if (auto* r = o->GetComponent<Rigidbody>(); r && r->body >= 0) owner = r;
    // Triggers and triangle meshes ride along as bodies of their own; other shapes join the body.
    bool part = owner && !c->isTrigger && c->Shape().kind != ShapeKind::MESH;
    bool isPart = c->attached && c->body < 0;
    // Skips a collider whose owner and role are unchanged. A merged part needs nothing more, but
    // one with its own body must already have it, built for the same trigger setting. A newly
    // registered collider without an owner has body -1 and so goes on to be built.
    if (owner == c->attached && part == isPart && (part || (c->body >= 0 && c->isTrigger == c->builtTrigger))) continue;
    if (c->body >= 0) world.RemoveBody(c->body);
    c->body = -1;
    if (c->attached) {
      auto& list = c->attached->colliders;
      list.erase(std::remove(list.begin(), list.end(), c), list.end());
      c->attached->shapesDirty = true;
    }
    c->attached = owner;
    if (owner) {
      owner->colliders.push_back(c);
      owner->shapesDirty = true;
    }
    c->builtTrigger = part ? false : c->isTrigger;
    c->builtMaterial = c->material;
    if (!part) {
      GameObject* o = c->GetGameObject();
      BodyDesc d = OwnDesc(c);
      // Remembers what the new body is created with, so the SyncPose that follows has nothing to
      // send.
      c->lastScale = o->GetLossyScale();
      c->lastPosition = o->TransformPoint(c->center);
      c->lastRotation = o->GetRotation();
      c->lastLayer = o->layer;
      c->body = world.AddBody(d, {BodyShape{c->Shape(), {}, {}, c}}, c->lastPosition, c->lastRotation);
    }
  }
}

// Describes the body of a collider that is not merged into a rigid body. With an owner it is
// kinematic, since SyncPose keeps moving it along, and it shares the owner's group, the same
// number queries pass to ignore a body. Without one it is static, in group 0.
BodyDesc PhysicsScene::OwnDesc(Collider* c) const {
  BodyDesc d;
  d.type = c->attached ? BodyType::KINEMATIC : BodyType::STATIC;
  d.trigger = c->isTrigger;
  d.layer = c->GetGameObject()->layer;
  d.group = c->attached ? GroupOf(c->attached) : 0;
  d.friction = c->material.friction;
  d.restitution = c->material.bounciness;
  d.userData = c;
  return d;
}

// Brings the world in line with the objects. Structure comes first so that the indices used below
// exist, and colliders come before rigid bodies because the collider loop may mark a body's shapes
// as out of date.
void PhysicsScene::Sync() {
  // A collider turned into a trigger (or back) needs a body of another kind.
  for (Collider* c : colliders)
    if (c->isTrigger != c->builtTrigger && (c->body >= 0 || c->attached)) {
      structureDirty = true;
      break;
    }
  if (structureDirty) Restructure();
  for (Collider* c : colliders) {
    bool newSurface = c->material.friction != c->builtMaterial.friction ||
                      c->material.bounciness != c->builtMaterial.bounciness;
    if (newSurface) c->builtMaterial = c->material;
    if (c->body >= 0) {
      if (newSurface) world.SetDesc(c->body, OwnDesc(c));
      c->SyncPose();
    } else if (c->attached && (newSurface || !(c->GetGameObject()->GetLossyScale() == c->lastScale))) {
      // A merged part has no body to update; its scale and surface are held by the owner, which
      // collects them again in the loop below.
      c->attached->shapesDirty = true;
    }
  }
  for (Rigidbody* r : bodies) {
    if (r->body < 0) continue;
    GameObject* o = r->GetGameObject();
    if (r->shapesDirty) {
      r->shapesDirty = false;
      // Parts are placed from the body's current pose, so the object must be where the body is.
      world.SetShapes(r->body, r->CollectShapes(r->colliders));
      // Sent again with the shapes because the surface comes from the first merged part, which may
      // now be a different one.
      world.SetDesc(r->body, r->Desc());
    }
    if (o->layer != r->builtLayer) {
      // The object went to another layer: its body follows (and what it touched wakes).
      r->builtLayer = o->layer;
      world.SetDesc(r->body, r->Desc());
    }
    Vector3 p = o->GetPosition();
    Quaternion q = o->GetRotation();
    // Compared with the pose last written to the object, not with the body's pose, from which an
    // interpolated object differs on purpose.
    if (!(p == r->writtenPosition) || !(q == r->writtenRotation)) {
      // Game code moved the object: the body jumps there.
      world.SetPose(r->body, p, q);
      // The previous pose moves too, so interpolation does not draw a path between the old and new
      // places.
      r->writtenPosition = r->previousPosition = p;
      r->steppedPosition = r->writtenPosition;
      r->writtenRotation = r->previousRotation = q;
      r->steppedRotation = r->writtenRotation;
    }
    if (r->hasMove && r->isKinematic) world.MoveKinematic(r->body, r->targetPosition, r->targetRotation);
  }
}

void PhysicsScene::FixedStep(float dt) {
  Sync();
  if (wheelsDirty) GroupWheels();
  for (auto& [r, group] : wheelGroups) SimulateWheels(r, group, dt);
  for (Rigidbody* r : bodies) {
    if (r->body < 0) continue;
    // The pose before the step is the starting point for Interpolate.
    world.GetPose(r->body, r->previousPosition, r->previousRotation);
    float threshold = world.SweepThreshold(r->body);
    // Marks a body that will travel further in this step than the world's sweep threshold; a
    // threshold of 0 or less turns the mark off. At speed 30 and dt 0.02 the distance is 0.6, so a
    // threshold of 0.5 sets it.
    r->swept = threshold > 0 && world.GetLinearVelocity(r->body).Magnitude() * dt > threshold;
  }
  world.Step(dt);
  for (Rigidbody* r : bodies) {
    if (r->body < 0) continue;
    // Move targets last for one step; without this a kinematic body would be sent to the old
    // target again.
    r->hasMove = r->movePos = r->moveRot = false;
    Vector3 p;
    Quaternion q;
    world.GetPose(r->body, p, q);
    GameObject* o = r->GetGameObject();
    o->SetPosition(p);
    o->SetRotation(q);
    // Takes what the object reports after the write, so the exact comparison in Sync does not read
    // this update as a move by game code.
    r->writtenPosition = o->GetPosition();
    r->steppedPosition = r->writtenPosition;
    r->writtenRotation = o->GetRotation();
    r->steppedRotation = r->writtenRotation;
  }
  // Triggers riding on bodies follow them before contacts are read at the next step.
  for (Collider* c : colliders)
    if (c->body >= 0 && c->attached) c->SyncPose();
  // Hooks run last, once the poses are written back, so they see the finished step.
  DeliverContacts(world.Contacts());
}

// Undoes Interpolate for objects that still show the blended pose.
void PhysicsScene::RestorePoses() {
  for (Rigidbody* r : bodies) {
    if (r->body < 0 || !r->interpolate) continue;
    GameObject* o = r->GetGameObject();
    // An object game code has moved since is left alone: the next sync teleports its body there.
    if (!(o->GetPosition() == r->writtenPosition) || !(o->GetRotation() == r->writtenRotation)) continue;
    // The very pose the last step wrote, so runs with and without interpolation stay identical.
    o->SetPosition(r->steppedPosition);
    o->SetRotation(r->steppedRotation);
    r->writtenPosition = o->GetPosition();
    r->writtenRotation = o->GetRotation();
  }
}

// Blends the object between the poses before and after the last step without touching the body.
// Alpha 0 shows the earlier pose and 1 the later: from x = 2 to x = 4, alpha 0.25 shows 2.5.
void PhysicsScene::Interpolate(float alpha) {
  for (Rigidbody* r : bodies) {
    if (r->body < 0 || !r->interpolate) continue;
    Vector3 p;
    Quaternion q;
    world.GetPose(r->body, p, q);
    GameObject* o = r->GetGameObject();
    o->SetPosition(Vector3::Lerp(r->previousPosition, p, alpha));
    o->SetRotation(Quaternion::Slerp(r->previousRotation, q, alpha));
    // Recorded as written by the scene; otherwise the next Sync would teleport the body to the
    // blended pose.
    r->writtenPosition = o->GetPosition();
    r->writtenRotation = o->GetRotation();
  }
}

namespace {
// Describes a contact as self sees it. Without a pair, as for exits, the points, impulse and
// relative velocity keep their defaults.
Collision MakeCollision(Collider* self, Collider* other, const ContactPair* pair, bool selfIsA) {
  Collision c;
  c.collider = other;
  c.thisCollider = self;
  c.rigidbody = other->GetAttachedRigidbody();
  c.gameObject = other->GetGameObject();
  if (!pair) return c;
  Vector3 onSelf;
  for (auto& p : pair->points) {
    // The stored normals are for the pair's A side, so the B side gets them reversed.
    Vector3 n = selfIsA ? p.normal : -p.normal;
    c.contacts.push_back({p.point, n, p.separation});
    onSelf += n * p.impulse;
  }
  // The two sides get opposite impulses. One point with normal (0, 1, 0) and impulse 5 gives (0,
  // -5, 0) to A and (0, 5, 0) to B.
  c.impulse = -onSelf;
  // The relative velocity is measured at the first point only, so a pair passed in must have at
  // least one.
  Vector3 at = pair->points.front().point;
  auto& w = World();
  int sb = self->Body(), ob = other->Body();
  Vector3 vs = sb >= 0 ? w.GetPointVelocity(sb, at) : Vector3{};
  Vector3 vo = ob >= 0 ? w.GetPointVelocity(ob, at) : Vector3{};
  c.relativeVelocity = vs - vo;
  return c;
}

enum class Phase { ENTER, STAY, EXIT };

// One bit per hook, which depends on the order of Phase: collisions take bits 0 to 2 and triggers
// bits 3 to 5. A trigger's STAY is 8 << 1 = 16.
unsigned HookBit(bool trigger, Phase phase) { return (trigger ? 8u : 1u) << int(phase); }

// Whether a component of the collider's object (or its body's object) may hear this kind of contact.
bool Hears(Collider* self, bool trigger, Phase phase) {
  unsigned bit = HookBit(trigger, phase);
  GameObject* own = self->GetGameObject();
  Rigidbody* r = self->GetAttachedRigidbody();
  GameObject* carrier = r ? r->GetGameObject() : nullptr;
  // These must be the same objects DeliverTo visits, or a listener there would miss its events. A
  // carrier equal to the collider's own object is replaced by null to avoid a second pass.
  for (GameObject* o : {own, carrier == own ? nullptr : carrier}) {
    if (!o || o->IsDestroyed()) continue;
    for (auto& c : o->GetComponents())
      if (c->IsEnabled() && c->HearsContact(bit)) return true;
  }
  return false;
}

// Delivers one event to one side of a pair. Asking Hears first avoids building a Collision that
// nobody would receive.
void Send(Collider* self, Collider* other, bool trigger, Phase phase, const ContactPair* pair, bool selfIsA) {
  if (!Hears(self, trigger, phase)) return;
  if (trigger) {
    DeliverTo(self, [&](Component& c) {
      if (phase == Phase::ENTER) c.OnTriggerEnter(*other);
      else if (phase == Phase::STAY) c.OnTriggerStay(*other);
      else c.OnTriggerExit(*other);
    });
    return;
  }
  Collision col = MakeCollision(self, other, pair, selfIsA);
  DeliverTo(self, [&](Component& c) {
    if (phase == Phase::ENTER) c.OnCollisionEnter(col);
    else if (phase == Phase::STAY) c.OnCollisionStay(col);
    else c.OnCollisionExit(col);
  });
}
}  // namespace

// Works in two stages: it first updates the active pairs and lists the events, then runs the hooks
// from that list. Hooks must stay out of the first stage because one that unregisters a collider
// erases entries from the very map being walked.
void PhysicsScene::DeliverContacts(const std::vector<ContactPair>& contacts) {
  struct Event {
    // Serials are copied because, by the time an event is sent, the collider may be freed and can
    // no longer be asked for its own.
    uint64_t sa, sb;
    Collider *a, *b;
    bool trigger;
    Phase phase;
    size_t pair;  // index into the step's contacts, or SIZE_MAX for exits
  };
  std::vector<Event> events;
  int step = ++pairs->stepCount;
  pairs->last.clear();
  for (size_t i = 0; i < contacts.size(); ++i) {
    auto& cp = contacts[i];
    auto* a = static_cast<Collider*>(cp.userDataA);
    auto* b = static_cast<Collider*>(cp.userDataB);
    // A collider whose object is being destroyed touches nothing any more: its pairs end below.
    if (!a || !b || a->IsDestroyed() || b->IsDestroyed() || !a->registered || !b->registered) continue;
    for (auto& p : cp.points) pairs->last.push_back(p);
    // Sorting by serial gives a pair one key whichever way round the world reports it: 7 with 3
    // and 3 with 7 both become (3, 7). The flag below notes whether this kept the world's order,
    // which the event returns to because the normals follow it.
    if (a->serial > b->serial) std::swap(a, b);
    bool aIsA = a == cp.userDataA;
    auto key = std::make_pair(a->serial, b->serial);
    auto it = pairs->active.find(key);
    bool trigger = a->isTrigger || b->isTrigger;
    Phase phase = Phase::STAY;
    if (it == pairs->active.end()) {
      it = pairs->active.emplace(key, Pair{a, b, trigger, step}).first;
      phase = Phase::ENTER;
    } else if (it->second.seen == step) {
      continue;  // another contact of the same two colliders this step: one event per pair
    }
    // Has to be set before the early exit below, or a pair without listeners would count as ended
    // in the next loop.
    it->second.seen = step;
    // Staying in touch is the common case: nobody listening, nothing built.
    if (phase == Phase::STAY && !Hears(a, trigger, phase) && !Hears(b, trigger, phase)) continue;
    Collider* first = aIsA ? a : b;
    Collider* second = aIsA ? b : a;
    events.push_back({first->serial, second->serial, first, second, trigger, phase, i});
  }
  for (auto it = pairs->active.begin(); it != pairs->active.end();) {
    if (it->second.seen == step) {
      ++it;
      continue;
    }
    // Pairs not seen in this step are over. They leave the map before their hooks run, so
    // DropPairsOf cannot send the same exit a second time.
    events.push_back({it->first.first, it->first.second, it->second.a, it->second.b, it->second.trigger, Phase::EXIT,
                      SIZE_MAX});
    it = pairs->active.erase(it);
  }
  // Hooks may destroy, disable or free objects: a collider is used only while it is registered.
  auto alive = [&](uint64_t serial, Collider* c) {
    // Finds the collider by serial and only compares the pointer, so freed memory is not read. The
    // serial also tells apart a new collider placed at the same address.
    auto f = pairs->live.find(serial);
    return f != pairs->live.end() && f->second == c;
  };
  for (auto& e : events) {
    if (!alive(e.sa, e.a) || !alive(e.sb, e.b)) continue;
    // An earlier hook may have destroyed one of the two. The enter or stay is then pointless, but
    // an exit still goes to the side that remains.
    if (e.phase != Phase::EXIT && (e.a->IsDestroyed() || e.b->IsDestroyed())) continue;
    // Exits carry SIZE_MAX, which fails this bound and leaves the pair null.
    const ContactPair* pair = e.pair < contacts.size() ? &contacts[e.pair] : nullptr;
    // A hook that removed a body compacts the step's contact list: then the contact data is gone.
    if (pair && (pair->userDataA != e.a || pair->userDataB != e.b)) pair = nullptr;
    for (int side = 0; side < 2; ++side) {
      Collider* self = side == 0 ? e.a : e.b;
      Collider* other = side == 0 ? e.b : e.a;
      // Checked again for each side, because the hooks of the first may have unregistered either
      // collider.
      if (!alive(side == 0 ? e.sa : e.sb, self) || !alive(side == 0 ? e.sb : e.sa, other)) break;
      if (self->IsDestroyed() || self->GetGameObject()->IsDestroyed()) continue;
      Send(self, other, e.trigger, e.phase, pair, side == 0);
    }
  }
}

// Ends the pairs of a collider that is leaving or losing its body, without waiting for the next
// step to notice.
void PhysicsScene::DropPairsOf(Collider* c) {
  // Pairs are taken out of the map before any hook runs, since a hook may unregister other
  // colliders and change the map during the walk.
  std::vector<Pair> gone;
  for (auto it = pairs->active.begin(); it != pairs->active.end();) {
    if (it->second.a == c || it->second.b == c) {
      gone.push_back(it->second);
      it = pairs->active.erase(it);
    } else {
      ++it;
    }
  }
  // The partner hears the exit now, while the leaving collider still exists.
  for (auto& p : gone) {
    Collider* other = p.a == c ? p.b : p.a;
    // An earlier hook in this loop may have unregistered the partner. Only the partner is looked
    // up: c may already be out of the live table and should still hear its exits.
    auto f = pairs->live.find(other->serial);
    if (f == pairs->live.end() || f->second != other) continue;
    if (!other->IsDestroyed() && !other->GetGameObject()->IsDestroyed()) Send(other, c, p.trigger, Phase::EXIT, nullptr, true);
    if (!c->IsDestroyed() && !c->GetGameObject()->IsDestroyed()) Send(c, other, p.trigger, Phase::EXIT, nullptr, true);
  }
}

std::vector<ContactInfo> PhysicsScene::LastContacts() const { return pairs->last; }

// Condenses the pose and velocities of the bodies into one number for comparing runs. It works on
// raw bits in registration order, so the smallest rounding difference, or the same bodies
// registered in another order, changes the result.
uint64_t PhysicsScene::StateHash() const {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&](float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    for (int i = 0; i < 4; ++i) {
      // Bytes are taken by shifting, lowest first, so the result does not depend on the machine's
      // byte order: 1.0f, with bits 0x3f800000, goes in as 00, 00, 80, 3f.
      h ^= (bits >> (8 * i)) & 0xffu;
      h *= 1099511628211ull;
    }
  };
  for (Rigidbody* r : bodies) {
    if (r->body < 0) continue;
    Vector3 p, v = world.GetLinearVelocity(r->body), w = world.GetAngularVelocity(r->body);
    Quaternion q;
    world.GetPose(r->body, p, q);
    for (float f : {p.x, p.y, p.z, q.x, q.y, q.z, q.w, v.x, v.y, v.z, w.x, w.y, w.z}) mix(f);
  }
  return h;
}

}  // namespace Platform
