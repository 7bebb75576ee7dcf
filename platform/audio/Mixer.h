#pragma once
// Our own software mixer: voices (one per audio source) summed into a stereo float stream.
// Four exposed parameters in decibels set the gains: "MasterVolume" over everything and
// "MusicVolume", "SFXVolume", "AmbienceVolume" over their groups. The output device's thread
// renders while the game thread changes voices, so every call takes the mixer's lock.
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace Platform {

// Which group's parameter a voice sits under.
enum class MixerGroup { MUSIC = 0, SFX = 1, AMBIENCE = 2 };

class Mixer {
 public:
  static constexpr const char* MASTER_VOLUME = "MasterVolume";
  static constexpr const char* MUSIC_VOLUME = "MusicVolume";
  static constexpr const char* SFX_VOLUME = "SFXVolume";
  static constexpr const char* AMB_VOLUME = "AmbienceVolume";
  static constexpr float SILENT_DB = -80;  // at or below this a group is silent

  Mixer();
  // Linear gain of a level in decibels; 0 at or below -80 dB.
  static float DecibelsToGain(float db);
  // Sets an exposed parameter (dB); false for an unknown name.
  bool SetFloat(const std::string& name, float db);
  // Reads an exposed parameter (dB); false for an unknown name.
  bool GetFloat(const std::string& name, float& db) const;
  // Linear gain a voice in the group gets from the parameters (master × group).
  float GroupGain(MixerGroup group) const;

  // Voices. Ids are never reused, so a stale id addresses nothing.
  int CreateVoice();
  void ReleaseVoice(int id);
  // Starts the clip from its beginning.
  void Play(int id, std::shared_ptr<const AudioClip> clip, bool loop);
  // Starts the clip from its beginning at output time `atSeconds` (OutputSeconds()), to the
  // sample; until then the voice counts as playing but is silent and its clip does not move.
  void PlayScheduled(int id, std::shared_ptr<const AudioClip> clip, bool loop, double atSeconds);
  void Stop(int id);
  // A paused voice keeps its place in the clip and stays playing, but renders nothing.
  void Pause(int id);
  void Unpause(int id);
  bool IsPaused(int id) const;
  // Per-frame values: volume 0..1, pitch (playback rate), left/right gains from position.
  void SetParams(int id, float volume, float pitch, float left, float right, MixerGroup group, bool loop);
  bool IsPlaying(int id) const;
  // Seconds into the clip, and seconds of playback since the last Play.
  float ClipTime(int id) const;
  float PlayedSeconds(int id) const;
  int PlayingCount() const;

  // Mixes `frames` stereo frames at `rate` into out (interleaved L R) and advances the voices.
  void Render(float* out, int frames, int rate);
  // Advances the voices by `frames` at `rate` without producing output (the null device).
  void Advance(int frames, int rate);
  // Seconds of output produced (or advanced) so far: the audio hardware clock. It moves when
  // the device takes a buffer (the SDL callback) or the null device advances a frame.
  double OutputSeconds() const;
  // The same clock in output frames (samples per channel) at the rate of the last buffer.
  long long OutputFrames() const;
  // OutputSeconds() moved on by the real time since the device last took a buffer, at most that
  // buffer's length: between two buffers the clock keeps running instead of standing still.
  double OutputSecondsNow() const;

 private:
  struct Voice {
    std::shared_ptr<const AudioClip> clip;
    double position = 0;  // in clip samples
    double played = 0;    // seconds since Play
    bool playing = false, loop = false, paused = false;
    double startAt = -1;  // output seconds at which a scheduled start happens; -1 none
    float volume = 1, pitch = 1, left = 1, right = 1;
    MixerGroup group = MixerGroup::SFX;
  };
  float GroupGainLocked(MixerGroup group) const;
  void Run(float* out, int frames, int rate);
  void RunVoice(Voice& v, float* out, int frames, int rate);
  mutable std::mutex lock;
  std::map<std::string, float> params;
  std::map<int, Voice> voices;
  int nextId = 1;
  double outputSeconds = 0;
  long long outputFrames = 0;
  double lastBufferSeconds = 0;                        // length of the last rendered buffer
  std::chrono::steady_clock::time_point lastBufferAt;  // when it was taken
  bool rendered = false;
};

}  // namespace Platform
