/*
 * Loads a beatmap, schedules its music and turns clock readings into one track time that drives
 * the rest. BeginLevel fills the tempo points, notes and events, resets the cursors and counters,
 * then starts the music. Each UpdateLevel derives currentTrackTime, moves three cursors forward
 * through the time-ordered lists, hands over what has come due through the virtual hooks, and
 * handles touch last. The concrete level answers with RecordHit, which updates score and combo.
 * Pause and Unpause keep the audio clock and the track time in step by accounting for the time
 * spent paused.
 */
#include "minigames/Music/Music.h"

#include <algorithm>
#include <cmath>

#include "audio/SoundSystem.h"
#include "platform/engine/Layers.h"

namespace {
const int UI_LAYER = Platform::NameToLayer("UI");
}

namespace Music {

using Platform::Engine;

// ---- HitObject ----

void HitObject::Hit(int32_t time, int32_t pointerId) {
  if (HasHit) return;
  HitTime = time;
  HasHit = true;
  HitPointerId = pointerId;
}

// Notes hold handles rather than pointers, and a handle may later resolve to null, so readers of
// the list test Get() first.
void HitObject::AddRhythmObject(RhythmObject* o) {
  if (o) rhythmObjects.push_back(Platform::Handle<RhythmObject>(o));
}

// Also drops handles that no longer resolve; calling it with null removes just those.
void HitObject::RemoveRhythmObject(RhythmObject* o) {
  std::erase_if(rhythmObjects, [o](const Platform::Handle<RhythmObject>& h) { return h.Get() == o || !h.Get(); });
}

// A list that holds only dead handles counts as having no object.
bool HitObject::HasRhythmObject() const {
  return std::any_of(rhythmObjects.begin(), rhythmObjects.end(), [](auto& h) { return h.Get() != nullptr; });
}

void LevelBeatItem::LateUpdateLevel(float) {
  Level* l = GetLevel();
  if (Platform::Animator* a = animator.Get(); a && l) a->SetFloat("PlaybackTime", l->GetBeatNormalizedTime(beatMultiplier));
}

// ---- clocks ----

double Level::DspNow() const { return Platform::Audio(Engine::Current()).DspTime(); }
double Level::RealNow() const { return Engine::Current().GetTime().unscaledTime; }
double Level::GameNow() const { return Engine::Current().GetTime().time; }

// Seconds since the music's start on the audio clock, negative until the scheduled start. A pause
// in progress is not subtracted yet, because Unpause adds it to pauseTotalTime.
double Level::GetAudioTime() const { return DspNow() - trackStartTime - pauseTotalTime; }

// The total must equal the sum of the sample ring, so both are reset together; clearing one alone
// would skew every later mean.
void Level::ClearDrift() {
  std::fill(std::begin(audioDeltaOffsets), std::end(audioDeltaOffsets), 0.0);
  audioDeltaOffsetTotal = 0;
  audioDeltaOffsetIndex = 0;
}

// ---- lifecycle ----

void Level::OnCreated() {
  Base::LevelGeneric<Level, LevelItem>::OnCreated();
  auto& audio = Platform::Audio(Engine::Current());
  int rate = audio.Device().SampleRate();
  // Length of one device buffer in seconds: 512 frames at 48000 Hz give about 0.0107. A rate of 0
  // yields no delay instead of a division by zero.
  bufferDelay = rate > 0 ? static_cast<double>(audio.Device().BufferFrames()) / rate : 0;
  ClearDrift();
  events.clear();
  hitObjects.clear();
  beats.clear();
}

void Level::ReadBeatmap(const Platform::TextAsset& text) {
  Beatmap m = ParseBeatmap(text.text, text.file.empty() ? text.path : text.file, eventStartOffsets, eventStartAbsoluteOffsets);
  // Parsing and checking both finish before any member changes, so a rejected beatmap throws with
  // the previous lists intact. A length of -1 tells the check that there is no clip.
  CheckBeatmap(m, {musicClip.asset ? musicClip.asset->Length() * 1000.0 : -1.0, EventKindCount()});
  leadInTime = m.leadInTime;
  beats = std::move(m.beats);
  hitObjects.clear();
  for (auto& h : m.hits) {
    auto hit = CreateHitObject();
    hit->level = this;
    hit->Time = h.Time;
    // Id must equal the position in hitObjects, since GetNextHitObject uses it as an index.
    hit->Id = static_cast<int32_t>(hitObjects.size());
    hitObjects.push_back(std::move(hit));
  }
  events.clear();
  for (auto& e : m.events) {
    EventData d;
    d.Time = e.Time;
    d.Index = e.Index;
    d.Parameters = e.Parameters;
    // Notes are built before events because events point at them. Each note is owned by a
    // unique_ptr, so its address stays the same when the vector moves its elements. A LinkHit of
    // -1 becomes null.
    d.LinkHitObject = e.LinkHit >= 0 ? hitObjects[static_cast<size_t>(e.LinkHit)].get() : nullptr;
    events.push_back(std::move(d));
  }
}

void Level::BeginLevel(bool isRefresh) {
  Base::LevelGeneric<Level, LevelItem>::BeginLevel(isRefresh);
  if (!beatmap.asset) throw Platform::ContentError("the rhythm level has no beatmap");
  ReadBeatmap(*beatmap.asset);

  auto& audio = Platform::Audio(Engine::Current());
  effects.Init(audio, SFX_SOURCE_COUNT);
  soundEffectMaps.clear();
  // Items that share a name collect under one key as variants for PlaySFX; a clip that yields a
  // negative id is left out.
  for (auto& item : soundEffectItems)
    if (int id = effects.Load(item.clip.asset); id >= 0) soundEffectMaps[item.name].push_back(id);

  isDragging = false;
  hasHand = true;
  isPausing = false;
  if (!musicSource.Get() && musicClip.asset) {
    // A level without an authored source gets one of its own under it.
    Platform::GameObject* o = Engine::Current().CreateGameObject("Music", GetGameObject());
    auto* src = o->AddComponent<Platform::AudioSource>();
    src->output = Platform::MixerGroup::MUSIC;
    musicSource = src;
  }
  if (Platform::AudioSource* src = musicSource.Get()) {
    src->SetClip(musicClip.asset, musicClip.path);
    src->loop = false;
    src->output = Platform::MixerGroup::MUSIC;
  }
  hasMusic = musicClip.asset != nullptr && musicSource.Get() != nullptr;
  forceSyncTrackTime = false;
  beatIndex = 0;
  // The counts are cached here and bound the cursors in UpdateLevel, so the lists must keep their
  // size while the song runs.
  numBeats = static_cast<int32_t>(beats.size());
  // front() is valid because ParseBeatmap throws when there are no tempo points.
  beatLength = beats.front().BeatLength;
  beatStartTime = beats.front().Time;
  nextHitIndex = nextEventIndex = 0;
  numHitObjects = static_cast<int32_t>(hitObjects.size());
  numEvents = static_cast<int32_t>(events.size());
  // A song without notes ends where its lead-in ends.
  endTrackTime = numHitObjects > 0 ? hitObjects.back()->Time / 1000.0 : leadInTime / 1000.0;
  // With the last note at 90 s and a clip of 95.5 s the song ends at 95.5 s, while progress,
  // measured against endTrackTime, is already full at 90 s.
  songEndTime = hasMusic ? std::max(endTrackTime, static_cast<double>(musicClip.asset->Length())) : endTrackTime;
  hasEnded = hasFailed = isBestScore = false;
  endTime = 0;
  score = combo = numGoodScores = numNormalScores = numBadScores = numAutoPlayScores = 0;
  comboScoreMultiplier = 0.2f;
  // Needs hasMusic, musicSource and leadInTime, all settled above.
  StartMusic();
  hasStarted = true;
  EnableSleep(false);
}

void Level::EndLevel(bool isRefresh) {
  effects.StopAll();
  effects.Release();
  soundEffectMaps.clear();
  // A level ended during a pause must resume the game itself, as Unpause will not be called for
  // it.
  if (isPausing) {
    isPausing = false;
    ResumeGame();
  }
  hasStarted = false;
  EnableSleep(true);
  // Items end and touches stop reaching the level, as in every other level.
  Base::LevelGeneric<Level, LevelItem>::EndLevel(isRefresh);
}

void Level::StartMusic() {
  if (Platform::AudioSource* src = musicSource.Get()) src->volume = 1;
  SoundSystem* ss = SoundSystem::Instance();
  audioUserOffset = static_cast<float>(ss ? ss->GetAudioOffset() : 150);
  needPlayMusic = false;
  PlayMusic(leadInTime);
}

// Schedules the music after startTimeMs plus the fixed delay: 2000 ms gives d = 3 s, so track time
// starts at -3 and reaches 0 with the music. gameStartTime is on the real clock with music and on
// the game clock without; UpdateLevel must subtract it from the same clock.
void Level::PlayMusic(int32_t startTimeMs) {
  pauseTotalTime = pauseTime = 0;
  double d = startTimeMs / 1000.0 + DELAY_START_TIME;
  if (hasMusic) {
    gameStartTime = RealNow() + d;
    // One reading serves both the schedule and trackStartTime, so the two cannot differ by the
    // time between calls. Taking off bufferDelay makes GetAudioTime reach 0 one buffer before the
    // scheduled moment.
    double now = DspNow();
    if (Platform::AudioSource* src = musicSource.Get()) src->PlayScheduled(now + d);
    trackStartTime = now + d - bufferDelay;
  } else {
    gameStartTime = GameNow() + d;
  }
  ClearDrift();
  currentTrackTime = -d;
}

void Level::UpdateLevel(float dt) {
  Base::LevelGeneric<Level, LevelItem>::UpdateLevel(dt);
  // hasEnded is set further down, so endTime starts counting on the following frame. After a
  // failure the return also stops the track clock, notes and touches.
  if (hasEnded) {
    endTime += dt;
    if (hasFailed) {
      // A failed song is a lost level: the session shows the loss and offers the retry.
      if (game && game->IsRunning()) SetLose();
      return;
    }
    // The win comes once the last note is FADE_OUT_TIME behind and the music has played out.
    if (endTime >= FADE_OUT_TIME && currentTrackTime >= songEndTime) {
      if (game && game->IsRunning()) SetWin();
      EnableSleep(true);
    }
  }
  // Nothing below runs during a pause, so track time stands still and no note or event is handed
  // over.
  if (isPausing) return;

  double trackTime;
  if (hasMusic) {
    if (needPlayMusic) {
      needPlayMusic = false;
      PlayMusic(0);
    }
    double a = GetAudioTime();
    double r = RealNow() - gameStartTime;
    double delta = a - r;
    // Replaces the oldest of 60 samples in the running total, which gives the mean without summing
    // the ring each frame.
    audioDeltaOffsetTotal += delta - audioDeltaOffsets[audioDeltaOffsetIndex];
    audioDeltaOffsets[audioDeltaOffsetIndex] = delta;
    audioDeltaOffsetIndex = (audioDeltaOffsetIndex + 1) % AUDIO_DELTA_OFFSET_SAMPLE;
    double mean = audioDeltaOffsetTotal / AUDIO_DELTA_OFFSET_SAMPLE;
    if (mean > AUDIO_MAX_DELTA_OFFSET || forceSyncTrackTime) {
      forceSyncTrackTime = false;
      // Moves the start so that real time agrees with audio time: with a = 10.5 and r = 10.0 the
      // start goes back 0.5 s and r would now read 10.5. The old samples were measured against the
      // former start, so they are cleared.
      gameStartTime -= delta;
      ClearDrift();
      trackTime = a;
    } else {
      // Real time supplies the smooth advance and the mean pulls it slowly towards the audio
      // clock, which hides jitter in single audio readings.
      trackTime = r + mean;
    }
  } else {
    trackTime = GameNow() - gameStartTime;
  }
  // An offset of 150 ms turns 10.000 s into 9.850 s, so notes come due later by that amount.
  currentTrackTime = trackTime - audioUserOffset / 1000.0;
  if (game && endTrackTime > 0) game->SetProgress(static_cast<float>(std::clamp(currentTrackTime / endTrackTime, 0.0, 1.0)));

  const int32_t now = static_cast<int32_t>(std::trunc(currentTrackTime * 1000));
  while (beatIndex < numBeats && beats[static_cast<size_t>(beatIndex)].Time < now) ++beatIndex;
  // beatIndex is the first tempo point at or after now, so the running beat counts from the point
  // before it; the max keeps the first point in use during the lead-in.
  if (beatIndex < numBeats) {
    beatLength = BeatLengthAgainst(beats, static_cast<size_t>(beatIndex), now);
    beatStartTime = beats[static_cast<size_t>(std::max(0, beatIndex - 1))].Time;
  } else if (numBeats > 0) {
    beatLength = beats.back().BeatLength;
    beatStartTime = beats.back().Time;
  }

  // A loop, so a long frame hands over every note it passed, in order. The offset tells how late:
  // a note at 1000 ms seen at 1016 ms gets 16. The cursor moves first, so a note is handed over
  // once.
  while (nextHitIndex < numHitObjects && now >= hitObjects[static_cast<size_t>(nextHitIndex)]->Time) {
    HitObject& h = *hitObjects[static_cast<size_t>(nextHitIndex)];
    ++nextHitIndex;
    ProcessHitObject(h, now - h.Time);
  }
  // Every note handed over (or none at all, once the lead-in has passed): the song ends.
  if (nextHitIndex >= numHitObjects && (numHitObjects > 0 || now >= leadInTime)) hasEnded = true;
  // Runs after the notes, so an event due in the same frame as its linked note finds that note
  // already processed.
  while (nextEventIndex < numEvents && now >= events[static_cast<size_t>(nextEventIndex)].Time) {
    EventData& e = events[static_cast<size_t>(nextEventIndex)];
    ++nextEventIndex;
    ProcessEvent(e, now - e.Time);
  }
  // Comes last so that touch hooks see this frame's track time and notes.
  ProcessTouch(dt);
}

// Follows touch 0 only. isDragging is set by a press outside the UI, so a press that began on the
// UI sends no drag or release to the level.
void Level::ProcessTouch(float dt) {
  auto& input = Engine::Current().GetInput();
  if (input.TouchCount() == 0) return;
  const Platform::Touch& t = input.GetTouch(0);
  using Platform::TouchPhase;
  switch (t.phase) {
    case TouchPhase::BEGAN:
      if (IsOverUI(t.position)) return;
      isDragging = true;
      OnTouchDown(t.position, dt);
      break;
    case TouchPhase::ENDED:
    case TouchPhase::CANCELED:
      if (isDragging) {
        isDragging = false;
        OnTouchUp(t.position, dt);
      }
      break;
    case TouchPhase::MOVED:
    case TouchPhase::STATIONARY:
      if (!isDragging) return;
      // Sliding onto the UI counts as a release there; with isDragging cleared, the real release
      // is not reported a second time.
      if (IsOverUI(t.position)) {
        isDragging = false;
        OnTouchUp(t.position, dt);
      } else {
        OnTouchDrag(t.position, dt);
      }
      break;
  }
}

bool Level::IsOverUI(Platform::Vector2 screenPos) {
  Platform::PointerEventData e;
  e.position = screenPos;
  std::vector<Platform::RaycastResult> hits;
  Engine::Current().Events().RaycastAll(e, hits);
  for (auto& r : hits)
    if (Platform::GameObject* o = r.gameObject.Get(); o && o->layer == UI_LAYER) return true;
  return false;
}

void Level::Pause(bool force) {
  // A second pause is ignored, which keeps the first pauseTime from being overwritten.
  if (isPausing || (hasEnded && !force)) return;
  PauseGame();
  EnableSleep(true);
  isPausing = true;
  if (hasMusic && !needPlayMusic) {
    Platform::AudioSource* src = musicSource.Get();
    if (GetAudioTime() > 0) {
      if (src) src->Pause();
      pauseTime = DspNow();
    } else {
      // Not started yet: it is scheduled afresh on resume, with the fixed delay only.
      if (src) src->Stop();
      needPlayMusic = true;
    }
  }
}

void Level::Unpause() {
  if (!isPausing) return;
  ResumeGame();
  EnableSleep(false);
  isPausing = false;
  if (hasMusic && !needPlayMusic) {
    // Paused at 20 s and resumed at 27 s on the audio clock adds 7 s, so GetAudioTime continues
    // from where it stopped.
    pauseTotalTime += DspNow() - pauseTime;
    if (Platform::AudioSource* src = musicSource.Get()) src->UnPause();
  }
  SoundSystem* ss = SoundSystem::Instance();
  // Read again so that an offset changed during the pause takes effect.
  audioUserOffset = static_cast<float>(ss ? ss->GetAudioOffset() : 150);
  // Real time ran on during the pause, so the next update takes the audio time directly instead of
  // averaging that gap in.
  forceSyncTrackTime = true;
}

void Level::OnApplicationFocus(bool focused) {
  if (!focused) {
    if (hasStarted && !hasEnded && !isPausing) Pause();
  } else {
    forceSyncTrackTime = true;
    if (isPausing) Unpause();
  }
}

void Level::PlaySFX(const std::string& name) {
  if (name.empty()) return;
  auto it = soundEffectMaps.find(name);
  if (it == soundEffectMaps.end() || it->second.empty()) return;
  int n = static_cast<int>(it->second.size());
  int pick = n > 1 ? Engine::Current().GetRandom().Range(0, n) : 0;
  SoundSystem* ss = SoundSystem::Instance();
  // Switched-off effects play at volume 0; without a sound system they play at full volume.
  float volume = ss ? (ss->IsSFXEnable() ? ss->GetSFXVolume() : 0.0f) : 1.0f;
  effects.Play(it->second[static_cast<size_t>(pick)], volume);
}

// ---- scoring ----

void Level::RecordHit(HitObject& hit, HitResult result) {
  // Objects already hit or done keep their result. Each one is told the result while it can still
  // reach its note, and is detached afterwards.
  for (auto& h : hit.GetRhythmObjects())
    if (RhythmObject* o = h.Get()) {
      if (!o->hasHit && !o->isDone) o->RecordHit(result);
      o->hitObject = nullptr;
    }
  hit.ClearRhythmObjects();
  switch (result) {
    case HitResult::Bad:
      ++numBadScores;
      combo = 0;
      break;
    // Breaks the combo like Bad but is not counted, so it leaves accuracy and rank unchanged.
    case HitResult::None:
      combo = 0;
      break;
    case HitResult::Good:
    case HitResult::Normal: {
      int base = result == HitResult::Good ? GOOD_SCORE : NORMAL_SCORE;
      (result == HitResult::Good ? numGoodScores : numNormalScores) += 1;
      // Counted in 64 bits and held at MAX_SCORE: a long streak never wraps to a negative score.
      double bonus = std::floor(static_cast<double>(comboScoreMultiplier) * base * std::max(combo - 1, 0));
      // With multiplier 0.2, base 300 and combo 5 the bonus is floor(0.2 * 300 * 4) = 240, so the
      // hit adds 540. Combo rises afterwards, so the first two hits of a streak earn no bonus.
      int64_t total = static_cast<int64_t>(score) + base + static_cast<int64_t>(std::min(bonus, 1e15));
      score = static_cast<int32_t>(std::min<int64_t>(total, MAX_SCORE));
      if (combo < MAX_SCORE) ++combo;
      break;
    }
  }
  // Called after the totals change, so the hook reads the new score and combo.
  OnRecordHit(hit, result);
}

HitObject* Level::GetNextHitObject(const HitObject& hit) const {
  size_t next = static_cast<size_t>(hit.Id) + 1;
  return next < hitObjects.size() ? hitObjects[next].get() : nullptr;
}

// Beats since the current tempo point: at 2.25 s, with a start of 1000 ms and 500 ms per beat,
// 2.5. Negative before the first point.
double Level::GetBeatCount() const {
  return beatLength > 0 ? (currentTrackTime * 1000 - beatStartTime) / beatLength : 0;
}

float Level::GetBeatNormalizedTime(float multiplier) const {
  double x = GetBeatCount() * multiplier;
  // floor rather than truncation keeps the phase rising before the first tempo point: -0.25 beats
  // gives 0.75.
  return static_cast<float>(x - std::floor(x));
}

// A Normal hit is worth a third of a Good one: 8 good, 1 normal and 1 bad give 2500 / 3000, about
// 0.83.
double Level::GetAccuracy() const {
  int total = numGoodScores + numNormalScores + numBadScores;
  return total == 0 ? 0 : (300.0 * numGoodScores + 100.0 * numNormalScores) / (300.0 * total);
}

// Compares ten times the good count with multiples of the total, so no rounding occurs and the
// limits are strict. Of 100 notes, 91 good without a bad one is S, with a bad one A; exactly 90
// without a bad one is also A.
Level::Rank Level::GetRank() const {
  long total = numGoodScores + numNormalScores + numBadScores;
  long good10 = 10L * numGoodScores;
  bool noBad = numBadScores == 0;
  if (total == 0) return Rank::D;
  if (numGoodScores == total) return Rank::SS;
  if (noBad && good10 > 9 * total) return Rank::S;
  if ((noBad && good10 > 8 * total) || good10 > 9 * total) return Rank::A;
  if ((noBad && good10 > 7 * total) || good10 > 8 * total) return Rank::B;
  if (good10 > 6 * total) return Rank::C;
  return Rank::D;
}

const char* Level::RankName(Rank r) {
  switch (r) {
    case Rank::SS: return "SS";
    case Rank::S: return "S";
    case Rank::A: return "A";
    case Rank::B: return "B";
    case Rank::C: return "C";
    case Rank::D: return "D";
  }
  return "D";
}

bool Level::GetScoreFacts(int& outScore, std::string& outRank, double& outAccuracy) const {
  outScore = score;
  outRank = RankName(GetRank());
  outAccuracy = GetAccuracy();
  return true;
}

void RegisterComponents() {
  Platform::TypeRegistry::Global().Register<LevelBeatItem>("Music.LevelBeatItem");
}

}  // namespace Music
