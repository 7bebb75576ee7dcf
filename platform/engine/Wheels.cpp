// Wheel colliders: suspension rays and the tyres of each body solved together.
#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/Physics.h"

namespace Platform {

namespace {
PhysicsScene& Bodies() { return Engine::Current().GetPhysicsScene(); }
}  // namespace


void WheelCollider::Describe(Fields<WheelCollider>& f) {
  f("center", &WheelCollider::center)("radius", &WheelCollider::radius)("mass", &WheelCollider::mass)(
      "suspensionDistance", &WheelCollider::suspensionDistance)("spring", &WheelCollider::spring)(
      "damper", &WheelCollider::damper)("motorTorque", &WheelCollider::motorTorque)(
      "brakeTorque", &WheelCollider::brakeTorque)("steerAngle", &WheelCollider::steerAngle)(
      "forwardFriction", &WheelCollider::forwardFriction)("sidewaysFriction", &WheelCollider::sidewaysFriction);
}

void WheelCollider::OnEnable() {
  suspensionLength = suspensionDistance;
  Bodies().Register(this);
}
void WheelCollider::OnDisable() {
  grounded = false;
  attached = nullptr;
  Bodies().Unregister(this);
}

Rigidbody* WheelCollider::GetAttachedRigidbody() const {
  Rigidbody* r = GetGameObject()->GetComponentInParent<Rigidbody>();
  return r && r->IsActiveAndEnabled() && r->Body() >= 0 ? r : nullptr;
}

bool WheelCollider::GetGroundHit(WheelHit& out) const {
  if (!grounded) return false;
  out = hit;
  return true;
}

void WheelCollider::GetWorldPose(Vector3& position, Quaternion& rotation) const {
  GameObject* o = GetGameObject();
  Rigidbody* r = attached ? attached : GetAttachedRigidbody();
  Vector3 up = (r ? r->GetGameObject()->GetRotation() : o->GetRotation()) * Vector3{0, 1, 0};
  position = o->TransformPoint(center) - up * suspensionLength;
  rotation = o->GetRotation() * Quaternion::AngleAxis(steerAngle, {0, 1, 0}) * Quaternion::AngleAxis(spinAngle, {1, 0, 0});
}

// The wheels of one body, solved together each fixed step. Suspension forces come from the
// spring and damper; tyre grip, brakes and the bump stop are impulses solved over the body's
// velocity at the end of the step (gravity and the step's other forces included), a few rounds
// over all wheels, each capped by its friction. So a braked car holds on a slope, grip does not
// depend on the step length, and a car's wheels cost in proportion to their number.
namespace {
struct WheelSolver {
  struct Row {
    WheelCollider* wheel;
    Vector3 point, arm, up, fwd, side, groundVelocity;
    float load = 0;          // suspension force, N
    float gap = 0;           // room left before the bump stop (negative: past it)
    float drive = 0;         // motor impulse, N s
    float brake = 0;         // largest brake impulse, N s
    float gripF = 0, gripS = 0;  // friction coefficients
    float accF = 0, accS = 0, accN = 0;  // impulses so far: along, across, bump stop
    float meffF = 0, meffS = 0, meffN = 0;
    float wanted = 0;  // what drive and brake asked along the tyre, N s
  };
  PhysicsWorld& w;
  int id;
  float dt;
  float invMass = 0;
  Vector3 com, v, omega;
  Vector3 invInertia[3];  // columns of the body's inverse inertia in world axes
  std::vector<Row> rows;

  void Begin() {
    invInertia[0] = w.InverseInertiaTimes(id, {1, 0, 0});
    invInertia[1] = w.InverseInertiaTimes(id, {0, 1, 0});
    invInertia[2] = w.InverseInertiaTimes(id, {0, 0, 1});
  }
  Vector3 InvInertia(Vector3 x) const { return invInertia[0] * x.x + invInertia[1] * x.y + invInertia[2] * x.z; }
  float EffectiveMass(Vector3 arm, Vector3 d) const {
    float k = invMass + Vector3::Dot(Vector3::Cross(InvInertia(Vector3::Cross(arm, d)), arm), d);
    return k > 1e-9f ? 1 / k : 0.0f;
  }
  Vector3 VelocityAt(const Row& r) const { return v + Vector3::Cross(omega, r.arm) - r.groundVelocity; }
  void Apply(const Row& r, Vector3 impulse) {
    v += impulse * invMass;
    omega += InvInertia(Vector3::Cross(r.arm, impulse));
  }

  void Solve() {
    constexpr int ROUNDS = 4;
    for (Row& r : rows) {
      r.meffF = EffectiveMass(r.arm, r.fwd);
      r.meffS = EffectiveMass(r.arm, r.side);
      r.meffN = EffectiveMass(r.arm, r.up);
    }
    for (int round = 0; round < ROUNDS; ++round)
      for (Row& r : rows) {
        // Bump stop: the hub may close the gap left within the step, no more; past it, it is pushed back.
        float allowed = r.gap > 0 ? -r.gap / dt : -r.gap * 0.2f / dt;
        float vn = Vector3::Dot(VelocityAt(r), r.up);
        float n = std::max(0.0f, r.accN + (allowed - vn) * r.meffN);
        Apply(r, r.up * (n - r.accN));
        r.accN = n;
        float limit = std::max(0.0f, r.load * dt + r.accN);
        float maxF = r.gripF * limit, maxS = r.gripS * limit;
        // Along the tyre: the motor pushes; the brake holds the contact still, up to its torque.
        float f = r.drive;
        r.wanted = r.drive;
        if (r.brake > 0) {
          float stop = r.accF - Vector3::Dot(VelocityAt(r), r.fwd) * r.meffF;
          float held = Clamp(stop - r.drive, -r.brake, r.brake);
          f = r.drive + held;
          r.wanted = stop;
        }
        f = Clamp(f, -maxF, maxF);
        Apply(r, r.fwd * (f - r.accF));
        r.accF = f;
        // Across the tyre: no sliding, with the grip the tyre has left (a friction ellipse).
        float leftS = maxF > 0 ? maxS * std::sqrt(std::max(0.0f, 1 - (f / maxF) * (f / maxF))) : maxS;
        float side = Clamp(r.accS - Vector3::Dot(VelocityAt(r), r.side) * r.meffS, -leftS, leftS);
        Apply(r, r.side * (side - r.accS));
        r.accS = side;
      }
  }
};

}  // namespace

void PhysicsScene::GroupWheels() {
  wheelsDirty = false;
  wheelGroups.clear();
  for (WheelCollider* wh : wheels) {
    Rigidbody* r = wh->GetAttachedRigidbody();
    wh->attached = r;
    if (!r) continue;
    auto g = std::find_if(wheelGroups.begin(), wheelGroups.end(), [&](auto& x) { return x.first == r; });
    if (g == wheelGroups.end()) wheelGroups.push_back({r, {wh}});
    else g->second.push_back(wh);
  }
}

namespace {
void Airborne(WheelCollider& wh, float& spinSpeed, float& spinAngle, float dt) {
  float inertia = std::max(1e-3f, 0.5f * wh.mass * wh.radius * wh.radius);
  spinSpeed += (wh.motorTorque / inertia) * dt;
  float brake = wh.brakeTorque / inertia * dt;
  spinSpeed = std::fabs(spinSpeed) <= brake ? 0 : spinSpeed - std::copysign(brake, spinSpeed);
  spinAngle = std::fmod(spinAngle + spinSpeed * dt * RAD2DEG, 360.0f);
}
}  // namespace

void PhysicsScene::SimulateWheels(Rigidbody* r, const std::vector<WheelCollider*>& group, float dt) {
  int id = r->body;
  bool active = id >= 0 && r->IsActiveAndEnabled() && dt > 0;
  WheelSolver solver{world, id, dt, 0, {}, {}, {}, {}, {}};
  Vector3 bodyPos;
  Quaternion bodyRot;
  if (active) world.GetPose(id, bodyPos, bodyRot);
  // The wheels' places on the body come from the object tree (which may show an interpolated
  // pose); the rays start from the body's simulated pose.
  GameObject* bo = r->GetGameObject();
  Quaternion toBody = bo->GetRotation().Inverse();
  Vector3 up = bodyRot * Vector3{0, 1, 0};
  float mass = active ? world.GetMass(id) : 0;
  solver.invMass = mass > 0 ? 1 / mass : 0;
  solver.com = active ? world.GetWorldCenterOfMass(id) : Vector3{};
  if (active) solver.Begin();
  Vector3 totalForce, totalTorque;
  constexpr uint32_t NOT_IGNORE_RAYCAST = ~(1u << 2);
  for (WheelCollider* wh : group) {
    if (!wh->IsActiveAndEnabled()) continue;
    GameObject* o = wh->GetGameObject();
    wh->rayOrigin = bodyPos + bodyRot * (toBody * (o->TransformPoint(wh->center) - bo->GetPosition()));
    wh->rayDir = -up;
    PhysicsHit ground;
    wh->grounded = active && world.Raycast({wh->rayOrigin, wh->rayDir}, wh->suspensionDistance + wh->radius,
                                           NOT_IGNORE_RAYCAST, ground, false, r->Group());
    if (!wh->grounded) {
      wh->suspensionLength = wh->suspensionDistance;
      wh->hit = {};
      Airborne(*wh, wh->spinSpeed, wh->spinAngle, active ? dt : 0);
      continue;
    }
    WheelSolver::Row row;
    row.wheel = wh;
    row.point = ground.point;
    row.arm = ground.point - solver.com;
    row.up = up;
    float length = ground.distance - wh->radius;
    row.gap = length;
    wh->suspensionLength = Clamp(length, 0.0f, wh->suspensionDistance);
    float compression = wh->suspensionDistance - wh->suspensionLength;
    // The damper reads the body's speed at the contact now and is solved implicitly:
    // c v / (1 + c dt / m) never overshoots, however stiff the car.
    float compressionSpeed = -Vector3::Dot(world.GetPointVelocity(id, ground.point), up);
    float felt = solver.invMass > 0 ? solver.EffectiveMass(row.arm, up) : 0.0f;
    float damping = felt > 0 ? wh->damper * compressionSpeed / (1 + wh->damper * dt / felt) : 0.0f;
    row.load = std::max(0.0f, wh->spring * compression + damping);
    Vector3 n = ground.normal;
    Vector3 fwd = bodyRot * (toBody * o->GetRotation()) * Quaternion::AngleAxis(wh->steerAngle, {0, 1, 0}) *
                  Vector3{0, 0, 1};
    row.fwd = (fwd - n * Vector3::Dot(fwd, n)).Normalized();
    row.side = Vector3::Cross(n, row.fwd).Normalized();
    int groundBody = ground.body;
    row.groundVelocity = groundBody >= 0 ? world.GetPointVelocity(groundBody, ground.point) : Vector3{};
    float radius = std::max(1e-3f, wh->radius);
    row.drive = wh->motorTorque / radius * dt;
    row.brake = std::max(0.0f, wh->brakeTorque) / radius * dt;
    row.gripF = wh->forwardFriction;
    row.gripS = wh->sidewaysFriction;
    totalForce += up * row.load;
    totalTorque += Vector3::Cross(row.arm, up * row.load);
    wh->hit.point = ground.point;
    wh->hit.normal = n;
    wh->hit.forwardDir = row.fwd;
    wh->hit.sidewaysDir = row.side;
    wh->hit.force = row.load;
    wh->hit.collider = static_cast<Collider*>(ground.userData);
    solver.rows.push_back(row);
  }
  if (solver.rows.empty() || solver.invMass == 0) return;
  // The body's velocity at the end of the step before tyres act: what the tyres must correct.
  Vector3 gravity = r->useGravity ? world.GetGravity() : Vector3{};
  solver.v = world.GetLinearVelocity(id) + (gravity + (world.PendingForce(id) + totalForce) * solver.invMass) * dt;
  solver.omega = world.GetAngularVelocity(id) + solver.InvInertia(world.PendingTorque(id) + totalTorque) * dt;
  solver.Solve();
  for (auto& row : solver.rows) {
    WheelCollider* wh = row.wheel;
    Vector3 impulse = row.fwd * row.accF + row.side * row.accS + row.up * row.accN;
    world.AddForceAtPoint(id, row.up * row.load + impulse / dt, row.point);
    float maxF = row.gripF * std::max(0.0f, row.load * dt + row.accN);
    float wanted = std::fabs(row.wanted);
    wh->hit.forwardSlip = wanted > maxF && wanted > 1e-9f ? std::copysign((wanted - maxF) / wanted, row.wanted) : 0.0f;
    Vector3 vel = world.GetPointVelocity(id, row.point) - row.groundVelocity;
    float vF = Vector3::Dot(vel, row.fwd), vS = Vector3::Dot(vel, row.side);
    wh->hit.sidewaysSlip = vS / std::max(1.0f, std::fabs(vF));
    // A rolling wheel turns with the ground; a spinning one faster.
    wh->spinSpeed = vF / std::max(1e-3f, wh->radius) + wh->hit.forwardSlip * 10;
    wh->spinAngle = std::fmod(wh->spinAngle + wh->spinSpeed * dt * RAD2DEG, 360.0f);
  }
}

}  // namespace Platform
