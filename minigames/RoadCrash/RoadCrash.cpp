/*
 * Runs a RoadCrash level from its data to the win, in one of three modes: wreck rivals, knock over
 * obstacles, or drive laps. LoadData sets the mode and spawns its targets along the waypoint loop,
 * and BeginLevel, which relies on that mode, adds the player's car and the crosshair or lap
 * display. Each update then sweeps the targets still active, aims the crosshair at the nearest one
 * ahead and moves those left behind back in front of the player. Collisions and triggers report to
 * the level through NotifyHit and NotifyStartLap, which count towards the goal and call SetWin
 * once. The lists of active targets link the two halves: a target leaves its list when hit, so it
 * is neither counted nor moved again.
 */
#include "minigames/RoadCrash/RoadCrash.h"

#include <algorithm>
#include <cmath>

#include "core/game/Game.h"
#include "core/level/GameTypes.h"
#include "core/services/Services.h"
#include "minigames/RoadCrash/Authoring.h"
#include "ui/hud/HUDParts.h"

namespace RoadCrash {

using Platform::Engine;
using Platform::GameObject;

namespace {
// The list must not be empty, which callers test first. The index stays inside it only as long as
// Range leaves out its upper bound.
template <class T>
const T& Pick(const std::vector<T>& names) {
  return names[static_cast<size_t>(Engine::Current().GetRandom().Range(0, static_cast<int>(names.size())))];
}

// Gives null when the host is null or is no Game, so callers test the result before they touch the
// HUD.
Game* HostGame(Base::LevelHost* host) { return dynamic_cast<Game*>(host); }

// The car a collider belongs to (its collider sits on the car's object).
template <class T>
T* CarOf(const Platform::Collision& c) {
  // The body's own object comes first; without a car there, the search climbs from the object that
  // was touched.
  if (c.rigidbody)
    if (T* t = c.rigidbody->GetGameObject()->GetComponent<T>()) return t;
  return c.gameObject ? c.gameObject->GetComponentInParent<T>() : nullptr;
}
}  // namespace

// ---- rivals ----

void AICar::BeginLevel() {
  Car::BeginLevel();
  offsetX = Engine::Current().GetRandom().Range(minOffsetX, maxOffsetX);
  state = State::RUN;
  hitTimer = 0;
}

// The timer runs only after a blow, so a wreck stays in view for HIT_TIME seconds before it is
// deleted.
void AICar::UpdateLevel(float dt) {
  Car::UpdateLevel(dt);
  if (state != State::HIT) return;
  hitTimer += dt;
  if (hitTimer >= HIT_TIME) Delete();
}

void AICar::OnCollisionEnter(const Platform::Collision& c) {
  Car::OnCollisionEnter(c);
  // A wrecked car that bounces on makes a sound and nothing more, so one rival cannot be reported
  // or thrown twice.
  if (state == State::HIT) {
    Services::PlayGroup("IMPACT");
    return;
  }
  GameObject* other = c.rigidbody ? c.rigidbody->GetGameObject() : c.gameObject;
  if (!other) return;
  bool wreck = other->tag == "Player";
  // Another traffic car wrecks this one only if it is no longer active. Two running rivals may rub
  // without harm, while a wreck can start a chain of crashes.
  if (!wreck && other->tag == "Traffic")
    if (Car* otherCar = CarOf<Car>(c)) wreck = !otherCar->IsActive();
  if (!wreck) return;
  Services::PlaySound("SFX_CRASH");
  Services::Haptic(Services::UIFeedbackType::ImpactHeavy);
  if (Level* l = GetLevel()) l->NotifyHit(this);
  if (Platform::Rigidbody* rb = body.Get(); rb && !c.contacts.empty()) {
    // Thrown up and away from the blow, spinning.
    const Platform::ContactPoint& p = c.contacts.front();
    rb->AddForce({0, 10, 0}, Platform::ForceMode::VELOCITY_CHANGE);
    // The normal's height is dropped, so the sideways push stays level and the lift comes from the
    // line above alone.
    rb->AddForce(Vector3{p.normal.x, 0, p.normal.z} * 5, Platform::ForceMode::VELOCITY_CHANGE);
    // The farther from the car's position the blow lands, the faster the roll: a contact 2 units
    // away gives 20 about z.
    const float d = Vector3::Distance(p.point, GetGameObject()->GetPosition());
    rb->AddTorque({1, 0, 10 * d}, Platform::ForceMode::VELOCITY_CHANGE);
  }
  if (Platform::ParticleSystem* ps = hitPS.Get()) ps->Play();
  state = State::HIT;
  hitTimer = 0;
  // From here on this car can wreck the traffic it touches, through the IsActive test above.
  isActive = false;
}

// ---- obstacles ----

void CrashObject::OnCreated() { body = GetGameObject()->GetComponent<Platform::Rigidbody>(); }

// This also clears the place on the path, so whoever places the obstacle must write its waypoint
// fields after this has run, or they are lost.
void CrashObject::BeginLevel() {
  LevelItem::BeginLevel();
  isHit = false;
  hitTimer = 0;
  waypointId = 0;
  waypointForward = waypointRight = 0;
}

// Spin is cleared at each fixed step until the hit, so contact with anything but the player leaves
// no lasting rotation speed.
void CrashObject::FixedUpdateLevel(float) {
  // It cannot topple by itself: only a blow sets it spinning.
  if (!isHit)
    if (Platform::Rigidbody* rb = body.Get()) rb->SetAngularVelocity({});
}

void CrashObject::UpdateLevel(float dt) {
  if (!isHit) return;
  hitTimer += dt;
  if (hitTimer >= HIT_TIME) Delete();
}

// Only the first blow from an object tagged Player counts; isHit then blocks further reports and
// starts the timer that deletes the obstacle.
void CrashObject::OnCollisionEnter(const Platform::Collision& c) {
  if (isHit) return;
  GameObject* other = c.rigidbody ? c.rigidbody->GetGameObject() : c.gameObject;
  if (!other || other->tag != "Player") return;
  Services::PlaySound("SFX_CRASH");
  Services::Haptic(Services::UIFeedbackType::ImpactHeavy);
  isHit = true;
  if (Level* l = GetLevel()) l->NotifyHit(this);
  if (Platform::Rigidbody* rb = body.Get()) rb->AddForce({0, 10, 0}, Platform::ForceMode::VELOCITY_CHANGE);
  if (Platform::ParticleSystem* ps = hitPS.Get()) ps->Play();
}

// Turns the stored waypoint and the distance past it into a distance along the loop, which the
// sweep compares with the player's. Without a level or path it falls back to the bare forward
// distance.
float CrashObject::GetPathDistance() const {
  Level* l = GetLevel();
  WaypointPath* path = l ? l->waypointPath.Get() : nullptr;
  return path ? path->GetPathDistance(waypointId, waypointForward) : waypointForward;
}

// ---- triggers ----

void SpeedPad::OnTriggerEnter(Platform::Collider& other) {
  GameObject* o = other.GetGameObject();
  // The tag is read from the collider's own object, while the car may sit on one of its parents.
  if (!o || o->tag != "Player") return;
  PlayerCar* car = o->GetComponentInParent<PlayerCar>();
  if (!car) return;
  Services::PlayGroup("CAR_PASS");
  Services::Haptic(Services::UIFeedbackType::ImpactMedium);
  car->SetSpeedBoost(amount, time);
}

void StartFinishLine::OnTriggerEnter(Platform::Collider& other) {
  GameObject* o = other.GetGameObject();
  if (!o || o->tag != "Player") return;
  if (Level* l = GetLevel()) l->NotifyStartLap();
}

// ---- level ----

void Level::Describe(Platform::Fields<Level>& f) {
  DescribeLevel(f);
  // These strings are the keys of the scene data. The level check reads many of them by the same
  // spelling, such as "aiCarGap" and "speedPadRoot", so a renamed key must change in both places
  // and in the scenes.
  f("chaseHintId", &Level::chaseHintId)("chaseEndTextIdStart", &Level::chaseEndTextIdStart)(
      "chaseEndTextIdEnd", &Level::chaseEndTextIdEnd)("hitHintId", &Level::hitHintId)(
      "hitEndTextIdStart", &Level::hitEndTextIdStart)("hitEndTextIdEnd", &Level::hitEndTextIdEnd)(
      "timeAttackHintId", &Level::timeAttackHintId)("timeAttackEndTextIdStart", &Level::timeAttackEndTextIdStart)(
      "timeAttackEndTextIdEnd", &Level::timeAttackEndTextIdEnd)("gameCamera", &Level::gameCamera)(
      "waypointPath", &Level::waypointPath)("yOffset", &Level::yOffset)("cameraTarget", &Level::cameraTarget)(
      "playerCarNames", &Level::playerCarNames)("playerStartDistance", &Level::playerStartDistance)(
      "aiCarNames", &Level::aiCarNames)("aiCarOffsetXs", &Level::aiCarOffsetXs)(
      "aiCarStartDistance", &Level::aiCarStartDistance)("aiCarGap", &Level::aiCarGap)(
      "crashObjectNames", &Level::crashObjectNames)("crashObjectOffsetXMin", &Level::crashObjectOffsetXMin)(
      "crashObjectOffsetXMax", &Level::crashObjectOffsetXMax)("crashObjectStartDistance", &Level::crashObjectStartDistance)(
      "crashObjectGap", &Level::crashObjectGap)("speedPadRoot", &Level::speedPadRoot)(
      "crosshairTemplate", &Level::crosshairTemplate);
}

void Level::OnCreated() {
  SetTemplatePath("Prefabs/RoadCrash");
  LevelGeneric::OnCreated();
  // Kept at 1 or more because ProcessDrag divides by it.
  screenWidth = std::max(1.0f, Engine::Current().ScreenSize().x);
}

// The goal of the current mode, in rivals, obstacles or laps; CountHit compares the hits with it.
int Level::TargetCount() const {
  switch (gameMode) {
    case GameMode::CHASE: return numAICars;
    case GameMode::HIT: return numCrashObjects;
    case GameMode::TIME_ATTACK: return numTargetLaps;
  }
  return 0;
}

void Level::LoadData(const std::vector<std::string>& words, int numTokens) {
  // The track model's reader, as `levels check` reads it: the game refuses what the tools refuse.
  LevelData::Reader r(words, data.path, numTokens);
  const Track::LevelText l = Track::ReadPlayableLevel(r);
  gameMode = l.mode;
  switch (gameMode) {
    case GameMode::CHASE:
      hintId = chaseHintId, endTextIdStart = chaseEndTextIdStart, endTextIdEnd = chaseEndTextIdEnd;
      numAICars = l.count;
      // Emptied before placing, so that rivals of an earlier load are neither swept nor counted.
      activeAICars.clear();
      fallbackAICars.clear();
      PlaceAICars();
      break;
    case GameMode::HIT:
      hintId = hitHintId, endTextIdStart = hitEndTextIdStart, endTextIdEnd = hitEndTextIdEnd;
      numCrashObjects = l.count;
      activeCrashObjects.clear();
      fallbackCrashObjects.clear();
      PlaceCrashObjects();
      break;
    case GameMode::TIME_ATTACK:
      hintId = timeAttackHintId, endTextIdStart = timeAttackEndTextIdStart, endTextIdEnd = timeAttackEndTextIdEnd;
      numTargetLaps = l.count;
      // Only time attack switches the pads on; the other modes leave their root as it is.
      if (GameObject* pads = speedPadRoot.Get()) pads->SetActive(true);
      break;
  }
}

// Spawns the rivals one gap apart along the loop. With a start distance of 50 and a gap of 20 they
// stand at 50, 70 and 90.
void Level::PlaceAICars() {
  WaypointPath* path = waypointPath.Get();
  if (!path || aiCarNames.empty()) return;
  int id = 0;
  float forward = aiCarStartDistance;
  for (int i = 0; i < numAICars; ++i) {
    // Rewrites id and forward together, so the pair names a valid place on the path. The next turn
    // adds its gap to this corrected pair, not to the start distance.
    path->CorrectWaypointData(id, forward);
    const float offset = aiCarOffsetXs.empty() ? 0 : Pick(aiCarOffsetXs);
    const Vector3 p = path->GetWaypointPosition(id, forward, offset) + Vector3{0, yOffset, 0};
    auto* rival = dynamic_cast<AICar*>(SpawnItem(Pick(aiCarNames), p, path->GetWaypointRotation(id, forward), nullptr));
    if (!rival) throw Platform::ContentError("a RoadCrash rival template has no RoadCrash.AICar");
    rival->SetWaypointPath(path);
    rival->SetWaypointData(id, forward, 0);
    // The car must keep the offset its position was computed with: UpdateChase reads it back when
    // it returns the car to the road.
    rival->SetOffsetX(offset);
    activeAICars.push_back(rival);
    forward += aiCarGap;
  }
}

void Level::PlaceCrashObjects() {
  WaypointPath* path = waypointPath.Get();
  if (!path || crashObjectNames.empty()) return;
  int id = 0;
  float forward = crashObjectStartDistance;
  for (int i = 0; i < numCrashObjects; ++i) {
    path->CorrectWaypointData(id, forward);
    // Obstacles take any offset between the two limits, where rivals choose from a fixed list.
    const float offset = Engine::Current().GetRandom().Range(crashObjectOffsetXMin, crashObjectOffsetXMax);
    const Vector3 p = path->GetWaypointPosition(id, forward, offset) + Vector3{0, yOffset, 0};
    auto* o = dynamic_cast<CrashObject*>(
        SpawnItem(Pick(crashObjectNames), p, path->GetWaypointRotation(id, forward), nullptr));
    if (!o) throw Platform::ContentError("a RoadCrash obstacle template has no RoadCrash.CrashObject");
    // An obstacle does not follow the path by itself, so its place is stored here for
    // GetPathDistance and UpdateHit.
    o->waypointId = id;
    o->waypointForward = forward;
    o->waypointRight = offset;
    activeCrashObjects.push_back(o);
    forward += crashObjectGap;
  }
}

void Level::BeginLevel(bool isRefresh) {
  LevelGeneric::BeginLevel(isRefresh);
  // The counters start from zero on a refresh too, or hits and laps of the last try would count
  // towards the new goal.
  numHits = numLaps = 0;
  isPressing = false;
  won = false;
  startLapDistance = 0;
  WaypointPath* path = waypointPath.Get();
  if (path && !playerCarNames.empty()) {
    int id = 0;
    float forward = playerStartDistance;
    path->CorrectWaypointData(id, forward);
    const Vector3 p = path->GetWaypointPosition(id, forward, 0) + Vector3{0, yOffset, 0};
    const Quaternion q = path->GetWaypointRotation(id, forward);
    if (auto* player = dynamic_cast<PlayerCar*>(SpawnItem(Pick(playerCarNames), p, q, nullptr))) {
      car = player;
      player->SetWaypointPath(path);
      player->SetWaypointData(id, forward, 0);
      player->SetOffsetX(0);
      player->SetCameraTarget(cameraTarget.Get());
      // The camera's target starts at the car's own place and heading, not where the last run left
      // it.
      if (GameObject* t = cameraTarget.Get()) {
        t->SetPosition(p);
        t->SetRotation(q);
      }
    }
  }
  if (gameMode != GameMode::TIME_ATTACK) {
    if (crosshairTemplate && game)
      if (GameObject* o = game->AddHUDAttachmentObject(*crosshairTemplate.asset)) {
        crosshair = o->GetComponent<AttachmentObject>();
        // Hidden until the first sweep finds a target ahead.
        if (AttachmentObject* a = crosshair.Get()) a->SetActive(false);
      }
  } else {
    runTime = 0;
    runTimeInt = 0;
    if (Game* g = HostGame(game)) {
      g->ShowProgressText();
      g->SetProgressText(0, numTargetLaps);
      g->ShowInfo();
      g->SetTimeInfo(0);
    }
  }
}

void Level::EndLevel(bool isRefresh) {
  LevelGeneric::EndLevel(isRefresh);
  // The crosshair hangs on the HUD, so it is destroyed here explicitly; BeginLevel makes a new
  // one.
  if (AttachmentObject* a = crosshair.Get()) a->Destroy();
  crosshair.Reset();
  crosshairFollowing.Reset();
  if (gameMode == GameMode::TIME_ATTACK)
    if (Game* g = HostGame(game)) {
      g->HideProgressText();
      g->HideInfo();
    }
}

// Called at each update with the current target, or null to hide the crosshair. It keeps the last
// target in crosshairFollowing, so the attachment is told to follow only when the target changes.
void Level::SetCrosshair(GameObject* target) {
  AttachmentObject* a = crosshair.Get();
  if (!a) return;
  if (!target) {
    if (crosshairFollowing.Get()) a->SetUnfollow();
    crosshairFollowing.Reset();
    a->SetActive(false);
    return;
  }
  if (crosshairFollowing.Get() != target) {
    a->SetFollowTarget(target, gameCamera.Get());
    crosshairFollowing = target;
  }
  a->SetActive(true);
}

namespace {
// What one look along the loop finds among a mode's targets: the nearest one ahead (the
// crosshair's) and those left too far behind, and where the first of them goes again.
template <class T>
struct Sweep {
  T* target = nullptr;
  std::vector<T*> behind;
  // Distance ahead of the player, not along the loop from its start.
  float reappear = 0;
};

// Looks once at each live target and measures its gap from the player round the loop. The nearest
// one beyond FRONT_GAP becomes the crosshair's target; those below FALLBACK_GAP are collected to
// be moved.
template <class T>
Sweep<T> SweepTargets(const std::vector<Handle<T>>& active, float playerDistance, float totalDistance, float gap,
                      const Level& level) {
  Sweep<T> s;
  s.reappear = level.REAPPEAR_GAP;
  float targetGap = 0;
  for (const Handle<T>& h : active) {
    T* t = h.Get();
    // A handle whose object is gone gives null and is passed over.
    if (!t) continue;
    const float b = Track::WrappedGap(playerDistance, t->GetPathDistance(), totalDistance);
    if (b > level.FRONT_GAP && (!s.target || b < targetGap)) {
      s.target = t;
      targetGap = b;
    }
    // Moved targets must go beyond those that stay. If the farthest one kept is 120 ahead and the
    // gap is 20, the first goes to 140 and the next to 160, unless REAPPEAR_GAP is larger.
    if (b < level.FALLBACK_GAP) s.behind.push_back(t);
    else s.reappear = std::max(s.reappear, b + gap);
  }
  return s;
}
}  // namespace

void Level::UpdateChase() {
  PlayerCar* player = car.Get();
  WaypointPath* path = waypointPath.Get();
  if (!player || !path) return;
  const Sweep<AICar> s = SweepTargets(activeAICars, player->GetPathDistance(), path->GetTotalDistance(), aiCarGap, *this);
  SetCrosshair(s.target ? s.target->centerPos.Get() : nullptr);
  // The new places are counted from the player's own waypoint, and CorrectWaypointData carries the
  // sum over to the right one.
  int id = player->waypointId;
  float forward = player->waypointForward + s.reappear;
  for (AICar* rival : s.behind) {
    path->CorrectWaypointData(id, forward);
    const Quaternion q = path->GetWaypointRotation(id, forward);
    rival->SetWaypointData(id, forward, 0);
    rival->SetPosition(path->GetWaypointPosition(id, forward, rival->GetOffsetX()) + Vector3{0, yOffset, 0});
    rival->SetRotation(q);
    // The car comes back at top speed along the road's heading; its old velocity would point the
    // way the road ran at the place it left.
    rival->SetVelocity(q * Vector3{0, 0, 1} * rival->topSpeed);
    forward += aiCarGap;
  }
}

void Level::UpdateHit() {
  PlayerCar* player = car.Get();
  WaypointPath* path = waypointPath.Get();
  if (!player || !path) return;
  const Sweep<CrashObject> s =
      SweepTargets(activeCrashObjects, player->GetPathDistance(), path->GetTotalDistance(), crashObjectGap, *this);
  SetCrosshair(s.target ? s.target->centerPos.Get() : nullptr);
  int id = player->waypointId;
  float forward = player->waypointForward + s.reappear;
  for (CrashObject* o : s.behind) {
    path->CorrectWaypointData(id, forward);
    // The stored place must move with the object, or the next sweep would find it behind again.
    o->waypointId = id;
    o->waypointForward = forward;
    const Vector3 p = path->GetWaypointPosition(id, forward, o->waypointRight) + Vector3{0, yOffset, 0};
    const Quaternion q = path->GetWaypointRotation(id, forward);
    o->GetGameObject()->SetPosition(p);
    o->GetGameObject()->SetRotation(q);
    // The body is moved along with its object and stopped, so no earlier motion carries it off its
    // new place.
    if (Platform::Rigidbody* rb = o->body.Get()) {
      rb->SetPosition(p);
      rb->SetRotation(q);
      rb->SetVelocity({});
    }
    forward += crashObjectGap;
  }
}

void Level::UpdateTimeAttack(float dt) {
  PlayerCar* player = car.Get();
  WaypointPath* path = waypointPath.Get();
  if (!player || !path) return;
  const float T = path->GetTotalDistance();
  float a = 0;
  if (numLaps > 0) {
    // Distance since the line, plus the laps already done. On a loop of 400, a lap begun at 390
    // with the car now at 30 gives -360, so 400 is added and d is 40; in the second lap a is then
    // 440.
    float d = player->GetPathDistance() - startLapDistance;
    if (d < 0) d += T;
    a = T * static_cast<float>(numLaps - 1) + d;
  }
  runTime += dt;
  // The display changes only when the hundredths do: 12.345 s becomes 1234 and shows as 12.34.
  const int hundredths = static_cast<int>(std::floor(runTime * 100));
  Game* g = HostGame(game);
  if (hundredths != runTimeInt) {
    runTimeInt = hundredths;
    if (g) g->SetTimeInfo(static_cast<float>(runTimeInt) / 100);
  }
  if (game && numTargetLaps > 0) game->SetProgress(std::min(a / (T * static_cast<float>(numTargetLaps)), 1.0f));
}

void Level::UpdateLevel(float dt) {
  // After the win the targets, crosshair and clock stand still, while the base level goes on
  // updating.
  if (!won) {
    if (gameMode == GameMode::CHASE) UpdateChase();
    else if (gameMode == GameMode::HIT) UpdateHit();
    else UpdateTimeAttack(dt);
  }
  LevelGeneric::UpdateLevel(dt);
}

// Adds one hit and wins at the goal: with three targets, progress goes to 0.33, 0.67 and 1. The
// divisor is at least 1, so a goal of zero cannot divide by zero.
void Level::CountHit() {
  ++numHits;
  const int count = TargetCount();
  if (game) game->SetProgress(std::min(static_cast<float>(numHits) / static_cast<float>(std::max(count, 1)), 1.0f));
  if (numHits >= count && !won) {
    // Hidden here because no sweep runs after the win to do it.
    if (AttachmentObject* a = crosshair.Get()) a->SetActive(false);
    won = true;
    SetWin();
  }
}

void Level::NotifyHit(AICar* aiCar) {
  if (gameMode != GameMode::CHASE || !aiCar) return;
  // Lets go of the wreck at once; the next sweep chooses another target.
  if (crosshairFollowing.Get() && crosshairFollowing.Get() == aiCar->centerPos.Get()) SetCrosshair(nullptr);
  auto it = std::find_if(activeAICars.begin(), activeAICars.end(), [&](const Handle<AICar>& h) { return h.Get() == aiCar; });
  if (it == activeAICars.end()) return;
  // The wreck lives on until its timer runs out, so its handle would still be valid. Without this
  // it could be aimed at again or put back on the road.
  activeAICars.erase(it);
  CountHit();
}

// The same steps for obstacles: one that is not in the active list is not counted.
void Level::NotifyHit(CrashObject* crashObject) {
  if (gameMode != GameMode::HIT || !crashObject) return;
  if (crosshairFollowing.Get() && crosshairFollowing.Get() == crashObject->centerPos.Get()) SetCrosshair(nullptr);
  auto it = std::find_if(activeCrashObjects.begin(), activeCrashObjects.end(),
                         [&](const Handle<CrashObject>& h) { return h.Get() == crashObject; });
  if (it == activeCrashObjects.end()) return;
  activeCrashObjects.erase(it);
  CountHit();
}

void Level::NotifyStartLap() {
  ++numLaps;
  // The lap is measured from where the car is as it crosses, which UpdateTimeAttack subtracts.
  if (PlayerCar* player = car.Get()) startLapDistance = player->GetPathDistance();
  if (gameMode != GameMode::TIME_ATTACK) return;
  Services::PlayGroup("ITEM");
  Services::Haptic(Services::UIFeedbackType::ImpactMedium);
  if (game) game->SetProgressText(numLaps, numTargetLaps);
  // The first crossing only starts lap 1, so a goal of 3 laps is won at the fourth crossing.
  if (numLaps > numTargetLaps && !won) {
    won = true;
    SetWin();
  }
}

void Level::ProcessPointerDown(Platform::PointerEventData& e) {
  // Ids above 0 are ignored here and in the two handlers below, so a second finger cannot disturb
  // the steering.
  if (e.pointerId > 0) return;
  isPressing = true;
  lastDragX = e.position.x;
}

void Level::ProcessPointerUp(Platform::PointerEventData& e) {
  if (e.pointerId > 0) return;
  isPressing = false;
}

void Level::ProcessDrag(Platform::PointerEventData& e) {
  if (e.pointerId > 0) return;
  // Once nothing lies under the pointer the press ends, and the car holds still sideways until a
  // later drag takes it up again.
  if (!e.pointerCurrentRaycast.gameObject.Get()) {
    isPressing = false;
    return;
  }
  if (isPressing) {
    // Passes on the step since the last event as a share of the screen's width: 108 pixels on a
    // screen 1080 wide give 0.1.
    if (PlayerCar* player = car.Get()) player->MoveX((e.position.x - lastDragX) / screenWidth);
  } else {
    // The first drag after a break only records its position, so the car does not jump by the
    // distance moved in between.
    isPressing = true;
  }
  lastDragX = e.position.x;
}

void RegisterComponents() {
  // The level check looks components up as "RoadCrash." plus these names, as in "RoadCrash.Level",
  // so a name changed here must change there and in the content.
  Base::GameTypes("RoadCrash")
      .Add<Level>("Level")
      .Add<WaypointPath>("WaypointPath")
      .Add<Car>("Car")
      .Add<PlayerCar>("PlayerCar")
      .Add<AICar>("AICar")
      .Add<CrashObject>("CrashObject")
      .Add<SpeedPad>("SpeedPad")
      .Add<StartFinishLine>("StartFinishLine")
      .Add<CircleWaypointGenerator>("CircleWaypointGenerator")
      .Add<EllipseWaypointGenerator>("EllipseWaypointGenerator")
      .Add<StraightWaypointGenerator>("StraightWaypointGenerator")
      .Add<Segment>("Segment")
      .Add<TrackGenerator>("TrackGenerator")
      .Add<WaypointDrawer>("WaypointDrawer");
  RegisterBot();
  RegisterLevelTools();
}

}  // namespace RoadCrash
