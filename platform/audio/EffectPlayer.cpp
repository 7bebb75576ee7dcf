/*
 * Plays short sounds on a fixed pool of mixer voices. Init claims the voices, Load hands out ids
 * that are indexes into the sound list, and Play picks a voice and records its place in the play
 * order. Until Init, and again after Release, loading and playing return -1.
 */
#include "platform/audio/EffectPlayer.h"

#include "platform/audio/AudioSystem.h"

namespace Platform {

void EffectPlayer::Init(AudioSystem& a, int voiceCount) {
  // A repeated Init returns the old voices to the system they came from before the pointer
  // changes.
  Release();
  audio = &a;
  for (int i = 0; i < voiceCount; ++i) {
    voices.push_back(audio->GetMixer().CreateVoice());
    // Sorts before any real play number, since those count up from 0.
    startedAt.push_back(-1);
  }
}

void EffectPlayer::Release() {
  if (audio)
    for (int v : voices) audio->GetMixer().ReleaseVoice(v);
  voices.clear();
  startedAt.clear();
  sounds.clear();
  audio = nullptr;
}

int EffectPlayer::Load(std::shared_ptr<const AudioClip> clip) {
  if (!audio || !clip) return -1;
  sounds.push_back(std::move(clip));
  return static_cast<int>(sounds.size()) - 1;
}

// The slot is emptied, not erased, so the ids of other sounds stay valid.
void EffectPlayer::Unload(int soundId) {
  if (soundId >= 0 && soundId < static_cast<int>(sounds.size())) sounds[static_cast<size_t>(soundId)].reset();
}

int EffectPlayer::Play(int soundId, float volume) {
  if (!audio || voices.empty() || soundId < 0 || soundId >= static_cast<int>(sounds.size())) return -1;
  const auto& clip = sounds[static_cast<size_t>(soundId)];
  if (!clip) return -1;
  Mixer& m = audio->GetMixer();
  size_t pick = 0;
  for (size_t i = 0; i < voices.size(); ++i) {
    if (!m.IsPlaying(voices[i])) {
      pick = i;
      break;
    }
    // If all are busy with play numbers 7, 5 and 6, the second voice is taken.
    if (startedAt[i] < startedAt[pick]) pick = i;
  }
  m.SetParams(voices[pick], volume, 1, 1, 1, MixerGroup::SFX, false);
  m.Play(voices[pick], clip, false);
  startedAt[pick] = plays++;
  return static_cast<int>(pick);
}

void EffectPlayer::StopAll() {
  if (audio)
    for (int v : voices) audio->GetMixer().Stop(v);
}

int EffectPlayer::PlayingCount() const {
  int n = 0;
  if (audio)
    for (int v : voices) n += audio->GetMixer().IsPlaying(v) ? 1 : 0;
  return n;
}

}  // namespace Platform
