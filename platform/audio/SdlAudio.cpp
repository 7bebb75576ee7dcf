/*
 * Opens the default SDL output and lets SDL pull sound out of the engine's mixer.
 * OpenSdlAudioDevice starts the audio subsystem, opens the output with the device object as
 * callback data, hands that object to the AudioSystem and only then unpauses it. After that SDL
 * calls Callback on its own thread whenever it needs another buffer.
 */
#include "platform/audio/SdlAudio.h"

#include <SDL.h>

#include "platform/audio/AudioSystem.h"
#include "platform/engine/Engine.h"

namespace Platform {

namespace {

class SdlAudioDevice : public AudioDevice {
 public:
  SdlAudioDevice(Mixer& m, SDL_AudioDeviceID d, int r) : mixer(m), id(d), rate(r) {}
  ~SdlAudioDevice() override {
    SDL_CloseAudioDevice(id);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  const char* Name() const override { return "sdl"; }
  int SampleRate() const override { return rate; }
  bool DrivenByFrames() const override { return false; }
  int BufferFrames() const override { return bufferFrames; }
  void Start() { SDL_PauseAudioDevice(id, 0); }
  static void Callback(void* user, Uint8* stream, int len) {
    auto* self = static_cast<SdlAudioDevice*>(user);
    // A frame is two interleaved floats, 8 bytes, so a buffer of 8192 bytes holds 1024 frames.
    int frames = len / static_cast<int>(2 * sizeof(float));
    auto* out = reinterpret_cast<float*>(stream);
    self->mixer.Render(out, frames, self->rate);
    for (int i = 0; i < frames * 2; ++i) out[i] = out[i] > 1 ? 1 : (out[i] < -1 ? -1 : out[i]);  // hard clip
  }

  Mixer& mixer;
  SDL_AudioDeviceID id;
  int rate;
  int bufferFrames = 1024;
};

}  // namespace

bool OpenSdlAudioDevice(Engine& engine) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    engine.GetLog().Error(std::string("[Audio] cannot start SDL audio: ") + SDL_GetError());
    return false;
  }
  AudioSystem& audio = Audio(engine);
  // The object must exist before the output is opened, because its address becomes userdata; the
  // id is filled in afterwards.
  auto device = std::make_unique<SdlAudioDevice>(audio.GetMixer(), 0, 44100);
  SDL_AudioSpec want{}, have{};
  want.freq = 44100;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = &SdlAudioDevice::Callback;
  want.userdata = device.get();
  // No format changes are allowed here, so SDL converts for the hardware and Callback can rely on
  // stereo floats.
  SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (id == 0) {
    engine.GetLog().Error(std::string("[Audio] cannot open the audio output: ") + SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  device->id = id;
  device->rate = have.freq;
  device->bufferFrames = have.samples;
  // The move below empties device, so the pointer is kept for Start.
  SdlAudioDevice* raw = device.get();
  audio.SetDevice(std::move(device));
  raw->Start();
  engine.GetLog().Info("[Audio] output opened at " + std::to_string(have.freq) + " Hz");
  return true;
}

}  // namespace Platform
