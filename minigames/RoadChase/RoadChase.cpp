/*
 * Runs a chase on an endless road. Each physics step steers the player's car and its chasers
 * through SteerTowards, while the frame updates handle timers, speeds, the peel and the angry
 * faces. Level owns the shared state: it spawns the car, peels and chasers, counts wrecks and
 * decides the result, and the items reach it through GetLevel. A tap passes from Level to Car to
 * BananaPeel; a peel hitting a chaser calls Hit, whose change to DIE reports back to Level.
 * BeginLevel has to run on a chaser before Setup, because it resets the state that Setup starts.
 */
#include "minigames/RoadChase/RoadChase.h"

#include <algorithm>
#include <cmath>

#include "core/level/GameTypes.h"

namespace RoadChase {

using Platform::Engine;
using Platform::ForceMode;
using Platform::Quaternion;

namespace {
// Clamps t to 0..1, so a t outside that range gives one of the two end colours. Alpha is blended
// too, though ShowAngryColor replaces it with its own.
Color LerpColor(Color a, Color b, float t) {
  t = Platform::Clamp01(t);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// The chaser a collider belongs to (its body's object, or the collider's own), or null.
ChaseCar* ChaserOf(const Platform::Collision& c) {
  if (c.rigidbody)
    if (ChaseCar* t = c.rigidbody->GetGameObject()->GetComponent<ChaseCar>()) return t;
  return c.gameObject ? c.gameObject->GetComponentInParent<ChaseCar>() : nullptr;
}

// Checks the body's object as well as the collider's own, so a collider on an untagged child still
// counts as its tagged car.
bool Tagged(const Platform::Collision& c, const char* tag) {
  if (c.gameObject && c.gameObject->tag == tag) return true;
  return c.rigidbody && c.rigidbody->GetGameObject()->tag == tag;
}
}  // namespace

// Turns the target into the car's own space, where z/d is the share straight ahead and x/d the
// share to the side. With a local target of (3, 0, 15), d is about 15.3: the car drives at 98% of
// speed and yaws at about 20% of rotateSpeed. A target behind gives a negative z and makes it
// reverse.
void SteerTowards(Platform::Rigidbody& body, const GameObject& car, Vector3 target, float speed, float rotateSpeed) {
  const Vector3 l = car.InverseTransformPoint(target);
  const float d = l.Magnitude();
  // On top of the target there is no direction to divide out, so the body keeps its present
  // velocity and spin.
  if (d < 1e-5f) return;
  Vector3 f = car.Forward();
  f.y = 0;
  // A car pointing straight up or down has no level heading left once y is dropped, so world +z
  // stands in.
  f = f.Magnitude() > 1e-6f ? f.Normalized() : Vector3{0, 0, 1};
  const Vector3 v = body.GetVelocity();
  const float forward = l.z / d * speed;
  // The vertical velocity is passed through unchanged, so steering does not cancel a fall or a
  // bounce.
  body.SetVelocity({f.x * forward, v.y, f.z * forward});
  Vector3 w = body.GetAngularVelocity();
  w.y = l.x / d * rotateSpeed * Platform::DEG2RAD;
  body.SetAngularVelocity(w);
  // Pitch and yaw stay as physics left them; only roll is zeroed, which keeps the car from tipping
  // over sideways.
  Vector3 e = body.GetRotation().EulerAngles();
  body.SetRotation(Quaternion::Euler(e.x, e.y, 0));
}

// Reflects the overshoot back from the bound. With x 1.4, direction 1, range 1.5, speed 3 and t
// 0.1, x reaches 1.7, the 0.2 beyond the bound is turned round, and the result is 1.3 with
// direction -1.
float SwingStep(float x, int& direction, float range, float speed, float t) {
  // Without a range or a speed the peel hangs in the middle; this also keeps the division by speed
  // below away from zero.
  if (range <= 0 || speed <= 0) return 0;
  if (direction == 0) direction = 1;
  x += speed * static_cast<float>(direction) * t;
  // Each pass over a bound uses up at least one crossing of the range, so this ends.
  while (x > range || x < -range) {
    const float bound = x > range ? range : -range;
    const float rest = std::fabs(x - bound) / speed;
    direction = -direction;
    x = bound + speed * static_cast<float>(direction) * rest;
  }
  return x;
}

// ---- road ----

bool TurnRoad::CanSpawn(float z) const {
  // Both limits are exclusive, and a side road without a turn point never qualifies.
  const GameObject* p = turnPoint.Get();
  if (!p) return false;
  const float behind = z - p->GetPosition().z;
  return behind > MIN_SPAWN_Z && behind < MAX_SPAWN_Z;
}

void Segment::OnCreated() { z = GetGameObject()->GetPosition().z; }

// Moves the object and the stored z together, since GetStartZ and GetEndZ read only the stored
// value.
void Segment::SetZ(float value) {
  z = value;
  Vector3 p = GetGameObject()->GetPosition();
  p.z = value;
  GetGameObject()->SetPosition(p);
}

TurnRoad* Segment::GetTurnRoad(float playerZ) const {
  for (auto it = turnRoads.rbegin(); it != turnRoads.rend(); ++it)
    if (TurnRoad* r = it->Get(); r && r->CanSpawn(playerZ)) return r;
  return nullptr;
}

// ---- the player's car ----

void Car::OnCreated() {
  cachedTransform = GetGameObject();
  body = cachedTransform->GetComponent<Platform::Rigidbody>();
}

// May be null, so each caller tests the result before using it.
Services::IEngineSound* Car::EngineLoop() const { return Base::EngineSoundOf(engineSound.Get()); }

// The peel's swing starts from the middle towards a random side, so its first position cannot be
// learned.
void Car::BeginLevel() {
  LevelItem::BeginLevel();
  curBananaPeel.Reset();
  bananaPeelTimer = 0;
  bananaPeelDummyX = 0;
  bananaPeelDummyXDir = Engine::Current().GetRandom().Range(0, 2) == 0 ? -1 : 1;
  if (auto* e = EngineLoop()) e->Play();
}

void Car::EndLevel() {
  LevelItem::EndLevel();
  if (auto* e = EngineLoop()) e->Stop();
}

void Car::NotifyHit() {
  if (auto* e = EngineLoop()) e->Stop();
}

Vector3 Car::GetPosition() const { return cachedTransform->GetPosition(); }

bool Car::HasBananaPeel() const { return curBananaPeel.Get() != nullptr; }

void Car::FixedUpdateLevel(float) {
  Platform::Rigidbody* rb = body.Get();
  if (!rb) return;
  const Vector3 p = rb->GetPosition();
  // The target moves along with the car, always 15 units further on, so it is never reached. Its x
  // of 0 draws the car back to the middle of the road.
  SteerTowards(*rb, *cachedTransform, {0, p.y, p.z + RUN_TARGET_OFFSET}, speed, rotateSpeed);
}

void Car::UpdateLevel(float dt) {
  Level* l = GetLevel();
  if (!l) return;
  if (!curBananaPeel.Get()) {
    if (!l->IsActive()) return;
    bananaPeelTimer += dt;
    if (bananaPeelTimer >= bananaPeelCooldown) {
      // Holding the timer at the cooldown keeps the bar at full and, if no peel could be spawned,
      // makes the next frame try again.
      bananaPeelTimer = bananaPeelCooldown;
      curBananaPeel = l->SpawnBananaPeel(bananaPeelDummy.Get());
      Services::PlayGroup("ITEM");
    }
    // With a cooldown of 1.5, a timer of 0.75 shows half a bar. A cooldown of zero shows a full
    // one instead of dividing by it.
    l->SetBananaPeelProgress(bananaPeelCooldown > 0 ? bananaPeelTimer / bananaPeelCooldown : 1);
    return;
  }
  if (dt <= 0) return;
  bananaPeelDummyX = SwingStep(bananaPeelDummyX, bananaPeelDummyXDir, bananaPeelDummyXRange, bananaPeelDummyXSpeed, dt);
  // Only the dummy is moved; the held peel follows as its child.
  if (GameObject* d = bananaPeelDummy.Get()) d->localPosition.x = bananaPeelDummyX;
}

void Car::ReleaseBanana() {
  BananaPeel* peel = curBananaPeel.Get();
  if (!peel) return;
  // The peel has to leave the dummy before the dummy is centred below, or it would be pulled to
  // the middle instead of dropping where the player tapped.
  peel->Release();
  curBananaPeel.Reset();
  bananaPeelTimer = 0;
  bananaPeelDummyX = 0;
  bananaPeelDummyXDir = Engine::Current().GetRandom().Range(0, 2) == 0 ? -1 : 1;
  if (GameObject* d = bananaPeelDummy.Get()) d->localPosition.x = 0;
  if (Level* l = GetLevel()) l->SetBananaPeelProgress(0);
}

// ---- banana peel ----

void BananaPeel::OnCreated() { body = GetGameObject()->GetComponent<Platform::Rigidbody>(); }

void BananaPeel::BeginLevel() {
  LevelItem::BeginLevel();
  // Set directly rather than through SetState, which acts only on a change. Release works only
  // from IDLE, so each peel can be dropped once.
  state = State::IDLE;
  if (Level* l = GetLevel()) parent = l->bananaPeelRoot;
  SetCollisions(false);  // it rides on the car's dummy
}

void BananaPeel::SetCollisions(bool on) {
  // The body too: while held the peel rides on the car's dummy, and a body would keep it where
  // the physics last put it.
  if (Platform::Rigidbody* rb = body.Get()) rb->SetEnabled(on);
  std::vector<Platform::Collider*> colliders;
  GetGameObject()->GetComponentsInChildren(colliders, true);
  for (Platform::Collider* c : colliders) c->SetEnabled(on);
}

void BananaPeel::SetState(State s) {
  if (s == state) return;
  state = s;
  if (s == State::RUN) {
    // The peel is moved to its new parent before its body and colliders wake, so physics takes
    // over only once it is off the car.
    GetGameObject()->SetParent(parent.Get(), true);
    SetCollisions(true);
  }
}

void BananaPeel::Release() {
  if (state == State::IDLE) SetState(State::RUN);
}

void BananaPeel::UpdateLevel(float dt) {
  GameObject* o = GetGameObject();
  Vector3 p = o->GetPosition();
  if (state == State::RUN) {
    p.z -= speed * dt;
    o->SetPosition(p);
  }
  // Tested in every state, so a stopped peel is also removed once the car has left it far enough
  // behind.
  if (Level* l = GetLevel(); l && l->CheckUnspawn(p.z)) Delete();
}

void BananaPeel::OnCollisionEnter(const Platform::Collision& c) {
  if (!Tagged(c, "Traffic")) return;
  // A chaser that is already a wreck is not hit again, but it still stops the peel. Without a
  // contact point the peel's own position serves as the point of impact.
  if (ChaseCar* chaser = ChaserOf(c); chaser && !chaser->IsDead())
    chaser->Hit(c.contacts.empty() ? GetGameObject()->GetPosition() : c.contacts.front().point);
  SetState(State::STOP);
}

// ---- chasers ----

void ChaseCar::OnCreated() {
  cachedTransform = GetGameObject();
  body = cachedTransform->GetComponent<Platform::Rigidbody>();
  if (GameObject* face = angryFace.Get()) angryMaterial = face->GetComponent<Platform::MeshRenderer>();
}

// Puts the chaser in IDLE, where it does not steer. The attackable flag and the anger time are
// then set by Level::SpawnChaseCars for the current level.
void ChaseCar::BeginLevel() {
  LevelItem::BeginLevel();
  attackable = true;
  state = State::IDLE;
  isAngry = shouldAngry = false;
  angryAlpha = 0;
  angryColor = angryStartColor;
  angryColor.a = 0;
  angryTimer = deadTimer = turnTimer = 0;
  ShowAngryColor(angryColor, 0);
  if (Level* l = GetLevel()) car = l->GetCar();
}

void ChaseCar::Setup(const GameObject& startPoint, const GameObject& turnPoint, float chaseDistance, float x) {
  const Vector3 p = startPoint.GetPosition();
  const Quaternion q = startPoint.GetRotation();
  cachedTransform->SetPosition(p);
  cachedTransform->SetRotation(q);
  // The body gets the same pose as the object, so the first physics step starts from the side road
  // and not from where the body was.
  if (Platform::Rigidbody* rb = body.Get()) {
    rb->SetPosition(p);
    rb->SetRotation(q);
  }
  turnPosition = turnPoint.GetPosition();
  // Starts at full speed, with no run-up out of the side road.
  speed = targetSpeed = maxSpeed;
  runX = x;
  brakeDistance = chaseDistance;
  // Keeps the slow zone a fixed 10 units deep, so the division by its depth in FixedUpdateLevel
  // cannot be by zero. A chase distance of 8 gives 18.
  slowDistance = chaseDistance + SLOW_DISTANCE_OFFSET;
  turnTimer = 0;
  SetState(State::TURN);
}

Vector3 ChaseCar::GetPosition() const { return cachedTransform->GetPosition(); }

// A repeated state is ignored, so a wreck is counted and its slot freed once.
void ChaseCar::SetState(State s) {
  if (s == state) return;
  state = s;
  if (s == State::HIT || s == State::DIE) {
    // This pair of flags makes UpdateAnger fade the face out from its present alpha, and stops the
    // anger timer.
    isAngry = true;
    shouldAngry = false;
  }
  if (s == State::DIE)
    if (Level* l = GetLevel()) {
      l->NotifyHitTarget();
      l->RemoveChaseCar(this);
    }
}

// Chooses the steering target and targetSpeed for the state; UpdateLevel then eases speed towards
// it. In DIE nothing steers, so the throw from Hit carries the wreck on.
void ChaseCar::FixedUpdateLevel(float dt) {
  Platform::Rigidbody* rb = body.Get();
  Level* l = GetLevel();
  Car* player = car.Get();
  if (!rb || !l) return;
  const Vector3 p = rb->GetPosition();
  switch (state) {
    case State::TURN:
      turnTimer += dt;
      if (Vector3::Distance(p, turnPosition) <= TURN_NEAR_DISTANCE || turnTimer >= TURN_MAX_TIME) SetState(State::CHASE);
      else SteerTowards(*rb, *cachedTransform, turnPosition, speed, rotateSpeed);
      break;
    case State::CHASE: {
      SteerTowards(*rb, *cachedTransform, {runX, p.y, p.z + RUN_TARGET_OFFSET}, speed, rotateSpeed);
      if (!player) break;
      // The gap to the player sets the speed. With brakeDistance 8, player speed 14 and maxSpeed
      // 30, a gap of 4 gives 7, 8 gives 14, 13 gives 22, and 18 or more gives 30. The chaser
      // therefore settles at brakeDistance, and one that has passed the player aims for a
      // standstill.
      const float a = player->GetPosition().z - p.z;
      if (a <= brakeDistance) {
        shouldAngry = true;
        targetSpeed = Platform::Lerp(0, player->speed, Platform::Clamp01(a / std::max(brakeDistance, 1e-3f)));
      } else if (a <= slowDistance) {
        shouldAngry = true;
        targetSpeed =
            Platform::Lerp(player->speed, maxSpeed, Platform::Clamp01((a - brakeDistance) / (slowDistance - brakeDistance)));
      } else {
        targetSpeed = maxSpeed;
      }
      break;
    }
    case State::HIT:
      targetSpeed = maxSpeed;
      if (player) SteerTowards(*rb, *cachedTransform, player->GetPosition(), speed, rotateSpeed);
      break;
    case State::DIE:
      if (l->CheckUnspawn(p.z)) Delete();
      break;
    case State::IDLE:
      break;
  }
}

void ChaseCar::UpdateLevel(float dt) {
  if (state == State::DIE) {
    deadTimer += dt;
    if (deadTimer >= DEAD_UNSPAWN_TIME) Delete();
  } else {
    for (auto& w : wheels)
      if (GameObject* o = w.Get()) o->RotateLocal({1, 0, 0}, speed * WHEEL_ROTATE_SCALE * dt);
  }
  // The min and max below stop speed at the target, so a long frame cannot overshoot it and make
  // the speed swing back and forth.
  if (std::fabs(speed - targetSpeed) < 0.00001f) speed = targetSpeed;
  else if (speed < targetSpeed) speed = std::min(targetSpeed, speed + accel * dt);
  else speed = std::max(targetSpeed, speed - deaccel * dt);
  UpdateAnger(dt);
}

// Anger has two stages: the face first fades in over a second, then the timer runs for angryTime.
// With an angryTime of 2, an attack comes about 3 seconds after the chaser gets close.
void ChaseCar::UpdateAnger(float dt) {
  if (shouldAngry != isAngry) {
    if (shouldAngry) {
      angryAlpha = std::min(1.0f, angryAlpha + dt * ANGRY_ALPHA_SPEED);
      if (angryAlpha >= 1) isAngry = true;
    } else {
      angryAlpha = std::max(0.0f, angryAlpha - dt * ANGRY_ALPHA_SPEED);
      if (angryAlpha <= 0) isAngry = false;
    }
    ShowAngryColor(angryColor, angryAlpha);
  }
  if (shouldAngry && isAngry) {
    angryTimer = std::min(angryTime, angryTimer + dt);
    // A chaser that may not attack stays at the full timer, with its face at its final size and
    // colour, and goes on following.
    if (angryTimer >= angryTime && attackable && state != State::HIT && state != State::DIE) SetState(State::HIT);
    // Halfway through, t is 0.5 and a face going from 0.6 to 1.4 has size 1. An angryTime of zero
    // jumps straight to the end look.
    const float t = angryTime > 0 ? angryTimer / angryTime : 1;
    if (GameObject* face = angryFace.Get()) {
      const float s = Platform::Lerp(angryStartSize, angryEndSize, t);
      face->localScale = {s, s, s};
    }
    angryColor = LerpColor(angryStartColor, angryEndColor, t);
    ShowAngryColor(angryColor, angryAlpha);
  }
}

// The colour comes by value, so putting alpha into it leaves the caller's angryColor as it was. A
// face that has all but faded is switched off.
void ChaseCar::ShowAngryColor(Color c, float alpha) {
  Platform::MeshRenderer* m = angryMaterial.Get();
  if (!m) return;
  c.a = alpha;
  m->color = c;
  if (GameObject* face = angryFace.Get()) face->SetActive(alpha > 0.001f);
}

// A wreck returns before the sound and the push, so one chaser cannot be thrown twice.
void ChaseCar::Hit(Vector3 hitPosition) {
  if (state == State::DIE) return;
  Services::PlaySound("SFX_CRASH");
  if (Platform::Rigidbody* rb = body.Get()) {
    rb->AddForce({0, 10, 0}, ForceMode::VELOCITY_CHANGE);
    rb->AddForce({0, 0, 20}, ForceMode::VELOCITY_CHANGE);
    // The sideways distance from the car's centre to the impact sets the roll, so a hit on the
    // left and one on the right spin it opposite ways.
    rb->AddTorque({1, 0, hitPosition.x - GetPosition().x}, ForceMode::VELOCITY_CHANGE);
  }
  SetState(State::DIE);
}

void ChaseCar::Hit() { SetState(State::DIE); }

void ChaseCar::OnCollisionEnter(const Platform::Collision& c) {
  // A wreck only makes noise: sliding into the player's car does not lose the level.
  if (state == State::DIE) {
    Services::PlayGroup("IMPACT");
    return;
  }
  if (Tagged(c, "Traffic")) {
    Services::PlayGroup("IMPACT");
    // Two chasers that are both still turning or following just bump. Touching one that is
    // attacking or wrecked wrecks this one, and that counts towards the win.
    if (ChaseCar* other = ChaserOf(c); other && other != this && !other->IsRunning()) Hit();
  } else if (Tagged(c, "Player")) {
    Services::PlaySound("SFX_CRASH");
    if (Car* player = car.Get()) player->NotifyHit();
    if (Level* l = GetLevel()) l->NotifyLose();
  }
}

// ---- camera ----

void GameCamera::OnCreated() { cachedTransform = GetGameObject(); }

void GameCamera::LateUpdateLevel(float) {
  // Along the road only: the land the cars rest on rides on this rig, and following the car's
  // height (which sinks a hair into that land each step) would let both sink for ever.
  Car* c = car.Get();
  if (!c) return;
  const Vector3 p = c->GetPosition();
  cachedTransform->SetPosition({p.x, cachedTransform->GetPosition().y, p.z});
}

// ---- level ----

void Level::OnCreated() {
  SetTemplatePath("Prefabs/RoadChase");
  LevelGeneric::OnCreated();
  // One slot per chaseInfos entry, so a slot's index also finds its lane and distance in
  // SpawnChaseCars.
  numChaseCars = static_cast<int>(chaseInfos.size());
  chaseCars.assign(static_cast<size_t>(numChaseCars), Handle<ChaseCar>());
  numActiveChaseCars = 0;
  // Read from the objects: the segments may be created after the level.
  lastZ = 0;
  // lastZ is where the road ends and the next recycled segment goes, so the list has to be in road
  // order with the furthest segment last.
  if (!segments.empty())
    if (Segment* s = segments.back().Get()) lastZ = s->GetGameObject()->GetPosition().z + s->length;
}

void Level::LoadData(const std::vector<std::string>& words, int numTokens) {
  // The model's reader, as `levels check` reads it: the game refuses what the tools refuse.
  LevelData::Reader r(words, data.path, numTokens);
  const Model::LevelText l = Model::ReadPlayableLevel(r);
  chaseCarAttackable = l.attackable;
  // Progress is divided by this count, so it has to be at least 1.
  numHitTargets = l.numHitTargets;
  chaseAngryTime = l.chaseAngryTime;
}

// Null when the host is not this game's own Game; the secondary bar is then left alone.
Game* Level::HostGame() const { return dynamic_cast<Game*>(game); }

void Level::BeginLevel(bool isRefresh) {
  LevelGeneric::BeginLevel(isRefresh);
  reported = false;
  ambienceSound.Play("AMBIENCE_CITY", 1);
  if (!carNames.empty()) {
    const int i = Engine::Current().GetRandom().Range(0, static_cast<int>(carNames.size()));
    GameObject* sp = startPos.Get();
    const Vector3 p = sp ? sp->GetPosition() : Vector3{};
    const Quaternion q = sp ? sp->GetRotation() : Quaternion::Identity();
    if (auto* c = dynamic_cast<Car*>(SpawnItem(carNames[static_cast<size_t>(i)], p, q, nullptr))) {
      car = c;
      if (GameCamera* cam = gameCamera.Get()) {
        cam->car = c;
        // Places the camera at once, so it does not wait for its next late update to reach the new
        // car.
        cam->LateUpdateLevel(0);
      }
    }
  }
  if (Game* g = HostGame()) {
    g->ShowSecondaryProgress();
    g->SetSecondaryProgress(0);
  }
  // Wrecks stored by NotifyHitTarget are picked up again. If they already meet the goal, isWinning
  // starts true and the win follows after winTime.
  curHitTargets = game ? game->GetLevelIntVariable("hit", 0) : 0;
  if (game) game->SetProgress(std::min(static_cast<float>(curHitTargets) / static_cast<float>(numHitTargets), 1.0f));
  winTimer = spawnChaseCarTimer = 0;
  activeTimer = 0;
  isActive = false;
  isWinning = curHitTargets >= numHitTargets;
}

void Level::EndLevel(bool isRefresh) {
  LevelGeneric::EndLevel(isRefresh);
  ambienceSound.Stop();
  if (Game* g = HostGame()) g->HideSecondaryProgress();
}

// Without a car there is nothing to measure from, so nothing is removed.
bool Level::CheckUnspawn(float z) const {
  const Car* c = car.Get();
  return c && z < c->GetPosition().z - UNSPAWN_BANANA_OFFSET;
}

BananaPeel* Level::SpawnBananaPeel(GameObject* root) {
  if (!bananaPeelTemplate) return nullptr;
  return dynamic_cast<BananaPeel*>(SpawnItem(*bananaPeelTemplate.asset, root));
}

void Level::SetBananaPeelProgress(float v) {
  if (Game* g = HostGame()) g->SetSecondaryProgress(v);
}

// Reaching the goal only starts the win delay. Until winTime has passed, a chaser touching the car
// can still turn the level into a loss.
void Level::NotifyHitTarget() {
  ++curHitTargets;
  if (game) {
    game->SetLevelVariable("hit", curHitTargets);
    game->SetProgress(std::min(static_cast<float>(curHitTargets) / static_cast<float>(numHitTargets), 1.0f));
  }
  if (curHitTargets >= numHitTargets) isWinning = true;
}

// Frees the slot while the wreck is still on the road, so a new chaser can take that lane. A
// chaser found in no slot leaves the count unchanged.
void Level::RemoveChaseCar(ChaseCar* chaseCar) {
  for (auto& slot : chaseCars)
    if (slot.Get() == chaseCar && chaseCar) {
      slot.Reset();
      --numActiveChaseCars;
      return;
    }
}

void Level::NotifyLose() {
  if (reported) return;
  reported = true;
  SetLose();
}

// Moves at most one segment a frame, from the front of the list to the far end of the road. With
// the player at 250, a first segment ending at 40 lies behind the limit of 50 and is moved to
// lastZ, which then grows by its length.
void Level::RecycleSegments(float playerZ) {
  if (segments.size() < 2) return;
  Segment* first = segments.front().Get();
  if (!first || first->GetEndZ() >= playerZ - UNSPAWN_SEGMENT_OFFSET) return;
  std::rotate(segments.begin(), segments.begin() + 1, segments.end());
  first->SetZ(lastZ);
  lastZ += first->length;
}

// Empty slots are skipped. A chaser still turning in or already attacking holds back the next one.
bool Level::AllChasing() const {
  for (const auto& slot : chaseCars)
    if (const ChaseCar* c = slot.Get(); c && !c->IsChasing()) return false;
  return true;
}

void Level::SpawnChaseCars(float dt, float playerZ) {
  // Chasers on the road plus wrecks never exceed the goal: with 3 to wreck, 1 done and 2 driving,
  // no more come.
  if (!isActive || numActiveChaseCars >= numChaseCars || numActiveChaseCars + curHitTargets >= numHitTargets) return;
  // Runs on below zero while no side road fits, so the chaser appears on the first frame that one
  // does.
  spawnChaseCarTimer -= dt;
  if (spawnChaseCarTimer > 0 || !AllChasing() || chaseCarNames.empty()) return;
  TurnRoad* road = nullptr;
  // Searches from the furthest segment back, so of several fitting side roads the one in the
  // furthest segment is taken.
  for (auto it = segments.rbegin(); it != segments.rend() && !road; ++it)
    if (Segment* s = it->Get()) road = s->GetTurnRoad(playerZ);
  if (!road || !road->startPoint.Get() || !road->turnPoint.Get()) return;  // again next frame
  size_t slot = 0;
  while (slot < chaseCars.size() && chaseCars[slot].Get()) ++slot;
  if (slot >= chaseCars.size()) return;
  const int i = Engine::Current().GetRandom().Range(0, static_cast<int>(chaseCarNames.size()));
  auto* chaser = dynamic_cast<ChaseCar*>(SpawnItem(chaseCarNames[static_cast<size_t>(i)], chaseCarRoot.Get()));
  if (!chaser) return;
  chaseCars[slot] = chaser;
  ++numActiveChaseCars;
  chaser->SetAngryTime(chaseAngryTime);
  chaser->SetAttackable(chaseCarAttackable);
  const ChaseInfo& info = chaseInfos[slot];
  chaser->Setup(*road->startPoint.Get(), *road->turnPoint.Get(), info.chaseDistance, info.runX);
  spawnChaseCarTimer = spawnChaseCarDelay;
}

void Level::UpdateLevel(float dt) {
  LevelGeneric::UpdateLevel(dt);
  // Once the result is reported, the road, the spawning and the win timer stand still.
  if (reported) return;
  if (!isActive) {
    activeTimer += dt;
    if (activeTimer >= activeTime) isActive = true;
  }
  Car* c = car.Get();
  if (!c) return;
  const float playerZ = c->GetPosition().z;
  // Segments move before the spawn, so the search for a side road sees their new places.
  RecycleSegments(playerZ);
  SpawnChaseCars(dt, playerZ);
  if (isWinning) {
    winTimer += dt;
    if (winTimer >= winTime) {
      reported = true;
      SetWin();
    }
  }
}

void Level::ProcessPointerDown(Platform::PointerEventData&) {
  // A tap also ends the opening wait early, which starts the peel cooldown and lets chasers come.
  isActive = true;
  if (Car* c = car.Get()) c->ReleaseBanana();
}

void RegisterComponents() {
  Base::GameTypes("RoadChase")
      .Add<Level>("Level")
      .Add<Car>("Car")
      .Add<ChaseCar>("ChaseCar")
      .Add<BananaPeel>("BananaPeel")
      .Add<GameCamera>("GameCamera")
      .Add<Segment>("Segment")
      .Add<TurnRoad>("TurnRoad");
  RegisterBot();
  RegisterLevelTools();
}

}  // namespace RoadChase
