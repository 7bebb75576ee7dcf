#pragma once
// The game's sound manager: one persistent object that owns the clip table, plays music through
// a two-source cross-fader, plays effects and ambience on pooled players that grow on demand,
// picks random members of named sound groups and maps the player's switches and volumes onto
// the mixer's exposed parameters in decibels. The settings persist as JSON under the
// preference "AUDIO_SETTING".
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/services/Services.h"
#include "platform/audio/AudioSource.h"

enum class SoundType : int32_t { MUSIC = 0, SFX = 1, AMBIENCE = 2 };

// Index into SoundSystem::clips.
enum class SoundIDs : int32_t {
  EMPTY = -1,
  SFX_SONIC_BRAND = 0,
  SFX_SELECT = 1,
  MUSIC = 2,
  WIN = 3,
  LOSE = 4,
  SFX_ITEM = 5,
  SFX_ITEM_2 = 6,
  SFX_BACK = 7,
  SFX_RETRY = 8,
  SFX_IMPACT = 9,
  SFX_IMPACT_2 = 10,
  SFX_IMPACT_3 = 11,
  SFX_CRASH = 12,
  SFX_TURN = 13,
  SFX_SWIPE = 14,
  SFX_SWIPE_2 = 15,
  SFX_SWIPE_3 = 16,
  SFX_SWIPE_4 = 17,
  SFX_CAR_PASS = 18,
  SFX_CAR_PASS_2 = 19,
  AMBIENCE_CITY = 20,
};
constexpr int SOUND_ID_COUNT = 21;

// The enumeration name of an id ("WIN"), "EMPTY" outside the table.
const char* SoundIdName(SoundIDs id);
// The id with that enumeration name; EMPTY for an unknown name.
SoundIDs SoundIdFromName(const std::string& name);

// The persisted settings: volumes 0..1 and the three switches.
struct AudioSetting {
  float sfxVolume = 1;
  float musicVolume = 1;
  float ambVolume = 1;
  bool musicEnabled = true;
  bool sfxEnabled = true;
  bool ambEnabled = true;
  static void Describe(Platform::Fields<AudioSetting>& f);
  // One JSON object with exactly the six keys in declaration order.
  std::string ToJson() const;
  // Reads the JSON text; false (with the reason) when it does not give a record. Keys that are
  // absent keep their current values.
  static bool FromJson(const std::string& text, AudioSetting& out, std::string& error);
};

// Two music sources: a cross-fade moves the music to the other one. Fades run on game time, so
// they stand still while the game is paused.
class AudioSourceCrossFader : public Platform::Component {
 public:
  std::vector<Platform::Handle<Platform::AudioSource>> sources;  // exactly two
  int curSourceId = 1;
  static void Describe(Platform::Fields<AudioSourceCrossFader>& f) { f("sources", &AudioSourceCrossFader::sources); }
  // Fades the current source out and the other in with the clip (looping is left to the caller);
  // returns the source that now plays the clip, or null without two sources.
  Platform::AudioSource* CrossFade(std::shared_ptr<const Platform::AudioClip> clip, float volume, float fadingTime);
  // Fades the current source out and stops it; the other source becomes current.
  void Stop(float fadingTime);
  void Update(float dt) override;
  bool IsFading() const { return fadeOut.active || fadeIn.active; }

 private:
  struct Fade {
    Platform::Handle<Platform::AudioSource> source;
    float from = 0, to = 0, duration = 0, elapsed = 0;
    bool active = false, stopAtEnd = false;
  };
  static void Begin(Fade& f, Platform::AudioSource* s, float from, float to, float duration, bool stopAtEnd);
  static void Step(Fade& f, float dt);
  Fade fadeOut, fadeIn;
};

class SoundSystem : public Platform::Component, public Services::ISound {
 public:
  static constexpr const char* MASTER_VOLUME = Platform::Mixer::MASTER_VOLUME;
  static constexpr const char* MUSIC_VOLUME = Platform::Mixer::MUSIC_VOLUME;
  static constexpr const char* SFX_VOLUME = Platform::Mixer::SFX_VOLUME;
  static constexpr const char* AMB_VOLUME = Platform::Mixer::AMB_VOLUME;
  static constexpr float MIN_MIXER_VALUE = -80;
  static constexpr const char* SETTING_KEY = "AUDIO_SETTING";

  float MUSIC_FADE_TIME = 1;                                 // seconds of a music cross-fade
  Platform::Mixer* Mixer = nullptr;                          // the engine's mixer, set when created
  Platform::Handle<AudioSourceCrossFader> MusicCrossFader;   // the two music sources
  Platform::TemplateRef SFXPlayerPreb, SFX3DPlayerPreb, AmbPlayerPreb;  // one player of each pool
  std::vector<Platform::AudioClipRef> clips;                 // indexed by SoundIDs
  std::vector<Platform::Handle<Platform::AudioSource>> sfxPool, sfx3DPool, ambPool;  // players made so far
  std::map<std::string, std::vector<SoundIDs>> soundGroups;  // "SWIPE" → its members
  AudioSetting setting;                                      // the current settings
  static void Describe(Platform::Fields<SoundSystem>& f);

  static constexpr const char* TEMPLATE = "Prefabs/Audio/SoundSystem";
  // The sound system of the running engine, created from TEMPLATE on first use when no scene
  // brought one; null without an engine or template.
  static SoundSystem* Instance();
  static bool IsDestroy() { return isDestroy; }

  // Playing; each returns the source used, or null.
  Platform::AudioSource* Play(SoundType kind, SoundIDs soundID, bool loop, float volume);
  Platform::AudioSource* PlaySFX(SoundIDs id) { return Play(SoundType::SFX, id, false, 1); }
  Platform::AudioSource* PlaySFXLoop(SoundIDs id) { return Play(SoundType::SFX, id, true, 1); }
  Platform::AudioSource* PlaySFXGroup(const std::string& name);
  Platform::AudioSource* PlayRandomSFX(SoundIDs from, SoundIDs to);
  Platform::AudioSource* PlaySFX(std::shared_ptr<const Platform::AudioClip> clip, bool loop, float volume);
  Platform::AudioSource* PlaySFX3D(SoundIDs soundID, Platform::Vector3 position);
  Platform::AudioSource* PlaySFX3DGroup(const std::string& name, Platform::Vector3 position);
  Platform::AudioSource* PlayAmbience(SoundIDs id, bool loop, float volume) { return Play(SoundType::AMBIENCE, id, loop, volume); }
  Platform::AudioSource* PlayBGM(SoundIDs id) { return Play(SoundType::MUSIC, id, true, 1); }
  Platform::AudioSource* PlayBGM(std::shared_ptr<const Platform::AudioClip> clip);
  void StopMusic();

  // Volumes and switches (levels 0..1; the mixer gets 80 × v − 80 dB).
  void OnEnableMusic(bool enable);
  void OnEnableSFX(bool enable);
  void OnEnableAmb(bool enable);
  void OnMusicVolumeChange(float value, bool settingChange);
  void OnSFXVolumeChange(float value, bool settingChange);
  void OnAmbVolumeChange(float value, bool settingChange);
  void OnSoundStatusChanged(SoundType kind, bool enable);
  void OnVolumeChanged(SoundType kind, float volume);
  void OnVolumeChangeByPercent(SoundType kind, float percent, bool forceSettingChange);
  void ReduceLoopTypeVolume();
  void ResumeLoopTypeVolume();
  void LowerBGMVolume();
  void ResumeBGMVolume();
  void OnMasterVolumeChange(float value);
  // Master silent while another application plays audio, else full.
  void CheckMasterVolume();

  bool IsMusicEnable() const { return setting.musicEnabled; }
  bool IsSFXEnable() const { return setting.sfxEnabled; }
  bool IsAmbEnable() const { return setting.ambEnabled; }
  float GetSFXVolume() const { return setting.sfxVolume; }
  static constexpr const char* AUDIO_OFFSET_KEY = "AUDIO_OFFSET";
  static constexpr int AUDIO_OFFSET_DEFAULT = 150;  // ms, until the player calibrates
  static constexpr int AUDIO_OFFSET_MAX = 400;      // ms
  // Milliseconds of output latency the rhythm levels subtract from their track time: the
  // player's calibration (preference "AUDIO_OFFSET", 0 .. AUDIO_OFFSET_MAX) or 150.
  int GetAudioOffset() const;
  // Keeps a calibrated offset in the preferences, held to 0 .. AUDIO_OFFSET_MAX ms.
  void SetAudioOffset(int ms);
  // Puts a player's node back under the sound system.
  void ReturnAudioSource(Platform::GameObject* audioTransform);
  // Writes the settings under "AUDIO_SETTING".
  void SaveSetting();
  static float processMixerValue(float v) { return 80 * v - 80; }

  // Services::ISound: ids by enumeration name ("WIN"), groups by name ("SWIPE").
  void PlaySound(const std::string& soundId) override;
  void PlayGroup(const std::string& group) override;
  void PlayMusic(const std::string& soundId) override;
  int PlayLoop(const std::string& soundId, float volume) override;
  void StopLoop(int handle) override;

  void OnCreated() override;
  void Start() override;
  void OnApplicationFocus(bool focused) override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;
  void OnDestroy() override;

 private:
  Platform::AudioSource* TakePlayer(std::vector<Platform::Handle<Platform::AudioSource>>& pool,
                                    const Platform::TemplateRef& preb, const char* name);
  const std::shared_ptr<const Platform::AudioClip>* Clip(SoundIDs id) const;
  void SetMixer(const char* param, float level);
  void LoadSetting();
  static bool isDestroy;
  std::map<int, Platform::Handle<Platform::AudioSource>> loops;
  int nextLoop = 1;
};

// Registers the sound system's component types.
void RegisterSoundComponents();
