// Mixer cost per output buffer: SDL asks for 1024 stereo frames at 44100 Hz (23 ms of sound),
// so a render must take well under that. Voices play 22050 Hz clips at varied pitch.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "platform/audio/Mixer.h"

namespace {

void RenderBuffer(benchmark::State& state) {
  Platform::Mixer mixer;
  auto clip = std::make_shared<Platform::AudioClip>();
  clip->samples.resize(22050);
  for (size_t i = 0; i < clip->samples.size(); ++i) clip->samples[i] = std::sin(static_cast<float>(i) * 0.05f);
  for (int v = 0; v < state.range(0); ++v) {
    int id = mixer.CreateVoice();
    mixer.SetParams(id, 0.5f, 0.8f + 0.01f * static_cast<float>(v), 1, 0.7f, Platform::MixerGroup::SFX, true);
    mixer.Play(id, clip, true);
  }
  std::vector<float> out(2 * 1024);
  for (auto _ : state) {
    mixer.Render(out.data(), 1024, 44100);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["voices"] = static_cast<double>(state.range(0));
}
BENCHMARK(RenderBuffer)->Arg(1)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond);

}  // namespace
