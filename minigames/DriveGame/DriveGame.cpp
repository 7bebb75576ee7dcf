/*
 * Runs a driving level in which the car's place on the track follows the song clock, so a note's
 * time in milliseconds doubles as a position ahead. Each frame DriveLevel lets the rhythm base
 * advance, spawns track, targets and scenery up to a fixed distance, moves the section index on
 * and settles notes still waiting for the car. Notes are judged by the car's sideways distance
 * from their lane, and OnRecordHit turns a result into score display, shake, sound and cash. Items
 * reach the level through DriveOf for distance, section and bend, and delete themselves once far
 * enough behind. BeginLevel has to load the beatmap, start the base, assign lanes and reset the
 * spawn counters before the first spawn.
 */
#include "minigames/DriveGame/DriveGame.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "audio/SoundSystem.h"
#include "core/leveldata/LevelData.h"
#include "core/shop/DataCheck.h"
#include "core/shop/ShopCatalogue.h"
#include "minigames/DriveGame/Bot.h"
#include "minigames/DriveGame/Check.h"
#include "platform/engine/ShaderGlobals.h"
#include "ui/shop/ShopView.h"

namespace DriveGame {

using Platform::Engine;
using Platform::Vector2;
using Platform::Vector3;
using Music::HitResult;

namespace {
constexpr float PI = 3.14159265358979f;

// Critically damped approach of value to target (the usual game smoothing).
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed, float dt) {
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2 / smoothTime, x = omega * dt;
  float e = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target, maxChange = maxSpeed * smoothTime;
  // Limits how far away the target may seem: with maxSpeed 100 and smoothTime 0.1 the pull never
  // exceeds that of a gap of 10.
  change = std::clamp(change, -maxChange, maxChange);
  float to = current - change;
  float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * e;
  float out = to + (change + temp) * e;
  // True once the step has passed the target, whichever side it came from; snapping there and
  // zeroing the speed prevents wobble.
  if ((target - current > 0) == (out > target)) {
    out = target;
    velocity = dt > 0 ? (out - target) / dt : 0;
  }
  return out;
}

void SetColor(const std::vector<Platform::Handle<Platform::MeshRenderer>>& renderers, Platform::Color c) {
  // Handles whose renderer is gone are skipped.
  for (auto& h : renderers)
    if (Platform::MeshRenderer* r = h.Get()) r->color = c;
}
}  // namespace

// Gives null when the item has no level or its level is of another type, so callers test the
// result before use.
DriveLevel* DriveOf(Music::LevelItem& item) { return dynamic_cast<DriveLevel*>(item.GetLevel()); }

// ---- Car ----

void Car::UpdateLevel(float dt) {
  DriveLevel* l = DriveOf(*this);
  if (!l) return;
  // Steering covers at most steerSpeed * dt per frame and stops exactly on targetX, because the
  // remaining gap is itself the unclamped step.
  if (isMoving) {
    float step = steerSpeed * dt;
    x += std::clamp(targetX - x, -step, step);
  }
  // Keeps the car on the track: a trackWidth of 9 allows x from -4.5 to 4.5, whatever target a
  // drag asked for.
  x = std::clamp(x, -l->trackWidth / 2, l->trackWidth / 2);
  // Only the copy p is bent. x stays in straight track units, which the lane checks in GetDeltaX
  // rely on.
  Vector3 p{x, 0, l->GetCurrentDistance()};
  l->ModifyCurvePosition(p);
  // The lean follows the sideways speed of the bent position. Full steering at 30 units per second
  // times 1.5 asks for 45 degrees and is cut to 25; the floor on dt avoids a division by zero.
  float wanted = std::clamp((p.x - lastX) / std::max(dt, 0.00001f) * rotateScale, -rotateMaxAmount, rotateMaxAmount);
  angle = SmoothDamp(angle, wanted, velAngle, 0.1f, 100, dt);
  lastX = p.x;
  cachedTransform->localPosition = p;
  cachedTransform->localRotation = Platform::Quaternion::Euler(0, angle, 0);
}

float Car::GetDeltaX(float tx, float timeOffset) const {
  // Credits the car with the steering it could do in timeOffset seconds: 2.5 units away with 0.05
  // s at speed 30 leaves 1.0.
  return std::max(std::fabs(x - tx) - steerSpeed * timeOffset, 0.0f);
}

void Car::SetModel(const std::string& templatePath) {
  auto& res = Engine::Current().GetResources();
  auto t = res.LoadTemplate(templatePath);
  if (!t) {
    Engine::Current().GetLog().Warning("[DriveGame] no car model \"" + templatePath + "\"");
    return;
  }
  Platform::GameObject* parent = modelRoot.Get() ? modelRoot.Get() : GetGameObject();
  Platform::GameObject* model = Engine::Current().Instantiate(*t, parent);
  // SetSkin paints this list, so the model has to be set first. A model without a ShopCar leaves
  // the earlier list in place.
  if (auto* shopCar = model->GetComponent<ShopCar>()) renderers = shopCar->renderers;
}

void Car::SetSkin(const std::string& skinPath) {
  // No skin path means the model keeps its own look.
  if (skinPath.empty()) return;
  // A skin that fails to load is only logged, so the level still starts with the car as it is.
  try {
    if (auto m = Engine::Current().GetResources().LoadAsset<CarMaterial>(skinPath)) {
      for (auto& h : renderers)
        if (Platform::MeshRenderer* r = h.Get()) {
          r->color = m->color;
          r->texture = m->texture;
        }
    } else {
      Engine::Current().GetLog().Warning("[DriveGame] no skin material \"" + skinPath + "\"");
    }
  } catch (const std::exception& e) {
    Engine::Current().GetLog().Error(std::string("[DriveGame] ") + e.what());
  }
}

// ---- Target ----

void Target::Init(Vector3 position, float direction) {
  cachedTransform->localPosition = position;
  // A direction of 1, which SpawnTargets passes, gives an x scale of -1 and so mirrors the model.
  cachedTransform->localScale = {-direction, 1, 1};
  z = position.z;
}

void Target::Hit() {
  if (Platform::Animator* a = animator.Get()) a->SetTrigger("Hit");
  if (Platform::GameObject* d = display.Get()) d->SetActive(false);
}

void Target::Miss() {
  // Walks the display's whole subtree with an explicit stack, or the target's own when there is no
  // display, tinting every mesh renderer found.
  std::vector<Platform::GameObject*> stack{display.Get() ? display.Get() : GetGameObject()};
  while (!stack.empty()) {
    Platform::GameObject* o = stack.back();
    stack.pop_back();
    if (auto* r = o->GetComponent<Platform::MeshRenderer>()) r->color = PlayFeedback::ColorOf(HitResult::Bad);
    for (auto& c : o->GetChildren()) stack.push_back(c.get());
  }
}

void Target::RecordHit(HitResult r) {
  // The base records first; the looks change afterwards, and results other than these three leave
  // the target as it was.
  RhythmObject::RecordHit(r);
  if (r == HitResult::Good || r == HitResult::Normal) Hit();
  else if (r == HitResult::Bad) Miss();
}

void Target::UpdateLevel(float) {
  DriveLevel* l = DriveOf(*this);
  if (!l || !l->NeedUnspawn(z)) return;
  // The note drops its link before the target goes, so it is not left pointing at a deleted
  // object.
  if (hitObject) hitObject->RemoveRhythmObject(this);
  hitObject = nullptr;
  Delete();
}

// ---- section colours ----

bool SectionColor::Step(int sectionIndex, float dt, bool first) {
  if (colors.empty()) return false;
  // Sections cycle through the colours: with three of them, section 4 uses index 1.
  int mode = sectionIndex % static_cast<int>(colors.size());
  // A first step jumps straight to the section's colour, so newly spawned objects do not fade in
  // from a default.
  if (first) {
    curMode = mode;
    currentColor = colors[static_cast<size_t>(mode)];
    isInColorTransition = false;
    return true;
  }
  if (mode != curMode) {
    curMode = mode;
    // Starting from the colour now shown, not from the old section's, keeps a change in the middle
    // of a fade free of jumps.
    sourceColor = currentColor;
    targetColor = colors[static_cast<size_t>(mode)];
    isInColorTransition = true;
    colorTransitionTimer = 0;
  }
  if (!isInColorTransition) return false;
  colorTransitionTimer += dt;
  // A transition time of zero or less finishes in a single step, which also avoids dividing by it.
  float f = colorTransitionTime > 0 ? std::min(colorTransitionTimer / colorTransitionTime, 1.0f) : 1.0f;
  currentColor = {sourceColor.r + (targetColor.r - sourceColor.r) * f, sourceColor.g + (targetColor.g - sourceColor.g) * f,
                  sourceColor.b + (targetColor.b - sourceColor.b) * f, sourceColor.a + (targetColor.a - sourceColor.a) * f};
  // The closing frame still returns true, so callers paint the final colour before the steps go
  // quiet.
  if (f >= 1) isInColorTransition = false;
  return true;
}

void Track::BeginLevel() {
  Music::LevelItem::BeginLevel();
  section.colors = colors;
  section.colorTransitionTime = colorTransitionTime;
  // Makes the next UpdateLevel paint the current section's colour outright instead of fading to
  // it.
  started = false;
}

void Track::UpdateLevel(float dt) {
  DriveLevel* l = DriveOf(*this);
  if (!l) return;
  if (section.Step(l->GetCurrentSectionIndex(), dt, !started)) SetColor(renderers, section.currentColor);
  started = true;
}

// ---- scenery ----

void RailObject::UpdateLevel(float) {
  // Uses the z given to Init, not the transform, so Init must have run for the distance test to
  // mean anything.
  if (DriveLevel* l = DriveOf(*this); l && l->NeedUnspawn(z)) Delete();
}

void AnimatedRailObject::Init(float atZ) {
  RailObject::Init(atZ);
  DriveLevel* l = DriveOf(*this);
  // p is the length in seconds of one animation round. A beat of 500 ms with multiplier 1 gives
  // 0.5, so a cycleLength of 1 plays at speed 2.
  float p = l ? static_cast<float>(l->beatLength / 1000.0) / std::max(beatMultiplier, 0.0001f) : 1;
  speed = p > 0 ? cycleLength / p : 1;
  offset = p > 0 ? std::fmod(atZ, p) : 0;
  if (Platform::Animator* a = animator.Get()) {
    a->speed = speed;
    a->SetFloat("Offset", offset);
  }
}

void RingRailObject::Init(float atZ) {
  AnimatedRailObject::Init(atZ);
  section.colors = colors;
  section.colorTransitionTime = colorTransitionTime;
  // Painted here with a first step, so UpdateLevel can pass false for first and only ever fade.
  if (DriveLevel* l = DriveOf(*this); l && section.Step(l->GetCurrentSectionIndex(), 0, true))
    SetColor(renderers, section.currentColor);
}

void RingRailObject::UpdateLevel(float dt) {
  RailObject::UpdateLevel(dt);
  DriveLevel* l = DriveOf(*this);
  if (!l) return;
  if (section.Step(l->GetCurrentSectionIndex(), dt, false)) SetColor(renderers, section.currentColor);
  // Without an animator the arch pulses to the beat in code.
  if (!animator.Get()) {
    float beat = l->GetBeatNormalizedTime(beatMultiplier);
    // The scale leaps to 1.08 at the start of a beat and dies away quickly, to about 1.004 by the
    // middle.
    float s = 1 + 0.08f * std::exp(-beat * 6);
    GetGameObject()->localScale = {s, s, 1};
  }
}

void SmokeRailObject::Init(float atZ) {
  RailObject::Init(atZ);
  section.colors = colors;
  section.colorTransitionTime = colorTransitionTime;
  // Same scheme as the arch: the colour is set outright once here, and later steps fade it.
  if (DriveLevel* l = DriveOf(*this); l && section.Step(l->GetCurrentSectionIndex(), 0, true))
    for (auto& h : particles)
      if (auto* p = h.Get()) p->startColor = section.currentColor;
}

void SmokeRailObject::UpdateLevel(float dt) {
  RailObject::UpdateLevel(dt);
  DriveLevel* l = DriveOf(*this);
  if (l && section.Step(l->GetCurrentSectionIndex(), dt, false))
    for (auto& h : particles)
      if (auto* p = h.Get()) p->startColor = section.currentColor;
}

// ---- world bend ----

void CurveManager::OnCreated() { Engine::Current().Singleton<Platform::ShaderGlobals>().SetFloat(CURVE_POWER, curvePower); }

void CurveManager::OnDisable() {
  // Zeroing the multiplier is enough to undo the bend, since the power only shapes an amount that
  // is multiplied by it. A missing ShaderGlobals is tolerated here.
  if (auto* g = Engine::Current().FindSingleton<Platform::ShaderGlobals>()) g->SetVector(CURVE_MULTIPLIER, {});
}

void CurveManager::UpdateLevel(float) {
  Music::Level* l = GetLevel();
  if (!l) return;
  float sx = std::sin(2 * PI * l->GetBeatNormalizedTime(curveXFreq * beatMultiplier));
  float sy = std::sin(2 * PI * l->GetBeatNormalizedTime(curveYFreq * beatMultiplier));
  // Maps the sine from -1..1 onto min..max, so a sine of 0 gives the midpoint and 1 gives
  // curveXMax. The result is kept in curveX and curveY as well, so ModifyCameraOffset bends with
  // the same values the shader receives.
  curveX = curveXMin + (curveXMax - curveXMin) * (sx * 0.5f + 0.5f);
  curveY = curveYMin + (curveYMax - curveYMin) * (sy * 0.5f + 0.5f);
  curveMultiplier = {curveX, curveY, 0, 0};
  auto& g = Engine::Current().Singleton<Platform::ShaderGlobals>();
  g.SetFloat(CURVE_POWER, curvePower);
  g.SetVector(CURVE_MULTIPLIER, curveMultiplier);
}

void CurveManager::ModifyCameraOffset(Vector3& offset) const {
  // Points behind the camera are not bent, and pow never sees a negative base. With power 2 and
  // curveX 0.0005, a point 100 units ahead shifts by 10000 * 0.0005 = 5 units.
  float a = std::pow(std::max(offset.z, 0.0f), curvePower);
  offset.x += a * curveX;
  offset.y += a * curveY;
}

// ---- camera ----

void CameraShake::Shake(float shakeAmount, float shakeDuration) {
  // A new shake replaces a running one; strengths do not add up.
  amount = shakeAmount;
  duration = shakeDuration;
  timer = 0;
}

void CameraShake::LateUpdate(float dt) {
  Platform::GameObject* o = GetGameObject();
  // At rest the local position is reset every frame, so this object cannot carry an offset of its
  // own.
  if (timer >= duration) {
    o->localPosition = {};
    return;
  }
  timer += dt;
  // Fades linearly to zero: a Good hit starts near 1.5 * 0.15 = 0.225 units and is at half of that
  // after 0.15 of its 0.3 seconds.
  float strength = amount * scale * std::max(0.0f, 1 - timer / std::max(duration, 0.0001f));
  auto& rnd = Engine::Current().GetRandom();
  o->localPosition = {rnd.Range(-1.0f, 1.0f) * strength, rnd.Range(-1.0f, 1.0f) * strength, 0};
}

void GlowControl::OnEnable() {
  auto& g = Engine::Current().Singleton<Platform::ShaderGlobals>();
  g.SetFloat("_GlowEnabled", 1);
  // Sends the current values along with the switch, so the glow does not start with leftovers from
  // earlier use.
  LateUpdate(0);
}

void GlowControl::OnDisable() { Engine::Current().Singleton<Platform::ShaderGlobals>().SetFloat("_GlowEnabled", 0); }

void GlowControl::LateUpdate(float) {
  auto& g = Engine::Current().Singleton<Platform::ShaderGlobals>();
  // Written again on each late update, so changes to the fields show without any further call.
  g.SetFloat("_BlurAmount", BlurAmount);
  g.SetVector("_BloomColor", {BloomColor.r, BloomColor.g, BloomColor.b, BloomColor.a});
  g.SetFloat("_BloomAmount", BloomAmount);
  g.SetFloat("_Threshold", BloomThreshold);
}

void GameCamera::UpdateLevel(float) {
  if (DriveLevel* l = DriveOf(*this)) cachedTransform->localPosition.z = l->GetCurrentDistance();
}

void GameCamera::LateUpdateLevel(float) {
  // Follows in the late pass because the car steers during UpdateLevel; taken earlier, x could lag
  // a frame behind.
  if (DriveLevel* l = DriveOf(*this); l && followCar) cachedTransform->localPosition.x = l->GetCarX();
}

Vector2 GameCamera::GetScreenPos(Vector3 p) const {
  Platform::Camera* c = mainCamera.Get();
  if (!c) return {};
  Vector3 s = c->WorldToScreenPoint(p);
  return {s.x, s.y};
}

Vector3 GameCamera::GetGroundPos(Vector2 screenPos) const {
  Platform::Camera* c = mainCamera.Get();
  if (!c) return {};
  Platform::Ray r = c->ScreenPointToRay(screenPos);
  // A ray almost parallel to the ground has no usable crossing, so the camera's own position is
  // returned instead of dividing by nearly zero.
  if (std::fabs(r.direction.y) < 1e-6f) return r.origin;
  // Solves origin.y + t * direction.y = 0: from height 6 with a direction y of -0.5, t is 12.
  return r.GetPoint(-r.origin.y / r.direction.y);
}

Vector3 GameCamera::GetMainCameraPosition() const {
  Platform::Camera* c = mainCamera.Get();
  // Without a camera the rig's own position stands in, which keeps ModifyCurvePosition working.
  return c ? c->GetGameObject()->GetPosition() : cachedTransform->GetPosition();
}

void GameCamera::EnableBloom(bool b) {
  if (GlowControl* g = glowControl.Get()) g->SetEnabled(b);
}

void TrackFollower::LateUpdateLevel(float) {
  if (DriveLevel* l = DriveOf(*this)) GetGameObject()->localPosition.z = l->GetCurrentDistance();
}

// ---- level ----

void DriveLevel::OnCreated() {
  SetTemplatePath("Prefabs/Drive");
  Music::Level::OnCreated();
  // OnTouchDrag divides by this, hence the floor of 1.
  screenWidth = std::max(1.0f, Engine::Current().ScreenSize().x);
}

void DriveLevel::LoadData(const std::vector<std::string>& words, int numTokens) {
  // Token 0: the song folder this level plays, or "equipped" for the shop's choice.
  if (numTokens > 0 && words[0] != "equipped") songPath = words[0];
}

void DriveLevel::BeginLevel(bool isRefresh) {
  for (auto& d : railObjectsData)
    if (!(d.gap > 0))
      throw Platform::ContentError("DriveGame.DriveLevel.railObjectsData: scenery \"" + d.template_.path +
                                   "\" has gap " + std::to_string(d.gap) + "; gaps must be above 0");
  auto* shop = ShopCatalogue::Find();
  // A car already present, from the template or an earlier start, is kept with its model and skin.
  if (!car.Get()) {
    std::string model = "Prefabs/Shop/Cars/classic", skin;
    if (const ShopItemData* c = shop ? shop->GetShopActiveItem("car") : nullptr) {
      model = c->dataPath;
      // Skins belong to a car: the category to look in is derived from the equipped car's name.
      if (const ShopItemData* s = shop->GetShopActiveItem(Shop::SkinCategoryOf(c->name))) skin = s->dataPath;
    }
    Music::LevelItem* item = SpawnItem("Car", trackRoot.Get());
    car = dynamic_cast<Car*>(item);
    if (Car* c = car.Get()) {
      c->SetModel(model);
      c->SetSkin(skin);
    }
  }
  // Read before the song is chosen, because LoadData may set songPath and so override the shop's
  // choice.
  if (data.asset) {
    std::vector<std::string> words;
    Base::Tokenize(data.asset->text, words);
    LoadData(words, static_cast<int>(words.size()));
  }
  // A beatmap that is already set, as on a restart, is not loaded again, and its music clip is
  // left alone too.
  if (!beatmap.asset) {
    if (songPath.empty()) {
      const ShopItemData* song = shop ? shop->GetShopActiveItem("song") : nullptr;
      songPath = song ? song->dataPath : "Songs/cruise";
    }
    auto& res = Engine::Current().GetResources();
    auto text = res.LoadText(songPath + "/beatmap");
    // The beatmap is required and its absence stops the start, while missing music below only
    // earns a warning.
    if (!text) throw Platform::ContentError("no beatmap \"" + songPath + "/beatmap\"");
    beatmap = {songPath + "/beatmap", text};
    auto clip = Platform::Audio(Engine::Current()).LoadClip(res, songPath + "/music");
    if (!clip) Engine::Current().GetLog().Warning("[DriveGame] no music in \"" + songPath + "\": the song runs on game time");
    musicClip = {songPath + "/music", clip};
  }
  Music::Level::BeginLevel(isRefresh);
  if (SoundSystem* ss = SoundSystem::Instance()) ss->StopMusic();
  // Runs after the base has begun, since it writes a lane into each entry of hitObjects, and
  // before SpawnTargets, which reads those lanes.
  AssignLanes();
  if (Car* c = car.Get()) c->laneWidth = laneWidth;
  numRailObjectTypes = static_cast<int>(railObjectsData.size());
  railObjectNextIndices.assign(railObjectsData.size(), 0);
  curSectionIndex = 0;
  // Track and scenery begin 60 units behind the car, so the ground already reaches past it on the
  // first frame.
  startZ = startTrackZ = GetCurrentDistance() - UNSPAWN_DISTANCE;
  trackSegments.clear();
  numTrackSegments = 0;
  spawnHitObjectId = 0;
  badHitObjectQueue.clear();
  SpawnTrack();
  SpawnTargets();
  SpawnRailObjects();
  songFinished = false;
  // Built once and reused on later starts; Reset below clears it for the new run.
  if (!feedback.Get()) {
    Platform::GameObject* o = Engine::Current().CreateGameObject("Feedback", GetGameObject());
    auto* f = o->AddComponent<PlayFeedback>();
    f->Build();
    feedback = f;
  }
  feedback->Reset();
}

std::string DriveLevel::BestScoreKey(const std::string& song) {
  // Only the last path part counts. Without a slash find_last_of gives npos, and adding 1 wraps to
  // 0, which keeps the whole name.
  std::string name = song.substr(song.find_last_of('/') + 1);
  std::string key = "BEST_SCORE_";
  // The unsigned char casts are needed because isalnum and toupper are undefined for negative char
  // values. A name such as night-drive ends up as NIGHT_DRIVE.
  for (char c : name) key += std::isalnum(static_cast<unsigned char>(c)) ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : '_';
  return key;
}

int DriveLevel::GetBestScore(const std::string& song) { return std::max(0, Engine::Current().Prefs().GetInt(BestScoreKey(song), 0)); }

void DriveLevel::FinishSong() {
  songFinished = true;
  // With a beatmap set directly songPath can be empty; the folder is then cut from the beatmap's
  // path, so Songs/cruise/beatmap gives Songs/cruise.
  const std::string song = songPath.empty() ? beatmap.path.substr(0, beatmap.path.find_last_of('/')) : songPath;
  int best = GetBestScore(song);
  // A tie is not a new best, and neither is a score of 0, because the stored best is never below
  // 0.
  isBestScore = score > best;
  if (isBestScore) {
    Engine::Current().Prefs().SetInt(BestScoreKey(song), score);
    best = score;
  }
  if (PlayFeedback* f = feedback.Get()) f->ShowResult({score, RankName(GetRank()), GetAccuracy(), best, isBestScore});
}

void DriveLevel::AssignLanes() {
  auto& rnd = Engine::Current().GetRandom();
  int last = 0;
  for (size_t i = 0; i < hitObjects.size(); ++i) {
    int lane = 0;
    // Notes alternate between the middle and a random side, starting in the middle, so two in a
    // row are always one lane apart. At laneWidth 2.5 and steerSpeed 30 that move takes about
    // 0.083 seconds.
    if (i > 0 && last == 0) lane = rnd.Range(0, 2) == 0 ? -1 : 1;
    hitObjects[i]->Data = lane;
    last = lane;
  }
}

int DriveLevel::LaneOf(const Music::HitObject& hit) {
  // The pointer form of any_cast gives null instead of throwing when Data holds no int; such a
  // note counts as the middle lane.
  const int* lane = std::any_cast<int>(&hit.Data);
  return lane ? *lane : 0;
}

void DriveLevel::UpdateLevel(float dt) {
  Music::Level::UpdateLevel(dt);
  if (isPausing) return;
  SpawnTrack();
  SpawnTargets();
  SpawnRailObjects();
  // With 16 beats per section, beat 40 raises the index to 2, while beat 16 exactly is still
  // section 0. The test for a positive count also keeps the loop from running forever.
  if (sectionBeatCount > 0) {
    double b = GetBeatCount();
    while (b - static_cast<double>(curSectionIndex) * sectionBeatCount > sectionBeatCount) ++curSectionIndex;
  }
  ProcessBadQueue();
  // Waits for the queue to empty, so late notes still reach the final score; songFinished makes
  // this happen once per run.
  if (hasEnded && !songFinished && badHitObjectQueue.empty()) FinishSong();
}

void DriveLevel::EndLevel(bool isRefresh) {
  Music::Level::EndLevel(isRefresh);
  if (auto* s = Services::Get<Services::ISound>()) s->PlayMusic("MUSIC");
}

void DriveLevel::SpawnTrack() {
  float d = GetCurrentDistance();
  // Drops segments from the back of the road and moves startTrackZ up by one length each time, so
  // the positions computed below stay in step with the list.
  while (!trackSegments.empty() && startTrackZ < d - UNSPAWN_DISTANCE) {
    if (Track* t = trackSegments.front().Get()) t->Delete();
    trackSegments.erase(trackSegments.begin());
    --numTrackSegments;
    startTrackZ += trackLength;
  }
  if (!trackSegmentTemplate.asset) return;
  // Tops the road up to a fixed count. The defaults, 28 segments of 10, give 280 units: 60 behind
  // the car and 220 ahead.
  while (numTrackSegments < totalTrackSegments) {
    Vector3 at{0, 0, startTrackZ + trackLength * static_cast<float>(numTrackSegments)};
    Platform::GameObject* o = SpawnObject(*trackSegmentTemplate.asset, at, {}, trackRoot.Get());
    auto* t = o->GetComponent<Track>();
    if (!t) throw Platform::ContentError("track segment template \"" + trackSegmentTemplate.path + "\" has no DriveGame.Track");
    AddItem(t);
    trackSegments.push_back(t);
    ++numTrackSegments;
  }
}

void DriveLevel::SpawnTargets() {
  if (!targetTemplate.asset) return;
  float d = GetCurrentDistance();
  while (spawnHitObjectId < numHitObjects) {
    Music::HitObject& hit = *hitObjects[static_cast<size_t>(spawnHitObjectId)];
    // The car covers runSpeed units per second from z 0, so a note at 4000 ms sits at z 120 and is
    // reached just on time.
    float z = hit.Time / 1000.0f * runSpeed;
    // Stopping at the first note too far ahead relies on hitObjects being in time order.
    if (z >= d + SPAWN_DISTANCE) break;
    Platform::GameObject* o = SpawnObject(*targetTemplate.asset, trackRoot.Get());
    auto* t = o->GetComponent<Target>();
    if (!t) throw Platform::ContentError("target template \"" + targetTemplate.path + "\" has no DriveGame.Target");
    AddItem(t);
    t->Init({laneWidth * static_cast<float>(LaneOf(hit)), 0, z}, 1);
    // Linked both ways: the note finds its target when judged, and the target unlinks itself when
    // it leaves.
    t->hitObject = &hit;
    hit.AddRhythmObject(t);
    ++spawnHitObjectId;
  }
}

void DriveLevel::SpawnRailObjects() {
  float d = GetCurrentDistance();
  for (size_t i = 0; i < railObjectsData.size(); ++i) {
    const RailObjectData& r = railObjectsData[i];
    if (!r.template_.asset || !(r.gap > 0)) continue;
    int& n = railObjectNextIndices[i];
    // Bounded per frame: a long stall catches up over a few frames instead of all at once.
    for (int spawned = 0; spawned < MAX_SPAWNS_PER_FRAME; ++spawned) {
      // Computed from the index instead of summed up, so rounding errors do not build up over a
      // long song. From startZ -60 with gap 10 and no offset, index 3 lands at -30.
      float z = startZ + r.startOffset + r.gap * static_cast<float>(n);
      if (z >= d + SPAWN_DISTANCE) break;
      Platform::GameObject* o = SpawnObject(*r.template_.asset, {0, 0, z}, {}, trackRoot.Get());
      // Advanced before the component check, so plain scenery uses up its place as well.
      ++n;
      auto* ro = o->GetComponent<RailObject>();
      if (!ro) continue;  // plain scenery without a rail component stays where it was put
      // Added to the level before Init, because the Init overrides ask DriveOf for the beat length
      // and section.
      AddItem(ro);
      ro->Init(z);
    }
  }
}

void DriveLevel::ProcessHitObject(Music::HitObject& hit, int32_t timeOffset) {
  Car* c = car.Get();
  // timeOffset is in milliseconds. From the middle, a side lane 2.5 away with 50 ms leaves 1.0, a
  // Normal; with 70 ms it leaves 0.4, a Good. Without a car the distance is huge, so the note goes
  // to the queue.
  float delta = c ? c->GetDeltaX(laneWidth * static_cast<float>(LaneOf(hit)), timeOffset / 1000.0f) : 1e9f;
  if (delta < GOOD_OFFSET) Judge(hit, HitResult::Good);
  else if (delta < NORMAL_OFFSET) Judge(hit, HitResult::Normal);
  else badHitObjectQueue.push_back(&hit);
}

void DriveLevel::ProcessBadQueue() {
  Car* c = car.Get();
  std::vector<Music::HitObject*> queue;
  // Works on a swapped-out copy, so notes that must wait can be pushed back into the member while
  // the loop runs.
  queue.swap(badHitObjectQueue);
  for (Music::HitObject* hit : queue) {
    // Lateness is tested first, so reaching the lane after the limit no longer helps. With the
    // defaults, 7.5 units at speed 30 is 0.25 seconds. A queued note can become Normal at best,
    // never Good.
    if (runSpeed * (currentTrackTime - hit->Time / 1000.0) > BAD_CHECK_DISTANCE) Judge(*hit, HitResult::Bad);
    else if (c && c->GetDeltaX(laneWidth * static_cast<float>(LaneOf(*hit)), 0) < NORMAL_OFFSET) Judge(*hit, HitResult::Normal);
    else badHitObjectQueue.push_back(hit);
  }
}

void DriveLevel::Judge(Music::HitObject& hit, HitResult result) {
  // The rhythm base unlinks the note's objects while it records: the target is taken first.
  judgedTarget = hit.FindRhythmObject<Target>();
  RecordHit(hit, result);
  // Cleared so that a result recorded outside Judge cannot pay cash for an earlier target.
  judgedTarget = {};
}

void DriveLevel::OnRecordHit(Music::HitObject&, HitResult result) {
  if (PlayFeedback* f = feedback.Get()) {
    f->SetScore(score, combo);
    f->Pop(result);
  }
  // Other results get a sound only: no haptics, shake or cash.
  if (result != HitResult::Good && result != HitResult::Normal) {
    PlaySFX("miss");
    return;
  }
  bool good = result == HitResult::Good;
  Services::Haptic(good ? Services::UIFeedbackType::ImpactMedium : Services::UIFeedbackType::ImpactLight);
  if (CameraShake* s = cameraShake.Get())
    s->Shake(good ? SHAKE_GOOD_AMOUNT : SHAKE_NORMAL_AMOUNT, good ? SHAKE_GOOD_DURATION : SHAKE_NORMAL_DURATION);
  PlaySFX(good ? "hit" : "hit_normal");
  if (Target* t = judgedTarget.Get()) AddCash(*t);
}

void DriveLevel::OnTouchDown(Vector2 screenPos, float dt) {
  Music::Level::OnTouchDown(screenPos, dt);
  lastScreenPos = screenPos;
  // Drags are measured from this pair, so the car does not jump to the finger on touch.
  lastX = GetCarX();
}

void DriveLevel::OnTouchUp(Vector2, float) {
  // The car stops where it is, even if it had not yet reached the dragged target.
  if (Car* c = car.Get()) c->StopMove();
}

void DriveLevel::OnTouchDrag(Vector2 screenPos, float) {
  // A drag across the full screen asks for 20 units, so on a width of 720 one lane of 2.5 takes 90
  // pixels.
  if (Car* c = car.Get()) c->Move(lastX + (screenPos.x - lastScreenPos.x) / screenWidth * TOUCH_SENSITIVITY);
}

float DriveLevel::GetCarX() const { return car.Get() ? car->GetX() : 0; }

void DriveLevel::ModifyCurvePosition(Vector3& position) const {
  CurveManager* cm = curveManager.Get();
  GameCamera* cam = gameCamera.Get();
  // Without a curve manager or camera the position is left straight.
  if (!cm || !cam) return;
  Vector3 c = cam->GetMainCameraPosition();
  // The bend depends on the distance from the camera, so the point is made camera-relative,
  // shifted and put back.
  Vector3 offset = position - c;
  cm->ModifyCameraOffset(offset);
  position = c + offset;
}

void DriveLevel::AddCash(Target& target) {
  if (!game) return;
  // Without a camera the cash is still paid, but shown from screen position 0, 0.
  Vector2 at = gameCamera.Get() ? gameCamera->GetScreenPos(target.GetGameObject()->GetPosition()) : Vector2{};
  game->AddCash(at);
}

std::vector<Target*> DriveLevel::LiveTargets() const {
  std::vector<Target*> out;
  for (auto& h : levelItems)
    if (auto* t = dynamic_cast<Target*>(h.Get()); t && !t->IsDeleted()) out.push_back(t);
  // Sorted by z, so targets already passed but not yet removed come first.
  std::sort(out.begin(), out.end(), [](Target* a, Target* b) { return a->z < b->z; });
  return out;
}

void RegisterComponents() {
  auto& r = Platform::TypeRegistry::Global();
  // The base's types are registered before those of this level, which build on them.
  Music::RegisterComponents();
  r.Register<DriveLevel>("DriveGame.DriveLevel");
  r.Register<Car>("DriveGame.Car");
  r.Register<Target>("DriveGame.Target");
  r.Register<Track>("DriveGame.Track");
  r.Register<RailObject>("DriveGame.RailObject");
  r.Register<AnimatedRailObject>("DriveGame.AnimatedRailObject");
  r.Register<RingRailObject>("DriveGame.RingRailObject");
  r.Register<SmokeRailObject>("DriveGame.SmokeRailObject");
  r.Register<CurveManager>("DriveGame.CurveManager");
  r.Register<CameraShake>("DriveGame.CameraShake");
  r.Register<GlowControl>("DriveGame.GlowControl");
  r.Register<GameCamera>("DriveGame.GameCamera");
  r.Register<TrackFollower>("DriveGame.TrackFollower");
  r.Register<PlayFeedback>("DriveGame.PlayFeedback");
  RegisterLevelTools();
  RegisterBot();
}

}  // namespace DriveGame
