/*
 * Moves the player's car, the traffic and the camera, and turns contacts into crashes, wins and
 * alarms. In each fixed step the player's car steers towards a waypoint from the list it shares
 * with Level, and drives if Level says a finger is down. Lanes count down to their next spawn and
 * ask Level for a car, which Level launches and takes back once its distance is used up. Contacts
 * are told apart by the tags Player and Traffic, and Level hears of them through NotifyHit and
 * NotifyFinish. Once isHit is set, a car no longer drives itself and physics alone moves it.
 */
#include "minigames/TrafficRun/TrafficRun.h"

#include <algorithm>
#include <cmath>

#include "core/level/GameTypes.h"
#include "minigames/shared/Emoji/Emoji.h"

namespace TrafficRun {

using Platform::DEG2RAD;
using Platform::Engine;
using Platform::Quaternion;
using Platform::RAD2DEG;

namespace {
// The object a collider belongs to as a whole: its body's object, or its own.
GameObject* OwnerOf(const Platform::Collider& c) {
  if (Platform::Rigidbody* rb = c.GetAttachedRigidbody()) return rb->GetGameObject();
  return c.GetGameObject();
}

bool Tagged(const Platform::Collider* c, const char* tag) {
  if (!c) return false;
  // The tag may sit on the collider's own object or on the object that holds its body, so a car
  // built from several child colliders needs it only once.
  return c->GetGameObject()->tag == tag || OwnerOf(*c)->tag == tag;
}

void PlayAll(const std::vector<Handle<GameObject>>& roots, bool play) {
  std::vector<Platform::ParticleSystem*> all;
  for (const auto& h : roots)
    if (GameObject* o = h.Get()) o->GetComponentsInChildren(all);
  for (auto* ps : all) play ? ps->Play() : ps->Stop();
}
}  // namespace

// ---- anti-roll bar ----

void AntiRollBar::FixedUpdate(float) {
  Platform::WheelCollider* l = WheelL.Get();
  Platform::WheelCollider* r = WheelR.Get();
  Platform::Rigidbody* rb = body.Get();
  if (!l || !r || !rb) return;
  // Travel is 0 for a fully compressed spring and 1 for a fully extended one. With radius 0.3,
  // suspension distance 0.2 and ground 0.4 below the wheel's origin it is (0.4 - 0.3) / 0.2 = 0.5.
  // A wheel in the air counts as 1, as does one without suspension, which also avoids dividing by
  // 0.
  auto travel = [](Platform::WheelCollider& w, Platform::WheelHit& hit, bool& grounded) {
    grounded = w.GetGroundHit(hit);
    if (!grounded || w.suspensionDistance <= 0) return 1.0f;
    const float y = w.GetGameObject()->InverseTransformPoint(hit.point).y;
    return (-y - w.radius) / w.suspensionDistance;
  };
  Platform::WheelHit hitL, hitR;
  bool groundL = false, groundR = false;
  const float travelL = travel(*l, hitL, groundL);
  const float travelR = travel(*r, hitR, groundR);
  // With travel 0.25 left and 0.75 right, a stiffness of 5000 gives -2500: the left, more
  // compressed side is pushed up and the right side down. A wheel off the ground gets no force.
  const float force = (travelL - travelR) * AntiRoll;
  isOnGround = groundL || groundR;
  if (groundL) rb->AddForceAtPosition(l->GetGameObject()->Up() * -force, l->GetGameObject()->GetPosition());
  if (groundR) rb->AddForceAtPosition(r->GetGameObject()->Up() * force, r->GetGameObject()->GetPosition());
}

// ---- player's car ----

void Car::OnCreated() {
  cachedTransform = GetGameObject();
  body = cachedTransform->GetComponent<Platform::Rigidbody>();
  if (Platform::Rigidbody* rb = body.Get()) rb->SetCenterOfMass(centerOfMass);
}

void Car::BeginLevel() {
  LevelItem::BeginLevel();
  isHit = false;
  currentWaypoint = 0;
  isRunning = false;
  isEngineOn = false;
  if (Level* l = GetLevel()) {
    // Points at the level's own list rather than a copy, so currentWaypoint must start at 0 again
    // whenever a level begins.
    waypoints = &l->GetWaypoints();
    l->CreateCarEmoji(*this);
  }
  RestartIdleTimer();
}

void Car::EndLevel() {
  LevelItem::EndLevel();
  StopEngine();
  // The face was created through the game's HUD, not as part of the car, so it is destroyed
  // separately.
  if (GameObject* e = emoji.Get()) Engine::Current().Destroy(e);
  emoji.Reset();
}

void Car::RestartIdleTimer() {
  emojiIdleTimer = 0;
  emojiIdleTime = Engine::Current().GetRandom().Range(EMOJI_IDLE_TIME_MIN, EMOJI_IDLE_TIME_MAX);
}

void Car::StartEngine() {
  // FixedUpdateLevel calls this on each step while the finger is held; the flag keeps the sound
  // and particles from restarting every time.
  if (isEngineOn) return;
  isEngineOn = true;
  if (auto* e = Base::EngineSoundOf(engineSound.Get())) e->Play();
  PlayAll(runParticleSystems, true);
  if (Platform::Animator* a = bodyAnimator.Get()) a->SetBool("IsRunning", true);
}

void Car::StopEngine() {
  if (!isEngineOn) return;
  isEngineOn = false;
  if (auto* e = Base::EngineSoundOf(engineSound.Get())) e->Stop();
  PlayAll(runParticleSystems, false);
  if (Platform::Animator* a = bodyAnimator.Get()) a->SetBool("IsRunning", false);
}

bool Car::IsOnGround() const {
  const AntiRollBar* f = frontAntiRollBar.Get();
  const AntiRollBar* b = backAntiRollBar.Get();
  // One axle on the ground is enough to drive. The answer is the one the bars stored in their
  // latest fixed step.
  return (f && f->IsOnGround()) || (b && b->IsOnGround());
}

float Car::TargetDirection() const {
  if (!waypoints || currentWaypoint < 1 || currentWaypoint >= static_cast<int>(waypoints->size())) {
    // An index past the end takes the heading of the last segment. A single waypoint gives a zero
    // difference and so falls through to 0.
    if (waypoints && currentWaypoint >= 1 && !waypoints->empty()) {
      const Vector3 d = (*waypoints)[waypoints->size() - 1] -
                        (*waypoints)[waypoints->size() > 1 ? waypoints->size() - 2 : 0];
      if (std::fabs(d.x) + std::fabs(d.z) > 1e-6f) return std::atan2(d.x, d.z) * RAD2DEG;
    }
    return 0;
  }
  const Vector3 d = (*waypoints)[static_cast<size_t>(currentWaypoint)] - (*waypoints)[static_cast<size_t>(currentWaypoint - 1)];
  return std::atan2(d.x, d.z) * RAD2DEG;
}

void Car::UpdateLevel(float dt) {
  if (isHit || isRunning) return;
  emojiIdleTimer += dt;
  if (emojiIdleTimer >= emojiIdleTime) {
    ShowFace(emoji.Get(), Emoji::FaceType::NEUTRAL);
    RestartIdleTimer();
  }
}

void Car::FixedUpdateLevel(float dt) {
  Platform::Rigidbody* rb = body.Get();
  Level* l = GetLevel();
  if (isHit || !rb || !l || !waypoints || waypoints->empty()) {
    LevelItem::FixedUpdateLevel(dt);
    return;
  }
  const Vector3 position = rb->GetPosition();
  const Quaternion rotation = rb->GetRotation();
  Vector3 target = (*waypoints)[static_cast<size_t>(currentWaypoint)];
  // Levelled with the car, so that a height difference adds nothing to the distance.
  target.y = position.y;
  // The target in the car's own frame.
  const Vector3 local = rotation.Inverse() * (target - position);
  const float d = local.Magnitude();
  if (d > 1e-6f) {
    // Steering is the sine of the angle to the target and drive its cosine less that sine. At 20
    // degrees off they are about 0.34 and 0.94 - 0.34 = 0.60; from 30 degrees the drive is 0 and
    // the car turns on the spot. A target straight behind gives -1, which reverses it.
    inputSteer = local.x / d;
    inputTorque = std::fabs(inputSteer) < 0.5f ? local.z / d - std::fabs(inputSteer) : 0;
  } else {
    inputSteer = inputTorque = 0;
  }
  const bool wasRunning = isRunning;
  Vector3 v = rb->GetVelocity();
  const Vector3 w = rb->GetAngularVelocity();
  if (IsOnGround()) {
    // Drag grows with speed: 4 units/s of a maximum of 8 gives 0.5.
    rb->SetDrag(maxSpeed > 0 ? v.Magnitude() / maxSpeed : 0);
    if (l->IsPressing()) {
      Vector3 f = cachedTransform->Forward();
      // Flattened and scaled back to length 1, so a slope does not slow the car; the vertical
      // speed is left to physics.
      f.y = 0;
      f = f.Normalized();
      rb->SetVelocity({f.x * maxSpeed * inputTorque, v.y, f.z * maxSpeed * inputTorque});
      rb->SetAngularVelocity({w.x, inputSteer * rotateSpeed, 0});
      isRunning = true;
      StartEngine();
    } else {
      isRunning = false;
      StopEngine();
    }
  } else {
    // In the air the car still turns towards its target, but its velocity is left alone and drag
    // is removed.
    rb->SetAngularVelocity({0, inputSteer * rotateSpeed, 0});
    rb->SetDrag(0);
    isRunning = true;  // keeps its momentum in the air
    StopEngine();
  }
  // Only the change from running to standing starts a new idle wait; restarting it on every
  // standing step would keep the idle face from ever showing.
  if (wasRunning && !isRunning) RestartIdleTimer();
  if (!isRunning) {
    inputSteer = inputTorque = 0;
    // Lifting the finger stops the car within this step, while its vertical speed stays so that it
    // can still settle or fall.
    rb->SetVelocity({0, rb->GetVelocity().y, 0});
    rb->SetAngularVelocity({rb->GetAngularVelocity().x, 0, 0});
  }
  if (auto* e = Base::EngineSoundOf(engineSound.Get())) e->SetSpeedRatio(isRunning ? std::max(inputTorque, 0.0f) : 0);
  // Moves on by at most one point a step and stays on the last, which keeps the index valid for
  // the lookup above.
  if (d < WAYPOINT_NEAR_DISTANCE && currentWaypoint < static_cast<int>(waypoints->size()) - 1) ++currentWaypoint;
  LevelItem::FixedUpdateLevel(dt);
}

void Car::OnCollisionEnter(const Platform::Collision& c) {
  if (Tagged(c.collider, "Traffic")) {
    StopEngine();
    // Only the first touch of traffic is the crash; later ones fall through to the ordinary impact
    // feedback below.
    if (!isHit) {
      ShowFace(emoji.Get(), Emoji::FaceType::SWEAT_SMILE);
      Services::Haptic(Services::UIFeedbackType::ImpactHeavy);
      Services::PlaySound("SFX_CRASH");
      const Vector3 at = c.contacts.empty() ? cachedTransform->GetPosition() : c.contacts.front().point;
      // Free to be thrown, whichever of the two hears the contact first.
      if (TrafficCar* other = OwnerOf(*c.collider)->GetComponent<TrafficCar>()) other->Loosen();
      // Follows Loosen, because a body with frozen axes could not be lifted or spun. The push
      // depends on the body's mass, while the lift adds 3.5 units/s whatever it weighs.
      if (Platform::Rigidbody* other = c.rigidbody) {
        other->AddForceAtPosition(cachedTransform->Forward() * 200, at);
        other->AddForce({0, 3.5f, 0}, Platform::ForceMode::VELOCITY_CHANGE);
      }
      isHit = true;
      if (Level* l = GetLevel()) {
        l->SpawnExplosion(at);
        l->NotifyHit();
      }
      return;
    }
  }
  Services::Haptic(Services::UIFeedbackType::ImpactMedium);
  Services::PlayGroup("IMPACT");
}

// ---- traffic ----

void TrafficCar::OnCreated() {
  cachedTransform = GetGameObject();
  body = cachedTransform->GetComponent<Platform::Rigidbody>();
}

void TrafficCar::BeginLevel() {
  LevelItem::BeginLevel();
  if (emojiRoot.Get())
    if (Level* l = GetLevel()) l->CreateTrafficCarEmoji(*this);
}

void TrafficCar::EndLevel() {
  LevelItem::EndLevel();
  if (GameObject* e = emoji.Get()) Engine::Current().Destroy(e);
  emoji.Reset();
}

// Resets all that a previous run left behind, since the car may come from a pool, and sets both
// the object and its body to the new pose.
void TrafficCar::Launch(Vector3 position, Vector3 v, float maxDistance) {
  isHit = false;
  pooled = false;
  velocity = v;
  speed = v.Magnitude();
  moveDistance = 0;
  maxMoveDistance = maxDistance;
  spawnPosition = position;
  // A zero velocity has no direction, so the division is skipped and the car keeps the default
  // facing.
  const Quaternion facing = speed > 0 ? Quaternion::LookRotation(v / speed) : Quaternion::Identity();
  cachedTransform->SetPosition(position);
  cachedTransform->SetRotation(facing);
  if (Platform::Rigidbody* rb = body.Get()) {
    rb->useGravity = false;
    // With gravity off, height and rotation locked, the car glides level along its lane until
    // Loosen undoes this.
    rb->freezePositionY = rb->freezeRotationX = rb->freezeRotationY = rb->freezeRotationZ = true;
    rb->ApplySettings();
    rb->SetPosition(position);
    rb->SetRotation(facing);
    rb->SetVelocity(v);
    rb->SetAngularVelocity({});
  }
}

void TrafficCar::SetHit() {
  if (isHit) return;
  isHit = true;
  ShowFace(emoji.Get(), Emoji::FaceType::ANGRY);
  Loosen();
}

void TrafficCar::Loosen() {
  if (Platform::Rigidbody* rb = body.Get()) {
    rb->useGravity = true;
    rb->freezePositionY = rb->freezeRotationX = rb->freezeRotationY = rb->freezeRotationZ = false;
    rb->ApplySettings();
  }
}

void TrafficCar::FixedUpdateLevel(float dt) {
  // The body carries the car along its lane; a push from a wreck never turns it off its line.
  if (!isHit && !pooled)
    if (Platform::Rigidbody* rb = body.Get()) rb->SetVelocity(velocity);
  LevelItem::FixedUpdateLevel(dt);
}

void TrafficCar::UpdateLevel(float dt) {
  // A hit car never reaches its limit, so it stays where it was thrown and does not return to a
  // pool.
  if (isHit || pooled) return;
  // Distance is reckoned from speed and time, not measured: 80 units at 8 units/s end after 10 s.
  moveDistance += speed * dt;
  if (moveDistance >= maxMoveDistance)
    if (Level* l = GetLevel()) l->ReturnTrafficCar(*this);
}

void TrafficCar::OnCollisionEnter(const Platform::Collision& c) {
  // Traffic counts as well as the player, so a thrown wreck can set off the cars behind it; each
  // car handles its own side of the contact.
  if (!Tagged(c.collider, "Player") && !Tagged(c.collider, "Traffic")) return;
  Services::Haptic(Services::UIFeedbackType::ImpactMedium);
  Services::PlayGroup("IMPACT");
  SetHit();
}

// ---- lanes ----

void CarLane::Setup() {
  if (GameObject* s = startPoint.Get()) startPos = s->GetPosition();
  if (GameObject* e = endPoint.Get()) endPos = e->GetPosition();
  trafficDir = (endPos - startPos).Normalized();
  length = Vector3::Distance(startPos, endPos);
  if (std::string p = Route::GapProblem(minGap, maxGap); !p.empty())
    throw Platform::ContentError(GetGameObject()->name + ": " + p);
}

float CarLane::DrawGap() const { return Engine::Current().GetRandom().Range(minGap, maxGap); }

void CarLane::SpawnTrafficCar(float timeOffset) {
  Level* l = GetLevel();
  if (!l) return;
  // The offset is time already driven: at 8 units/s an offset of 2 s puts the car 16 units in, and
  // on a lane of 100 its limit is the remaining 84.
  const Vector3 position = startPos + trafficDir * speed * timeOffset;
  l->SpawnTrafficCar(GetTemplateGroupName(), position, trafficDir * speed, Vector3::Distance(position, endPos));
  ++spawned;
  // Gaps are distances and the timer is in seconds, so a gap of 12 at 8 units/s means 1.5 s until
  // the next car.
  spawnTimer = speed > 0 ? DrawGap() / speed : 0;
}

void CarLane::PreSpawn() {
  // If no offset fits the lane, this zero makes the first UpdateLevel spawn a car at once.
  spawnTimer = 0;
  // Filled from its end back towards its start; the schedule is bounded, so a lane whose gaps
  // are 0 still ends.
  for (float offset : Route::PreSpawnOffsets(length, speed, [this] { return DrawGap(); })) SpawnTrafficCar(offset);
}

void CarLane::UpdateLevel(float dt) {
  spawnTimer -= dt;
  if (spawnTimer <= 0) SpawnTrafficCar(0);
}

// ---- camera, finish, alarm, authoring ----

void GameCamera::BeginLevel() {
  LevelItem::BeginLevel();
  direction = rotateVel = 0;
}

void GameCamera::LateUpdateLevel(float dt) {
  Car* c = car.Get();
  // After a crash the camera stays where it is instead of following the wreck.
  if (!c || c->isHit) return;
  cachedTransform->SetPosition(c->cachedTransform->GetPosition());
  float target = c->TargetDirection();
  // Restates the heading as the nearest equivalent angle. From 170 towards -170 the difference is
  // 20, so the target becomes 190 and the camera turns 20 degrees rather than 340.
  target = direction + Platform::DeltaAngle(direction, target);
  direction = Platform::SmoothDamp(direction, target, rotateVel, ROTATE_SMOOTH_TIME, dt);
  cachedTransform->SetRotation(Quaternion::Euler(0, direction, 0));
}

void FinishLine::OnTriggerEnter(Platform::Collider& other) {
  if (!Tagged(&other, "Player")) return;
  // May fire repeatedly or for a wreck; NotifyFinish decides whether it counts.
  if (Level* l = GetLevel()) l->NotifyFinish();
}

void TrackAlarm::OnTriggerEnter(Platform::Collider& other) {
  if (!Tagged(&other, "Traffic")) return;
  ringing = RING_TIME;
  // The animation is triggered on entry only, while OnTriggerStay just refills the time, so a long
  // train does not retrigger it for as long as it stays.
  if (Platform::Animator* a = alarmAnimator.Get()) a->SetTrigger("Alarm");
}

void TrackAlarm::OnTriggerStay(Platform::Collider& other) {
  if (Tagged(&other, "Traffic")) ringing = RING_TIME;
}

// Runs down from the last contact, reaching 0 one second after the train has left, and never goes
// below.
void TrackAlarm::Update(float dt) { ringing = std::max(0.0f, ringing - dt); }

void CurveWaypointPointGroup::Generate() {
  GameObject* self = GetGameObject();
  for (const auto& child : self->GetChildren()) Engine::Current().Destroy(child.get());
  // At least two points are asked for, even when the count is 0 or 1, and the raised count is kept
  // in the field.
  numPoints = std::max(numPoints, 2);
  for (const Vector3& p : Route::ArcPoints({}, radius, startAngle, endAngle, numPoints)) {
    GameObject* o = Engine::Current().CreateGameObject("Point", self);
    // Local, so the curve moves and turns with its group.
    o->localPosition = p;
  }
}

}  // namespace TrafficRun
