/*
 * Runs a level in which a tap sends the front car of a side queue through a quarter turn into
 * main-road traffic. Level loads the car counts, hands taps to the current TurnLane and moves the
 * camera on when that lane has ended, while each RoadLane keeps feeding traffic. A tap sets one
 * car turning and the rest advancing; they report back to their lane, which tells the level once
 * the last has arrived. A car's state decides what moves it, until a contact involving a car the
 * player sent leaves it to the physics and loses the level.
 */
#include "minigames/RoadTurn/RoadTurn.h"

#include <algorithm>
#include <cmath>

#include "core/level/GameTypes.h"
#include "minigames/shared/Emoji/Emoji.h"

namespace RoadTurn {

using Platform::Engine;
using Platform::GameObject;
using Platform::Quaternion;

namespace {
// The car on the other side of a contact (its collider sits on the car's object).
Car* OtherCar(const Platform::Collision& c) {
  if (c.rigidbody)
    if (Car* car = c.rigidbody->GetGameObject()->GetComponent<Car>()) return car;
  return c.gameObject ? c.gameObject->GetComponent<Car>() : nullptr;
}

// Spawns cannot run away: a lane whose cars and gaps are all 0 long would fill without end.
constexpr int MAX_PRESPAWNED_CARS = 200;
}  // namespace

// ---- cars ----

void Car::OnCreated() {
  cachedTransform = GetGameObject();
  body = cachedTransform->GetComponent<Platform::Rigidbody>();
  // The longer ground side counts as the length, whichever axis the box lies along; queue spacing
  // and traffic gaps are both built on it.
  if (Platform::BoxCollider* box = boxCollider.Get()) length = std::max(box->size.x, box->size.z);
}

void Car::BeginLevel() {
  LevelItem::BeginLevel();
  turnLane.Reset();
  state = State::IDLE;
  sentByPlayer = false;
  if (Level* l = GetLevel()) l->CreateCarEmoji(*this);
  emojiIdleTimer = 0;
  NewIdleTime();
}

// The bubble is made through the game's HUD in CreateCarEmoji, so the car destroys it here and
// drops its handle.
void Car::EndLevel() {
  LevelItem::EndLevel();
  if (GameObject* e = emoji.Get()) Engine::Current().Destroy(e);
  emoji.Reset();
}

void Car::NewIdleTime() { emojiIdleTime = Engine::Current().GetRandom().Range(EMOJI_IDLE_TIME_MIN, EMOJI_IDLE_TIME_MAX); }

Emoji* Car::GetEmoji() const {
  GameObject* o = emoji.Get();
  return o ? o->GetComponent<Emoji>() : nullptr;
}

// Does nothing for a car without a bubble. The bubble starts inactive, so it has to be activated
// before its first face.
void Car::ShowFace(int face) {
  if (Emoji* e = GetEmoji()) {
    e->SetActive(true);
    e->Show(static_cast<Emoji::FaceType>(face));
  }
}

// The sign of carVelZ also tells UpdateLevel on which side of carEndZ the car is finished, so the
// two must agree.
void Car::Run(float carVelZ, float carEndZ) {
  velZ = carVelZ;
  endZ = carEndZ;
  state = State::RUN;
}

void Car::Advance(float distance, float velX, TurnLane* lane) {
  turnLane = lane;
  advanceStartPos = cachedTransform->GetPosition();
  advanceVel = {velX, 0, 0};
  // A speed of 0 gives a time of 0 instead of a division by zero: the car then stays put and
  // reports to its lane on its next update.
  moveTime = std::fabs(velX) > 0 ? distance / std::fabs(velX) : 0;
  moveTimer = 0;
  state = State::ADVANCE;
}

// Bot.cpp builds the same Model::Turn from the same inputs to foresee the path, so a change to
// what is passed here must be made there too. Without a lane or road both directions fall back to
// 1.
void Car::Turn(float right, float back, float turnOffset, float a, float speed, TurnLane* lane) {
  turnLane = lane;
  RoadLane* road = lane ? lane->roadLane.Get() : nullptr;
  const int ld = lane ? lane->lineDirection : 1;
  const int sd = road ? road->spawnDirection : 1;
  turn = Model::MakeTurn(cachedTransform->GetPosition(), cachedTransform->GetRotation().EulerAngles().y,
                         {right, back, turnOffset, a}, speed, ld, sd);
  moveTimer = 0;
  moveTime = turn.moveTime;
  // Stays set after the turn, so a crash later on the main road still counts against the player;
  // BeginLevel clears it.
  sentByPlayer = true;
  Services::PlayGroup("SWIPE");
  state = State::TURN;
}

void Car::UpdateLevel(float dt) {
  switch (state) {
    case State::IDLE:
      emojiIdleTimer += dt;
      if (emojiIdleTimer >= emojiIdleTime) {
        ShowFace(static_cast<int>(Emoji::FaceType::NEUTRAL));
        emojiIdleTimer = 0;
        NewIdleTime();
      }
      break;
    case State::RUN: {
      Vector3 p = cachedTransform->GetPosition();
      p.z += velZ * dt;
      cachedTransform->SetPosition(p);
      // A car is removed once it reaches or passes the end in its own direction: with velZ 8 and
      // endZ 40 at z >= 40, with velZ -8 and endZ -40 at z <= -40.
      if ((velZ > 0 && p.z >= endZ) || (velZ <= 0 && p.z <= endZ)) Delete();
      break;
    }
    case State::TURN: {
      // Capping the timer makes the last pose the exact end of the turn, however long the frame
      // was.
      moveTimer = std::min(moveTimer + dt, moveTime);
      Vector3 p;
      float yaw = 0;
      Model::TurnPose(turn, moveTimer, p, yaw);
      cachedTransform->SetPosition(p);
      cachedTransform->SetRotation(Quaternion::Euler(0, yaw, 0));
      if (moveTimer >= moveTime) {
        Services::PlayGroup("ITEM");
        TurnLane* lane = turnLane.Get();
        // The lane counts this car as arrived before it joins the traffic. Run then takes over
        // with the road's own signed speed and end, so the turned car drives and is deleted like
        // any other.
        if (lane) lane->FinishTurnAction(this);
        RoadLane* road = lane ? lane->roadLane.Get() : nullptr;
        if (road) Run(road->GetVelZ(), road->GetEndZ());
        else state = State::IDLE;
      }
      break;
    }
    case State::ADVANCE:
      moveTimer = std::min(moveTimer + dt, moveTime);
      // The place is worked out from the start rather than added up frame by frame, so with the
      // capped timer the car stops exactly one queue place further on and no rounding builds up.
      cachedTransform->SetPosition(advanceStartPos + advanceVel * moveTimer);
      if (moveTimer >= moveTime) {
        if (TurnLane* lane = turnLane.Get()) lane->FinishTurnAction(this);
        state = State::IDLE;
        emojiIdleTimer = 0;
        NewIdleTime();
      }
      break;
    // Nothing sets the position here, since that would overwrite what the physics does with the
    // body. A car hit while turning therefore never reports to its lane, which stays busy and
    // ignores further taps.
    case State::HIT:
      break;
  }
}

// Faces, haptics and sounds come first and follow this car's own state, so they also play for
// contacts that cost nothing. Only below is it decided whether the contact ends the level.
void Car::OnCollisionEnter(const Platform::Collision& c) {
  Car* other = OtherCar(c);
  if (!other) return;
  if (state == State::RUN) {
    ShowFace(static_cast<int>(Emoji::FaceType::ANGRY));
    Services::Haptic(Services::UIFeedbackType::ImpactMedium);
    Services::PlayGroup("IMPACT");
  } else if (state == State::TURN) {
    ShowFace(static_cast<int>(Emoji::FaceType::SWEAT_SMILE));
    Services::Haptic(Services::UIFeedbackType::ImpactHeavy);
    Services::PlaySound("SFX_CRASH");
  } else {
    Services::Haptic(Services::UIFeedbackType::ImpactMedium);
    Services::PlayGroup("IMPACT");
  }
  // A car that has already crashed may touch others again without a second push, explosion or
  // report.
  if (state == State::HIT) return;
  // Main-road cars nudging each other are no fault of the player's: only a contact with a car
  // the player sent ends the level.
  if (!sentByPlayer && !other->sentByPlayer) return;
  // A contact without points falls back to the car's own position, so the push and the explosion
  // still have a place.
  const Vector3 at = c.contacts.empty() ? cachedTransform->GetPosition() : c.contacts.front().point;
  if (state == State::TURN)
    if (c.rigidbody) {
      // Only a car in mid-turn shoves what it hits: forward at the contact point, which can also
      // spin the other car, plus a lift.
      c.rigidbody->AddForceAtPosition(cachedTransform->Forward() * HIT_FORCE, at, Platform::ForceMode::FORCE);
      c.rigidbody->AddForce({0, HIT_UP_VELOCITY, 0}, Platform::ForceMode::VELOCITY_CHANGE);
    }
  Level* l = GetLevel();
  if (l && l->IsRunning()) l->SpawnExplosion(at);
  // Must be set so that UpdateLevel stops placing the car; otherwise the next frame would pull it
  // back onto its path.
  state = State::HIT;
  // From here on the body is left to the physics: it falls back onto the road.
  if (Platform::Rigidbody* rb = body.Get()) rb->SetUseGravity(true);
  if (l) l->NotifyHit();
}

// ---- main-road lanes ----

void RoadLane::OnCreated() {
  if (GameObject* s = spawnPoint.Get()) {
    spawnPosition = s->GetPosition();
    // Traffic runs along z only, so the spawn point's facing is reduced to a sign.
    spawnDirection = s->Forward().z > 0 ? 1 : -1;
  }
  if (GameObject* e = endPoint.Get()) endZ = e->GetPosition().z;
}

void RoadLane::NewBlockCount() {
  // The integer range leaves out its upper bound, hence the + 1: 1 and 3 give Range(1, 4), so 1, 2
  // or 3. A maximum below the minimum is raised to it, so 3 and 1 always give 3.
  curBlockCount = Engine::Current().GetRandom().Range(minBlockCount, std::max(minBlockCount, maxBlockCount) + 1);
}

void RoadLane::BeginLevel() {
  LevelItem::BeginLevel();
  NewBlockCount();
  spawnTimer = 0;
  GameObject* s = spawnPoint.Get();
  GameObject* e = endPoint.Get();
  // A speed of 0 or less would break the divisions below and in SpawnCar, so such a lane stays
  // empty; UpdateLevel makes the same test.
  if (!s || !e || speed <= 0) return;
  // The lane starts full: cars stand along it as if it had run for ever.
  const float T = Vector3::Distance(s->GetPosition(), e->GetPosition()) / speed;
  float t = 0;
  for (int n = 0; t < T && n < MAX_PRESPAWNED_CARS; ++n) {
    // T is the time to drive the whole lane, and cars are placed from the end back to the start.
    // With 40 units at speed 8, T is 5 and the first car stands 40 units along; if it is 4 long
    // with a gap of 2, spawnTimer is 0.75 and the next stands 4.25 * 8 = 34 units along.
    SpawnCar(T - t);
    t += spawnTimer;
  }
}

// Places a car where it would be timeOffset seconds after spawning, and sets spawnTimer to the
// wait before the next one. BeginLevel reads that timer to step back along the lane, so both uses
// share one spacing rule.
void RoadLane::SpawnCar(float timeOffset) {
  Level* l = GetLevel();
  if (!l) return;
  Vector3 p = spawnPosition;
  p.z += speed * static_cast<float>(spawnDirection) * timeOffset;
  Car* car = l->SpawnRunCar(p, spawnDirection, speed, endZ);
  float gap = car ? car->GetLength() : 0;
  // The last car of a group adds a random block gap to the usual carGap. At speed 8, a car 4 long
  // with carGap 2 is followed after 0.75 s, or after 1.75 s with a block gap of 8.
  if (--curBlockCount <= 0) {
    NewBlockCount();
    gap += Engine::Current().GetRandom().Range(minBlockGap, maxBlockGap);
  }
  spawnTimer = (gap + carGap) / speed;
}

void RoadLane::UpdateLevel(float dt) {
  if (speed <= 0) return;
  spawnTimer -= dt;
  if (spawnTimer <= 0) SpawnCar(0);
}

// ---- turn lanes ----

void TurnLane::OnCreated() {
  if (GameObject* t = turnPoint.Get()) {
    turnPosition = t->GetPosition();
    // The queue stretches out behind the turn point, against its facing. Only the sign of x is
    // kept as lineDirection, because the cars move up along x alone.
    lineVector = t->Forward() * -1.0f;
  }
  lineDirection = lineVector.x > 0 ? 1 : -1;
}

// Needs numCars set beforehand. Cars are placed from the turn point outwards, so the front of
// waitingCars is the next to turn.
void TurnLane::Init() {
  isTurning = false;
  turningCount = 0;
  waitingCars.clear();
  Level* l = GetLevel();
  if (!l) return;
  float offset = turnPointOffset;
  for (int i = 0; i < numCars; ++i) {
    Car* car = l->SpawnWaitCar(turnPosition + lineVector * offset, lineDirection);
    if (!car) break;
    car->SetTurnLane(this);
    waitingCars.push_back(car);
    offset += car->GetLength() + carGap;
  }
  // Cut to the cars really placed, because Run takes numCars as the number of reports to wait for.
  numCars = static_cast<int>(waitingCars.size());
}

// A tap during a turn is dropped, not kept for later: the next car can go only when the whole
// queue has come to rest.
void TurnLane::Run() {
  if (isTurning || waitingCars.empty()) return;
  Car* front = waitingCars.front().Get();
  RoadLane* road = roadLane.Get();
  if (!front || !road || turnSpeed <= 0) return;
  isTurning = true;
  // Taken before numCars drops, so it covers the turning car and the ones behind: with 3 cars, one
  // turn and two advances make 3 reports.
  turningCount = numCars;
  const float L = front->GetLength();
  const Model::TurnSetup s = Model::SetupTurn(L, width, road->width, turnPointOffset);
  front->Turn(s.right, s.back, s.turnOffset, s.a, turnSpeed, this);
  // The queue moves up one place in the time the turn takes.
  const float velX = -((L + carGap) / (90 / turnSpeed)) * static_cast<float>(lineDirection);
  for (size_t i = 1; i < waitingCars.size(); ++i)
    if (Car* c = waitingCars[i].Get()) c->Advance(L + carGap, velX, this);
  numCars -= 1;
  waitingCars.erase(waitingCars.begin());
}

// Called once by the turning car and once by each advancing one, in whatever order they end. Only
// the last call frees the lane and adds one turn to the level's progress.
void TurnLane::FinishTurnAction(Car*) {
  if (--turningCount > 0) return;
  turningCount = 0;
  isTurning = false;
  if (Level* l = GetLevel()) l->NotifyFinishTurn();
}

Vector3 TurnLane::GetCameraPosition() const {
  GameObject* c = cameraPoint.Get();
  return c ? c->GetPosition() : turnPosition;
}

// ---- camera ----

void GameCamera::OnCreated() { cachedTransform = GetGameObject(); }

// Jumps without a glide; targetPos follows so that no old target is left behind.
void GameCamera::SetPos(Vector3 p) {
  cachedTransform->SetPosition(p);
  targetPos = p;
  isMoving = false;
}

void GameCamera::SetTargetPos(Vector3 p) {
  targetPos = p;
  isMoving = true;
}

void GameCamera::UpdateLevel(float dt) {
  if (!isMoving) return;
  const Vector3 p = cachedTransform->GetPosition();
  const Vector3 d = targetPos - p;
  const float distance = d.Magnitude();
  const float step = moveSpeed * dt;
  // The last step lands on the target instead of overshooting, and a distance of 0 takes this
  // branch too, so nothing is divided by zero. From 10 units away with a step of 2, the camera
  // covers a fifth of the way.
  Vector3 next = distance <= step ? targetPos : p + d * (step / distance);
  if (Vector3::Distance(next, targetPos) < 0.00001f) {
    next = targetPos;
    isMoving = false;
  }
  cachedTransform->SetPosition(next);
}

// ---- level ----

void Level::OnCreated() {
  SetTemplatePath("Prefabs/RoadTurn");
  LevelGeneric::OnCreated();
  numTurnLands = static_cast<int>(turnLanes.size());
}

void Level::LoadData(const std::vector<std::string>& words, int numTokens) {
  // The model's reader, as `levels check` reads it: the game refuses what the tools refuse.
  LevelData::Reader r(words, data.path, numTokens);
  const Model::LevelText l = Model::ReadLevel(r);
  // Has to come before the loop, which indexes the scene's turnLanes by the level's counts.
  Model::CheckLaneCount(l, static_cast<int>(turnLanes.size()));
  numTurnLands = static_cast<int>(l.carCounts.size());
  totalTurn = l.TotalTurn();
  for (int i = 0; i < numTurnLands; ++i)
    if (TurnLane* lane = turnLanes[static_cast<size_t>(i)].Get()) {
      // The count goes in first because Init places that many cars.
      lane->SetNumCars(l.carCounts[static_cast<size_t>(i)]);
      lane->Init();
    }
}

TurnLane* Level::CurrentTurnLane() const {
  if (turnLaneIndex < 0 || turnLaneIndex >= numTurnLands) return nullptr;
  return turnLanes[static_cast<size_t>(turnLaneIndex)].Get();
}

void Level::ShowProgress() {
  if (game) game->SetProgress(totalTurn > 0 ? std::min(static_cast<float>(curTurn) / totalTurn, 1.0f) : 1.0f);
}

void Level::BeginLevel(bool isRefresh) {
  LevelGeneric::BeginLevel(isRefresh);
  reported = false;
  ambienceSound.Play("AMBIENCE_CITY", 1);
  if (game) game->ShowProgressText();
  // UpdateLevel stores the lane reached under this name, so the level can resume there. The clamp
  // allows numTurnLands itself, for which CurrentTurnLane gives null and the first update goes on
  // to the win.
  turnLaneIndex = std::clamp(game ? game->GetLevelIntVariable("turnLane", 0) : 0, 0, std::max(numTurnLands, 0));
  if (numTurnLands > 1 && game) game->SetProgressText(turnLaneIndex + 1, numTurnLands);
  curTurn = 0;
  // Cars of the lanes skipped count as already turned: with 3, 4 and 5 cars and a start in the
  // second lane, progress opens at 3 of 12.
  for (int i = 0; i < turnLaneIndex; ++i)
    if (TurnLane* lane = turnLanes[static_cast<size_t>(i)].Get()) curTurn += lane->GetNumCars();
  ShowProgress();
  if (GameCamera* cam = gameCamera.Get())
    if (TurnLane* lane = CurrentTurnLane()) cam->SetPos(lane->GetCameraPosition());
  state = State::WAIT;
}

void Level::EndLevel(bool isRefresh) {
  LevelGeneric::EndLevel(isRefresh);
  ambienceSound.Stop();
  if (auto* g = dynamic_cast<::Game*>(game)) g->HideProgressText();
}

void Level::UpdateLevel(float dt) {
  LevelGeneric::UpdateLevel(dt);
  switch (state) {
    case State::WAIT: {
      TurnLane* lane = CurrentTurnLane();
      // A lane that is missing is passed over like one that has ended.
      if (lane && !lane->HasEnded()) break;
      ++turnLaneIndex;
      if (TurnLane* next = CurrentTurnLane()) {
        if (game) {
          game->SetLevelVariable("turnLane", turnLaneIndex);
          game->SetProgressText(turnLaneIndex + 1, numTurnLands);
        }
        if (GameCamera* cam = gameCamera.Get()) cam->SetTargetPos(next->GetCameraPosition());
        // MOVE holds back the next check until the camera arrives. The index has already moved on,
        // so a tap during the glide goes to the new lane.
        state = State::MOVE;
      } else {
        state = State::WAIT_WIN;
      }
      break;
    }
    case State::MOVE:
      if (GameCamera* cam = gameCamera.Get(); !cam || !cam->IsMoving()) state = State::WAIT;
      break;
    case State::WAIT_LOSE:
    case State::WAIT_WIN:
      endTime -= dt;
      if (endTime <= 0 && !reported) {
        // Keeps the result from being reported again on later frames, as the state stays as it is.
        reported = true;
        if (state == State::WAIT_WIN) SetWin();
        else SetLose();
      }
      break;
  }
}

void Level::ProcessPointerDown(Platform::PointerEventData& e) {
  // Ignores further fingers, so one touch sends at most one car.
  if (e.pointerId > 0) return;
  if (turnLaneIndex < numTurnLands)
    if (TurnLane* lane = CurrentTurnLane()) lane->Run();
}

void Level::NotifyHit() {
  // Also replaces a pending WAIT_WIN, so a crash after the last turn still loses the level if the
  // win has not been reported yet.
  if (state != State::WAIT_LOSE) state = State::WAIT_LOSE;
}

void Level::NotifyFinishTurn() {
  ++curTurn;
  ShowProgress();
}

Platform::Camera* Level::ViewCamera() const {
  GameCamera* c = gameCamera.Get();
  return c ? c->viewCamera.Get() : nullptr;
}

Platform::GameObject* Level::CreateCarEmoji(Car& car) {
  if (!emojiTemplate || !game) return nullptr;
  GameObject* e = game->AddHUDAttachmentObject(*emojiTemplate.asset);
  if (!e) return nullptr;
  // This handle is what ShowFace uses and EndLevel destroys. When any earlier step returns null,
  // the car simply shows no faces.
  car.emoji = e;
  if (auto* bubble = e->GetComponent<Emoji>()) {
    bubble->SetFollowTarget(car.emojiRoot.Get(), ViewCamera());
    bubble->SetActive(false);  // shown with its first face
  }
  return e;
}

void Level::SpawnExplosion(Vector3 position) {
  if (explosionTemplate) SpawnObject(*explosionTemplate.asset, position, Quaternion::Identity(), nullptr);
}

Car* Level::SpawnRunCar(Vector3 position, int direction, float speed, float carEndZ) {
  if (carLaneNames.empty()) return nullptr;
  const int i = Engine::Current().GetRandom().Range(0, static_cast<int>(carLaneNames.size()));
  auto* car = dynamic_cast<Car*>(
      SpawnItem(carLaneNames[static_cast<size_t>(i)], position, Quaternion::Euler(0, direction > 0 ? 0.0f : 180.0f, 0), nullptr));
  // The car faces +z at yaw 0 and -z at 180, and the signed speed must match that, or it would
  // drive backwards.
  if (car) car->Run(static_cast<float>(direction) * speed, carEndZ);
  return car;
}

Car* Level::SpawnWaitCar(Vector3 position, int direction) {
  if (carTurnNames.empty()) return nullptr;
  const int i = Engine::Current().GetRandom().Range(0, static_cast<int>(carTurnNames.size()));
  // Yaw -90 faces -x, so a queue stretching towards +x looks back at its turn point. The cast
  // gives null for a prefab without a Car, and Init then stops filling the lane.
  return dynamic_cast<Car*>(
      SpawnItem(carTurnNames[static_cast<size_t>(i)], position, Quaternion::Euler(0, direction > 0 ? -90.0f : 90.0f, 0), nullptr));
}

void RegisterComponents() {
  // Check.cpp and Bot.cpp look these types up by text, such as RoadTurn.TurnLane and
  // RoadTurn.Level, so a name changed here must change there too.
  Base::GameTypes("RoadTurn")
      .Add<Level>("Level")
      .Add<Car>("Car")
      .Add<RoadLane>("RoadLane")
      .Add<TurnLane>("TurnLane")
      .Add<GameCamera>("GameCamera");
  RegisterBot();
  RegisterLevelTools();
}

}  // namespace RoadTurn
