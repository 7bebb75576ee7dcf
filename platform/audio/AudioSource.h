#pragma once
// Audio sources: a component that plays one clip at a time on its own mixer voice, either flat
// (2D) or positioned in the world (3D, heard from the listener = the main camera).
#include <memory>
#include <string>

#include "platform/audio/AudioSystem.h"
#include "platform/engine/Fields.h"

namespace Platform {

// A clip reference in content: the resource path ("Sounds/Win") and the loaded clip.
struct AudioClipRef {
  std::string path;
  std::shared_ptr<const AudioClip> asset;
  explicit operator bool() const { return asset != nullptr; }
};

template <>
struct FieldCodec<AudioClipRef> {
  static void Load(const Json& v, AudioClipRef& out, LoadContext& ctx);
  static Json Save(const AudioClipRef& r) { return r.path; }
};
template <>
struct FieldCodec<MixerGroup> {
  // "Music", "SFX" or "Ambience".
  static void Load(const Json& v, MixerGroup& out, LoadContext& ctx);
  static Json Save(MixerGroup g);
};

class AudioSource : public Component {
 public:
  AudioClipRef clip;
  MixerGroup output = MixerGroup::SFX;
  float volume = 1;        // 0..1
  float pitch = 1;         // playback rate
  bool loop = false;
  bool playOnAwake = false;
  float spatialBlend = 0;  // 0 flat, 1 fully positioned
  float minDistance = 1;   // world units: full level inside, 1/distance fall-off beyond
  float maxDistance = 50;  // world units: no further fall-off beyond
  static void Describe(Fields<AudioSource>& f);

  // Plays the clip from its start (restarts a playing one).
  void Play();
  // Plays the clip from its start at audio-clock time dspTime (AudioSystem::DspTime seconds).
  void PlayScheduled(double dspTime);
  void Stop();
  // Holds the clip where it is (and a scheduled start); UnPause carries on from there.
  void Pause();
  void UnPause();
  bool IsPlaying() const;
  // Seconds into the clip, and seconds played since the last Play.
  float GetTime() const;
  float PlayedSeconds() const;
  void SetClip(std::shared_ptr<const AudioClip> c, const std::string& path = "");
  // Sends volume, pitch and position to the mixer now (done every frame anyway).
  void Sync();

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void LateUpdate(float dt) override;

 private:
  int Voice();
  int voice = 0;
};

void RegisterAudioComponents();

}  // namespace Platform
