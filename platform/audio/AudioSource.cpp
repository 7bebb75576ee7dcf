/*
 * Ties scene objects to mixer voices. Content values are read into clip references and groups, and
 * playback calls are passed on to a voice that is created when first needed and kept by its id,
 * with 0 standing for none yet. Starting a clip sends the current settings ahead of it, and the
 * per-frame update sends them again, so field changes reach a voice that is already sounding.
 * Destroying the component gives the voice back.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/engine/Engine.h"

namespace Platform {

// Null and the empty path both mean "no clip" and are accepted; a path that names a clip has to
// resolve to one. The old asset is dropped before loading, so it cannot stay paired with the new
// path.
void FieldCodec<AudioClipRef>::Load(const Json& v, AudioClipRef& out, LoadContext& ctx) {
  if (v.is_null()) {
    out = {};
    return;
  }
  if (!v.is_string()) ctx.Fail("expected a sound clip path, found " + v.dump());
  out.path = v.get<std::string>();
  out.asset.reset();
  if (out.path.empty()) return;
  try {
    if (Engine* e = Engine::CurrentOrNull()) {
      out.asset = Audio(*e).LoadClip(ctx.resources, out.path);
    } else {  // tools read content without an engine: no cache then
      // Same order of extensions as AudioSystem::LoadClip, so tools and the engine pick the same
      // file. Here an Ogg file is decoded at once instead of being deferred.
      std::string file = ctx.resources.FilePath(out.path + ".wav");
      if (!std::filesystem::exists(file)) file = ctx.resources.FilePath(out.path + ".ogg");
      if (std::filesystem::exists(file)) out.asset = LoadClipFile(file);
    }
  } catch (const AudioError& e) {
    ctx.Fail(std::string("sound clip \"") + out.path + "\" is unreadable: " + e.what());
  }
  if (!out.asset) ctx.Fail("no sound clip \"" + out.path + "\" (" + ctx.resources.FilePath(out.path + ".wav") + ")");
}

void FieldCodec<MixerGroup>::Load(const Json& v, MixerGroup& out, LoadContext& ctx) {
  // A value that is not a string becomes "", which matches no group and so ends in the same
  // failure as an unknown name.
  std::string s = v.is_string() ? v.get<std::string>() : "";
  if (s == "Music") out = MixerGroup::MUSIC;
  else if (s == "SFX") out = MixerGroup::SFX;
  else if (s == "Ambience") out = MixerGroup::AMBIENCE;
  else ctx.Fail("expected \"Music\", \"SFX\" or \"Ambience\", found " + v.dump());
}

Json FieldCodec<MixerGroup>::Save(MixerGroup g) {
  return g == MixerGroup::MUSIC ? "Music" : g == MixerGroup::AMBIENCE ? "Ambience" : "SFX";
}

void AudioSource::Describe(Fields<AudioSource>& f) {
  f("clip", &AudioSource::clip)("output", &AudioSource::output)("volume", &AudioSource::volume)(
      "pitch", &AudioSource::pitch)("loop", &AudioSource::loop)("playOnAwake", &AudioSource::playOnAwake)(
      "spatialBlend", &AudioSource::spatialBlend)("minDistance", &AudioSource::minDistance)(
      "maxDistance", &AudioSource::maxDistance);
}

int AudioSource::Voice() {
  // Mixer ids start at 1, which leaves 0 free to mean that no voice exists.
  if (!voice) voice = Audio(GetGameObject()->GetEngine()).GetMixer().CreateVoice();
  return voice;
}

void AudioSource::Play() {
  Mixer& m = Audio(GetGameObject()->GetEngine()).GetMixer();
  // Sent before the start so that the first buffer has the right level and position, not those
  // left from an earlier play or the defaults of a new voice.
  Sync();
  m.Play(Voice(), clip.asset, loop);
}

void AudioSource::PlayScheduled(double dspTime) {
  Mixer& m = Audio(GetGameObject()->GetEngine()).GetMixer();
  Sync();
  m.PlayScheduled(Voice(), clip.asset, loop, dspTime);
}

void AudioSource::Pause() {
  if (voice) Audio(GetGameObject()->GetEngine()).GetMixer().Pause(voice);
}

void AudioSource::UnPause() {
  if (voice) Audio(GetGameObject()->GetEngine()).GetMixer().Unpause(voice);
}

void AudioSource::Stop() {
  if (voice) Audio(GetGameObject()->GetEngine()).GetMixer().Stop(voice);
}

bool AudioSource::IsPlaying() const {
  return voice && Audio(GetGameObject()->GetEngine()).GetMixer().IsPlaying(voice);
}

float AudioSource::GetTime() const { return voice ? Audio(GetGameObject()->GetEngine()).GetMixer().ClipTime(voice) : 0; }

float AudioSource::PlayedSeconds() const {
  return voice ? Audio(GetGameObject()->GetEngine()).GetMixer().PlayedSeconds(voice) : 0;
}

// Changes only the reference: a voice that is playing keeps its old clip until the next Play.
void AudioSource::SetClip(std::shared_ptr<const AudioClip> c, const std::string& path) {
  clip.asset = std::move(c);
  clip.path = path.empty() && clip.asset ? clip.asset->name : path;
}

void AudioSource::Sync() {
  float left = 1, right = 1;
  if (spatialBlend > 0) {
    float gain = 1, pan = 0;
    if (Camera* cam = Camera::Main()) {
      GameObject* l = cam->GetGameObject();
      Vector3 d = GetGameObject()->GetPosition() - l->GetPosition();
      float dist = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
      // The floor keeps the division below from becoming 0/0 when minDistance is 0 and the source
      // sits on the listener.
      float nearDist = std::max(minDistance, 0.001f);
      // With minDistance 1 and maxDistance 50, a distance of 4 gives 0.25 and 200 is held at 50,
      // giving 0.02. The inner max keeps the clamp's bounds in order when maxDistance is below
      // minDistance.
      gain = nearDist / std::clamp(dist, nearDist, std::max(nearDist, maxDistance));
      // On top of the listener there is no direction to divide out, so pan stays centred.
      if (dist > 0.0001f) {
        Vector3 r = l->Right();
        pan = std::clamp((d.x * r.x + d.y * r.y + d.z * r.z) / dist, -1.0f, 1.0f);
      }
    }
    float blend = std::clamp(spatialBlend, 0.0f, 1.0f);
    // Panning only lowers the far side: pan 0.5 gives left 0.5 and right 1 before distance. At
    // blend 0.5 and gain 1, left then becomes 0.75.
    float l3 = gain * std::min(1.0f, 1 - pan), r3 = gain * std::min(1.0f, 1 + pan);
    left = 1 + (l3 - 1) * blend;
    right = 1 + (r3 - 1) * blend;
  }
  Audio(GetGameObject()->GetEngine()).GetMixer().SetParams(Voice(), std::clamp(volume, 0.0f, 1.0f), pitch, left, right,
                                                           output, loop);
}

void AudioSource::OnEnable() {
  if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() {
  if (voice) Audio(GetGameObject()->GetEngine()).GetMixer().ReleaseVoice(voice);
  voice = 0;
}

void AudioSource::LateUpdate(float) {
  Engine& e = GetGameObject()->GetEngine();
  // The first source to run in a frame moves the null device's clock for everyone.
  Audio(e).Tick(e.GetTime().frameCount, e.GetTime().unscaledDeltaTime);
  // Sync creates a voice when there is none, so a source that has not been used is skipped here.
  if (voice) Sync();
}

void RegisterAudioComponents() { TypeRegistry::Global().Register<AudioSource>("AudioSource"); }

}  // namespace Platform
