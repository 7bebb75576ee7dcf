#pragma once
// The engine's audio: one mixer, the output device that pulls from it, the clip cache and
// whether another application is playing audio. Headless (and until a window build opens the
// SDL device) a null device advances the voices by each frame's real time, so which players are
// playing, and for how long, is the same as with real output.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/audio/Mixer.h"

namespace Platform {

class Engine;
class Resources;

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  virtual const char* Name() const = 0;
  // Output rate in frames per second.
  virtual int SampleRate() const = 0;
  // Whether the engine's frames drive the mixer (the null device); a real device pulls on its own.
  virtual bool DrivenByFrames() const = 0;
  // Frames per buffer the device takes at once (0: none, the null device).
  virtual int BufferFrames() const { return 0; }
};

class AudioSystem {
 public:
  AudioSystem();
  ~AudioSystem();
  Mixer& GetMixer() { return mixer; }
  AudioDevice& Device() { return *device; }
  // Replaces the output device (the previous one is closed first).
  void SetDevice(std::unique_ptr<AudioDevice> d);
  // The audio clock: seconds of output the device has taken so far. With a real device it runs
  // on between buffers (at most one buffer ahead); the null device's clock moves with the frames.
  double DspTime() const {
    double t = device->DrivenByFrames() ? mixer.OutputSeconds() : mixer.OutputSecondsNow();
    return clockTap ? clockTap(t) : t;
  }
  // Sees every reading of the audio clock and gives the value read instead (a recording notes
  // the device's readings, a replay gives them back); null: the device's clock as it is.
  std::function<double(double)> clockTap;
  // Once per engine frame: the null device advances the voices by the frame's real seconds.
  void Tick(int frameCount, float realSeconds);
  // The clip "Sounds/Name" (content file Sounds/Name.wav), cached; null when there is no file;
  // AudioError when the file is malformed.
  std::shared_ptr<const AudioClip> LoadClip(Resources& resources, const std::string& path);
  // Whether another application is playing audio (the desktop has no such query: a setting).
  bool IsOtherAudioPlaying() const { return otherAudioPlaying; }
  bool otherAudioPlaying = false;

 private:
  Mixer mixer;  // declared first: the device that renders from it goes before it
  std::unique_ptr<AudioDevice> device;
  std::map<std::string, std::shared_ptr<const AudioClip>> clips;
  int lastTickFrame = -1;
  double pendingFrames = 0;
};

// The audio system of an engine (created on first use, destroyed with the engine).
AudioSystem& Audio(Engine& engine);

}  // namespace Platform
