/*
 * Runs one jump from the run-up until the car is at rest. The level spawns the car and records
 * whether the finger is down; the car polls that in each fixed step and turns it into drive or
 * thrust. The trigger on the lip moves the car from RUN to FLY, the first contact after that to
 * HIT, and coming to rest to END, which wins. Forces belong to the fixed step, while the rest
 * test, wheel displays, camera and progress follow in the ordinary update.
 */
#include "minigames/CarRamp/CarRamp.h"

#include <algorithm>
#include <cmath>

#include "core/level/GameTypes.h"
#include "minigames/shared/Emoji/Emoji.h"

namespace CarRamp {

using Platform::Engine;
using Platform::ForceMode;
using Platform::GameObject;
using Platform::Quaternion;

namespace {
void PlayAll(GameObject* o, bool play) {
  if (!o) return;
  std::vector<Platform::ParticleSystem*> all;
  o->GetComponentsInChildren(all);
  for (auto* ps : all) play ? ps->Play() : ps->Stop();
}
}  // namespace

// ---- car ----

void Car::OnCreated() {
  cachedTransform = GetGameObject();
  body = cachedTransform->GetComponent<Platform::Rigidbody>();
  if (GameObject* c = centerOfMass.Get())
    if (Platform::Rigidbody* rb = body.Get()) rb->SetCenterOfMass(c->localPosition);
}

void Car::BeginLevel() {
  LevelItem::BeginLevel();
  state = State::RUN;
  hasThruster = false;
  isEngineOn = false;
  airborne = false;
  // Wheels start out as grounded, so a car settling on its wheels at the start shows no fresh
  // touchdown.
  wheelWasGrounded.assign(allWheels.size(), true);
  if (Level* l = GetLevel()) l->CreateCarEmoji(*this);
}

void Car::EndLevel() {
  LevelItem::EndLevel();
  StopEngine();
  if (Platform::AudioSource* s = boostSound.Get()) s->Stop();
  // The bubble was made through the game's HUD and not as part of the car, so it is destroyed
  // separately.
  if (GameObject* e = emoji.Get()) Engine::Current().Destroy(e);
  emoji.Reset();
}

Emoji* Car::GetEmoji() const {
  GameObject* o = emoji.Get();
  return o ? o->GetComponent<Emoji>() : nullptr;
}

Vector3 Car::GetPosition() const {
  Platform::Rigidbody* rb = body.Get();
  return rb ? rb->GetPosition() : cachedTransform->GetPosition();
}

float Car::GetForwardSpeed() const {
  Platform::Rigidbody* rb = body.Get();
  if (!rb) return 0;
  // Projects the velocity on the car's own forward axis: a level car facing +z with velocity (0,
  // 3, 4) gives 4, and so does one rolling back at that speed.
  return std::fabs(Vector3::Dot(rb->GetVelocity(), rb->GetRotation() * Vector3{0, 0, 1}));
}

void Car::SetBoostTime(float seconds) { boostTime = startBoostTime = seconds; }

void Car::SetMotor(float torque) {
  for (auto& h : motorWheels)
    if (Platform::WheelCollider* w = h.Get()) w->motorTorque = torque;
}

void Car::StartEngine() {
  isEngineOn = true;
  if (auto* e = Base::EngineSoundOf(engineSound.Get())) e->Play();
}

void Car::StopEngine() {
  isEngineOn = false;
  if (auto* e = Base::EngineSoundOf(engineSound.Get())) e->Stop();
}

// Entry effects run once, because setting the current state again returns early. HIT has none
// here; OnContact writes it directly.
void Car::SetState(State s) {
  if (s == state) return;
  state = s;
  if (s == State::END) {
    SetWin();
  } else if (s == State::FLY) {
    Services::PlayGroup("SWIPE");
    if (Platform::Rigidbody* rb = body.Get()) {
      Vector3 v = rb->GetVelocity();
      const float m = v.Magnitude();
      // Scales the whole vector, so the take-off direction is kept: (0, 18, 24) has length 30 and
      // becomes (0, 13.5, 18), length 22.5.
      if (m > MAX_JUMP_SPEED) rb->SetVelocity(v * (MAX_JUMP_SPEED / m));
    }
    // The fixed step sets motor torque only in RUN, so the last value would otherwise stay on the
    // wheels during the flight.
    SetMotor(0);
    StopEngine();
  }
}

void Car::NotifyFly() {
  if (state != State::RUN) return;
  if (Emoji* e = GetEmoji(); e && !emojiNames.empty()) {
    e->SetActive(true);
    e->Show(emojiNames);
  }
  SetState(State::FLY);
}

// Shared by body collisions and wheel touchdowns. Contacts in RUN are ordinary driving and are
// ignored; the first one in FLY is the landing, and later ones are only felt and heard as lighter
// bumps.
void Car::OnContact() {
  if (state == State::RUN) return;
  if (state == State::FLY) {
    Services::Haptic(Services::UIFeedbackType::ImpactHeavy);
    Services::PlaySound("SFX_CRASH");
    state = State::HIT;
    return;
  }
  Services::Haptic(Services::UIFeedbackType::ImpactMedium);
  Services::PlayGroup("IMPACT");
}

void Car::OnCollisionEnter(const Platform::Collision&) { OnContact(); }

// Looks for wheels that went from free to grounded since the last step. A front wheel that dips
// back while the rear ones are still on the ramp does not count, since airborne is set only after
// a FLY step with no wheel grounded. It then stays set until the next BeginLevel, so bounces after
// the landing count too. Several wheels landing in one step make one contact.
void Car::NoteWheelTouchdowns() {
  if (wheelWasGrounded.size() != allWheels.size()) wheelWasGrounded.assign(allWheels.size(), true);
  bool anyGrounded = false, touchdown = false;
  for (size_t i = 0; i < allWheels.size(); ++i) {
    Platform::WheelCollider* w = allWheels[i].Get();
    const bool grounded = w && w->IsGrounded();
    anyGrounded = anyGrounded || grounded;
    if (grounded && !wheelWasGrounded[i] && airborne) touchdown = true;
    wheelWasGrounded[i] = grounded;
  }
  if (state == State::FLY && !anyGrounded) airborne = true;
  if (touchdown) OnContact();
}

void Car::SetThrusters(bool on) {
  // Acts only on a change, so the particle effects are not restarted at each fixed step.
  if (on == hasThruster) return;
  hasThruster = on;
  for (auto& t : thrusters) PlayAll(t.Get(), on);
}

void Car::FixedUpdateLevel(float dt) {
  Level* l = GetLevel();
  Platform::Rigidbody* rb = body.Get();
  if (!l || !rb) return;
  // Comes first so that a landing found in this step already counts as HIT below: the brakes go on
  // and the thrusters stay off at once.
  NoteWheelTouchdowns();
  const bool pressed = l->IsPressing();
  if (state == State::RUN || state == State::FLY) {
    // The car keeps to the track's centre line.
    const Vector3 p = rb->GetPosition();
    rb->AddForce(Vector3{1, 0, 0} * (-p.x * straightForce), ForceMode::ACCELERATION);
    Vector3 v = rb->GetVelocity();
    // Dropping the sideways speed in each step keeps the centring pull from building up over many
    // steps and swinging the car across the line.
    rb->SetVelocity({0, v.y, v.z});
  }
  if (state == State::RUN) {
    const Vector3 w = rb->GetAngularVelocity();
    // Only rotation about x is left, so the car can pitch with the ramp but not yaw or roll. In
    // FLY the spin is left alone.
    rb->SetAngularVelocity({w.x, 0, 0});
    rb->AddForce(Vector3{0, -runDownForce, 0}, ForceMode::ACCELERATION);
    if (pressed) {
      if (!isEngineOn) StartEngine();
      rb->AddForce(rb->GetRotation() * Vector3{0, 0, runForce}, ForceMode::ACCELERATION);
      SetMotor(motorSpeed);
    } else {
      if (isEngineOn) StopEngine();
      SetMotor(0);
    }
  }
  if (state == State::HIT || state == State::END)
    for (auto& h : allWheels)
      if (Platform::WheelCollider* w = h.Get()) w->brakeTorque = HIT_BRAKE_TORQUE;
  const bool boosting = state == State::FLY && boostTime > 0 && pressed;
  if (boosting) {
    boostTime -= dt;
    // The last step can take boostTime below zero, hence the outer max; the inner one avoids
    // dividing by zero when the level grants no boost. With 1.5 s left of 2 the bar shows 0.75.
    l->UpdateThrusterAmount(std::max(boostTime / std::max(startBoostTime, 1e-6f), 0.0f));
  }
  SetThrusters(boosting);
  Platform::AudioSource* sound = boostSound.Get();
  if (hasThruster) {
    rb->AddForce(rb->GetRotation() * Vector3{0, 0, boostForce}, ForceMode::ACCELERATION);
    if (sound && !sound->IsPlaying()) sound->Play();
  } else if (sound && sound->IsPlaying()) {
    sound->Stop();
  }
}

void Car::UpdateLevel(float) {
  Platform::Rigidbody* rb = body.Get();
  if (state == State::HIT && rb) {
    const float turn = rb->GetAngularVelocity().Magnitude() * Platform::RAD2DEG;
    // Both speed and spin must be low, so a car rocking in place or sliding without turning is not
    // yet at rest. Testing only in HIT keeps a car waiting at the start from winning.
    if (rb->GetVelocity().Magnitude() < STOP_SPEED && turn < STOP_ANGULAR_SPEED) SetState(State::END);
  }
  if (auto* e = Base::EngineSoundOf(engineSound.Get())) e->SetSpeedRatio(Platform::Clamp01(GetForwardSpeed() / MAX_JUMP_SPEED));
  const size_t n = std::min(allWheels.size(), allWheelDisplays.size());
  for (size_t i = 0; i < n; ++i) {
    Platform::WheelCollider* w = allWheels[i].Get();
    GameObject* d = allWheelDisplays[i].Get();
    if (!w || !d) continue;
    Vector3 p;
    Quaternion q;
    w->GetWorldPose(p, q);
    d->SetPosition(p);
    d->SetRotation(q);
  }
}

// ---- fly detector ----

void CarFlyDetector::OnTriggerEnter(Platform::Collider& other) {
  GameObject* o = other.GetGameObject();
  if (!o || o->tag != "Player") return;
  // The collider may sit on a child of the car, so the search climbs the parents until it finds a
  // Car.
  for (GameObject* at = o; at; at = at->GetParent())
    if (Car* car = at->GetComponent<Car>()) {
      car->NotifyFly();
      return;
    }
}

// ---- camera ----

void GameCamera::OnCreated() {
  if (Platform::VirtualCamera* fly = flyCamera.Get()) flyCameraNoise = fly->GetGameObject()->GetComponent<Platform::CameraShake>();
  if (Platform::CameraShake* s = flyCameraNoise.Get()) {
    // Kept because UpdateLevel overwrites the component's frequency; working from the stored
    // values keeps the gains from piling up at each ignition.
    noiseStrength = s->strength;
    noiseFrequency = s->frequency;
  }
}

void GameCamera::SetCar(Car* c) {
  car = c;
  for (Platform::VirtualCamera* v : {runCamera.Get(), flyCamera.Get()})
    if (v) {
      v->follow = c ? c->GetGameObject() : nullptr;
      v->lookAt = c ? c->GetGameObject() : nullptr;
    }
}

void GameCamera::UpdateLevel(float) {
  Car* c = car.Get();
  if (!c) return;
  if (Platform::CameraShake* s = flyCameraNoise.Get()) {
    // Shakes while the thrusters fire, at the gains on the authored shake; still otherwise.
    const bool on = c->HasThruster();
    if (on != shaking) {
      shaking = on;
      s->frequency = on ? noiseFrequency * SHAKE_FREQUENCY : 0;
      s->decay = 0.01f;  // a steady wobble, no fade
      if (on) s->Shake(noiseStrength * SHAKE_AMPLITUDE, 1e6f);
      else s->Shake(0, 0);
    }
  }
  // The fly camera loses its high priority at the first contact, not when the car comes to rest.
  if (Platform::VirtualCamera* fly = flyCamera.Get()) fly->priority = c->state == Car::State::FLY ? HIGH_PRIORITY : LOW_PRIORITY;
}

// ---- level ----

void Level::OnCreated() {
  SetTemplatePath("Prefabs/CarRamp");
  LevelGeneric::OnCreated();
}

Game* Level::Host() const { return dynamic_cast<Game*>(game); }

Platform::Camera* Level::ViewCamera() const {
  GameCamera* c = gameCamera.Get();
  return c ? c->viewCamera.Get() : nullptr;
}

void Level::LoadData(const std::vector<std::string>& words, int numTokens) {
  // The model's reader, as `levels check` reads it: the game refuses what the tools refuse.
  LevelData::Reader r(words, data.path, numTokens);
  const Ramp::LevelText l = Ramp::ReadPlayableLevel(r);
  targetDistance = static_cast<float>(l.targetDistance);
  boostSeconds = l.boostSeconds;
  // Only a car that already exists gets the budget, and BeginLevel does not hand it over itself,
  // so the car must be spawned before the data is read.
  if (Car* c = car.Get()) c->SetBoostTime(boostSeconds);
}

Car* Level::SpawnCar() {
  if (carNames.empty()) return nullptr;
  const int i = Engine::Current().GetRandom().Range(0, static_cast<int>(carNames.size()));
  GameObject* sp = startPos.Get();
  const Vector3 p = sp ? sp->GetPosition() : Vector3{};
  const Quaternion q = sp ? sp->GetRotation() : Quaternion::Identity();
  return dynamic_cast<Car*>(SpawnItem(carNames[static_cast<size_t>(i)], p, q, nullptr));
}

void Level::BeginLevel(bool isRefresh) {
  isPressing = false;
  car = SpawnCar();
  if (GameCamera* cam = gameCamera.Get()) cam->SetCar(car.Get());
  LevelGeneric::BeginLevel(isRefresh);
  ambienceSound.Play("AMBIENCE_CITY", 0.5f);
  if (Game* g = Host()) {
    g->ShowInfo();
    g->SetDistanceInfo(0);
    g->ShowSecondaryProgress();
    g->SetSecondaryProgress(1);
  }
  curDistance = 0;
}

void Level::EndLevel(bool isRefresh) {
  LevelGeneric::EndLevel(isRefresh);
  ambienceSound.Stop();
  if (Game* g = Host()) {
    g->HideInfo();
    g->HideSecondaryProgress();
  }
}

void Level::UpdateLevel(float dt) {
  LevelGeneric::UpdateLevel(dt);
  Car* c = car.Get();
  if (!c) return;
  const int d = static_cast<int>(std::floor(c->GetPosition().z));
  // Progress only moves forward, so rolling back after the landing costs nothing. Distance is the
  // world z, not measured from startPos: at z = 87.6 with a target of 100, d is 87 and the bar
  // 0.87.
  if (d > curDistance) {
    curDistance = d;
    if (game) game->SetProgress(std::min(static_cast<float>(d) / std::max(targetDistance, 1.0f), 1.0f));
    if (Game* g = Host()) g->SetDistanceInfo(static_cast<float>(d));
  }
}

void Level::ProcessPointerDown(Platform::PointerEventData& e) {
  if (e.pointerId > 0) return;
  isPressing = true;
}

void Level::ProcessPointerUp(Platform::PointerEventData& e) {
  // Must match the test in ProcessPointerDown, or lifting a second finger would end the press of
  // the first.
  if (e.pointerId > 0) return;
  isPressing = false;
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

void Level::UpdateThrusterAmount(float amount) {
  if (Game* g = Host()) g->SetSecondaryProgress(amount);
}

// Tests nothing: the target only scales the progress bar, so a short jump wins as well.
void Level::CheckEnd() { SetWin(); }

void RegisterComponents() {
  // RegisterBot files its bot under "CarRamp.Level", so this prefix and the name "Level" must stay
  // in step with that key.
  Base::GameTypes("CarRamp")
      .Add<Level>("Level")
      .Add<Car>("Car")
      .Add<GameCamera>("GameCamera")
      .Add<CarFlyDetector>("CarFlyDetector");
  RegisterBot();
  RegisterLevelTools();
}

}  // namespace CarRamp
