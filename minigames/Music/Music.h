#pragma once
// The rhythm level base: plays one song scheduled on the audio clock, keeps a track clock
// derived from that clock (smoothed against real time, less the output latency), hands each
// note and timed event of the beatmap to the concrete level at its time, routes the first
// finger's touches to it, and keeps score, combo, accuracy and rank. The concrete level judges
// each note and reports it with RecordHit.
#include <algorithm>
#include <any>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/level/Level.h"
#include "minigames/Music/beatmap/Beatmap.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/EffectPlayer.h"

namespace Music {

enum class HitResult : int32_t { None = 0, Good = 1, Normal = 2, Bad = 3 };

class Level;
class RhythmObject;

class LevelItem : public Base::LevelItemGeneric<Level, LevelItem> {};

// One note to be played.
class HitObject {
 public:
  virtual ~HitObject() = default;
  Level* level = nullptr;
  int32_t Time = 0;      // ms of track time
  int32_t HitTime = 0;   // ms of the first hit
  bool HasHit = false;
  int32_t HitPointerId = 0;
  int32_t Id = 0;        // index in the level's hit list, file order
  std::string InputAction;
  std::any Data;         // what the concrete level attaches (a lane)

  virtual void SetBeatNormalizedTime(float) {}
  virtual void ProcessHit(int32_t) {}
  virtual int32_t GetEndTime() { return Time; }
  virtual bool UpdateCurrentTime(int32_t) { return HasHit; }
  virtual void Destroy() {}
  // Records the first hit only.
  void Hit(int32_t time, int32_t pointerId);
  void AddRhythmObject(RhythmObject* o);
  void RemoveRhythmObject(RhythmObject* o);
  bool HasRhythmObject() const;
  template <class T>
  bool HasRhythmObject() const {
    return FindRhythmObject<T>() != nullptr;
  }
  template <class T>
  T* FindRhythmObject() const {
    for (auto& h : rhythmObjects)
      if (auto* t = dynamic_cast<T*>(h.Get())) return t;
    return nullptr;
  }
  void ClearRhythmObjects() { rhythmObjects.clear(); }
  const std::vector<Platform::Handle<RhythmObject>>& GetRhythmObjects() const { return rhythmObjects; }

 private:
  std::vector<Platform::Handle<RhythmObject>> rhythmObjects;
};

// A level item shown for a note.
class RhythmObject : public LevelItem {
 public:
  double startOffset = 0;          // beats
  double startAbsoluteOffset = 0;  // seconds
  HitObject* hitObject = nullptr;
  bool hasHit = false, isDone = false;
  virtual void RecordHit(HitResult) { hasHit = true; }
  virtual void Done() { isDone = true; }
};

// A level item animating to the beat: the controller's float "PlaybackTime" follows the beat phase.
class LevelBeatItem : public LevelItem {
 public:
  float beatMultiplier = 1;
  Platform::Handle<Platform::Animator> animator;
  static void Describe(Platform::Fields<LevelBeatItem>& f) {
    f("beatMultiplier", &LevelBeatItem::beatMultiplier)("animator", &LevelBeatItem::animator);
  }
  void LateUpdateLevel(float dt) override;
};

class Level : public Base::LevelGeneric<Level, LevelItem> {
 public:
  static constexpr int AUDIO_DELTA_OFFSET_SAMPLE = 60;
  static constexpr double AUDIO_MAX_DELTA_OFFSET = 0.1;  // seconds
  static constexpr int SFX_SOURCE_COUNT = 3;
  static constexpr float DELAY_START_TIME = 1.0f;  // seconds
  static constexpr float FADE_OUT_TIME = 2.0f;     // seconds
  static constexpr int GOOD_SCORE = 300;
  static constexpr int NORMAL_SCORE = 100;
  // The largest score kept: the save, the result card and the HUD hold 32-bit counts.
  static constexpr int32_t MAX_SCORE = 2147483647;

  enum class Rank : int32_t { D = 0, C = 1, B = 2, A = 3, S = 4, SS = 5 };
  using DataSection = Music::DataSection;
  using BeatData = Music::BeatData;

  struct EventData {
    int32_t Time = 0;  // ms, already moved by the kind's start offsets
    int32_t Index = 0;
    HitObject* LinkHitObject = nullptr;
    std::string Parameters;
    bool operator<(const EventData& o) const { return Time < o.Time; }
  };
  struct SoundEffectItem {
    std::string name;
    Platform::AudioClipRef clip;
    static void Describe(Platform::Fields<SoundEffectItem>& f) {
      f("name", &SoundEffectItem::name)("clip", &SoundEffectItem::clip);
    }
  };

  double audioDeltaOffsets[AUDIO_DELTA_OFFSET_SAMPLE] = {};
  double audioDeltaOffsetTotal = 0;
  int32_t audioDeltaOffsetIndex = 0;
  bool isPausing = false, hasStarted = false;
  Platform::AudioClipRef musicClip;
  Platform::TextRef beatmap;
  bool isDragging = false, hasHand = false;
  std::vector<SoundEffectItem> soundEffectItems;
  std::map<std::string, std::vector<int>> soundEffectMaps;  // name → loaded effect ids
  double currentTrackTime = 0, endTrackTime = 0;
  float comboScoreMultiplier = 0.2f;
  int32_t score = 0, combo = 0, numGoodScores = 0, numNormalScores = 0, numBadScores = 0, numAutoPlayScores = 0;
  bool isBestScore = false;
  float audioUserOffset = 0;  // ms
  bool hasEnded = false;
  float endTime = 0;  // seconds since the end
  bool hasFailed = false;
  bool forceSyncTrackTime = false;
  bool hasMusic = false;
  Platform::Handle<Platform::AudioSource> musicSource;
  int32_t leadInTime = 0;
  std::vector<BeatData> beats;
  int32_t numBeats = 0;
  std::vector<double> eventStartAbsoluteOffsets, eventStartOffsets;
  std::vector<EventData> events;
  int32_t numEvents = 0, nextEventIndex = 0;
  std::vector<std::unique_ptr<HitObject>> hitObjects;
  int32_t numHitObjects = 0, nextHitIndex = 0;
  double pauseTotalTime = 0, pauseTime = 0, trackStartTime = 0;
  int32_t beatIndex = 0;
  double beatLength = 500;
  int32_t beatStartTime = 0;
  double gameStartTime = 0, bufferDelay = 0;
  bool needPlayMusic = false;
  // Seconds of track time the song lasts: the music's length, so its outro plays out after the
  // last note (the last note's time when there is no music).
  double songEndTime = 0;
  bool screenMaySleep = true;  // the desktop has no screen lock: kept for what a phone would do

  template <class C>
  static void DescribeLevel(Platform::Fields<C>& f) {
    Base::LevelGeneric<Level, LevelItem>::DescribeLevel(f);
    f("musicClip", &Level::musicClip)("beatmap", &Level::beatmap)("soundEffectItems", &Level::soundEffectItems)(
        "musicSource", &Level::musicSource)("eventStartAbsoluteOffsets", &Level::eventStartAbsoluteOffsets)(
        "eventStartOffsets", &Level::eventStartOffsets);
  }

  void OnCreated() override;
  void BeginLevel(bool isRefresh) override;
  void EndLevel(bool isRefresh) override;
  void UpdateLevel(float dt) override;
  void OnApplicationFocus(bool focused) override;

  // Hooks of the concrete level.
  virtual std::unique_ptr<HitObject> CreateHitObject() { return std::make_unique<HitObject>(); }
  virtual void ProcessHitObject(HitObject&, int32_t /*timeOffsetMs*/) {}
  virtual void ProcessEvent(EventData&, int32_t /*timeOffsetMs*/) {}
  virtual void OnTouchDown(Platform::Vector2, float) { hasHand = false; }
  virtual void OnTouchUp(Platform::Vector2, float) {}
  virtual void OnTouchDrag(Platform::Vector2, float) {}
  virtual void OnRecordHit(HitObject&, HitResult) {}

  // Reads the beatmap text into tempo points, hits and events; a beatmap that breaks the
  // songs' rules (CheckBeatmap, against the music clip's length) is a BeatmapError.
  void ReadBeatmap(const Platform::TextAsset& text);
  // How many event kinds the concrete level acts on (0 .. n - 1); other kinds are content errors.
  virtual size_t EventKindCount() const { return std::max(eventStartOffsets.size(), eventStartAbsoluteOffsets.size()); }
  void StartMusic();
  void PlayMusic(int32_t startTimeMs);
  void Pause(bool force = false);
  void Unpause();
  void EnableSleep(bool value) { screenMaySleep = value; }
  // Plays one of the loaded variants of a named effect at the effect volume.
  void PlaySFX(const std::string& name);

  void RecordHit(HitObject& hit, HitResult result);
  HitObject* GetNextHitObject(const HitObject& hit) const;
  double GetBeatLength(int32_t time) const { return Music::GetBeatLength(beats, time); }
  double GetBeatCount() const;
  float GetBeatNormalizedTime(float multiplier) const;
  double GetBPM() const { return hasEnded || beatLength <= 0 ? 0 : 60000.0 / beatLength; }
  double GetTrackTime() const { return currentTrackTime; }
  double GetAudioTime() const;
  double GetAccuracy() const;
  Rank GetRank() const;
  static const char* RankName(Rank r);
  bool IsManualPlay() const { return 2 * numAutoPlayScores < numGoodScores + numNormalScores + numBadScores; }
  int32_t GetScore() const { return score; }
  bool IsBestScore() const { return isBestScore; }
  int32_t GetNumGoodScores() const { return numGoodScores; }
  int32_t GetNumNormalScores() const { return numNormalScores; }
  int32_t GetNumBadScores() const { return numBadScores; }
  bool HasEnded() const { return hasEnded; }
  bool HasFailed() const { return hasFailed; }
  bool GetScoreFacts(int& outScore, std::string& outRank, double& outAccuracy) const override;

 protected:
  // Whether a screen point lies over a UI element (a touch there is the UI's, not the level's).
  bool IsOverUI(Platform::Vector2 screenPos);
  double DspNow() const;
  double RealNow() const;
  double GameNow() const;
  Platform::EffectPlayer effects;

 private:
  void ProcessTouch(float dt);
  void ClearDrift();
};

// Registers the rhythm base's component types.
void RegisterComponents();

}  // namespace Music
