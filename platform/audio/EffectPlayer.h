#pragma once
// The low-latency effect player the rhythm levels use: a fixed number of voices on the mixer's
// effect group, loaded sounds addressed by id, a new sound taking an idle voice or else the one
// that started longest ago.
#include <memory>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace Platform {

class AudioSystem;

class EffectPlayer {
 public:
  // Creates `voiceCount` voices on the audio system's mixer.
  void Init(AudioSystem& audio, int voiceCount);
  // Releases the voices and forgets every loaded sound.
  void Release();
  bool IsReady() const { return audio != nullptr; }
  // A loaded sound's id (>= 0), or -1 without a clip or before Init.
  int Load(std::shared_ptr<const AudioClip> clip);
  void Unload(int soundId);
  // Plays a loaded sound at volume 0..1; returns the voice index used, -1 for an unknown id.
  int Play(int soundId, float volume);
  void StopAll();
  int VoiceCount() const { return static_cast<int>(voices.size()); }
  int PlayingCount() const;

 private:
  AudioSystem* audio = nullptr;
  std::vector<int> voices;          // mixer voice ids
  std::vector<long long> startedAt;  // play order of each voice, for stealing the oldest
  std::vector<std::shared_ptr<const AudioClip>> sounds;
  long long plays = 0;
};

}  // namespace Platform
