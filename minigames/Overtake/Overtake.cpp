/*
 * Runs a road that is extended as it is driven, on which the player's car passes traffic until it
 * has overtaken enough cars or crashes. A place on the road is a piece id plus a distance into
 * that piece; ids keep counting up as old segments move to the far end, so pieceOffset must change
 * together with the pieces list. Fixed steps move the cars, the player's kinematically and the
 * traffic by velocity. Each frame Level::UpdateLevel spawns traffic, recycles road, finds the
 * nearest right-lane car and sets the player's target speed from it.
 */
#include "minigames/Overtake/Overtake.h"

#include <algorithm>
#include <cmath>

#include "core/level/GameTypes.h"
#include "minigames/shared/Emoji/Emoji.h"

namespace Overtake {

using Platform::DEG2RAD;
using Platform::Engine;
using Platform::GameObject;
using Platform::Quaternion;
using Platform::RAD2DEG;

namespace {
float LerpClamped(float a, float b, float t) { return Platform::Lerp(a, b, Platform::Clamp01(t)); }

// Blends the components and normalizes the result, which is close to a spherical blend for nearby
// rotations.
Quaternion Nlerp(Quaternion a, Quaternion b, float t) {
  t = Platform::Clamp01(t);
  float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  // q and -q are the same rotation, so b is negated when the dot product is negative; otherwise
  // the blend would turn the long way round.
  float s = dot < 0 ? -1.0f : 1.0f;
  Quaternion q{a.x + (b.x * s - a.x) * t, a.y + (b.y * s - a.y) * t, a.z + (b.z * s - a.z) * t,
               a.w + (b.w * s - a.w) * t};
  float m = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  // Two inputs that cancel out leave no direction to normalize, so b is returned instead of
  // dividing by nearly zero.
  return m > 1e-9f ? Quaternion{q.x / m, q.y / m, q.z / m, q.w / m} : b;
}

// z extent of the box collider's world bounds, relative to the car's origin.
Vector2 MeasureZRange(GameObject* car, Platform::BoxCollider* box) {
  // Without a collider the car counts as reaching one unit behind and one unit ahead of its
  // origin.
  if (!box) return {-1, 1};
  Platform::Bounds b = box->GetBounds();
  // The bounds are aligned to the world axes, so x is the tail (usually negative) and y the nose
  // only while the car faces along world z.
  float origin = car->GetPosition().z;
  return {b.Min().z - origin, b.Max().z - origin};
}

Emoji* EmojiOf(const Handle<GameObject>& h) {
  GameObject* o = h.Get();
  return o ? o->GetComponent<Emoji>() : nullptr;
}

// A missing object or one without an Emoji is ignored. The bubble is created inactive, so it has
// to be activated before its first face.
void ShowFace(const Handle<GameObject>& h, Emoji::FaceType face) {
  if (Emoji* e = EmojiOf(h)) {
    e->SetActive(true);
    e->Show(face);
  }
}
}  // namespace

// ---- road ----

void RoadPiece::OnCreated() {
  Init();
  length = CalculateLength();
}

void StraightRoadPiece::Init() {
  GameObject* s = startPoint.Get();
  GameObject* e = endPoint.Get();
  // With a marker missing the shape keeps whatever it held before.
  if (!s || !e) return;
  shape.Init(s->GetPosition(), e->GetPosition());
}

void CurveRoadPiece::Init() {
  GameObject* c = centerPoint.Get();
  GameObject* s = startPoint.Get();
  GameObject* e = endPoint.Get();
  if (!c || !s || !e) return;
  shape.Init(c->GetPosition(), s->GetPosition(), e->GetPosition(), counterClockwise);
}

// Replaces the segment's pieces with fresh ones laid end to end: each template is placed at the
// end position and yaw of the piece before it. The last end pose is kept for the segment that
// follows.
void RoadSegment::SetupPieces() {
  GameObject* root = pieceRoot.Get() ? pieceRoot.Get() : GetGameObject();
  for (auto& h : pieces)
    if (RoadPiece* p = h.Get()) Engine::Current().Destroy(p->GetGameObject());
  pieces.clear();
  Vector3 position = GetGameObject()->GetPosition();
  float yaw = GetGameObject()->GetRotation().EulerAngles().y;
  // With no usable templates the segment ends where it starts, so the next one still gets a valid
  // pose.
  endPosition = position;
  endRotation = yaw;
  for (auto& t : pieceTemplates) {
    if (!t) continue;
    GameObject* o = Engine::Current().Instantiate(*t.asset, position, Quaternion::Euler(0, yaw, 0), root);
    RoadPiece* piece = o->GetComponent<RoadPiece>();
    if (!piece) continue;
    piece->Init();
    piece->length = piece->CalculateLength();
    pieces.push_back(piece);
    position = endPosition = piece->GetEndPosition();
    yaw = endRotation = piece->GetEndRotation();
  }
  UpdateLength();
}

void RoadSegment::UpdateLength() {
  length = 0;
  for (auto& h : pieces)
    if (RoadPiece* p = h.Get()) length += p->length;
}

void RoadSegment::UpdateTransform(Vector3 position, float yaw) {
  GetGameObject()->SetPosition(position);
  GetGameObject()->SetRotation(Quaternion::Euler(0, yaw, 0));
}

// Run after the segment has been moved and its pathDistance set. The shapes were built from the
// markers' world positions, so each is rebuilt; the lengths are kept, since moving and turning a
// piece does not change them.
void RoadSegment::ResetPieces() {
  float d = pathDistance;
  for (auto& h : pieces) {
    RoadPiece* p = h.Get();
    if (!p) continue;
    p->Init();
    p->pathDistance = d;
    d += p->length;
    endPosition = p->GetEndPosition();
    endRotation = p->GetEndRotation();
  }
}

// ---- player's car ----

void Car::OnCreated() {
  cachedTransform = GetGameObject();
  body = cachedTransform->GetComponent<Platform::Rigidbody>();
  zRange = MeasureZRange(cachedTransform, boxCollider.Get());
}

Services::IEngineSound* Car::EngineLoop() const { return Base::EngineSoundOf(engineSound.Get()); }

void Car::BeginLevel() {
  LevelItem::BeginLevel();
  isHit = false;
  // The car starts at full speed, with no run-up.
  speed = targetSpeed = maxSpeed;
  pieceId = 0;
  pieceDistance = startOffset;
  PlayEngineSound();
  overtakeProgress = lastOvertakeProgress = 0;
  lastRotationY = 0;
  turnDirection = segmentTurnDirection = 0;
  if (Level* l = GetLevel()) l->CreateCarEmoji(*this);
  // Placed at once: the first kinematic move starts from here.
  if (Level* l = GetLevel(); l && !l->pieces.empty()) {
    // A start offset longer than the first piece carries over into the pieces after it.
    l->UpdatePieceDistance(pieceId, pieceDistance);
    Road::Pose p = l->GetPieceTransform(pieceId, pieceDistance, overtakeProgress, false);
    // Without this the first fixed step would compare against yaw 0 and could report a turn on a
    // road that starts at an angle.
    lastRotationY = p.rotationY;
    cachedTransform->SetPosition(p.position);
    cachedTransform->SetRotation(Quaternion::Euler(p.rotationX, p.rotationY, 0));
    if (Platform::Rigidbody* rb = body.Get()) {
      rb->SetPosition(p.position);
      rb->SetRotation(cachedTransform->GetRotation());
    }
  }
}

void Car::EndLevel() {
  LevelItem::EndLevel();
  StopEngineSound();
  // The bubble was created through the game's HUD, so the car destroys it itself.
  if (GameObject* e = emoji.Get()) Engine::Current().Destroy(e);
  emoji.Reset();
}

float Car::GetSpeedRatio() const {
  // Measured over the car's own speed range, so full speed is 1 whatever the minimum is.
  float range = maxSpeed - minSpeed;
  // Equal minimum and maximum would divide by zero, so the ratio is then simply full or none.
  // Otherwise a car ranging from 5 to 15 at speed 10 gives 0.5.
  if (range <= 0) return speed >= maxSpeed ? 1.0f : 0.0f;
  return Platform::Clamp01((speed - minSpeed) / range);
}

float Car::GetPathDistance() const {
  Level* l = GetLevel();
  return l ? l->GetPathDistance(pieceId, pieceDistance) : pieceDistance;
}

bool Car::IsOvertaking() const {
  Level* l = GetLevel();
  return l && l->IsPressing();
}

// One particle system stands for all of them, because PlayEffect and StopEffect start and stop the
// whole group together.
bool Car::EffectPlaying() const {
  GameObject* o = windPS.Get();
  auto* ps = o ? o->GetComponentInChildren<Platform::ParticleSystem>() : nullptr;
  return ps && ps->IsPlaying();
}

void Car::PlayEffect() {
  GameObject* o = windPS.Get();
  if (!o) return;
  std::vector<Platform::ParticleSystem*> all;
  o->GetComponentsInChildren(all);
  for (auto* ps : all) ps->Play();
}

void Car::StopEffect() {
  GameObject* o = windPS.Get();
  if (!o || !EffectPlaying()) return;
  std::vector<Platform::ParticleSystem*> all;
  o->GetComponentsInChildren(all);
  for (auto* ps : all) ps->Stop();
}

void Car::PlayEngineSound() {
  if (auto* e = EngineLoop()) e->Play();
}

void Car::StopEngineSound() {
  if (auto* e = EngineLoop()) e->Stop();
}

Emoji* Car::GetEmoji() const { return EmojiOf(emoji); }

// Per-frame part of driving: eases the speed to its target and shifts between lanes. The car's
// place on the road changes only in FixedUpdateLevel, which uses the speed and lane progress left
// here.
void Car::UpdateLevel(float dt) {
  if (isHit) return;
  // The wind follows the target speed, not the current one, so it starts as soon as the car is
  // told to go flat out and stops as soon as it is told to slow down.
  if (std::fabs(targetSpeed - maxSpeed) < 0.00001f) {
    if (!EffectPlaying()) PlayEffect();
  } else {
    StopEffect();
  }
  // The min and max keep a step from overshooting: at speed 9.9 with target 10, accel 20 and dt
  // 0.02, the sum 10.3 is cut to 10.
  if (std::fabs(speed - targetSpeed) < 0.00001f) speed = targetSpeed;
  else if (speed < targetSpeed) speed = std::min(targetSpeed, speed + accel * dt);
  else speed = std::max(targetSpeed, speed - deaccel * dt);
  for (auto& w : wheels)
    if (GameObject* o = w.Get()) o->RotateLocal({1, 0, 0}, speed * WHEEL_ROTATE_SCALE);
  if (auto* e = EngineLoop()) e->SetSpeedRatio(maxSpeed > 0 ? speed / maxSpeed : 0);
  Level* l = GetLevel();
  if (!l) return;
  // Pressing moves the car towards the oncoming lane (progress 1). After release it returns only
  // once no right-lane car is alongside, so until then it holds its progress even though the
  // player has let go. With changeLaneSpeed 2 a full change takes half a second.
  if (l->IsPressing()) {
    if (overtakeProgress < 1) overtakeProgress = std::min(overtakeProgress + changeLaneSpeed * dt, 1.0f);
  } else if (overtakeProgress > 0 && !l->HasNearRightCar()) {
    overtakeProgress = std::max(overtakeProgress - changeLaneSpeed * dt, 0.0f);
  }
  int turn = segmentTurnDirection;
  // A lane change overrides the bend of the road for the driver's pose: rising progress is a turn
  // to the left (-1), falling progress one to the right (1). The last value moves on only past the
  // threshold, so tiny changes add up instead of being lost.
  if (std::fabs(overtakeProgress - lastOvertakeProgress) > 0.001f) {
    turn = overtakeProgress < lastOvertakeProgress ? 1 : -1;
    lastOvertakeProgress = overtakeProgress;
  }
  if (turn != turnDirection) {
    turnDirection = turn;
    if (Platform::Animator* a = driverAnimator.Get()) a->SetInteger("Turn", turn);
  }
}

void Car::UpdateTransform() {
  Level* l = GetLevel();
  if (!l || l->pieces.empty()) return;
  // Writes the carried-over piece and distance back to the car, so pieceDistance stays within the
  // current piece except at the ends of the road.
  l->UpdatePieceDistance(pieceId, pieceDistance);
  Road::Pose p = l->GetPieceTransform(pieceId, pieceDistance, overtakeProgress, false);
  Platform::Rigidbody* rb = body.Get();
  if (rb) rb->MovePosition(p.position);
  float d = Road::DeltaAngle(lastRotationY, p.rotationY);
  // The old yaw is kept while the change is too small, so a gentle bend still registers. At 0.0004
  // degrees a step, the first two steps read as straight and the third, at 0.0012, as a turn.
  if (std::fabs(d) > 0.001f) {
    lastRotationY = p.rotationY;
    segmentTurnDirection = d < 0 ? -1 : 1;
  } else {
    segmentTurnDirection = 0;
  }
  if (rb) rb->MoveRotation(Quaternion::Euler(p.rotationX, p.rotationY, 0));
}

void Car::FixedUpdateLevel(float dt) {
  // After a crash the car gets no more moves and stays where it was hit.
  if (isHit) return;
  pieceDistance += speed * dt;
  UpdateTransform();
}

namespace {
// The car component on the other side of a contact (its collider sits on the car's object).
template <class T>
T* OtherCar(const Platform::Collision& c) {
  // The body's object is tried first, then the object the contact names.
  if (c.rigidbody)
    if (T* t = c.rigidbody->GetGameObject()->GetComponent<T>()) return t;
  return c.gameObject ? c.gameObject->GetComponent<T>() : nullptr;
}
}  // namespace

void Car::OnCollisionEnter(const Platform::Collision& c) {
  auto* traffic = OtherCar<TrafficCar>(c);
  if (!traffic) return;
  Services::Haptic(Services::UIFeedbackType::ImpactHeavy);
  Services::PlaySound("SFX_CRASH");
  // Later contacts with traffic still shake and sound, but the crash itself is handled once.
  if (isHit) return;
  ShowFace(emoji, Emoji::FaceType::SWEAT_SMILE);
  StopEngineSound();
  isHit = true;
  // UpdateLevel returns early once isHit is set, so the wind has to be stopped here.
  StopEffect();
  if (Platform::Rigidbody* other = traffic->body.Get()) {
    // VELOCITY_CHANGE ignores mass, so the contact impulse is added straight to the velocity; the
    // next line adds 15 units per second upwards to throw the car into the air.
    other->AddForce(c.impulse, Platform::ForceMode::VELOCITY_CHANGE);
    other->AddForce({0, 15, 0}, Platform::ForceMode::VELOCITY_CHANGE);
  }
  if (Level* l = GetLevel()) l->NotifyHit();
}

// ---- traffic ----

void TrafficCar::OnCreated() {
  cachedTransform = GetGameObject();
  body = cachedTransform->GetComponent<Platform::Rigidbody>();
  zRange = MeasureZRange(cachedTransform, boxCollider.Get());
  if (GameObject* c = centerOfMass.Get())
    if (Platform::Rigidbody* rb = body.Get()) rb->SetCenterOfMass(c->localPosition);
}

void TrafficCar::BeginLevel() {
  LevelItem::BeginLevel();
  if (Level* l = GetLevel()) l->CreateTrafficCarEmoji(*this);
}

void TrafficCar::EndLevel() {
  LevelItem::EndLevel();
  if (GameObject* e = emoji.Get()) Engine::Current().Destroy(e);
  emoji.Reset();
}

Emoji* TrafficCar::GetEmoji() const { return EmojiOf(emoji); }

// Places a newly spawned car. Direction -1 is oncoming: it uses the far lane (progress 1) and
// faces back along the road. Direction 1 uses the player's own lane.
void TrafficCar::Init(float carSpeed, int carDirection, int carPieceId, float carPieceDistance) {
  speed = carSpeed;
  direction = carDirection;
  pieceId = carPieceId;
  pieceDistance = carPieceDistance;
  Level* l = GetLevel();
  if (!l) return;
  // Only these copies are carried over to the right piece. The members keep the values passed in
  // until the first fixed step locates the body; the path distance is the same sum either way.
  int id = pieceId;
  float d = pieceDistance;
  l->UpdatePieceDistance(id, d);
  Road::Pose p = l->GetPieceTransform(id, d, direction == -1 ? 1.0f : 0.0f, direction == -1);
  Quaternion q = Quaternion::Euler(p.rotationX, p.rotationY, 0);
  cachedTransform->SetPosition(p.position);
  cachedTransform->SetRotation(q);
  if (Platform::Rigidbody* rb = body.Get()) {
    rb->SetPosition(p.position);
    rb->SetRotation(q);
  }
}

float TrafficCar::GetPathDistance() const {
  Level* l = GetLevel();
  return l ? l->GetPathDistance(pieceId, pieceDistance) : pieceDistance;
}

void TrafficCar::UpdateLevel(float dt) {
  for (auto& w : wheels)
    if (GameObject* o = w.Get()) o->RotateLocal({1, 0, 0}, speed * WHEEL_ROTATE_SCALE * dt);
}

void TrafficCar::FixedUpdateLevel(float dt) {
  // Once hit, the car is no longer steered and is left to the physics. Its piece and distance stop
  // updating too.
  if (isHit) return;
  Level* l = GetLevel();
  Platform::Rigidbody* rb = body.Get();
  if (!l || !rb || l->pieces.empty()) return;
  Vector3 p = rb->GetPosition();
  // The body may have been pushed or have drifted, so its place on the road is read back from its
  // real position instead of being summed from its speed.
  l->LocatePiece(p, pieceId, pieceDistance);
  int aimId = pieceId;
  // The aim is one step of travel ahead, and oncoming cars count down: at speed 10 and dt 0.02 it
  // lies 0.2 lower on the road. A negative distance then steps back into the previous piece.
  float aimDistance = pieceDistance + speed * dt * static_cast<float>(direction);
  l->UpdatePieceDistance(aimId, aimDistance);
  Road::Pose aim = l->GetPieceTransform(aimId, aimDistance, direction == -1 ? 1.0f : 0.0f, direction == -1);
  Vector3 u = (aim.position - p).Normalized();
  Vector3 v = rb->GetVelocity();
  float vm = v.Magnitude();
  // A body that is almost at rest is shifted by the distance its missing speed would have covered
  // in this step.
  if (vm < SMALL_VELOCITY) rb->SetPosition(p + u * ((speed - vm) * dt));
  // The vertical speed is kept, so gravity and falls still work while the road sets the horizontal
  // motion.
  rb->SetVelocity({u.x * speed, v.y, u.z * speed});
  rb->AddForce(u * MOVE_FORCE, Platform::ForceMode::ACCELERATION);
  Vector3 w = rb->GetAngularVelocity();
  // The yaw rate grows with the heading error: an error of 10 degrees is about 0.175 radians,
  // times the scale. Pitch and roll rates are left to the physics.
  w.y = Road::DeltaAngle(rb->GetRotation().EulerAngles().y, aim.rotationY) * DEG2RAD * CORRECTION_ROTATE_SPEED_SCALE;
  rb->SetAngularVelocity(w);
}

void TrafficCar::OnCollisionEnter(const Platform::Collision& c) {
  if (!OtherCar<Car>(c) && !OtherCar<TrafficCar>(c)) return;
  Services::Haptic(Services::UIFeedbackType::ImpactMedium);
  Services::PlayGroup("IMPACT");
  if (isHit) return;
  isHit = true;
  ShowFace(emoji, Emoji::FaceType::ANGRY);
}

// ---- camera ----

void GameCamera::OnCreated() {
  cachedTransform = GetGameObject();
  if (GameObject* c = closePoint.Get()) {
    closePosition = c->localPosition;
    closeRotation = c->localRotation;
  }
  if (GameObject* f = farPoint.Get()) {
    farPosition = f->localPosition;
    farRotation = f->localRotation;
  }
}

void GameCamera::BeginLevel() {
  LevelItem::BeginLevel();
  // Ratio 1 is the close pose, which matches the car's start at full speed and avoids a camera
  // slide at the beginning.
  currentSpeedRatio = 1;
  speedRatioVelocity = 0;
}

void GameCamera::UpdateLevel(float dt) {
  Car* c = car.Get();
  Level* l = GetLevel();
  // After a crash the camera stops following and holds its last view.
  if (!c || c->isHit || !l || l->pieces.empty()) return;
  int id = c->pieceId;
  float d = c->pieceDistance + LOOK_AHEAD_DISTANCE;
  l->UpdatePieceDistance(id, d);
  // Progress 0.5 is the middle of the road, so the point looked at does not move sideways when the
  // car changes lanes.
  Vector3 ahead = l->GetPieceTransform(id, d, 0.5f, false).position;
  Vector3 from = c->cachedTransform->GetPosition();
  Vector3 dir = ahead - from;
  // Yaw is measured from z towards x, so a direction of (1, 0, 1) gives 45 degrees. With the point
  // straight at the car there is no direction, and the car's own yaw is used.
  float yaw = std::fabs(dir.x) + std::fabs(dir.z) > 1e-6f ? std::atan2(dir.x, dir.z) * RAD2DEG : c->lastRotationY;
  cachedTransform->SetPosition(from);
  cachedTransform->SetRotation(Quaternion::Euler(0, yaw, 0));
  float r = c->GetSpeedRatio();
  // Eases out, so the camera is already most of the way in at middling speed: a ratio of 0.5
  // becomes 0.75.
  float target = 1 - (1 - r) * (1 - r);
  currentSpeedRatio = Platform::SmoothDamp(currentSpeedRatio, target, speedRatioVelocity, SMOOTH_TIME, dt);
  if (GameObject* cam = cameraTransform.Get()) {
    cam->localPosition = Vector3::Lerp(farPosition, closePosition, currentSpeedRatio);
    cam->localRotation = Nlerp(farRotation, closeRotation, currentSpeedRatio);
  }
}

// ---- level ----

void Level::OnCreated() {
  SetTemplatePath("Prefabs/Overtake");
  OneButtonLevel::OnCreated();
  trafficCars.clear();
}

void Level::LoadData(const std::vector<std::string>& words, int numTokens) {
  // The road model's reader, as `levels check` reads it: the game refuses what the tools refuse.
  LevelData::Reader r(words, data.path, numTokens);
  const Road::LevelText l = Road::ReadPlayableLevel(r);
  if (l.tutorial != "none") LoadTutorial(l.tutorial);
  targetOvertake = l.targetOvertake;
  minTrafficCarRightGap = l.minRightGap;
  maxTrafficCarRightGap = l.maxRightGap;
  minTrafficCarLeftGap = l.minLeftGap;
  maxTrafficCarLeftGap = l.maxLeftGap;
  // No car has been spawned yet, so the first gaps carry no car length.
  UpdateLeftTrafficCarGap(nullptr);
  UpdateRightTrafficCarGap(nullptr);
}

void Level::UpdateLeftTrafficCarGap(const TrafficCar* car) {
  // A negative bound closes the lane: the gap becomes -1, and UpdateTraffic spawns only for gaps
  // above 0.
  if (minTrafficCarLeftGap < 0 || maxTrafficCarLeftGap < 0) {
    leftTrafficCarGap = -1;
    return;
  }
  leftTrafficCarGap = Engine::Current().GetRandom().Range(minTrafficCarLeftGap, maxTrafficCarLeftGap) + carGap;
  // Gaps are measured from the last car's origin, so the part reaching up the road is added. An
  // oncoming car has its tail there: a draw of 14 with carGap 5 and a tail at -2 gives 21.
  if (car) leftTrafficCarGap -= car->zRange.x;
}

void Level::UpdateRightTrafficCarGap(const TrafficCar* car) {
  if (minTrafficCarRightGap < 0 || maxTrafficCarRightGap < 0) {
    rightTrafficCarGap = -1;
    return;
  }
  rightTrafficCarGap = Engine::Current().GetRandom().Range(minTrafficCarRightGap, maxTrafficCarRightGap) + carGap;
  // A car driving the player's way has its nose up the road, so the nose is added instead of the
  // tail.
  if (car) rightTrafficCarGap += car->zRange.y;
}

void Level::BeginLevel(bool isRefresh) {
  OneButtonLevel::BeginLevel(isRefresh);
  justTouch = false;
  reported = false;
  // Cleared with the handle below, so that a near car from the previous run is not counted as
  // passed in the first frame.
  hadNearRightCar = false;
  nearRightTrafficCar.Reset();
  if (!playerCarNames.empty()) {
    int i = Engine::Current().GetRandom().Range(0, static_cast<int>(playerCarNames.size()));
    GameObject* sp = startPos.Get();
    Vector3 p = sp ? sp->GetPosition() : Vector3{};
    Quaternion q = sp ? sp->GetRotation() : Quaternion::Identity();
    if (auto* car = dynamic_cast<Car*>(SpawnItem(playerCarNames[static_cast<size_t>(i)], p, q, nullptr))) {
      playerCar = car;
      car->SetWindEffect(windPS.Get());
      if (GameCamera* cam = gameCamera.Get()) cam->SetCar(car);
    }
  }
  ambience.Play("AMBIENCE_CITY", 1);
  AssignPathDistances();
  isPressing = false;
  // Both lanes count as having a car at distance 0, so the first real one appears once the spawn
  // point is further than the gap from there.
  lastLeftTrafficCarDistance = lastRightTrafficCarDistance = 0;
  // Passes stored by IncreaseOvertake are taken up again, so the count does not have to start from
  // 0.
  curOvertake = game ? game->GetLevelIntVariable("overtake", 0) : 0;
  if (game) game->SetProgress(std::min(static_cast<float>(curOvertake) / std::max(targetOvertake, 1), 1.0f));
  // Assigned directly, so that SetState below sees a change. It also needs the player's car and
  // the path distances set up above to place the finish.
  state = State::RUN;
  if (curOvertake >= targetOvertake) SetState(State::WAIT_WIN);
}

void Level::EndLevel(bool isRefresh) {
  OneButtonLevel::EndLevel(isRefresh);
  ambience.Stop();
}

// Gives pieces and segments their distance from the start of the road as running sums: lengths 10,
// 20 and 5 start at 0, 10 and 30. Each segment's end pose is taken from its last piece, where
// RecycleSegments attaches the next one.
void Level::AssignPathDistances() {
  float d = 0;
  for (auto& h : pieces)
    if (RoadPiece* p = h.Get()) {
      p->pathDistance = d;
      d += p->length;
    }
  float s = 0;
  for (auto& h : segments)
    if (RoadSegment* seg = h.Get()) {
      seg->UpdateLength();
      seg->pathDistance = s;
      s += seg->length;
      if (!seg->pieces.empty())
        if (RoadPiece* last = seg->pieces.back().Get()) {
          seg->endPosition = last->GetEndPosition();
          seg->endRotation = last->GetEndRotation();
        }
    }
  // Ids now equal list indices; they drift apart as segments are recycled.
  pieceOffset = 0;
  RebuildQueries();
}

// Holds the same order as pieces, empty entries included, because LocatePiece exchanges indices
// between the two lists. It has to run after each change to pieces.
void Level::RebuildQueries() {
  queries.clear();
  for (auto& h : pieces) queries.push_back(h.Get());
}

// Lays the segments end to end from the world origin. Path distances are not set here;
// AssignPathDistances does that.
void Level::SetupSegments() {
  Vector3 position;
  float yaw = 0;
  pieces.clear();
  for (auto& h : segments) {
    RoadSegment* seg = h.Get();
    if (!seg) continue;
    seg->UpdateTransform(position, yaw);
    seg->SetupPieces();
    for (auto& p : seg->pieces) pieces.push_back(p);
    position = seg->endPosition;
    yaw = seg->endRotation;
  }
  RebuildQueries();
}

float Level::GetPathDistance(int pieceId, float pieceDistance) const {
  RoadPiece* p = GetRoadPiece(pieceId);
  return (p ? p->pathDistance : 0) + pieceDistance;
}

RoadPiece* Level::GetRoadPiece(int pieceId) const {
  if (pieces.empty()) return nullptr;
  // An id outside the list gives the nearest end piece: with pieceOffset 4 and six pieces, id 2
  // gives index 0 and id 12 gives index 5.
  int i = Platform::Clamp(pieceId - pieceOffset, 0, static_cast<int>(pieces.size()) - 1);
  return pieces[static_cast<size_t>(i)].Get();
}

// Brings a distance into the piece it falls in. With lengths 10 and 20, piece 0 at 12 becomes
// piece 1 at 2, and piece 1 at -3 becomes piece 0 at 7. The first piece keeps a negative rest and
// the last one any excess. An id outside the list leaves both values alone.
void Level::UpdatePieceDistance(int& pieceId, float& pieceDistance) const {
  int count = static_cast<int>(pieces.size());
  int i = pieceId - pieceOffset;
  if (i < 0 || i >= count) return;
  auto len = [&](int k) {
    RoadPiece* p = pieces[static_cast<size_t>(k)].Get();
    return p ? p->length : 0.0f;
  };
  if (pieceDistance >= 0) {
    while (i < count - 1 && pieceDistance >= len(i)) {
      pieceDistance -= len(i);
      ++i;
    }
  } else {
    while (i > 0 && pieceDistance < 0) {
      --i;
      pieceDistance += len(i);
    }
  }
  pieceId = i + pieceOffset;
}

Road::Pose Level::GetPieceTransform(int pieceId, float pieceDistance, float overtakeProgress, bool isReversed) const {
  if (pieces.empty()) return {};
  // Progress 0 is the right lane, 0.5 the middle and 1 the oncoming lane: with laneOffset 2,
  // progress 0.25 gives an offset of 1.
  float offset = LerpClamped(laneOffset, -laneOffset, overtakeProgress);
  int count = static_cast<int>(pieces.size());
  int i = pieceId - pieceOffset;
  RoadPiece* p = nullptr;
  float d = pieceDistance;
  // An id already recycled gives the start of the first piece, and one past the end gives the end
  // of the last, so callers still get a pose on the road.
  if (i < 0) {
    p = pieces.front().Get();
    d = 0;
  } else if (i >= count) {
    p = pieces.back().Get();
    d = p ? p->length : 0;
  } else {
    p = pieces[static_cast<size_t>(i)].Get();
  }
  return p ? p->GetTransform(d, offset, isReversed) : Road::Pose{};
}

void Level::LocatePiece(Vector3 position, int& pieceId, float& pieceDistance) const {
  if (queries.empty()) return;
  Road::Located at = Road::LocatePiece(queries, pieceId - pieceOffset, position);
  pieceId = at.index + pieceOffset;
  pieceDistance = at.distance;
}

// A gap of 0 or less means the cars overlap along the road. The handle is tested first because the
// gap keeps its old value when no car is near.
bool Level::HasNearRightCar() const { return nearRightTrafficCar.Get() && nearRightTrafficCarGap <= 0; }

Platform::Camera* Level::ViewCamera() const {
  GameCamera* c = gameCamera.Get();
  return c ? c->viewCamera.Get() : nullptr;
}

void Level::CreateAttachment(Handle<GameObject>& slot, GameObject* root) {
  // Without a template or game the slot stays empty, and the faces are then simply not shown.
  if (!emojiTemplate || !game) return;
  GameObject* e = game->AddHUDAttachmentObject(*emojiTemplate.asset);
  if (!e) return;
  slot = e;
  if (auto* bubble = e->GetComponent<Emoji>()) {
    bubble->SetFollowTarget(root, ViewCamera());
    bubble->SetActive(false);  // shown with its first face
  }
}

void Level::CreateCarEmoji(Car& car) { CreateAttachment(car.emoji, car.emojiRoot.Get()); }

void Level::CreateTrafficCarEmoji(TrafficCar& car) { CreateAttachment(car.emoji, car.emojiRoot.Get()); }

TrafficCar* Level::SpawnTrafficCar(int direction, int pieceId, float pieceDistance) {
  if (trafficCarNames.empty()) return nullptr;
  int i = Engine::Current().GetRandom().Range(0, static_cast<int>(trafficCarNames.size()));
  auto* car = dynamic_cast<TrafficCar*>(SpawnItem(trafficCarNames[static_cast<size_t>(i)], nullptr));
  if (!car) return nullptr;
  // Moves the origin so that the car's nearer end sits at the given distance. With a z range of -2
  // to 2.5 at distance 100, an oncoming car is placed at 102.5 and one going the player's way at
  // 102.
  float d = pieceDistance + (direction == -1 ? car->zRange.y : -car->zRange.x);
  car->Init(trafficCarSpeed, direction, pieceId, d);
  trafficCars.push_back(car);
  return car;
}

void Level::UpdateTraffic(float dt, float playerDistance) {
  Car* player = playerCar.Get();
  if (!player) return;
  float m = trafficCarSpeed * dt;
  // The last spawned cars are tracked by calculation, not by reading them, so the spacing still
  // works after such a car has been hit or deleted.
  lastLeftTrafficCarDistance -= m;
  lastRightTrafficCarDistance += m;
  auto spawnAhead = [&](int direction) -> TrafficCar* {
    int id = player->pieceId;
    float d = player->pieceDistance + CAR_SPAWN_OFFSET;
    UpdatePieceDistance(id, d);
    return SpawnTrafficCar(direction, id, d);
  };
  // With the spawn point at 200, the last car at 175 and a gap of 21, the 25 units between them
  // are enough. At most one car per lane appears in a frame, and a failed spawn keeps the gap and
  // is tried again.
  if (leftTrafficCarGap > 0 && (playerDistance + CAR_SPAWN_OFFSET) - lastLeftTrafficCarDistance > leftTrafficCarGap)
    if (TrafficCar* c = spawnAhead(-1)) {
      lastLeftTrafficCarDistance = c->GetPathDistance();
      UpdateLeftTrafficCarGap(c);
    }
  if (rightTrafficCarGap > 0 && (playerDistance + CAR_SPAWN_OFFSET) - lastRightTrafficCarDistance > rightTrafficCarGap)
    if (TrafficCar* c = spawnAhead(1)) {
      lastRightTrafficCarDistance = c->GetPathDistance();
      UpdateRightTrafficCarGap(c);
    }
}

void Level::RecycleSegments(float playerDistance) {
  // The moved segment is attached to the one before it, so there must be at least two.
  if (segments.size() < 2) return;
  RoadSegment* s = segments.front().Get();
  if (!s || playerDistance <= s->pathDistance + s->length + SEGMENT_REMOVE_OFFSET) return;
  int n = std::min(s->GetPieceCount(), static_cast<int>(pieces.size()));
  // Raising the offset by the number of pieces removed keeps the remaining ids valid. With three
  // segments of two pieces, id 2 moves to index 0 and the recycled pieces become ids 6 and 7.
  pieceOffset += n;
  pieces.erase(pieces.begin(), pieces.begin() + n);
  for (auto& p : s->pieces) pieces.push_back(p);
  std::rotate(segments.begin(), segments.begin() + 1, segments.end());
  // After the rotation the moved segment is last, so this is the one it must join on to.
  RoadSegment* last = segments[segments.size() - 2].Get();
  if (last) {
    s->pathDistance = last->pathDistance + last->length;
    s->UpdateTransform(last->endPosition, last->endRotation);
  }
  // Must follow the move and the new pathDistance, since it reads both.
  s->ResetPieces();
  RebuildQueries();
}

void Level::UpdateTrafficList(float playerDistance) {
  Car* player = playerCar.Get();
  // Kept for the comparison after the scan: when the nearest car is no longer the same one, the
  // old one counts as overtaken.
  Handle<TrafficCar> previous = nearRightTrafficCar;
  nearRightTrafficCar.Reset();
  size_t w = 0;
  for (size_t i = 0; i < trafficCars.size(); ++i) {
    Handle<TrafficCar> h = trafficCars[i];
    TrafficCar* car = h.Get();
    if (!car) continue;
    float d = car->GetPathDistance();
    // Cars too far behind or too far ahead are deleted, and the kept ones are moved down in the
    // same list.
    if (playerDistance > d + CAR_UNSPAWN_MIN_OFFSET || playerDistance < d - CAR_UNSPAWN_MAX_OFFSET) {
      car->Delete();
      continue;
    }
    trafficCars[w++] = h;
    if (!player || car->direction != 1) continue;
    // A car stays a candidate until the player is well clear of it. With its tail at -2 and the
    // player's nose at 2.5, it drops out once its origin is 4.5 behind the player's.
    if (d - car->zRange.x > playerDistance - player->zRange.y) {
      float straight = Vector3::Distance(car->cachedTransform->GetPosition(), player->cachedTransform->GetPosition());
      // Free space from the player's nose to the car's tail: 10 units between origins less 4.5
      // gives 5.5, and it goes negative alongside. On a bend the straight line can be shorter than
      // the road, so the smaller distance counts.
      float g = std::min(d - playerDistance, straight) - (player->zRange.y - car->zRange.x);
      if (!nearRightTrafficCar.Get() || g < nearRightTrafficCarGap) {
        nearRightTrafficCar = car;
        nearRightTrafficCarGap = g;
      }
    }
  }
  trafficCars.resize(w);
  // A near car that left the list counts as passed too.
  if (hadNearRightCar && !(previous == nearRightTrafficCar)) IncreaseOvertake();
  hadNearRightCar = nearRightTrafficCar.Get() != nullptr;
}

void Level::UpdatePlayerTargetSpeed() {
  Car* player = playerCar.Get();
  if (!player) return;
  TrafficCar* near = nearRightTrafficCar.Get();
  // Pressing means passing, so the car ahead no longer holds the player back.
  if (isPressing || !near) {
    player->SetMaxSpeed();
    return;
  }
  float g = nearRightTrafficCarGap;
  // Two ramps that meet at the lead car's speed. With brakeDistance 5, slowDistance 15, a lead at
  // 8 and a top speed of 20, a gap of 2.5 gives 4, a gap of 5 gives 8 and a gap of 10 gives 14. At
  // gap 0 or less the target is a full stop.
  if (g <= brakeDistance) {
    player->SetTargetSpeed(LerpClamped(0, near->speed, std::max(g, 0.0f) / brakeDistance));
  } else if (g <= slowDistance) {
    player->SetTargetSpeed(
        LerpClamped(near->speed, player->maxSpeed, (std::max(g, 0.0f) - brakeDistance) / (slowDistance - brakeDistance)));
  } else {
    player->SetMaxSpeed();
  }
}

void Level::IncreaseOvertake() {
  Services::PlayGroup("CAR_PASS");
  // Cars passed after the target is reached, or after a crash, still sound but are not counted.
  if (state != State::RUN) return;
  ++curOvertake;
  if (game) {
    game->SetLevelVariable("overtake", curOvertake);
    game->SetProgress(std::min(static_cast<float>(curOvertake) / std::max(targetOvertake, 1), 1.0f));
  }
  Services::Haptic(Services::UIFeedbackType::ImpactLight);
  if (curOvertake >= targetOvertake) SetState(State::WAIT_WIN);
}

void Level::NotifyHit() {
  Services::Haptic(Services::UIFeedbackType::ImpactHeavy);
  // This also replaces WAIT_WIN, so a crash on the way to the finish line still loses.
  SetState(State::WAIT_LOSE);
}

void Level::SetState(State s) {
  // A repeated state does nothing, so the finish line is set only once.
  if (s == state) return;
  state = s;
  if (s != State::WAIT_WIN) return;
  Car* player = playerCar.Get();
  if (!player) return;
  // The win line lies a little past the sign: at 300, with offsets of 50 and 5, the sign stands at
  // 350 and the level is won beyond 355.
  targetWin = player->GetPathDistance() + FINISH_SIGN_SPAWN_OFFSET + FINISH_WIN_OFFSET;
  int id = player->pieceId;
  float d = player->pieceDistance + FINISH_SIGN_SPAWN_OFFSET;
  UpdatePieceDistance(id, d);
  Road::Pose p = GetPieceTransform(id, d, 0.5f, false);
  // The sign is only for show; without its template the win distance still applies.
  if (GetTemplate("FinishSign")) finishSign = SpawnObject("FinishSign", p.position, Quaternion::Euler(p.rotationX, p.rotationY, 0), nullptr);
}

void Level::UpdateLevel(float dt) {
  Car* player = playerCar.Get();
  if (state == State::WAIT_LOSE) {
    endTime -= dt;
    // The flag makes sure the result is given once, whether won or lost.
    if (endTime <= 0 && !reported) {
      reported = true;
      SetLose();
      return;
    }
  } else if (player && !reported) {
    float p = player->GetPathDistance();
    // No new cars appear on the stretch to the finish. The order below matters: the list update
    // picks the near car and its gap, which the target speed then uses in the same frame.
    if (state == State::RUN) UpdateTraffic(dt, p);
    RecycleSegments(p);
    UpdateTrafficList(p);
    UpdatePlayerTargetSpeed();
    if (state == State::WAIT_WIN && player->GetPathDistance() > targetWin) {
      player->StopEffect();
      ShowFace(player->emoji, Emoji::FaceType::HEART);  // the driver cheers over the line
      reported = true;
      SetWin();
      return;
    }
  }
  OneButtonLevel::UpdateLevel(dt);
}

// Knows two commands, which switch the engine loop off and on; other names, or a call before the
// car exists, do nothing.
void Level::RunTutorialCommand(const std::string& commandName, const std::vector<std::string>&, int&) {
  Car* player = playerCar.Get();
  if (!player) return;
  if (commandName == "StopEngineSound") player->StopEngineSound();
  else if (commandName == "PlayEngineSound") player->PlayEngineSound();
}

void RegisterComponents() {
  // Scene and prefab data look these types up by name, such as "Overtake.Level", so renaming one
  // here breaks the content that uses it.
  Base::GameTypes("Overtake")
      .Add<Level>("Level")
      .Add<Car>("Car")
      .Add<TrafficCar>("TrafficCar")
      .Add<GameCamera>("GameCamera")
      .Add<RoadSegment>("RoadSegment")
      .Add<StraightRoadPiece>("StraightRoadPiece")
      .Add<CurveRoadPiece>("CurveRoadPiece");
  RegisterBot();
  RegisterLevelTools();
}

}  // namespace Overtake
