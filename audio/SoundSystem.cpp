/*
 * Turns requests for a sound into clips running on audio sources, and the player's settings into
 * mixer levels. An id is looked up in the clip table; music then goes to the cross-fader, which
 * swaps two sources, while effects and ambience take an idle source from a pool or make one.
 * Loudness has two layers: a source's own volume, used by fades and callers, and the mixer's
 * parameters, which follow the switches and stored volumes. OnCreated registers the services and
 * fills the groups, then Start loads and applies the settings.
 */
#include "audio/SoundSystem.h"

#include <algorithm>
#include <charconv>
#include <nlohmann/json.hpp>

#include "platform/engine/Engine.h"

using Platform::AudioSource;
using Platform::Engine;

namespace {

// Indexed by the value of SoundIDs, so the order must match the enumeration from 0 to 20. The size
// is fixed by SOUND_ID_COUNT: a name left out would leave a null pointer at the end, which
// SoundIdFromName would compare with a string.
constexpr const char* ID_NAMES[SOUND_ID_COUNT] = {
    "SFX_SONIC_BRAND", "SFX_SELECT",   "MUSIC",        "WIN",          "LOSE",         "SFX_ITEM",
    "SFX_ITEM_2",      "SFX_BACK",     "SFX_RETRY",    "SFX_IMPACT",   "SFX_IMPACT_2", "SFX_IMPACT_3",
    "SFX_CRASH",       "SFX_TURN",     "SFX_SWIPE",    "SFX_SWIPE_2",  "SFX_SWIPE_3",  "SFX_SWIPE_4",
    "SFX_CAR_PASS",    "SFX_CAR_PASS_2", "AMBIENCE_CITY"};

const char* TAG = "[SoundSystem]";

}  // namespace

const char* SoundIdName(SoundIDs id) {
  int i = static_cast<int>(id);
  return i >= 0 && i < SOUND_ID_COUNT ? ID_NAMES[i] : "EMPTY";
}

// Compares exactly, case included. An unknown name becomes EMPTY, for which Clip returns null, so
// PlaySound, PlayMusic and PlayLoop then start nothing.
SoundIDs SoundIdFromName(const std::string& name) {
  for (int i = 0; i < SOUND_ID_COUNT; ++i)
    if (name == ID_NAMES[i]) return static_cast<SoundIDs>(i);
  return SoundIDs::EMPTY;
}

// ---- AudioSetting ----

void AudioSetting::Describe(Platform::Fields<AudioSetting>& f) {
  f("sfxVolume", &AudioSetting::sfxVolume)("musicVolume", &AudioSetting::musicVolume)(
      "ambVolume", &AudioSetting::ambVolume)("musicEnabled", &AudioSetting::musicEnabled)(
      "sfxEnabled", &AudioSetting::sfxEnabled)("ambEnabled", &AudioSetting::ambEnabled);
}

namespace {
// The float's shortest decimal form as a double, so 0.1f is written "0.1", not "0.10000000149011612".
double Shortest(float v) {
  char buf[32];
  // v has to stay a float here: the fewest digits that read back as the same float are "0.1",
  // while a double of the same value would need the long form.
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  double d = 0;
  std::from_chars(buf, r.ptr, d);
  return d;
}
}  // namespace

std::string AudioSetting::ToJson() const {
  nlohmann::ordered_json j;
  j["sfxVolume"] = Shortest(sfxVolume);
  j["musicVolume"] = Shortest(musicVolume);
  j["ambVolume"] = Shortest(ambVolume);
  j["musicEnabled"] = musicEnabled;
  j["sfxEnabled"] = sfxEnabled;
  j["ambEnabled"] = ambEnabled;
  return j.dump();
}

bool AudioSetting::FromJson(const std::string& text, AudioSetting& out, std::string& error) {
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded()) {
    error = "not JSON";
    return false;
  }
  if (!j.is_object()) {
    error = "expected a JSON object, found " + j.dump();
    return false;
  }
  // Works on a copy so that a failure half way leaves out as it was. With
  // {"sfxVolume":0.5,"musicEnabled":1} the volume goes into s, the flag is refused because 1 is
  // not a boolean, and out keeps both old values.
  AudioSetting s = out;
  auto number = [&](const char* key, float& v) {
    if (!j.contains(key)) return true;
    if (!j[key].is_number()) {
      error = std::string(key) + ": expected a number, found " + j[key].dump();
      return false;
    }
    v = j[key].get<float>();
    return true;
  };
  auto flag = [&](const char* key, bool& v) {
    if (!j.contains(key)) return true;
    if (!j[key].is_boolean()) {
      error = std::string(key) + ": expected true or false, found " + j[key].dump();
      return false;
    }
    v = j[key].get<bool>();
    return true;
  };
  if (!number("sfxVolume", s.sfxVolume) || !number("musicVolume", s.musicVolume) || !number("ambVolume", s.ambVolume) ||
      !flag("musicEnabled", s.musicEnabled) || !flag("sfxEnabled", s.sfxEnabled) || !flag("ambEnabled", s.ambEnabled))
    return false;
  out = s;
  return true;
}

// ---- AudioSourceCrossFader ----

void AudioSourceCrossFader::Begin(Fade& f, AudioSource* s, float from, float to, float duration, bool stopAtEnd) {
  f.source = s;
  f.from = from;
  f.to = to;
  f.duration = duration;
  f.elapsed = 0;
  f.stopAtEnd = stopAtEnd;
  f.active = true;
  Step(f, 0);  // the first step runs at once, as a routine's would
}

void AudioSourceCrossFader::Step(Fade& f, float dt) {
  if (!f.active) return;
  AudioSource* s = f.source.Get();
  if (!s) {
    f.active = false;
    return;
  }
  f.elapsed += dt;
  // A duration of 0 ends here in the first step, before the division below. The end sets f.to
  // exactly, however far the last frame overshoots. From 1 to 0 over 1 s, the volume is 0.75 after
  // 0.25 s.
  if (f.elapsed >= f.duration) {
    s->volume = f.to;
    f.active = false;
    if (f.stopAtEnd) s->Stop();
    return;
  }
  s->volume = Platform::Clamp01(Platform::Lerp(f.from, f.to, f.elapsed / f.duration));
}

AudioSource* AudioSourceCrossFader::CrossFade(std::shared_ptr<const Platform::AudioClip> clip, float volume,
                                              float fadingTime) {
  // curSourceId starts at 1, so the first song plays on sources[0] and, with no Stop between, the
  // next on sources[1].
  if (sources.size() != 2) return nullptr;
  AudioSource* current = sources[static_cast<size_t>(curSourceId)].Get();
  AudioSource* other = sources[static_cast<size_t>(1 - curSourceId)].Get();
  if (!other) return nullptr;
  other->SetClip(std::move(clip));
  other->volume = 0;
  other->Play();
  // The other source may still be fading out from the last change; its old fade would lower the
  // new clip and then stop it, so both fades are dropped before new ones begin.
  fadeOut.active = fadeIn.active = false;
  // Starts from the volume the source has now, not from 1: a song interrupted while fading in at
  // 0.4 goes down from 0.4 without a jump.
  if (current && current->IsPlaying()) Begin(fadeOut, current, current->volume, 0, fadingTime, true);
  Begin(fadeIn, other, 0, volume, fadingTime, false);
  curSourceId = 1 - curSourceId;
  return other;
}

void AudioSourceCrossFader::Stop(float fadingTime) {
  // A fade-out cut short would leave its source playing at part volume for good; it was on
  // its way to silence, so it stops now.
  if (fadeOut.active && fadeOut.stopAtEnd)
    if (AudioSource* s = fadeOut.source.Get()) s->Stop();
  fadeOut.active = fadeIn.active = false;
  if (sources.size() != 2) return;
  AudioSource* current = sources[static_cast<size_t>(curSourceId)].Get();
  if (current && current->IsPlaying()) Begin(fadeOut, current, current->volume, 0, fadingTime, true);
  // The source fading out now counts as the other one, so the next CrossFade puts its clip there
  // and cancels this fade.
  curSourceId = 1 - curSourceId;
}

void AudioSourceCrossFader::Update(float dt) {
  Step(fadeOut, dt);
  Step(fadeIn, dt);
}

// ---- SoundSystem ----

bool SoundSystem::isDestroy = false;

void SoundSystem::Describe(Platform::Fields<SoundSystem>& f) {
  f("MUSIC_FADE_TIME", &SoundSystem::MUSIC_FADE_TIME)("MusicCrossFader", &SoundSystem::MusicCrossFader)(
      "SFXPlayerPreb", &SoundSystem::SFXPlayerPreb)("SFX3DPlayerPreb", &SoundSystem::SFX3DPlayerPreb)(
      "AmbPlayerPreb", &SoundSystem::AmbPlayerPreb)("clips", &SoundSystem::clips)("setting", &SoundSystem::setting);
}

SoundSystem* SoundSystem::Instance() {
  Engine* e = Engine::CurrentOrNull();
  if (!e) return nullptr;
  if (SoundSystem* s = e->GetService<SoundSystem>()) return s;
  // Created on first use when no scene has brought one yet; it lives for the whole run.
  auto t = e->GetResources().LoadTemplate(TEMPLATE);
  if (!t) {
    e->GetLog().Error(std::string(TAG) + "no template \"" + TEMPLATE + "\"");
    return nullptr;
  }
  // Relies on OnCreated having run by the time the service is read back below, since that is where
  // it is registered.
  Platform::GameObject* o = e->Instantiate(*t);
  e->DontDestroyOnLoad(o);
  return e->GetService<SoundSystem>();
}

void SoundSystem::OnCreated() {
  Engine& e = GetGameObject()->GetEngine();
  if (SoundSystem* other = e.GetService<SoundSystem>(); other && other != this) {
    e.Destroy(GetGameObject());  // one sound system per run: the first one stays
    return;
  }
  // The flag is static and outlives the object, so a new sound system has to clear what the last
  // one's OnDestroy set.
  isDestroy = false;
  Mixer = &Platform::Audio(e).GetMixer();
  e.SetService<SoundSystem>(this);
  e.SetService<Services::ISound>(this);
  // The groups exist from creation on: the session may play one in the frame the scene loads.
  soundGroups.clear();
  soundGroups["ITEM"] = {SoundIDs::SFX_ITEM, SoundIDs::SFX_ITEM_2};
  soundGroups["IMPACT"] = {SoundIDs::SFX_IMPACT, SoundIDs::SFX_IMPACT_2, SoundIDs::SFX_IMPACT_3};
  soundGroups["SWIPE"] = {SoundIDs::SFX_SWIPE, SoundIDs::SFX_SWIPE_2, SoundIDs::SFX_SWIPE_3, SoundIDs::SFX_SWIPE_4};
  soundGroups["CAR_PASS"] = {SoundIDs::SFX_CAR_PASS, SoundIDs::SFX_CAR_PASS_2};
}

void SoundSystem::OnDestroy() {
  Engine& e = GetGameObject()->GetEngine();
  if (e.GetService<SoundSystem>() != this) return;  // a duplicate that gave way
  isDestroy = true;
  e.SetService<SoundSystem>(nullptr);
  if (e.GetService<Services::ISound>() == this) e.SetService<Services::ISound>(nullptr);
}

void SoundSystem::Start() {
  // Has to come first: the calls below send the loaded switches to the mixer together with the
  // loaded volumes.
  LoadSetting();
  CheckMasterVolume();
  OnEnableMusic(setting.musicEnabled);
  OnEnableSFX(setting.sfxEnabled);
  // The stored ambience switch counts from the start too, not only after the player touches it.
  OnEnableAmb(setting.ambEnabled);
}

void SoundSystem::LoadSetting() {
  Platform::Preferences& prefs = GetGameObject()->GetEngine().Prefs();
  if (!prefs.HasKey(SETTING_KEY)) return;
  std::string error;
  AudioSetting read = setting;
  if (AudioSetting::FromJson(prefs.GetString(SETTING_KEY), read, error)) {
    setting = read;
  } else {
    Engine& e = GetGameObject()->GetEngine();
    std::string where = e.DataFolder().empty() ? "in memory" : e.DataFolder() + "/prefs.json";
    e.GetLog().Error(std::string(TAG) + "preference \"" + SETTING_KEY + "\" (" + where + "): " + error +
                     "; the default settings are used");
  }
}

int SoundSystem::GetAudioOffset() const {
  const Platform::Preferences& p = Platform::Engine::Current().Prefs();
  if (!p.HasKey(AUDIO_OFFSET_KEY)) return AUDIO_OFFSET_DEFAULT;
  int ms = p.GetInt(AUDIO_OFFSET_KEY, AUDIO_OFFSET_DEFAULT);
  // A value from outside the range (an edited file) means no calibration.
  return ms >= 0 && ms <= AUDIO_OFFSET_MAX ? ms : AUDIO_OFFSET_DEFAULT;
}

void SoundSystem::SetAudioOffset(int ms) {
  // Writing clamps where reading falls back: SetAudioOffset(900) stores 400, but a stored 900
  // reads as 150.
  Platform::Engine::Current().Prefs().SetInt(AUDIO_OFFSET_KEY, std::clamp(ms, 0, AUDIO_OFFSET_MAX));
}

void SoundSystem::SaveSetting() { GetGameObject()->GetEngine().Prefs().SetString(SETTING_KEY, setting.ToJson()); }

void SoundSystem::OnApplicationFocus(bool focused) {
  // Other audio may have started or stopped while the game was in the background, so the master
  // level is checked again on return.
  if (focused) CheckMasterVolume();
  else SaveSetting();
}

void SoundSystem::OnApplicationPause(bool paused) {
  if (paused) SaveSetting();
  else CheckMasterVolume();
}

// A desktop window is closed without going to the background first, so quitting saves too.
void SoundSystem::OnApplicationQuit() { SaveSetting(); }

void SoundSystem::SetMixer(const char* param, float level) {
  // Mixer is null until OnCreated has run. The level is linear in decibels: 1 gives 0 dB, 0.5
  // gives -40 dB and 0 gives -80 dB, which serves as off.
  if (Mixer) Mixer->SetFloat(param, processMixerValue(level));
}

const std::shared_ptr<const Platform::AudioClip>* SoundSystem::Clip(SoundIDs id) const {
  int i = static_cast<int>(id);
  // Bounded by the clips in the table, not by SOUND_ID_COUNT, since the table can be shorter than
  // the enumeration; EMPTY is -1 and fails too. The pointer reaches into clips, so it must not be
  // kept across a resize of that vector.
  if (i < 0 || i >= static_cast<int>(clips.size())) return nullptr;
  return &clips[static_cast<size_t>(i)].asset;
}

AudioSource* SoundSystem::TakePlayer(std::vector<Platform::Handle<AudioSource>>& pool, const Platform::TemplateRef& preb,
                                     const char* name) {
  // Takes the first idle player and skips handles whose source is gone. When none is idle a new
  // player is added, so a pool's size follows the largest number of sounds playing at once.
  for (auto& h : pool) {
    AudioSource* s = h.Get();
    if (s && !s->IsPlaying()) {
      // A caller may have hung the player under another node; it goes back under this one before
      // it is used again.
      ReturnAudioSource(s->GetGameObject());
      return s;
    }
  }
  AudioSource* made = nullptr;
  if (preb) {
    Platform::GameObject* o = GetGameObject()->GetEngine().Instantiate(*preb.asset, GetGameObject());
    made = o->GetComponent<AudioSource>();
    if (!made) GetGameObject()->GetEngine().Destroy(o);
  }
  if (!made) {
    GetGameObject()->GetEngine().GetLog().Error(std::string(TAG) + name + " had issue");
    return nullptr;
  }
  pool.push_back(made);
  return made;
}

void SoundSystem::ReturnAudioSource(Platform::GameObject* audioTransform) {
  if (audioTransform && audioTransform->GetParent() != GetGameObject()) audioTransform->SetParent(GetGameObject(), true);
}

AudioSource* SoundSystem::Play(SoundType kind, SoundIDs soundID, bool loop, float volume) {
  // Checked before the fader is touched, so an id outside the table leaves the present music
  // playing.
  auto* clip = Clip(soundID);
  if (!clip) return nullptr;
  if (kind == SoundType::MUSIC) {
    AudioSourceCrossFader* fader = MusicCrossFader.Get();
    AudioSource* s = fader ? fader->CrossFade(*clip, volume, MUSIC_FADE_TIME) : nullptr;
    if (s) {
      // CrossFade has already called Play, hence the Sync after loop changes. The pooled path
      // below sets loop, clip and volume before Play and needs none.
      s->loop = loop;
      s->Sync();
    }
    return s;
  }
  AudioSource* s = kind == SoundType::AMBIENCE ? TakePlayer(ambPool, AmbPlayerPreb, "AmbPlayerPreb")
                                               : TakePlayer(sfxPool, SFXPlayerPreb, "SFXPlayerPreb");
  if (!s) return nullptr;
  s->loop = loop;
  s->SetClip(*clip);
  s->volume = volume;
  s->Play();
  return s;
}

AudioSource* SoundSystem::PlaySFXGroup(const std::string& name) {
  auto it = soundGroups.find(name);
  if (it == soundGroups.end() || it->second.empty()) return nullptr;
  int n = static_cast<int>(it->second.size());
  return PlaySFX(it->second[static_cast<size_t>(GetGameObject()->GetEngine().GetRandom().Range(0, n))]);
}

AudioSource* SoundSystem::PlayRandomSFX(SoundIDs from, SoundIDs to) {
  int a = static_cast<int>(from), b = static_cast<int>(to);
  // Range leaves out its upper bound, so b + 1 makes the last id a possible pick: SFX_SWIPE to
  // SFX_SWIPE_4 is Range(14, 18), which gives 14 to 17. Every id between the two can come up.
  return PlaySFX(static_cast<SoundIDs>(GetGameObject()->GetEngine().GetRandom().Range(a, b + 1)));
}

AudioSource* SoundSystem::PlaySFX(std::shared_ptr<const Platform::AudioClip> clip, bool loop, float volume) {
  AudioSource* s = TakePlayer(sfxPool, SFXPlayerPreb, "SFXPlayerPreb");
  if (!s) return nullptr;
  s->loop = loop;
  s->SetClip(std::move(clip));
  s->volume = volume;
  s->Play();
  return s;
}

AudioSource* SoundSystem::PlaySFX3D(SoundIDs soundID, Platform::Vector3 position) {
  auto* clip = Clip(soundID);
  if (!clip) return nullptr;
  AudioSource* s = TakePlayer(sfx3DPool, SFX3DPlayerPreb, "SFX3DPlayerPreb");
  if (!s) return nullptr;
  // Placed after TakePlayer, which may change the node's parent, and before Play, so the sound
  // starts at its position.
  s->GetGameObject()->SetPosition(position);
  s->loop = false;
  s->SetClip(*clip);
  s->Play();
  return s;
}

AudioSource* SoundSystem::PlaySFX3DGroup(const std::string& name, Platform::Vector3 position) {
  auto it = soundGroups.find(name);
  if (it == soundGroups.end() || it->second.empty()) return nullptr;
  int n = static_cast<int>(it->second.size());
  return PlaySFX3D(it->second[static_cast<size_t>(GetGameObject()->GetEngine().GetRandom().Range(0, n))], position);
}

AudioSource* SoundSystem::PlayBGM(std::shared_ptr<const Platform::AudioClip> clip) {
  AudioSourceCrossFader* fader = MusicCrossFader.Get();
  AudioSource* s = fader ? fader->CrossFade(std::move(clip), 1, MUSIC_FADE_TIME) : nullptr;
  if (s) {
    s->loop = true;
    s->Sync();
  }
  return s;
}

void SoundSystem::StopMusic() {
  if (AudioSourceCrossFader* fader = MusicCrossFader.Get()) fader->Stop(MUSIC_FADE_TIME);
}

void SoundSystem::OnEnableMusic(bool enable) {
  setting.musicEnabled = enable;
  // Switching off sends the mixer to -80 dB and stops no source, so a song still playing is heard
  // further along when music is switched on again. The stored volume is kept for that moment.
  SetMixer(MUSIC_VOLUME, enable ? setting.musicVolume : 0);
}

void SoundSystem::OnEnableSFX(bool enable) {
  setting.sfxEnabled = enable;
  SetMixer(SFX_VOLUME, enable ? setting.sfxVolume : 0);
}

void SoundSystem::OnEnableAmb(bool enable) {
  setting.ambEnabled = enable;
  SetMixer(AMB_VOLUME, enable ? setting.ambVolume : 0);
}

void SoundSystem::OnMusicVolumeChange(float value, bool settingChange) {
  // settingChange tells a lasting change from a passing one: with false the stored volume stays.
  // While music is off the mixer is left alone, and OnEnableMusic applies the stored value later.
  if (settingChange) setting.musicVolume = value;
  if (setting.musicEnabled) SetMixer(MUSIC_VOLUME, value);
}

void SoundSystem::OnSFXVolumeChange(float value, bool settingChange) {
  if (settingChange) setting.sfxVolume = value;
  if (setting.sfxEnabled) SetMixer(SFX_VOLUME, value);
}

void SoundSystem::OnAmbVolumeChange(float value, bool settingChange) {
  if (settingChange) setting.ambVolume = value;
  if (setting.ambEnabled) SetMixer(AMB_VOLUME, value);
}

void SoundSystem::OnSoundStatusChanged(SoundType kind, bool enable) {
  if (kind == SoundType::MUSIC) OnEnableMusic(enable);
  else if (kind == SoundType::AMBIENCE) OnEnableAmb(enable);
  else OnEnableSFX(enable);
}

void SoundSystem::OnVolumeChanged(SoundType kind, float volume) {
  if (kind == SoundType::MUSIC) OnMusicVolumeChange(volume, true);
  else if (kind == SoundType::AMBIENCE) OnAmbVolumeChange(volume, true);
  else OnSFXVolumeChange(volume, true);
}

void SoundSystem::OnVolumeChangeByPercent(SoundType kind, float percent, bool forceSettingChange) {
  // The percent is a factor, 0.5 for half. With forceSettingChange the result becomes the new
  // base, so two calls with 0.5 take 1 to 0.5 and then 0.25; without it both give 0.5.
  if (kind == SoundType::MUSIC) OnMusicVolumeChange(setting.musicVolume * percent, forceSettingChange);
  else if (kind == SoundType::AMBIENCE) OnAmbVolumeChange(setting.ambVolume * percent, forceSettingChange);
  else OnSFXVolumeChange(setting.sfxVolume * percent, forceSettingChange);
}

void SoundSystem::ReduceLoopTypeVolume() {
  // Scales the stored volume without storing the result, so repeated calls do not add up and
  // ResumeLoopTypeVolume finds the old value. A volume of 1 goes to 0.8, which is -16 dB.
  OnAmbVolumeChange(setting.ambVolume * 0.8f, false);
  OnMusicVolumeChange(setting.musicVolume * 0.8f, false);
}

void SoundSystem::ResumeLoopTypeVolume() {
  OnAmbVolumeChange(setting.ambVolume, false);
  OnMusicVolumeChange(setting.musicVolume, false);
}

void SoundSystem::LowerBGMVolume() {
  if (setting.musicEnabled) SetMixer(MUSIC_VOLUME, 0.75f);
}

void SoundSystem::ResumeBGMVolume() {
  if (setting.musicEnabled) SetMixer(MUSIC_VOLUME, 1);
}

void SoundSystem::OnMasterVolumeChange(float value) { SetMixer(MASTER_VOLUME, value); }

void SoundSystem::CheckMasterVolume() {
  // Goes to the mixer alone and leaves the settings untouched, so a master muted for another
  // application is not saved.
  OnMasterVolumeChange(Platform::Audio(GetGameObject()->GetEngine()).IsOtherAudioPlaying() ? 0.0f : 1.0f);
}

// ---- Services::ISound ----

void SoundSystem::PlaySound(const std::string& soundId) { PlaySFX(SoundIdFromName(soundId)); }

void SoundSystem::PlayGroup(const std::string& group) { PlaySFXGroup(group); }

void SoundSystem::PlayMusic(const std::string& soundId) { PlayBGM(SoundIdFromName(soundId)); }

int SoundSystem::PlayLoop(const std::string& soundId, float volume) {
  SoundIDs id = SoundIdFromName(soundId);
  // The name's prefix picks the pool: "AMBIENCE_CITY" takes an ambience player, other names an
  // effects player.
  SoundType kind = soundId.rfind("AMBIENCE", 0) == 0 ? SoundType::AMBIENCE : SoundType::SFX;
  AudioSource* s = Play(kind, id, true, volume);
  if (!s) return 0;
  // Handles count up from 1, which leaves 0 free to mean that nothing was started; StopLoop finds
  // no entry for 0 and returns.
  int h = nextLoop++;
  loops[h] = s;
  return h;
}

void SoundSystem::StopLoop(int handle) {
  auto it = loops.find(handle);
  if (it == loops.end()) return;
  if (AudioSource* s = it->second.Get()) s->Stop();
  loops.erase(it);
}

void RegisterSoundComponents() {
  Platform::RegisterAudioComponents();
  auto& r = Platform::TypeRegistry::Global();
  r.Register<SoundSystem>("SoundSystem");
  r.Register<AudioSourceCrossFader>("AudioSourceCrossFader");
}
