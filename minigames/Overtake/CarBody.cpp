/*
 * Moves box-shaped car bodies in fixed steps and keeps them from overlapping. A step first
 * integrates every body, then tests the pairs, pushes overlapping ones apart and trades velocity
 * between them. Pairs in contact are remembered from step to step, so both owners hear of a touch
 * once, when it begins.
 */
#include "minigames/Overtake/CarBody.h"

#include <algorithm>
#include <cmath>

namespace Overtake {

using Platform::DEG2RAD;
using Platform::RAD2DEG;

namespace {
constexpr float GRAVITY = 9.81f;
constexpr float RESTITUTION = 0.2f;
// A car sliding on the road loses this fraction of its speed per second.
constexpr float GROUND_FRICTION = 1.5f;

// Pitch and roll are ignored: the box is turned by yaw alone. Yaw 0 gives forward +z and right +x;
// yaw 90 gives forward +x and right -z.
struct FlatBox {
  Vector3 center, right, forward;
  float hx, hz, bottom, top;
};

FlatBox BoxOf(const CarBody& b) {
  float yaw = b.GetEuler().y * DEG2RAD;
  Vector3 right{std::cos(yaw), 0, -std::sin(yaw)}, forward{std::sin(yaw), 0, std::cos(yaw)};
  Vector3 c = b.GetPosition() + right * b.boxCenter.x + forward * b.boxCenter.z;
  c.y += b.boxCenter.y;
  return {c, right, forward, b.boxHalfSize.x, b.boxHalfSize.z, c.y - b.boxHalfSize.y, c.y + b.boxHalfSize.y};
}
}  // namespace

void CarBody::Teleport(Vector3 p, Vector3 eulerDegrees) {
  position = targetPosition = p;
  euler = targetEuler = eulerDegrees;
  hasTargetPosition = hasTargetEuler = false;
}

void CarBody::MovePosition(Vector3 p) {
  targetPosition = p;
  hasTargetPosition = true;
}

void CarBody::MoveRotation(Vector3 eulerDegrees) {
  targetEuler = eulerDegrees;
  hasTargetEuler = true;
}

// The first two modes wait for the next Integrate and are scaled by its dt; the other two change
// the velocity at once.
void CarBody::AddForce(Vector3 v, ForceMode mode) {
  switch (mode) {
    case ForceMode::FORCE: pendingAcceleration += v / mass; break;
    case ForceMode::ACCELERATION: pendingAcceleration += v; break;
    case ForceMode::IMPULSE: velocity += v / mass; break;
    case ForceMode::VELOCITY_CHANGE: velocity += v; break;
  }
}

void CarBody::Integrate(float dt) {
  if (dt <= 0) return;
  if (isKinematic) {
    // Step reads this implied velocity for its impulse: 0.5 units in 0.02 s is 25 units per
    // second. Without a new target the body counts as standing still.
    velocity = hasTargetPosition ? (targetPosition - position) / dt : Vector3{};
    if (hasTargetPosition) position = targetPosition;
    if (hasTargetEuler) euler = targetEuler;
    hasTargetPosition = hasTargetEuler = false;
    pendingAcceleration = {};
    return;
  }
  velocity += (pendingAcceleration + Vector3{0, -GRAVITY, 0}) * dt;
  pendingAcceleration = {};
  position += velocity * dt;
  euler += angularVelocity * (RAD2DEG * dt);
  if (position.y <= groundHeight) {
    position.y = groundHeight;
    if (velocity.y < 0) velocity.y = 0;
    // At dt 0.02 this keeps 0.97 of the spin; the floor of zero stops a very long step from
    // reversing it.
    float keep = std::max(0.0f, 1 - GROUND_FRICTION * dt);
    angularVelocity.x *= keep;
    angularVelocity.z *= keep;
  }
}

bool CarWorld::Overlap(const CarBody& a, const CarBody& b, Vector3& normal, float& depth) {
  FlatBox A = BoxOf(a), B = BoxOf(b);
  if (A.top <= B.bottom || B.top <= A.bottom) return false;
  Vector3 d = B.center - A.center;
  d.y = 0;
  float reach = std::hypot(A.hx, A.hz) + std::hypot(B.hx, B.hz);
  if (d.x * d.x + d.z * d.z >= reach * reach) return false;
  depth = 1e30f;
  // One axis without overlap proves the boxes apart; otherwise the axis of least overlap is the
  // shortest way out. Outputs mean something only when the result is true, since they are written
  // during the search.
  for (Vector3 axis : {A.right, A.forward, B.right, B.forward}) {
    float pa = std::fabs(A.hx * Vector3::Dot(A.right, axis)) + std::fabs(A.hz * Vector3::Dot(A.forward, axis));
    float pb = std::fabs(B.hx * Vector3::Dot(B.right, axis)) + std::fabs(B.hz * Vector3::Dot(B.forward, axis));
    float dist = Vector3::Dot(d, axis);
    float over = pa + pb - std::fabs(dist);
    if (over <= 0) return false;
    if (over < depth) {
      depth = over;
      normal = dist < 0 ? axis * -1.0f : axis;
    }
  }
  return true;
}

void CarWorld::Step(const std::vector<Entry>& bodies, float dt,
                    const std::function<void(void*, const Collision&)>& onEnter) {
  for (const Entry& e : bodies) e.body->Integrate(dt);
  std::vector<Pair> now;
  struct Enter {
    void* owner;
    Collision c;
  };
  std::vector<Enter> enters;
  for (size_t i = 0; i < bodies.size(); ++i)
    for (size_t j = i + 1; j < bodies.size(); ++j) {
      CarBody& a = *bodies[i].body;
      CarBody& b = *bodies[j].body;
      // Both inverse masses would be zero, and the shares below divide by their sum.
      if (a.isKinematic && b.isKinematic) continue;
      Vector3 n;
      float depth = 0;
      if (!Overlap(a, b, n, depth)) continue;
      float ia = a.isKinematic ? 0 : 1 / a.mass, ib = b.isKinematic ? 0 : 1 / b.mass;
      // The lighter body moves more: with masses 1 and 3, a takes 0.75 of the depth and b 0.25.
      a.position -= n * (depth * ia / (ia + ib));
      b.position += n * (depth * ib / (ia + ib));
      float closing = Vector3::Dot(b.velocity - a.velocity, n);
      Vector3 impulse;
      if (closing < 0) {
        // Two bodies of mass 1 closing at 10 get an impulse of 6 each way and part at 2, which is
        // RESTITUTION times 10.
        impulse = n * (-(1 + RESTITUTION) * closing / (ia + ib));
        a.velocity -= impulse * ia;
        b.velocity += impulse * ib;
      }
      Pair p{bodies[i].owner, bodies[j].owner};
      now.push_back(p);
      // Pairs compare in order, so bodies must keep their relative order between steps or a
      // lasting touch is reported again.
      if (std::find(touching.begin(), touching.end(), p) == touching.end()) {
        enters.push_back({bodies[i].owner, {bodies[j].owner, impulse, n}});
        enters.push_back({bodies[j].owner, {bodies[i].owner, impulse * -1.0f, n * -1.0f}});
      }
    }
  touching = std::move(now);
  // Run last, so a callback that moves or pushes a body cannot disturb the pair loop.
  for (const Enter& e : enters) onEnter(e.owner, e.c);
}

}  // namespace Overtake
