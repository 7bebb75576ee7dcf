// The track component and the arcade vehicle every RoadCrash car is.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "core/services/Services.h"
#include "minigames/RoadCrash/RoadCrash.h"

namespace RoadCrash {

using Platform::Engine;
using Platform::GameObject;

namespace {
// Lands exactly on the goal once it is within reach, so it never overshoots: from 0 to 5 in steps
// of 2 gives 2, 4, 5.
float MoveTowards(float from, float to, float maxDelta) {
  if (std::fabs(to - from) <= maxDelta) return to;
  return from + (to > from ? maxDelta : -maxDelta);
}

Vector3 MoveTowards(Vector3 from, Vector3 to, float maxDelta) {
  Vector3 d = to - from;
  float m = d.Magnitude();
  if (m <= maxDelta || m < 1e-9f) return to;
  return from + d * (maxDelta / m);
}

float InverseLerpClamped(float a, float b, float v) {
  // Equal ends would divide by zero, so the ramp becomes a step. UpdateBodyTilt relies on this
  // when suspension is 0.
  if (std::fabs(b - a) < 1e-9f) return v >= b ? 1.0f : 0.0f;
  return Platform::Clamp01((v - a) / (b - a));
}
}  // namespace

// ---- track ----

void WaypointPath::OnCreated() { Build(); }

// Reads the children's world positions and rotations in child order, so that order is the driving
// order. The loop's data is then copied into the component's own arrays; after a change to the
// waypoints, Build must run again or both copies stay old.
void WaypointPath::Build() {
  std::vector<Vector3> positions;
  std::vector<Quaternion> rotations;
  if (GameObject* root = waypointRoot.Get())
    for (const auto& child : root->GetChildren()) {
      positions.push_back(child->GetPosition());
      rotations.push_back(child->GetRotation());
    }
  std::string scene = "a RoadCrash track";
  if (Platform::Scene* s = GetGameObject()->GetScene()) scene = "Scenes/" + s->name;
  try {
    loop = Track::BuildLoop(positions, scene);
  } catch (const Track::TrackError& e) {
    // A track that can't form a loop is reported as a content error, with the message built for
    // this scene.
    throw Platform::ContentError(e.what());
  }
  waypointPositions = loop.positions;
  waypointAccumDistances = loop.accumDistances;
  waypointDistances = loop.distances;
  waypointForwards = loop.forwards;
  waypointRights = loop.rights;
  // Rotations don't pass through BuildLoop; they are matched to the loop by index alone.
  waypointRotations = rotations;
  totalDistance = loop.totalDistance;
  numWaypoints = loop.Count();
}

Vector3 WaypointPath::GetForwardVector(int id) const {
  // The double modulo also wraps negative ids: with 10 waypoints, -1 becomes 9 and 10 becomes 0.
  return numWaypoints ? waypointForwards[static_cast<size_t>(((id % numWaypoints) + numWaypoints) % numWaypoints)] : Vector3{0, 0, 1};
}

Vector3 WaypointPath::GetRightVector(int id) const {
  return numWaypoints ? waypointRights[static_cast<size_t>(((id % numWaypoints) + numWaypoints) % numWaypoints)] : Vector3{1, 0, 0};
}

float WaypointPath::GetPathDistance(int id, float forward) const {
  return numWaypoints ? Track::PathDistance(loop, id, forward) : forward;
}

Vector3 WaypointPath::GetWaypointPosition(int id, float forward, float right) const {
  return numWaypoints ? Track::PositionOf(loop, id, forward, right) : Vector3{};
}

Quaternion WaypointPath::GetWaypointRotation(int id, float forward) const {
  if (!numWaypoints) return Quaternion::Identity();
  const int i = ((id % numWaypoints) + numWaypoints) % numWaypoints;
  const int next = (i + 1) % numWaypoints;
  // Blends by the share of the stretch already covered: 5 units into a stretch of 20 is a quarter
  // of the way to the next waypoint's rotation. The last waypoint blends into the first.
  return Quaternion::Slerp(waypointRotations[static_cast<size_t>(i)], waypointRotations[static_cast<size_t>(next)],
                           forward / waypointDistances[static_cast<size_t>(i)]);
}

void WaypointPath::CorrectWaypointData(int& id, float& forward) const {
  if (numWaypoints) Track::Correct(loop, id, forward);
}

bool WaypointPath::GetWaypointData(Vector3 position, int& id, float& forward, float& right) const {
  if (!numWaypoints) {
    id = 0;
    forward = right = 0;
    return true;
  }
  // The id goes in as the place to search from and comes back as the one found, so callers should
  // pass a recent value.
  const Track::PathPosition at = Track::Locate(loop, position, id);
  id = at.id;
  forward = at.forward;
  right = at.right;
  return true;
}

// ---- car ----

void Car::OnCreated() {
  body = GetGameObject()->GetComponent<Platform::Rigidbody>();
  if (GameObject* s = suspensionBody.Get()) {
    // The rest pose is taken once at creation; UpdateBodyTilt later draws the body back to this
    // position.
    suspensionNeutralPos = s->localPosition;
    suspensionNeutralRot = s->localRotation;
  }
  if (Platform::Rigidbody* rb = body.Get())
    if (GameObject* c = centerOfMass.Get()) rb->SetCenterOfMass(c->localPosition);
}

void Car::BeginLevel() {
  LevelItem::BeginLevel();
  offsetX = 0;
  waypointId = 0;
  waypointForward = waypointRight = 0;
  accelInput = turnInput = 0;
  isActive = true;
  if (auto* e = Base::EngineSoundOf(engineSound.Get())) e->Play();
}

void Car::EndLevel() {
  LevelItem::EndLevel();
  if (auto* e = Base::EngineSoundOf(engineSound.Get())) e->Stop();
}

void Car::SetWaypointData(int id, float forward, float right) {
  waypointId = id;
  waypointForward = forward;
  waypointRight = right;
}

void Car::GetWaypointData(int& id, float& forward, float& right) const {
  id = waypointId;
  forward = waypointForward;
  right = waypointRight;
}

Vector3 Car::GetVelocity() const {
  Platform::Rigidbody* rb = body.Get();
  return rb ? rb->GetVelocity() : Vector3{};
}

void Car::SetVelocity(Vector3 v) {
  if (Platform::Rigidbody* rb = body.Get()) rb->SetVelocity(v);
}

void Car::SetPosition(Vector3 p) {
  // The object and its rigidbody are both written, so code reading either one sees the new place.
  GetGameObject()->SetPosition(p);
  if (Platform::Rigidbody* rb = body.Get()) rb->SetPosition(p);
}

void Car::SetRotation(Quaternion r) {
  GetGameObject()->SetRotation(r);
  if (Platform::Rigidbody* rb = body.Get()) rb->SetRotation(r);
}

Vector3 Car::BodyPosition() const {
  Platform::Rigidbody* rb = body.Get();
  return rb ? rb->GetPosition() : GetGameObject()->GetPosition();
}

float Car::GetPathDistance() const {
  WaypointPath* path = waypointPath.Get();
  return path ? path->GetPathDistance(waypointId, waypointForward) : waypointForward;
}

void Car::SetSpeedBoost(float amount, float time) {
  if (!hasSpeedBoost) {
    hasSpeedBoost = true;
    if (Platform::TrailRenderer* t = speedBoostTrail.Get()) t->emitting = true;
  }
  // A second boost replaces the amount and the time left; they don't add up. UpdateLevel counts
  // the time down.
  speedBoostAmount = amount;
  speedBoostTime = time;
}

void Car::OnCollisionEnter(const Platform::Collision& c) {
  // Layers are tested as bits: layer 3 matches when groundLayers contains 8.
  if (c.gameObject && ((1 << c.gameObject->layer) & groundLayers)) lastGroundCollided = c.gameObject;
}

// Steers towards a point on the road ahead, at the lateral offset in offsetX, and leaves the
// result in accelInput and turnInput for MoveVehicle.
void Car::UpdateControl() {
  WaypointPath* path = waypointPath.Get();
  Platform::Rigidbody* rb = body.Get();
  if (!path || !rb) return;
  const Vector3 position = rb->GetPosition();
  path->GetWaypointData(position, waypointId, waypointForward, waypointRight);
  // From here the stored id and forward describe the target point and no longer the car, so
  // GetPathDistance reads TARGET_DISTANCE ahead and the bot subtracts it again. waypointRight
  // remains the car's own offset.
  waypointForward += TARGET_DISTANCE;
  path->CorrectWaypointData(waypointId, waypointForward);
  Vector3 target = path->GetWaypointPosition(waypointId, waypointForward, offsetX);
  // The target is put at the car's height so that slopes don't count as distance to steer over.
  target.y = position.y;
  const Vector3 l = rb->GetRotation().Inverse() * (target - position);
  const float length = l.Magnitude();
  // This is the sine of the angle to the target: for a level car, 3 to the right and 4 ahead gives
  // 0.6.
  turnInput = length > 1e-6f ? l.x / length : 0;
  // Below minSpeed the throttle is full whatever the turn, so a slow car can't stall in a bend.
  // Otherwise it eases with the turn: 0.96 ahead and 0.28 sideways gives 0.68, and a turn of 0.5
  // or more coasts.
  if (rb->GetVelocity().Magnitude() < minSpeed) accelInput = 1;
  else if (std::fabs(turnInput) < 0.5f) accelInput = (length > 1e-6f ? l.z / length : 0) - std::fabs(turnInput);
  else accelInput = 0;
}

void Car::FixedUpdateLevel(float dt) {
  if (!isActive) return;
  Platform::Rigidbody* rb = body.Get();
  if (!rb) return;
  UpdateControl();
  int grounded = 0;
  float minHeight = FLT_MAX;
  for (auto& h : wheels) {
    GameObject* w = h.Get();
    if (!w) continue;
    Platform::RaycastHit hit;
    if (Platform::Raycast({w->GetPosition(), {0, -1, 0}}, hit, raycastDist, static_cast<uint32_t>(groundLayers), false, rb)) {
      ++grounded;
      minHeight = std::min(minHeight, hit.distance);
    }
  }
  // A slot without an object casts no ray but still counts in the divisor.
  groundPercent = wheels.empty() ? 0 : static_cast<float>(grounded) / static_cast<float>(wheels.size());
  airPercent = 1 - groundPercent;
  // Lifts the car only when each wheel has ground below, by what the nearest one lacks: a
  // threshold of 0.5 and a height of 0.3 raise it by 0.2.
  if (groundPercent >= 1 && minHeight < minHeightThreshold) {
    const Vector3 up = rb->GetRotation() * Vector3{0, 1, 0};
    SetPosition(rb->GetPosition() + up * (minHeightThreshold - minHeight));
  }
  MoveVehicle(accelInput, turnInput, dt);
  if (airPercent >= 1) rb->SetVelocity(rb->GetVelocity() + Platform::GetGravity() * (dt * addedGravity));
}

// Works in a fixed order: push along the steered direction, speed limit, coasting, suspension,
// then yaw and grip. The later steps read velocities back from the body, so each builds on what
// the one before wrote.
void Car::MoveVehicle(float accelIn, float turnIn, float dt) {
  Platform::Rigidbody* rb = body.Get();
  if (!rb) return;
  const Quaternion rotation = rb->GetRotation();
  const Vector3 forward = rotation * Vector3{0, 0, 1};
  const Vector3 up = rotation * Vector3{0, 1, 0};
  const Vector3 velocity = rb->GetVelocity();
  const float localZ = Vector3::Dot(velocity, forward);
  float maxSpeed = reverseSpeed, rate = reverseAccel;
  if (accelIn >= 0) {
    maxSpeed = topSpeed + (hasSpeedBoost ? speedBoostAmount : 0);
    rate = accel;
  }
  const float speed = velocity.Magnitude();
  const float ratio = maxSpeed > 0 ? speed / maxSpeed : 1;
  // The push is scaled by accelCurve * 5 at rest and fades to 1 at full speed. With accelCurve 0.4
  // at half speed the factor is 2 - 0.25 = 1.75.
  const float ramp = Platform::Lerp(accelCurve * 5, 1, Platform::Clamp01(ratio * ratio));
  // Throttle against the direction of travel uses the braking rate.
  if ((accelIn >= 0) != (localZ >= 0)) rate = braking;
  const float tau = steer * turnIn;  // degrees
  const Vector3 dir = Quaternion::AngleAxis(tau, up) * forward;
  Vector3 move = dir * (accelIn * ramp * rate * groundPercent);
  const float dirY = Platform::Lerp(dir.y, 0, suspension);
  // At or over the limit the push stops, but the speed isn't cut. A car whose boost has just ended
  // thus slows gradually, as the clamp below acts only on a step that crosses the limit.
  if (speed >= maxSpeed) move = {};
  Vector3 v = velocity + move * dt;
  v.y = velocity.y;
  if (groundPercent > 0 && speed < maxSpeed && v.Magnitude() > maxSpeed) v = v.Normalized() * maxSpeed;
  // The goal keeps the vertical speed, so coasting drains only horizontal motion.
  if (std::fabs(accelIn) < 0.01f) v = MoveTowards(v, {0, velocity.y, 0}, dt * coastingDrag);
  rb->SetVelocity(v);
  UpdateSuspension(dt);
  if (groundPercent > 0) {
    // Read after UpdateSuspension, which has just changed it; an earlier copy would undo that
    // damping.
    Vector3 w = rb->GetAngularVelocity();
    // The yaw flips only when the car both rolls backwards and is told to reverse.
    const float sigma = (localZ >= 0 || accelIn >= 0) ? 0.4f : -0.4f;
    w.y = MoveTowards(w.y, sigma * tau, dt * 20);
    rb->SetAngularVelocity(w);
    // Turns the velocity along with the car: at 15 degrees of steer and a step of 0.02 s, by 7.5
    // degrees.
    rb->SetVelocity(Quaternion::AngleAxis(tau * 25 * dt, {0, 1, 0}) * rb->GetVelocity());
    // Grip: the sideways part of the velocity is taken away.
    const Vector3 a = Vector3::Cross({dir.x, dirY, dir.z}, up);
    Vector3 g = rb->GetVelocity();
    // With grip 1 and a step of 0.02 s the factor is 0.6. A product above 1 would push the car to
    // the other side.
    g -= a * (Vector3::Dot(g, a) * grip * 30 * dt);
    rb->SetVelocity(g);
  }
}

void Car::UpdateSuspension(float dt) {
  Platform::Rigidbody* rb = body.Get();
  if (!rb) return;
  const Quaternion rotation = rb->GetRotation();
  Vector3 r = rotation * Vector3{1, 0, 0};
  Vector3 f = rotation * Vector3{0, 0, 1};
  // Flattening both axes keeps yaw out of the tilt, so the damping slows pitch and roll without
  // touching the steering.
  r.y = 0;
  f.y = 0;
  Vector3 w = rb->GetAngularVelocity();
  const Vector3 tilt = r * Vector3::Dot(w, r) + f * Vector3::Dot(w, f);
  float k = suspension;
  // With half the wheels or fewer on the ground the damping is capped: suspension 0.8 removes 16%
  // of the tilt in 0.02 s when grounded, but 10% here.
  if (groundPercent <= 0.5f) k = std::min(k, 0.5f);
  w -= tilt * (k * 10 * dt);
  rb->SetAngularVelocity(w);
}

void Car::UpdateBodyTilt(float dt) {
  GameObject* s = suspensionBody.Get();
  if (!s) return;
  const Vector3 e = GetGameObject()->GetRotation().EulerAngles();
  // Angles near 360 are small tilts the other way, so 350 is measured from 360 and 10 from 0.
  const float base = std::fabs(360 - e.x) < std::fabs(e.x) ? 360.0f : 0.0f;
  const float t = InverseLerpClamped(0, suspension * 45, Platform::DeltaAngle(base, e.x));
  // Squaring hides small pitches and lets large ones through: with suspension 1, 9 degrees gives t
  // = 0.2 and a pitch of 0.36.
  const float pitch = Platform::Lerp(base, e.x, t * t);
  const Quaternion desired = s->GetRotation().Inverse() * Quaternion::Euler(pitch, e.y, e.z);
  s->localPosition = Vector3::Lerp(s->localPosition, suspensionNeutralPos, Platform::Clamp01(5 * dt));
  s->localRotation = Quaternion::Slerp(s->localRotation, desired, 5 * dt);
}

void Car::UpdateLevel(float dt) {
  if (!isActive) return;
  if (hasSpeedBoost) {
    speedBoostTime -= dt;
    if (speedBoostTime <= 0) {
      speedBoostAmount = speedBoostTime = 0;
      hasSpeedBoost = false;
      if (Platform::TrailRenderer* t = speedBoostTrail.Get()) t->emitting = false;
    }
  }
  UpdateBodyTilt(dt);
  // The ratio is taken against topSpeed without the boost, so a boosted car stays clamped at 1.
  if (auto* e = Base::EngineSoundOf(engineSound.Get()))
    e->SetSpeedRatio(topSpeed > 0 ? Platform::Clamp01(GetVelocity().Magnitude() / topSpeed) : 0);
}

// ---- player's car ----

void PlayerCar::MoveX(float dx) { offsetX = Platform::Clamp(offsetX + moveXScale * dx, minOffsetX, maxOffsetX); }

void PlayerCar::LateUpdateLevel(float dt) {
  LevelItem::LateUpdateLevel(dt);
  GameObject* target = cameraTarget.Get();
  WaypointPath* path = waypointPath.Get();
  if (!target || !path) return;
  // Locates the car with local copies, because the stored place is the target ahead and must
  // survive for other readers.
  int id = waypointId;
  float forward = 0, right = 0;
  const Vector3 position = GetGameObject()->GetPosition();
  path->GetWaypointData(position, id, forward, right);
  target->SetPosition(position);
  // The camera target follows the road's heading and not the car's, so swerving doesn't swing the
  // view. At 60 frames a second it closes about 4% of the difference per frame.
  target->SetRotation(Quaternion::Slerp(target->GetRotation(), path->GetWaypointRotation(id, forward), 2.5f * dt));
}

}  // namespace RoadCrash
