#include "minigames/CarHill/CarHill.h"

#include <algorithm>
#include <cmath>

#include "core/level/GameTypes.h"
#include "minigames/shared/Emoji/Emoji.h"

namespace CarHill {

using Platform::Engine;
using Platform::GameObject;
using Platform::Quaternion;

// ---- car ----

void Car::OnCreated() {
  body = GetGameObject()->GetComponent<Platform::Rigidbody>();
  if (Platform::Rigidbody* rb = body.Get()) {
    if (GameObject* c = centerOfMass.Get()) rb->SetCenterOfMass(c->localPosition);
    rb->SetVelocity({0, 0, minSpeed});
  }
  groundCount = 0;
}

void Car::BeginLevel() {
  LevelItem::BeginLevel();
  PlayEngineSound();
  needShowEmoji = false;
  runSpeed = minSpeed;
  if (Level* l = GetLevel()) l->CreateCarEmoji(*this);
}

void Car::EndLevel() {
  LevelItem::EndLevel();
  if (GameObject* e = emoji.Get()) Engine::Current().Destroy(e);
  emoji.Reset();
}

bool Car::LevelPressing() const {
  Level* l = GetLevel();
  return l && l->IsPressing();
}

Vector3 Car::GetPosition() const {
  Platform::Rigidbody* rb = body.Get();
  return rb ? rb->GetPosition() : GetGameObject()->GetPosition();
}

Emoji* Car::GetEmoji() const {
  GameObject* o = emoji.Get();
  return o ? o->GetComponent<Emoji>() : nullptr;
}

void Car::PlayEngineSound() {
  if (auto* e = Base::EngineSoundOf(engineSound.Get())) e->Play();
}

void Car::StopEngineSound() {
  if (auto* e = Base::EngineSoundOf(engineSound.Get())) e->Stop();
}

void Car::FixedUpdateLevel(float dt) {
  Platform::Rigidbody* rb = body.Get();
  if (!rb) return;
  const float x = rb->GetPosition().x;
  Vector3 v = rb->GetVelocity();
  if (v.z < 0) {  // the car never rolls back
    v.z = 0;
    rb->SetVelocity(v);
  }
  const bool pressing = LevelPressing();
  if (groundCount == 0) {
    if (Hill::ClampFall(v)) rb->SetVelocity(v);
    flyVelY = v.y;
    if (pressing) rb->AddForce({0, -downForce, 0}, Platform::ForceMode::ACCELERATION);
  } else {
    runSpeed = Hill::RunSpeedOnGround(runSpeed, pressing, accel, drag, minSpeed, dt);
    v = Hill::GroundVelocity(v, rb->GetRotation() * Vector3{0, 0, 1}, runSpeed);
    rb->SetVelocity(v);
  }
  // A spring towards the lane keeps the car on the track's middle.
  rb->AddForce({sideSpring * (targetX - x) - sideDamper * v.x, 0, 0}, Platform::ForceMode::ACCELERATION);
}

void Car::UpdateLevel(float dt) {
  Platform::Rigidbody* rb = body.Get();
  if (!rb) return;
  const Vector3 v = rb->GetVelocity();
  if (GameObject* d = display.Get()) {
    d->SetPosition(GetGameObject()->GetPosition() - Vector3{0, displayRadius, 0});
    // A car moving straight up or down has no heading to look along: it keeps its pitch.
    if (std::hypot(v.x, v.z) > Hill::REST_SPEED) {
      const Vector3 e = Quaternion::LookRotation(v.Normalized(), {0, 1, 0}).EulerAngles();
      d->SetRotation(Quaternion::Euler(e.x, 0, e.z));
    }
  }
  if (IsOnGround()) {
    for (auto& w : wheels)
      if (GameObject* o = w.Get()) o->RotateLocal({1, 0, 0}, v.z * WHEEL_ROTATE_SCALE * dt);
  } else if (needShowEmoji && v.y > GOOD_VELOCITY_Y) {
    needShowEmoji = false;  // one bubble a jump
    if (Emoji* e = GetEmoji()) {
      e->SetActive(true);
      e->Show(emojiNames);
    }
  }
  // The engine's pitch rises with the run speed, up to three times the minimum.
  if (auto* e = Base::EngineSoundOf(engineSound.Get()))
    e->SetSpeedRatio(minSpeed > 0 ? (runSpeed - minSpeed) / (2 * minSpeed) : 0);
}

void Car::OnGroundEnter() {
  if (groundCount++ > 0) return;
  needShowEmoji = false;
  PlayEngineSound();
  Services::PlayGroup("IMPACT");
  Hill::Landing landing{flyVelY, LevelPressing(), isInBoostZone, isInDragZone};
  runSpeed = Hill::RunSpeedAfterLanding(runSpeed, minSpeed, boostSpeed, landing);
}

void Car::OnGroundExit() {
  if (groundCount <= 0) return;
  if (--groundCount > 0) return;
  StopEngineSound();
  Services::PlayGroup("SWIPE");
  needShowEmoji = true;
}

// ---- ground detector and zones ----

void CarGroundDetector::OnCreated() { groundLayer = Platform::NameToLayer("Ground"); }

void CarGroundDetector::OnTriggerEnter(Platform::Collider& other) {
  if (Car* c = car.Get(); c && other.GetGameObject()->layer == groundLayer) c->OnGroundEnter();
}

void CarGroundDetector::OnTriggerExit(Platform::Collider& other) {
  if (Car* c = car.Get(); c && other.GetGameObject()->layer == groundLayer) c->OnGroundExit();
}

namespace {
Car* CarOf(Platform::Collider& other) { return other.GetGameObject()->GetComponentInParent<Car>(); }
}  // namespace

void BoostZone::OnTriggerEnter(Platform::Collider& other) {
  if (Car* c = CarOf(other)) c->EnterBoostZone();
}

void BoostZone::OnTriggerExit(Platform::Collider& other) {
  if (Car* c = CarOf(other)) c->ExitBoostZone();
}

void DragZone::OnTriggerEnter(Platform::Collider& other) {
  if (Car* c = CarOf(other)) c->EnterDragZone();
}

void DragZone::OnTriggerExit(Platform::Collider& other) {
  if (Car* c = CarOf(other)) c->ExitDragZone();
}

// ---- clouds and camera ----

void CloudLayer::BeginLevel() {
  LevelItem::BeginLevel();
  spawnZ = 0;
}

void CloudLayer::UpdateLevel(float) {
  Car* c = car.Get();
  if (!c) return;
  const float z = c->GetPosition().z;
  auto& random = Engine::Current().GetRandom();
  while (cloudTemplate && spawnZ < z + SPAWN_OFFSET_Z) {
    const Vector3 at{random.Range(minX, maxX), random.Range(minY, maxY), spawnZ};
    GameObject* cloud = Engine::Current().Instantiate(*cloudTemplate.asset, at, Quaternion::Identity(), GetGameObject());
    const float s = random.Range(minScale, maxScale);
    cloud->localScale = {s, s, s};
    cloudNodes.push_back(cloud);
    // A gap of at least one unit, so a bad authored range cannot spawn for ever.
    spawnZ += std::max(1.0f, random.Range(minGap, maxGap));
  }
  while (!cloudNodes.empty()) {
    GameObject* oldest = cloudNodes.front().Get();
    if (oldest && oldest->GetPosition().z >= z - UNSPAWN_OFFSET_Z) break;
    if (oldest) Engine::Current().Destroy(oldest);
    cloudNodes.pop_front();
  }
}

void GameCamera::UpdateLevel(float) {
  if (Car* c = car.Get()) GetGameObject()->SetPosition(c->GetGameObject()->GetPosition());
}

// ---- level ----

void Level::OnCreated() {
  SetTemplatePath("Prefabs/CarHill");
  terrainPatches.clear();
  OneButtonLevel::OnCreated();
}

void Level::LoadData(const std::vector<std::string>& words, int numTokens) {
  // The model's reader, as `levels check` reads it: the game refuses what the tools refuse.
  LevelData::Reader r(words, data.path, numTokens);
  const Hill::LevelText l = Hill::ReadLevel(r);
  if (terrainPatchOffset <= 0 || patchCount < 1 || patchNames.empty())
    throw Platform::ContentError("CarHill.Level: needs a positive terrainPatchOffset and patchCount and patch names");
  SpawnCar();
  if (l.tutorial != "none") LoadTutorial(l.tutorial);
  targetDistance = l.targetDistance;
  curDistance = 0;
  Car* c = car.Get();
  lastCarZ = c ? c->GetPosition().z : 0;
  SpawnTerrain();
  startPatchId = 0;
}

void Level::SpawnCar() {
  if (carNames.empty()) throw Platform::ContentError("CarHill.Level: no car names");
  const int i = Engine::Current().GetRandom().Range(0, static_cast<int>(carNames.size()));
  GameObject* start = carStartPoint.Get();
  const Vector3 p = start ? start->GetPosition() : Vector3{};
  const Quaternion q = start ? start->GetRotation() : Quaternion::Identity();
  const std::string& name = carNames[static_cast<size_t>(i)];
  auto* c = dynamic_cast<Car*>(SpawnItem(name, p, q, nullptr));
  if (!c) throw Platform::ContentError("Prefabs/CarHill/" + name + ": not a CarHill.Car");
  car = c;
  if (GameCamera* cam = gameCamera.Get()) cam->SetCar(c);
  if (CloudLayer* clouds = cloudLayer.Get()) {
    clouds->SetCar(c);
    clouds->UpdateLevel(0);  // the first sky comes with the load, not with the first frame
  }
}

void Level::SpawnTerrain() {
  auto& random = Engine::Current().GetRandom();
  for (int b = 0; b < patchCount; ++b) {
    const int i = random.Range(0, static_cast<int>(patchNames.size()));
    GameObject* patch = SpawnObject(patchNames[static_cast<size_t>(i)], {0, 0, terrainPatchOffset * static_cast<float>(b)},
                                    Quaternion::Identity(), terrainRoot.Get());
    patch->name = std::to_string(b);
    terrainPatches.push_back(patch);
  }
}

void Level::RecycleTerrain(float carZ) {
  // Patches are moved, never made again: their mesh colliders are built once, at the load.
  while (!terrainPatches.empty() && carZ - UNSPAWN_OFFSET_Z > terrainPatchOffset * static_cast<float>(startPatchId)) {
    std::rotate(terrainPatches.begin(), terrainPatches.begin() + 1, terrainPatches.end());
    ++startPatchId;
    if (GameObject* moved = terrainPatches.back().Get())
      moved->SetPosition({0, 0, terrainPatchOffset * static_cast<float>(startPatchId + patchCount - 1)});
  }
}

void Level::BeginLevel(bool isRefresh) {
  state = State::RUN;
  isPressing = false;
  OneButtonLevel::BeginLevel(isRefresh);
  ambienceSound.Play("AMBIENCE_CITY", 0.5f);
  justTouch = false;
  if (game) game->SetProgress(0);
}

void Level::EndLevel(bool isRefresh) {
  OneButtonLevel::EndLevel(isRefresh);
  ambienceSound.Stop();
}

void Level::UpdateLevel(float dt) {
  OneButtonLevel::UpdateLevel(dt);
  if (state == State::WAIT_WIN) {
    waitTimer += dt;
    if (waitTimer >= WAIT_WIN_TIME) {
      waitTimer = -1e9f;  // reported once
      SetWin();
    }
    return;
  }
  Car* c = car.Get();
  if (!c) return;
  const Vector3 p = c->GetPosition();
  curDistance += Hill::EvaluateCurve(distanceScaleCurve, p.y) * (p.z - lastCarZ);
  lastCarZ = p.z;
  if (game) game->SetProgress(std::min(targetDistance > 0 ? curDistance / targetDistance : 1.0f, 1.0f));
  RecycleTerrain(p.z);
  if (curDistance > targetDistance) {
    state = State::WAIT_WIN;
    if (GameCamera* cam = gameCamera.Get()) cam->SetCar(nullptr);
    waitTimer = 0;
  }
}

Platform::Camera* Level::ViewCamera() const {
  GameCamera* c = gameCamera.Get();
  return c ? c->viewCamera.Get() : nullptr;
}

void Level::CreateCarEmoji(Car& c) {
  if (!emojiTemplate || !game) return;
  GameObject* e = game->AddHUDAttachmentObject(*emojiTemplate.asset);
  if (!e) return;
  c.emoji = e;
  if (auto* bubble = e->GetComponent<Emoji>()) {
    bubble->SetFollowTarget(c.emojiRoot.Get(), ViewCamera());
    bubble->SetActive(false);  // shown with its first face
  }
}

void Level::RunTutorialCommand(const std::string& commandName, const std::vector<std::string>&, int&) {
  Car* c = car.Get();
  if (!c) return;
  if (commandName == "StopEngineSound") c->StopEngineSound();
  else if (commandName == "PlayEngineSound") c->PlayEngineSound();
}

void RegisterComponents() {
  Base::GameTypes("CarHill")
      .Add<Level>("Level")
      .Add<Car>("Car")
      .Add<CloudLayer>("CloudLayer")
      .Add<GameCamera>("GameCamera")
      .Add<CarGroundDetector>("CarGroundDetector")
      .Add<BoostZone>("BoostZone")
      .Add<DragZone>("DragZone");
  RegisterBot();
  RegisterLevelTools();
}

}  // namespace CarHill
