/*
 * Runs a level in which a car drives itself down a street of reused blocks and a held finger makes
 * it slide into a gap between parked cars. Level keeps the press flag, the count of parked cars
 * and the timed states between cars, win and loss. A Car polls that flag, goes from RUN through
 * DRIFT to END or FAILED, and reports back through NotifyPark or NotifyLose. Blocks size their gap
 * by Level's current car when they are set up, and a CarDetector passes the gap's side to the car.
 * NoParkingDetectors keep the car's list of touched cells, which decides the outcome when it
 * stops.
 */
#include "minigames/DrivePark/DrivePark.h"

#include <algorithm>
#include <cmath>

#include "core/level/GameTypes.h"
#include "minigames/shared/Emoji/Emoji.h"

namespace DrivePark {

using Platform::DEG2RAD;
using Platform::Engine;
using Platform::GameObject;
using Platform::Quaternion;

namespace {
Emoji* EmojiOf(const Handle<GameObject>& h) {
  GameObject* o = h.Get();
  return o ? o->GetComponent<Emoji>() : nullptr;
}

// Bubbles are created inactive, so the first face also has to switch its bubble on. A car without
// a bubble is passed over.
void ShowFaceOn(const Handle<GameObject>& h, Emoji::FaceType face) {
  if (Emoji* e = EmojiOf(h)) {
    e->SetActive(true);
    e->Show(face);
  }
}

// The handle is cleared even when the object is already gone, so a second call does nothing.
void DestroyBubble(Handle<GameObject>& h) {
  if (GameObject* e = h.Get()) Engine::Current().Destroy(e);
  h.Reset();
}

// The player's car whose collider this is ("Player"-tagged), or null.
Car* PlayerCarOf(Platform::Collider& c) {
  GameObject* o = c.GetGameObject();
  // The tag is read from the collider's own object while the Car is sought from there upwards, so
  // a collider on a child part needs the "Player" tag itself.
  if (!o || o->tag != "Player") return nullptr;
  return o->GetComponentInParent<Car>();
}

// The object a contact is with, as tags go: the other body's object when it has one.
const GameObject* ContactObject(const Platform::Collision& c) {
  if (c.rigidbody) return c.rigidbody->GetGameObject();
  return c.gameObject;
}

bool IsCarTag(const GameObject* o) { return o && (o->tag == "Traffic" || o->tag == "Player"); }
}  // namespace

// ---- street ----

Vector3 RoadBlock::GetNoParkingCellPosition(int side, int index) const {
  // Local to the block: side 1 is +x, side 0 is -x, and the point is the middle of the cell. With
  // cellOffset 2 and cellLength 6, index 1 lies at z = 2 + 1.5 * 6 = 11.
  return {(side ? 0.5f : -0.5f) * width, 0, cellOffset + (static_cast<float>(index) + 0.5f) * cellLength};
}

// The two sides differ by half a turn, so one cell template serves both.
Quaternion RoadBlock::GetNoParkingCellRotation(int side) const { return Quaternion::Euler(0, side ? -90.0f : 90.0f, 0); }

Vector3 RoadBlock::GetParkingCarPosition(int side, int index) const {
  // The distance comes off the full width, so half of it shows on each side: width 10 and distance
  // 2 put cars at x = -4 and 4, one unit in from the edge.
  return {(side ? 0.5f : -0.5f) * (width - parkingCarSideDistance), 0,
          cellOffset + (static_cast<float>(index) + 0.5f) * cellLength};
}

// Packs the block's measures and the car's handling into the model's struct, from which the bot
// works out its press window. Block start, car start and parked car size are not set here and keep
// the struct's defaults.
Park::Street RoadBlock::StreetOf(const Car& car) const {
  Park::Street s;
  s.cellOffset = cellOffset;
  s.cellLength = cellLength;
  s.numCellPerSide = numCellPerSide;
  s.width = width;
  s.parkingCarSideDistance = parkingCarSideDistance;
  s.maxSpeed = car.maxSpeed;
  s.driftOffsetX = car.driftOffset.x;
  s.driftOffsetZ = car.driftOffset.z;
  s.driftRotateSpeed = car.driftRotateSpeed;
  s.carLength = car.size.z;
  s.carWidth = car.size.x;
  return s;
}

void RoadBlock::ClearCells() {
  for (auto& h : noParkingCells)
    if (GameObject* o = h.Get()) Engine::Current().Destroy(o);
  for (auto& h : parkingCells)
    if (GameObject* o = h.Get()) Engine::Current().Destroy(o);
  noParkingCells.clear();
  parkingCells.clear();
  for (auto& h : parkingCars)
    if (ParkingCar* c = h.Get()) {
      // Switching the car off takes it out of the street at once, whenever the deletion itself is
      // carried out.
      c->GetGameObject()->SetActive(false);
      c->Delete();
    }
  parkingCars.clear();
}

// Rebuilds the block from nothing, both at level start and each time it is moved ahead. The gap
// size comes from the level's current car, so carId must be up to date before this call.
void RoadBlock::Setup() {
  Level* l = GetLevel();
  if (!l) return;
  ClearCells();
  // A gap as wide as the street leaves that side without parked cars.
  const int g = std::clamp(l->GetParkGap(), 1, std::max(numCellPerSide, 1));
  auto& random = Engine::Current().GetRandom();
  parkSide = random.Range(0, 2);
  // The first free cell, chosen so that the whole gap fits: 5 cells and a gap of 2 give Range(0,
  // 4), so 0 to 3, and a start at 3 frees cells 3 and 4.
  const int c = random.Range(0, numCellPerSide - g + 1);
  if (GameObject* arrow = turnArrow.Get()) {
    // The arrow stands at the gap's first cell and keeps its own height. Its mirrored x scale
    // marks side 1, and the bot reads the side from that sign.
    arrow->localPosition = {0, arrow->localPosition.y, cellOffset + (static_cast<float>(c) + 0.5f) * cellLength};
    arrow->localScale = {parkSide == 1 ? -1.0f : 1.0f, 1, 1};
  }
  // Without a root of their own, cells and cars hang directly under the block.
  GameObject* cells = cellRoot.Get() ? cellRoot.Get() : GetGameObject();
  GameObject* cars = parkingCarRoot.Get() ? parkingCarRoot.Get() : GetGameObject();
  for (int side = 0; side < 2; ++side) {
    for (int index = 0; index < numCellPerSide; ++index) {
      const bool free = side == parkSide && index >= c && index <= c + g - 1;
      const Platform::TemplateRef& t = free ? parkingCellTemplate : noParkingCellTemplate;
      if (t) {
        GameObject* cell = Engine::Current().Instantiate(*t.asset, cells);
        cell->localPosition = GetNoParkingCellPosition(side, index);
        cell->localRotation = GetNoParkingCellRotation(side);
        if (free) {
          // Free cells stay hidden during play; ShowEnd reveals them.
          cell->SetActive(false);
          parkingCells.push_back(cell);
        } else {
          if (auto* d = cell->GetComponentInChildren<NoParkingDetector>()) d->block = this;
          noParkingCells.push_back(cell);
        }
      }
      // Cells outside the gap get a car, on the far side too: 5 cells a side and a gap of 2 make 8
      // cars. This does not depend on the marking template being set.
      if (!free)
        if (ParkingCar* p = l->SpawnParkingCar(cars, GetParkingCarPosition(side, index))) parkingCars.push_back(p);
    }
  }
}

void RoadBlock::ShowEnd() {
  for (auto& h : parkingCells)
    if (GameObject* o = h.Get()) o->SetActive(true);
}

// ---- skid marks ----

void TrailEmitter::StartMark() {
  // The mark hangs under the level, which Car::BeginLevel sets as parent, so it stays on the road
  // when the car moves on.
  GameObject* mark = Engine::Current().CreateGameObject("SkidMark", parent.Get());
  auto* trail = mark->AddComponent<Platform::TrailRenderer>();
  trail->time = decayTime;
  trail->startWidth = trail->endWidth = width;
  trail->startColor = material;
  // Same colour with zero alpha, so the tail fades out without changing hue.
  trail->endColor = {material.r, material.g, material.b, 0};
  trail->minVertexDistance = 0.15f;
  trails.push_back(mark);
  trailing = true;
}

// Stops the drawing but keeps the object, so that the mark can fade; LateUpdate destroys it later.
void TrailEmitter::FinishMark() {
  if (!trailing || trails.empty()) return;
  if (GameObject* o = trails.back().Get())
    if (auto* t = o->GetComponent<Platform::TrailRenderer>()) t->emitting = false;
  trailing = false;
}

void TrailEmitter::LateUpdate(float) {
  Platform::WheelCollider* w = wheel.Get();
  Platform::WheelHit hit;
  const bool onGround = w && w->GetGroundHit(hit);
  // Both conditions must hold, so a wheel that leaves the ground ends its mark and gets a new one
  // on landing.
  if (isActive && onGround) {
    if (!trailing) StartMark();
    if (GameObject* o = trails.back().Get()) {
      Vector3 p = hit.point + offset;
      // A random sideways shift within plus or minus roughness makes the line uneven.
      if (roughness > 0) p.x += Engine::Current().GetRandom().Range(-roughness, roughness);
      o->SetPosition(p);
    }
  } else {
    FinishMark();
  }
  // Finished marks go once every point has faded out.
  size_t keep = 0;
  // Packs the list in place: keep never runs ahead of i, so no unread entry is overwritten. Marks
  // whose object is gone drop out as well.
  for (size_t i = 0; i < trails.size(); ++i) {
    GameObject* o = trails[i].Get();
    if (!o) continue;
    auto* t = o->GetComponent<Platform::TrailRenderer>();
    // The newest mark is spared while it is being laid, because it may have no points yet and
    // would otherwise be destroyed as faded.
    const bool laying = trailing && i + 1 == trails.size();
    if (!laying && (!t || t->Points().empty())) {
      Engine::Current().Destroy(o);
      continue;
    }
    trails[keep++] = trails[i];
  }
  trails.resize(keep);
}

void TrailEmitter::OnDestroy() {
  // Marks live outside the car; they go with it.
  for (auto& h : trails)
    if (GameObject* o = h.Get()) Engine::Current().Destroy(o);
  trails.clear();
}

// ---- the player's car ----

void Car::OnCreated() {
  cachedTransform = GetGameObject();
  body = cachedTransform->GetComponent<Platform::Rigidbody>();
  if (Platform::Rigidbody* rb = body.Get()) rb->SetCenterOfMass(centerOfMass);
}

void Car::BeginLevel() {
  LevelItem::BeginLevel();
  state = State::RUN;
  parkSide = 0;
  driftTime = 0;
  if (auto* e = Base::EngineSoundOf(engineSound.Get())) e->Play();
  if (Level* l = GetLevel()) {
    emoji = l->CreateCarEmoji(*this);
    // Without this parent the marks would not belong to the level's object.
    for (auto& h : trailEmitters)
      if (TrailEmitter* t = h.Get()) t->parent = l->GetGameObject();
  }
}

void Car::EndLevel() {
  LevelItem::EndLevel();
  if (auto* e = Base::EngineSoundOf(engineSound.Get())) e->Stop();
  if (Platform::AudioSource* s = driftSound.Get()) s->Stop();
  DestroyBubble(emoji);
}

void Car::ShowFace(int face) { ShowFaceOn(emoji, static_cast<Emoji::FaceType>(face)); }

void Car::SetTrails(bool active) {
  for (auto& h : trailEmitters)
    if (TrailEmitter* t = h.Get()) t->isActive = active;
}

// Asking for the current state does nothing, so entry effects such as NotifyLose run once per
// change. The new state is stored before those effects, so code they call already sees it.
void Car::SetState(State s) {
  if (s == state) return;
  const State previous = state;
  state = s;
  auto* engine = Base::EngineSoundOf(engineSound.Get());
  if (previous == State::RUN && engine) engine->Stop();
  if (s == State::RUN && engine) engine->Play();
  Level* l = GetLevel();
  if (s == State::DRIFT) {
    driftTime = 0;
    const Vector3 p = GetPosition();
    // The target's x is measured from the middle of the street, not from the car, so a car
    // slightly off centre ends in the same lane. With driftOffset (4, 0, 6), side 0 and the car at
    // z = 20, it is x = -4, z = 26.
    driftTargetPos = Vector3{0, p.y, p.z} + Vector3{parkSide == 1 ? driftOffset.x : -driftOffset.x, driftOffset.y, driftOffset.z};
    // The slide lasts as long as the half turn.
    const float seconds = driftRotateSpeed > 0 ? 180 / driftRotateSpeed : 1;
    // At 360 degrees a second the half turn takes 0.5 s, so a target 7 units away gives a speed of
    // 14. A rotate speed of zero falls back to one second.
    driftSpeed = (driftTargetPos - p).Magnitude() / seconds;
  } else if (s == State::END) {
    SetTrails(false);
    // The outcome is settled at the moment of stopping: one live no-parking cell on the list
    // loses, an empty list counts as parked.
    if (IsInNoParkingZone()) {
      ShowFace(static_cast<int>(Emoji::FaceType::CONFOUNDED));
      if (l) {
        l->ShowEnd();
        l->NotifyLose();
      }
    } else {
      ShowFace(static_cast<int>(Emoji::FaceType::HEART));
      if (l) l->NotifyPark();
    }
  } else if (s == State::FAILED) {
    SetTrails(false);
    Services::PlaySound("SFX_CRASH");
    if (l) l->NotifyLose();
  }
}

void Car::FixedUpdateLevel(float dt) {
  Platform::Rigidbody* rb = body.Get();
  if (!rb) return;
  if (state == State::RUN) {
    const Vector3 p = rb->GetPosition();
    // Steers by a point ahead on the street's centre line, seen from the car. If it lies 3 to the
    // right and 4 ahead, d is 5 and the car turns at 0.6 of rotateSpeed; with the point straight
    // ahead the turn is zero.
    const Vector3 l = cachedTransform->InverseTransformPoint({0, p.y, p.z + RUN_TARGET_OFFSET});
    // The floor keeps the divisions below from dividing by zero.
    const float d = std::max(l.Magnitude(), 1e-6f);
    Vector3 forward = cachedTransform->Forward();
    forward.y = 0;
    forward = forward.Normalized() * maxSpeed;
    const Vector3 v = rb->GetVelocity();
    // Just the horizontal speed is forced; the vertical part is kept so that gravity still acts.
    rb->SetVelocity({forward.x, v.y, forward.z});
    rb->SetAngularVelocity({rb->GetAngularVelocity().x, l.x / d * rotateSpeed * DEG2RAD, 0});
    SetTrails(l.x / d > 0.4f);
  } else if (state == State::DRIFT) {
    SetTrails(true);
    const Vector3 v = driftTargetPos - rb->GetPosition();
    const float m = v.Magnitude();
    // Reaching the target ends the drift even while the finger is still down.
    if (m < DRIFT_TARGET_DISTANCE) {
      SetState(State::END);
    } else {
      // Never past the target in one step, or the car would swing about it for ever.
      rb->SetVelocity(v / m * std::min(driftSpeed, dt > 0 ? m / dt : driftSpeed));
      rb->SetAngularVelocity({0, (parkSide == 1 ? 1.0f : -1.0f) * driftRotateSpeed * DEG2RAD, 0});
    }
  }
  // A separate test and not an else, so a car that reached END a few lines up is stopped within
  // the same physics step.
  if (state == State::END) {
    rb->SetVelocity({});
    rb->SetAngularVelocity({});
  }
}

void Car::UpdateDriftSound(float dt) {
  Platform::AudioSource* s = driftSound.Get();
  if (!s) return;
  // The sound starts silent and swells towards full volume while the drift lasts; the clamp stops
  // a long frame from overshooting. Any other state cuts it at once.
  if (state == State::DRIFT) {
    if (s->IsPlaying()) {
      s->volume = Platform::Lerp(s->volume, 1.0f, Platform::Clamp01(DRIF_SOUND_LERP_SPEED * dt));
    } else {
      s->volume = 0;
      s->Play();
    }
  } else if (s->IsPlaying()) {
    s->volume = 0;
    s->Stop();
  }
}

void Car::UpdateLevel(float dt) {
  Level* l = GetLevel();
  if (state == State::RUN) {
    if (l && l->IsPressing()) SetState(State::DRIFT);
  } else if (state == State::DRIFT) {
    driftTime += dt;
    if (l && !l->IsPressing()) {
      // A release before DRIFT_RECOVER_TIME was a short tap, and the car drives on. After
      // DRIFT_CHECK_TIME it stops where it is. In between nothing is decided yet: driftTime keeps
      // growing, so a finger left up leads to END on a later frame unless the target is reached
      // first.
      if (driftTime < DRIFT_RECOVER_TIME) SetState(State::RUN);
      else if (driftTime > DRIFT_CHECK_TIME) SetState(State::END);
    }
  }
  UpdateDriftSound(dt);
  if (state == State::END) {
    // Repeated every frame, so a bump cannot set a stopped car rolling.
    if (Platform::Rigidbody* rb = body.Get()) {
      rb->SetVelocity({});
      rb->SetAngularVelocity({});
    }
    if (l) l->CheckUnspawnCar(*this);
  }
  // The two lists are paired by index, and the shorter one sets the limit.
  const size_t n = std::min(allWheels.size(), allWheelDisplays.size());
  for (size_t i = 0; i < n; ++i) {
    Platform::WheelCollider* w = allWheels[i].Get();
    GameObject* o = allWheelDisplays[i].Get();
    if (!w || !o) continue;
    Vector3 p;
    Quaternion q;
    w->GetWorldPose(p, q);
    o->SetPosition(p);
    o->SetRotation(q);
  }
}

void Car::OnCollisionEnter(const Platform::Collision& c) {
  const GameObject* other = ContactObject(c);
  // Hitting something that is not a car makes a sound and leaves the state alone, so the drive
  // goes on.
  if (!IsCarTag(other)) {
    Services::PlayGroup("IMPACT");
    return;
  }
  // A car that has already stopped or crashed ignores further contacts, so being hit later does
  // not change its own result.
  if (state != State::RUN && state != State::DRIFT) return;
  ShowFace(static_cast<int>(Emoji::FaceType::SWEAT_SMILE));
  const Vector3 point = c.contacts.empty() ? GetPosition() : c.contacts.front().point;
  if (c.rigidbody) {
    const Vector3 normal = c.contacts.empty() ? Vector3{} : c.contacts.front().normal;
    // Kicks the other car back along the contact normal and, below, upwards. Without a contact
    // point the normal is zero and the upward kick alone remains.
    c.rigidbody->AddForceAtPosition(normal * -10.0f, point, Platform::ForceMode::VELOCITY_CHANGE);
    c.rigidbody->AddForce({0, 15, 0}, Platform::ForceMode::VELOCITY_CHANGE);
  }
  if (Level* l = GetLevel()) l->SpawnExplosion(point);
  SetState(State::FAILED);
}

// A cell is listed once however often it reports, so a single exit is enough to remove it.
void Car::EnterNoParkingZone(NoParkingDetector* zone) {
  for (auto& h : noParkingZones)
    if (h.Get() == zone) return;
  noParkingZones.push_back(zone);
}

void Car::ExitNoParkingZone(NoParkingDetector* zone) {
  // Cells that no longer exist are cleared out in the same pass.
  std::erase_if(noParkingZones, [zone](const Handle<NoParkingDetector>& h) { return !h.Get() || h.Get() == zone; });
}

// Dead handles do not count, so a cell destroyed under the car cannot cost the level.
bool Car::IsInNoParkingZone() const {
  return std::any_of(noParkingZones.begin(), noParkingZones.end(), [](const auto& h) { return h.Get() != nullptr; });
}

void Car::Jump() {
  Level* l = GetLevel();
  if (l) l->SpawnExplosion(GetPosition());
  if (Platform::Rigidbody* rb = body.Get()) {
    rb->SetAngularDrag(1);
    rb->AddForce({0, jumpSpeed, 0}, Platform::ForceMode::VELOCITY_CHANGE);
  }
}

// ---- parked cars ----

void ParkingCar::BeginLevel() {
  LevelItem::BeginLevel();
  hasHit = false;
  if (Level* l = GetLevel()) emoji = l->CreateParkingCarEmoji(*this);
}

void ParkingCar::EndLevel() {
  LevelItem::EndLevel();
  DestroyBubble(emoji);
}

void ParkingCar::OnCollisionEnter(const Platform::Collision& c) {
  // The first touch by a car turns the face angry; later ones are ignored until the next
  // BeginLevel.
  if (hasHit || !IsCarTag(ContactObject(c))) return;
  hasHit = true;
  ShowFaceOn(emoji, Emoji::FaceType::ANGRY);
}

// ---- detectors ----

void NoParkingDetector::OnTriggerEnter(Platform::Collider& other) {
  Car* c = PlayerCarOf(other);
  // A car with several colliders triggers this more than once, and the repeats are ignored.
  if (!c || c == currentCar.Get()) return;
  // The detector remembers one car at a time, so the one it replaces is told to forget this cell.
  if (Car* previous = currentCar.Get()) previous->ExitNoParkingZone(this);
  c->EnterNoParkingZone(this);
  currentCar = c;
}

void NoParkingDetector::OnTriggerExit(Platform::Collider& other) {
  // A car destroyed on the cell leaves it too: its handle no longer resolves, and it is
  // forgotten rather than kept.
  Car* c = PlayerCarOf(other);
  if (c) c->ExitNoParkingZone(this);
  if (c == currentCar.Get() || !currentCar.Get()) currentCar.Reset();
}

void NoParkingDetector::OnDestroy() {
  // Cells are destroyed whenever a block is set up again, so the car must drop this one from its
  // list first.
  if (Car* c = currentCar.Get()) c->ExitNoParkingZone(this);
  currentCar.Reset();
}

void CarDetector::OnTriggerEnter(Platform::Collider& other) {
  Car* c = PlayerCarOf(other);
  RoadBlock* b = roadBlock.Get();
  // The side must be known before the drift starts, because SetState picks the target and the turn
  // direction from it.
  if (c && b) c->SetParkSide(b->GetParkSide());
}

// ---- camera ----

void GameCamera::OnCreated() { cachedTransform = GetGameObject(); }

void GameCamera::UpdateLevel(float) {
  Level* l = GetLevel();
  Car* c = l ? l->GetCar() : nullptr;
  if (!c) return;
  Vector3 p = cachedTransform->GetPosition();
  // The camera never moves back. A new car spawns behind it, and the view stands still until that
  // car has caught up.
  p.z = std::max(p.z, c->GetPosition().z);
  cachedTransform->SetPosition(p);
}

// ---- level ----

void Level::OnCreated() {
  SetTemplatePath("Prefabs/DrivePark");
  LevelGeneric::OnCreated();
  // Blocks are taken in child order, and RecycleBlocks treats the front one as the rearmost, so
  // the children must be listed in driving order.
  blocks.clear();
  if (GameObject* root = blockRoot.Get())
    for (const auto& child : root->GetChildren())
      if (Block* b = child->GetComponent<Block>()) blocks.push_back(b);
}

void Level::LoadData(const std::vector<std::string>& words, int numTokens) {
  // The model's reader, as `levels check` reads it: zero cars is refused here as there.
  LevelData::Reader r(words, data.path, numTokens);
  const Park::LevelText l = Park::ReadPlayableLevel(r);
  numCars = l.numCars;
  parkGaps = l.parkGaps;
  car = SpawnPlayerCar({0, 0, CameraZ()});
}

float Level::CameraZ() const {
  GameCamera* c = gameCamera.Get();
  // Zero also stands in while the camera has not yet cached its object.
  return c && c->cachedTransform ? c->cachedTransform->GetPosition().z : 0;
}

void Level::BeginLevel(bool isRefresh) {
  state = State::RUN;
  LevelGeneric::BeginLevel(isRefresh);
  ambienceSound.Play("AMBIENCE_CITY", 1);
  // Before the blocks set up: they take the gap of the car about to drive (car 0 at first).
  carId = game ? game->GetLevelIntVariable("park", 0) : 0;
  // Sums the lengths to find where the next moved block goes: three blocks of 60 give 180. This
  // expects the row to begin at local z 0.
  lastZ = 0;
  for (auto& h : blocks)
    if (Block* b = h.Get()) {
      b->Setup();
      lastZ += b->length;
    }
  // The first car already stands in the front block, so it gets the side directly instead of
  // waiting for a detector.
  if (!blocks.empty())
    if (auto* rb = dynamic_cast<RoadBlock*>(blocks.front().Get()))
      if (Car* c = car.Get()) c->SetParkSide(rb->GetParkSide());
  isPressing = false;
  timer = 0;
  // With 2 of 5 cars parked the bar shows 0.4; the inner max avoids a division by zero and the min
  // caps the bar at full.
  if (game) game->SetProgress(std::min(static_cast<float>(carId) / static_cast<float>(std::max(numCars, 1)), 1.0f));
  state = State::RUN;
}

void Level::EndLevel(bool isRefresh) {
  LevelGeneric::EndLevel(isRefresh);
  ambienceSound.Stop();
}

// Goes through the model's GapOf, so play and level check pick a car's gap by the same rule.
int Level::GetParkGap() const {
  Park::LevelText l;
  l.numCars = numCars;
  l.parkGaps = parkGaps;
  return l.GapOf(carId);
}

Platform::Camera* Level::ViewCamera() const {
  GameCamera* c = gameCamera.Get();
  return c ? c->viewCamera.Get() : nullptr;
}

// Returns null without a template or a game; the face helpers accept that, and the car simply has
// no bubble.
GameObject* Level::CreateAttachment(GameObject* root) {
  if (!emojiTemplate || !game) return nullptr;
  GameObject* e = game->AddHUDAttachmentObject(*emojiTemplate.asset);
  if (!e) return nullptr;
  if (auto* bubble = e->GetComponent<Emoji>()) {
    bubble->SetFollowTarget(root, ViewCamera());
    bubble->SetActive(false);  // shown with its first face
  }
  return e;
}

GameObject* Level::CreateParkingCarEmoji(ParkingCar& c) { return CreateAttachment(c.emojiRoot.Get()); }

GameObject* Level::CreateCarEmoji(Car& c) { return CreateAttachment(c.emojiRoot.Get()); }

void Level::ShowEnd() {
  for (auto& h : blocks)
    if (Block* b = h.Get()) b->ShowEnd();
}

void Level::SpawnExplosion(Vector3 position) {
  if (explosionTemplate) SpawnObject(*explosionTemplate.asset, position, Quaternion::Identity(), GetGameObject());
}

void Level::NotifyLose() {
  // Repeated losses are ignored so the timer is not restarted, but a loss still overrides WAIT_CAR
  // and WAIT_WIN.
  if (state == State::WAIT_LOSE || state == State::LOSE || state == State::WIN) return;
  Services::Haptic(Services::UIFeedbackType::ImpactHeavy);
  state = State::WAIT_LOSE;
  timer = 0;
}

void Level::NotifyPark() {
  Services::PlayGroup("ITEM");
  // A car that parks after the level was lost still makes the sound but is not counted.
  if (state != State::RUN) return;
  ++carId;
  if (game) {
    // BeginLevel reads this value back, so the level can resume at the car it had reached.
    game->SetLevelVariable("park", carId);
    game->SetProgress(std::min(static_cast<float>(carId) / static_cast<float>(std::max(numCars, 1)), 1.0f));
  }
  Services::Haptic(Services::UIFeedbackType::Success);
  timer = 0;
  // With 3 cars, the first two parkings lead to WAIT_CAR and the third, where 3 < 3 fails, to
  // WAIT_WIN.
  state = carId < numCars ? State::WAIT_CAR : State::WAIT_WIN;
}

void Level::CheckUnspawnCar(Car& c) {
  if (c.GetPosition().z < CameraZ() - CAR_UNSPAWN_OFFSET) c.Delete();
}

Car* Level::SpawnPlayerCar(Vector3 position) {
  // A level cannot run without a player car, so an empty list is a content error; SpawnParkingCar
  // merely returns null in that case.
  if (carNames.empty()) throw Platform::ContentError("DrivePark.Level: no carNames");
  const int i = Engine::Current().GetRandom().Range(0, static_cast<int>(carNames.size()));
  return dynamic_cast<Car*>(SpawnItem(carNames[static_cast<size_t>(i)], position, Quaternion::Identity(), nullptr));
}

ParkingCar* Level::SpawnParkingCar(GameObject* root, Vector3 localPosition) {
  if (parkingCarNames.empty()) return nullptr;
  const int i = Engine::Current().GetRandom().Range(0, static_cast<int>(parkingCarNames.size()));
  LevelItem* item = SpawnItem(parkingCarNames[static_cast<size_t>(i)], root);
  item->GetGameObject()->localPosition = localPosition;
  return dynamic_cast<ParkingCar*>(item);
}

void Level::RecycleBlocks() {
  Car* c = car.Get();
  if (!c || blocks.size() < 2) return;
  const float carZ = c->GetPosition().z;
  // The guard limits one call to a single round of the list, so it ends even if the car is far
  // ahead.
  for (int guard = 0; guard < static_cast<int>(blocks.size()); ++guard) {
    Block* first = blocks.front().Get();
    // A block moves once its far end is more than the offset behind the car: one from 0 to 60 with
    // an offset of 10 goes when the car passes 70.
    if (!first || first->GetGameObject()->GetPosition().z + first->length >= carZ - BLOCK_UNSPAWN_OFFSET) return;
    std::rotate(blocks.begin(), blocks.begin() + 1, blocks.end());
    Vector3 p = first->GetGameObject()->localPosition;
    first->GetGameObject()->localPosition = {p.x, p.y, lastZ};
    // The moved block takes the gap of the current car, while blocks not yet moved keep the one
    // they were built with.
    first->Setup();
    lastZ += first->length;
  }
}

void Level::UpdateLevel(float dt) {
  LevelGeneric::UpdateLevel(dt);
  switch (state) {
    case State::WAIT_CAR:
      timer += dt;
      if (timer >= CAR_WAIT_TIME) {
        // The new car appears behind the camera and may already be past a block's detector, so it
        // inherits the side of the car before it.
        const int side = car.Get() ? car.Get()->GetParkSide() : 0;
        car = SpawnPlayerCar({0, 0, CameraZ() - CAR_SPAWN_OFFSET});
        if (Car* c = car.Get()) c->SetParkSide(side);
        state = State::RUN;
      }
      break;
    case State::WAIT_WIN:
      timer += dt;
      if (timer >= WIN_TIME) {
        // The state changes first, so SetWin is called once and not on every later frame; the loss
        // below works the same way.
        state = State::WIN;
        SetWin();
      }
      break;
    case State::WAIT_LOSE:
      timer += dt;
      if (timer >= LOSE_TIME) {
        state = State::LOSE;
        SetLose();
      }
      break;
    case State::RUN:
      RecycleBlocks();
      break;
    default:
      break;
  }
}

void Level::ProcessPointerDown(Platform::PointerEventData& e) {
  // Pointers with an id above 0 are ignored here and on release, so a second finger neither starts
  // nor ends a drift.
  if (e.pointerId <= 0) isPressing = true;
}

void Level::ProcessPointerUp(Platform::PointerEventData& e) {
  if (e.pointerId <= 0) isPressing = false;
}

void RegisterComponents() {
  // Scenes and templates name components by these strings with the "DrivePark." prefix, and the
  // level check searches for them too, so a renamed entry must be changed there as well.
  Base::GameTypes("DrivePark")
      .Add<Level>("Level")
      .Add<Block>("Block")
      .Add<RoadBlock>("RoadBlock")
      .Add<Car>("Car")
      .Add<ParkingCar>("ParkingCar")
      .Add<NoParkingDetector>("NoParkingDetector")
      .Add<CarDetector>("CarDetector")
      .Add<GameCamera>("GameCamera")
      .Add<TrailEmitter>("TrailEmitter");
  RegisterBot();
  RegisterLevelTools();
}

}  // namespace DrivePark
