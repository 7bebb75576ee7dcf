/*
 * Keeps a table of voices and sums the running ones into stereo output. Control calls change a
 * voice by id under the lock, and unknown ids are ignored. Render and Advance both go through Run,
 * which moves the output clock, settles scheduled starts and hands each active voice to RunVoice.
 * With no output buffer the same path moves only positions and times, so voices end on time
 * without being heard.
 */
#include "platform/audio/Mixer.h"

#include <algorithm>
#include <cmath>

namespace Platform {

Mixer::Mixer() {
  // 0 dB is a gain of 1. SetFloat adds no names, so the lookups in GroupGainLocked find their
  // keys.
  for (const char* p : {MASTER_VOLUME, MUSIC_VOLUME, SFX_VOLUME, AMB_VOLUME}) params[p] = 0;
}

// -20 dB gives 0.1 and 0 dB gives 1; at the silent level the result is a true 0, which lets
// RunVoice skip the mixing.
float Mixer::DecibelsToGain(float db) { return db <= SILENT_DB ? 0.0f : std::pow(10.0f, db / 20.0f); }

bool Mixer::SetFloat(const std::string& name, float db) {
  std::lock_guard g(lock);
  auto it = params.find(name);
  if (it == params.end()) return false;
  it->second = db;
  return true;
}

bool Mixer::GetFloat(const std::string& name, float& db) const {
  std::lock_guard g(lock);
  auto it = params.find(name);
  if (it == params.end()) return false;
  db = it->second;
  return true;
}

// The caller holds the lock. RunVoice needs this form because the mutex is not recursive and
// GroupGain would lock it again.
float Mixer::GroupGainLocked(MixerGroup group) const {
  const char* p = group == MixerGroup::MUSIC ? MUSIC_VOLUME : group == MixerGroup::AMBIENCE ? AMB_VOLUME : SFX_VOLUME;
  return DecibelsToGain(params.at(MASTER_VOLUME)) * DecibelsToGain(params.at(p));
}

float Mixer::GroupGain(MixerGroup group) const {
  std::lock_guard g(lock);
  return GroupGainLocked(group);
}

int Mixer::CreateVoice() {
  std::lock_guard g(lock);
  int id = nextId++;
  voices[id] = Voice{};
  return id;
}

void Mixer::ReleaseVoice(int id) {
  std::lock_guard g(lock);
  voices.erase(id);
}

void Mixer::Play(int id, std::shared_ptr<const AudioClip> clip, bool loop) {
  std::lock_guard g(lock);
  auto it = voices.find(id);
  if (it == voices.end()) return;
  Voice& v = it->second;
  v.clip = std::move(clip);
  v.position = 0;
  v.played = 0;
  v.loop = loop;
  v.paused = false;
  v.startAt = -1;
  // An empty or null clip does not start, so RunVoice can rely on a playing voice having a clip.
  v.playing = v.clip != nullptr && v.clip->SampleCount() > 0;
}

void Mixer::PlayScheduled(int id, std::shared_ptr<const AudioClip> clip, bool loop, double atSeconds) {
  Play(id, std::move(clip), loop);
  std::lock_guard g(lock);
  if (auto it = voices.find(id); it != voices.end() && it->second.playing) it->second.startAt = atSeconds;
}

void Mixer::Pause(int id) {
  std::lock_guard g(lock);
  if (auto it = voices.find(id); it != voices.end()) it->second.paused = true;
}

void Mixer::Unpause(int id) {
  std::lock_guard g(lock);
  if (auto it = voices.find(id); it != voices.end()) it->second.paused = false;
}

bool Mixer::IsPaused(int id) const {
  std::lock_guard g(lock);
  auto it = voices.find(id);
  return it != voices.end() && it->second.paused;
}

void Mixer::Stop(int id) {
  std::lock_guard g(lock);
  // Clip and position stay, so ClipTime still tells where the voice stopped.
  if (auto it = voices.find(id); it != voices.end()) it->second.playing = false;
}

void Mixer::SetParams(int id, float volume, float pitch, float left, float right, MixerGroup group, bool loop) {
  std::lock_guard g(lock);
  auto it = voices.find(id);
  if (it == voices.end()) return;
  Voice& v = it->second;
  v.volume = volume;
  v.pitch = pitch;
  v.left = left;
  v.right = right;
  v.group = group;
  v.loop = loop;
}

bool Mixer::IsPlaying(int id) const {
  std::lock_guard g(lock);
  auto it = voices.find(id);
  return it != voices.end() && it->second.playing;
}

float Mixer::ClipTime(int id) const {
  std::lock_guard g(lock);
  auto it = voices.find(id);
  if (it == voices.end() || !it->second.clip) return 0;
  return static_cast<float>(it->second.position / it->second.clip->sampleRate);
}

float Mixer::PlayedSeconds(int id) const {
  std::lock_guard g(lock);
  auto it = voices.find(id);
  return it == voices.end() ? 0.0f : static_cast<float>(it->second.played);
}

int Mixer::PlayingCount() const {
  std::lock_guard g(lock);
  return static_cast<int>(std::count_if(voices.begin(), voices.end(), [](auto& kv) { return kv.second.playing; }));
}

void Mixer::Render(float* out, int frames, int rate) {
  // Voices add to the buffer, so it has to start at zero.
  std::fill(out, out + static_cast<size_t>(frames) * 2, 0.0f);
  std::lock_guard g(lock);
  Run(out, frames, rate);
  rendered = true;
  lastBufferAt = std::chrono::steady_clock::now();
  lastBufferSeconds = rate > 0 ? static_cast<double>(frames) / rate : 0;
}

double Mixer::OutputSecondsNow() const {
  std::lock_guard g(lock);
  if (!rendered) return outputSeconds;
  double since = std::chrono::duration<double>(std::chrono::steady_clock::now() - lastBufferAt).count();
  // A buffer of 1024 frames at 48000 lasts about 21.3 ms: 10 ms after it was taken the clock adds
  // 10 ms, and after 40 ms it still adds only 21.3.
  return outputSeconds + std::clamp(since, 0.0, lastBufferSeconds);
}

void Mixer::Advance(int frames, int rate) {
  std::lock_guard g(lock);
  Run(nullptr, frames, rate);
}

double Mixer::OutputSeconds() const {
  std::lock_guard g(lock);
  return outputSeconds;
}

long long Mixer::OutputFrames() const {
  std::lock_guard g(lock);
  return outputFrames;
}

// The caller holds the lock; a null out moves clocks and voices without mixing. Scheduled starts
// are measured from the clock as it stood before this block.
void Mixer::Run(float* out, int frames, int rate) {
  if (frames <= 0 || rate <= 0) return;
  const double blockStart = outputSeconds;
  outputSeconds += static_cast<double>(frames) / rate;
  outputFrames += frames;
  for (auto& [id, v] : voices) {
    if (!v.playing || v.paused) continue;
    int skip = 0;  // frames of this block before a scheduled start
    if (v.startAt >= 0) {
      // A start at 2.0 s in a block that begins at 1.99 s, at rate 48000, waits 480 frames; with
      // 1024 frames the voice gets the last 544. A start time already past begins at the block's
      // first frame.
      double wait = (v.startAt - blockStart) * rate;
      if (wait >= frames) continue;
      skip = wait > 0 ? static_cast<int>(std::llround(wait)) : 0;
      v.startAt = -1;
    }
    RunVoice(v, out ? out + 2 * skip : nullptr, frames - skip, rate);
  }
}

void Mixer::RunVoice(Voice& v, float* out, int frames, int rate) {
  // Rounding can push a scheduled start to the very end of the block; the voice then begins with
  // the next one.
  if (frames <= 0) return;
  {
    const double n = static_cast<double>(v.clip->SampleCount());
    // Clip samples per output frame: a 22050 clip at rate 44100 and pitch 1 moves 0.5. A negative
    // pitch counts as 0 and holds the position.
    const double step = static_cast<double>(v.clip->sampleRate) / rate * std::max(0.0f, v.pitch);
    const float gain = v.volume * GroupGainLocked(v.group);
    int done = frames;
    // A voice at zero gain takes the other branch too, so a deferred song is not decoded while it
    // is muted.
    if (out && gain > 0) {
      const std::vector<float>& s = v.clip->Samples();  // a song is decoded once it is heard
      for (int i = 0; i < frames; ++i) {
        if (v.position >= n) {
          if (!v.loop) {
            done = i;
            break;
          }
          // Keeps the overshoot, so the loop stays in time: with 100 samples, 100.5 becomes 0.5.
          v.position = std::fmod(v.position, n);
        }
        // Linear interpolation between neighbouring samples; a loop wraps to its start.
        size_t a = static_cast<size_t>(v.position);
        size_t b = a + 1 < s.size() ? a + 1 : (v.loop ? 0 : a);
        float f = static_cast<float>(v.position - static_cast<double>(a));
        float x = (s[a] + (s[b] - s[a]) * f) * gain;
        out[2 * i] += x * v.left;
        out[2 * i + 1] += x * v.right;
        v.position += step;
      }
    } else {
      // Silent or not rendered: only the clock moves.
      double end = v.position + step * frames;
      if (end >= n && !v.loop) {
        // Frames until the clip ran out: at position 90 of 100 with step 0.5, that is 20, even if
        // the block has 64. Only these count as played.
        done = step > 0 ? static_cast<int>(std::ceil((n - v.position) / step)) : frames;
        v.position = n;
      } else {
        v.position = n > 0 ? std::fmod(end, n) : 0;
      }
    }
    v.played += static_cast<double>(std::min(done, frames)) / rate;
    // Checked after the block, so a clip that ends on its last frame stops now and not one block
    // later.
    if (v.position >= n && !v.loop) v.playing = false;
  }
}

}  // namespace Platform
