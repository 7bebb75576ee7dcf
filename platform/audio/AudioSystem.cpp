#include "platform/audio/AudioSystem.h"

#include <filesystem>

#include "platform/engine/Engine.h"

namespace Platform {

namespace {

class NullAudioDevice : public AudioDevice {
 public:
  const char* Name() const override { return "null"; }
  int SampleRate() const override { return 22050; }
  bool DrivenByFrames() const override { return true; }
};

}  // namespace

AudioSystem::AudioSystem() : device(std::make_unique<NullAudioDevice>()) {}

AudioSystem::~AudioSystem() { device.reset(); }

void AudioSystem::SetDevice(std::unique_ptr<AudioDevice> d) {
  device.reset();
  device = d ? std::move(d) : std::make_unique<NullAudioDevice>();
  if (!device->DrivenByFrames())  // songs loaded before the device opened will be heard now
    for (auto& [path, clip] : clips) clip->DecodeInBackground();
}

void AudioSystem::Tick(int frameCount, float realSeconds) {
  if (frameCount == lastTickFrame) return;
  lastTickFrame = frameCount;
  if (!device->DrivenByFrames()) return;
  // Whole frames only; the remainder carries over so the clock never drifts.
  pendingFrames += static_cast<double>(realSeconds) * device->SampleRate();
  int n = static_cast<int>(pendingFrames);
  pendingFrames -= n;
  mixer.Advance(n, device->SampleRate());
}

std::shared_ptr<const AudioClip> AudioSystem::LoadClip(Resources& resources, const std::string& path) {
  if (auto it = clips.find(path); it != clips.end()) return it->second;
  // A WAV file wins; songs ship as Ogg Vorbis to stay small.
  std::string file = resources.FilePath(path + ".wav");
  if (!std::filesystem::exists(file)) file = resources.FilePath(path + ".ogg");
  if (!std::filesystem::exists(file)) return nullptr;
  // Songs are decoded when heard (never, headless), or at once in the background when a real
  // device plays them, so that loading one costs no frame the decoding.
  bool ogg = file.size() > 4 && file.compare(file.size() - 4, 4, ".ogg") == 0;
  auto clip = ogg ? LoadOggDeferred(file) : LoadClipFile(file);
  if (ogg && !device->DrivenByFrames()) clip->DecodeInBackground();
  clip->name = path;
  clips[path] = clip;
  return clip;
}

AudioSystem& Audio(Engine& engine) { return engine.Singleton<AudioSystem>(); }

}  // namespace Platform
