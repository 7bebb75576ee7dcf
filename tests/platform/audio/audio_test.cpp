#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <thread>

#include "platform/audio/AudioSource.h"
#include "platform/audio/EffectPlayer.h"
#include "platform/audio/SdlAudio.h"
#include "platform/engine/Engine.h"
#include "platform/storage/Files.h"
#include "tests/support/TestSupport.h"

using namespace Platform;

namespace {

// WAV numbers are little-endian: 0x1234 is written as 0x34, 0x12, whatever the byte order of the
// machine running the test.
void Put16(std::string& b, uint16_t v) {
  b += static_cast<char>(v & 0xff);
  b += static_cast<char>(v >> 8);
}
void Put32(std::string& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b += static_cast<char>((v >> (8 * i)) & 0xff);
}

// A PCM WAV file's bytes with the given samples (one per frame and channel).
std::string Wav(const std::vector<int16_t>& samples, uint16_t channels = 1, uint32_t rate = 22050, uint16_t format = 1,
                uint16_t bits = 16) {
  std::string fmt, data;
  Put16(fmt, format);
  Put16(fmt, channels);
  Put32(fmt, rate);
  // Bytes per second, then bytes per frame: 22050 Hz mono at 16 bits gives 44100 and 2.
  Put32(fmt, rate * channels * bits / 8);
  Put16(fmt, static_cast<uint16_t>(channels * bits / 8));
  Put16(fmt, bits);
  // Samples go out as 16 bits whatever the header's bits field says, which is enough for the
  // 24-bit case, since that is refused on its header.
  for (int16_t s : samples) Put16(data, static_cast<uint16_t>(s));
  std::string b = "RIFF";
  Put32(b, static_cast<uint32_t>(4 + 8 + fmt.size() + 8 + data.size()));
  b += "WAVE";
  b += "LIST";  // an unrelated chunk of odd length is skipped with its padding
  Put32(b, 3);
  b += "abc";
  b += '\0';
  b += "fmt ";
  Put32(b, static_cast<uint32_t>(fmt.size()));
  b += fmt;
  b += "data";
  Put32(b, static_cast<uint32_t>(data.size()));
  b += data;
  return b;
}

// A clip of one constant value. At the default rate of 1000 Hz a sample is a millisecond, so
// counts read directly as times, and the constant level shows any gain applied to it.
std::shared_ptr<AudioClip> Clip(int samples, float value = 0.5f, int rate = 1000) {
  auto c = std::make_shared<AudioClip>();
  c->sampleRate = rate;
  c->samples.assign(static_cast<size_t>(samples), value);
  return c;
}

}  // namespace

// Samples are divided by 32768, so 16384 becomes 0.5 and -32768 becomes -1. Stereo frames are
// averaged: (16384 + 0) / 2 gives 0.25, and two channels at -16384 give -0.5.
TEST(Wav, DecodesMonoAndMixesStereoDown) {
  auto mono = DecodeWav(Wav({0, 16384, -32768}), "a.wav");
  ASSERT_EQ(mono->samples.size(), 3u);
  EXPECT_FLOAT_EQ(mono->samples[1], 0.5f);
  EXPECT_FLOAT_EQ(mono->samples[2], -1.0f);
  EXPECT_EQ(mono->sampleRate, 22050);
  auto stereo = DecodeWav(Wav({16384, 0, -16384, -16384}, 2, 44100), "b.wav");
  ASSERT_EQ(stereo->samples.size(), 2u);
  EXPECT_FLOAT_EQ(stereo->samples[0], 0.25f);
  EXPECT_FLOAT_EQ(stereo->samples[1], -0.5f);
  EXPECT_EQ(stereo->sampleRate, 44100);
}

TEST(Wav, BadFilesAreErrorsNamingTheFileAndTheFault) {
  // The two cuts below depend on the layout. Dropping 2 bytes leaves 4 of the 6 data bytes
  // declared, and 24 bytes hold the 12-byte RIFF header and the 12-byte LIST chunk, ending just
  // before the format chunk.
  std::string good = Wav({1, 2, 3});
  struct Case {
    std::string bytes, expected;
  } cases[] = {
      {"", "not a RIFF/WAVE file"},
      {"RIFF\0\0\0\0AVIX", "not a RIFF/WAVE file"},
      {Wav({1}, 1, 22050, 3), "is not PCM"},
      {Wav({1}, 1, 22050, 1, 24), "bits per sample"},
      {Wav({1, 2, 3, 4, 5, 6}, 3), "channels"},
      {Wav({1}, 1, 5), "sample rate"},
      {good.substr(0, good.size() - 2), "runs past the end"},
      {good.substr(0, 24), "no format chunk"},
  };
  for (auto& c : cases) {
    try {
      DecodeWav(c.bytes, "Sounds/Bad.wav");
      // Recorded without leaving the loop, so one file that decodes by mistake does not hide the
      // remaining cases.
      ADD_FAILURE() << "no error for a file expected to fail with " << c.expected;
    } catch (const AudioError& e) {
      std::string m = e.what();
      // Searching backwards from position 0 can match only at the start, so this tests for a
      // prefix.
      EXPECT_EQ(m.rfind("Sounds/Bad.wav: ", 0), 0u) << m;
      EXPECT_NE(m.find(c.expected), std::string::npos) << m;
    }
  }
}

TEST(Mixer, DecibelsBecomeGainAndMinus80IsSilent) {
  EXPECT_FLOAT_EQ(Mixer::DecibelsToGain(0), 1);
  // Gain is 10^(dB/20), so -20 dB is 0.1. By that formula -80 dB would be 0.0001, but from there
  // down the gain is exactly 0.
  EXPECT_NEAR(Mixer::DecibelsToGain(-20), 0.1f, 1e-6f);
  EXPECT_EQ(Mixer::DecibelsToGain(-80), 0);
  EXPECT_EQ(Mixer::DecibelsToGain(-120), 0);
  Mixer m;
  // A parameter the mixer does not know is refused with false.
  EXPECT_FALSE(m.SetFloat("Volume", 0));
  EXPECT_TRUE(m.SetFloat("MusicVolume", -20));
  EXPECT_TRUE(m.SetFloat("MasterVolume", -20));
  float db = 0;
  EXPECT_TRUE(m.GetFloat("MusicVolume", db));
  EXPECT_EQ(db, -20);
  // Group and master gains multiply: 0.1 * 0.1 = 0.01 for the music, and 0.1 for groups under the
  // master only.
  EXPECT_NEAR(m.GroupGain(MixerGroup::MUSIC), 0.01f, 1e-6f);
  EXPECT_NEAR(m.GroupGain(MixerGroup::SFX), 0.1f, 1e-6f);  // the ambience and effects sit under the master only
  EXPECT_NEAR(m.GroupGain(MixerGroup::AMBIENCE), 0.1f, 1e-6f);
}

TEST(Mixer, RendersVoicesUnderTheirGroupsAndEndsOneShots) {
  Mixer m;
  int a = m.CreateVoice(), b = m.CreateVoice();
  // The arguments are volume, pitch, left gain, right gain, group and loop. Half volume on a 0.8
  // clip gives 0.4 on the left and nothing on the right.
  m.SetParams(a, 0.5f, 1, 1, 0, MixerGroup::SFX, false);  // left only
  m.SetParams(b, 1, 1, 1, 1, MixerGroup::MUSIC, false);
  m.SetFloat("MusicVolume", -80);  // the music group is silent
  m.Play(a, Clip(4, 0.8f), false);
  m.Play(b, Clip(4, 0.8f), false);
  // Output is interleaved left and right, so frame n starts at out[2 * n]. Six frames outlast the
  // four-sample clips by two.
  std::vector<float> out(2 * 6);
  m.Render(out.data(), 6, 1000);
  EXPECT_FLOAT_EQ(out[0], 0.4f);
  EXPECT_FLOAT_EQ(out[1], 0.0f);
  EXPECT_FLOAT_EQ(out[2 * 4], 0.0f);  // the clip ended after four frames
  EXPECT_FALSE(m.IsPlaying(a));
  EXPECT_FALSE(m.IsPlaying(b));  // silent voices still run out on time
  EXPECT_NEAR(m.PlayedSeconds(a), 0.004f, 1e-6f);
  EXPECT_NEAR(m.PlayedSeconds(b), 0.004f, 1e-6f);
}

TEST(Mixer, LoopsWrapAndPitchChangesTheRate) {
  Mixer m;
  int v = m.CreateVoice();
  m.SetParams(v, 1, 2, 1, 1, MixerGroup::SFX, true);
  m.Play(v, Clip(100), true);
  m.Advance(130, 1000);  // 260 clip samples at double speed
  EXPECT_TRUE(m.IsPlaying(v));
  // 260 samples into a looping clip of 100 leave the position at 60, or 0.06 s. Played time counts
  // output, not clip samples, so it is 130 frames, 0.13 s, whatever the pitch.
  EXPECT_NEAR(m.ClipTime(v), 0.06f, 1e-4f);
  EXPECT_NEAR(m.PlayedSeconds(v), 0.13f, 1e-6f);
  m.Stop(v);
  EXPECT_FALSE(m.IsPlaying(v));
  m.ReleaseVoice(v);
  m.Play(v, Clip(10), false);  // a released id addresses nothing
  EXPECT_FALSE(m.IsPlaying(v));
  EXPECT_EQ(m.PlayingCount(), 0);
}

TEST(AudioSourceTest, TheNullDeviceTracksPlayersFrameByFrame) {
  TestSupport::TestEngine t;
  EXPECT_STREQ(Audio(*t.engine).Device().Name(), "null");
  AudioSource* s = t->CreateGameObject("S")->AddComponent<AudioSource>();
  s->SetClip(Clip(500, 0.5f, 1000), "half a second");  // 0.5 s
  s->Play();
  EXPECT_TRUE(s->IsPlaying());
  t->StepFrames(15);  // 0.25 s
  EXPECT_TRUE(s->IsPlaying());
  EXPECT_NEAR(s->PlayedSeconds(), 0.25f, 0.001f);
  // 31 frames are 0.517 s, just past the clip's half second.
  t->StepFrames(16);
  EXPECT_FALSE(s->IsPlaying());
  s->loop = true;
  s->Play();
  // Played time keeps growing across loops: 120 frames are 2 s, four passes of the clip.
  t->StepFrames(120);
  EXPECT_TRUE(s->IsPlaying());
  EXPECT_NEAR(s->PlayedSeconds(), 2.0f, 0.001f);
  // The output clock counts 15 + 16 + 120 = 151 frames. It belongs to the mixer, so restarting the
  // source does not reset it.
  EXPECT_NEAR(Audio(*t.engine).GetMixer().OutputSeconds(), 151 / 60.0, 0.001);  // the hardware clock
  s->GetGameObject()->SetActive(false);  // a disabled source stops
  EXPECT_FALSE(s->IsPlaying());
}

TEST(AudioSourceTest, PositionedSourcesFallOffWithDistanceFromTheMainCamera) {
  TestSupport::TestEngine t;
  GameObject* cam = t->CreateGameObject("Camera");
  cam->tag = "MainCamera";
  cam->AddComponent<Camera>();
  AudioSource* s = t->CreateGameObject("S")->AddComponent<AudioSource>();
  s->spatialBlend = 1;
  s->minDistance = 2;
  s->maxDistance = 8;
  s->SetClip(Clip(1000, 1.0f, 1000));
  std::vector<float> out(2);
  // Moves the source, restarts it and renders one frame of its constant 1.0 clip, so the output is
  // the pair of channel gains. No engine frame runs in between; Play itself has to hand the new
  // position's gains to the mixer.
  auto level = [&](Vector3 at) {
    s->GetGameObject()->SetPosition(at);
    s->Play();
    Audio(*t.engine).GetMixer().Render(out.data(), 1, 1000);
    return std::make_pair(out[0], out[1]);
  };
  auto nearL = level({0, 0, 1});
  EXPECT_FLOAT_EQ(nearL.first, 1);
  EXPECT_FLOAT_EQ(nearL.second, 1);
  // Beyond minDistance the gain is minDistance / distance: 2 / 4 = 0.5. At 100 the distance is
  // held at maxDistance, giving 2 / 8 = 0.25.
  auto mid = level({0, 0, 4});
  EXPECT_FLOAT_EQ(mid.first, 0.5f);
  auto far = level({0, 0, 100});
  EXPECT_FLOAT_EQ(far.first, 0.25f);  // no further fall-off beyond maxDistance
  // Four units to the right keeps the same 0.5 but puts it wholly in the right channel.
  auto right = level({4, 0, 0});
  EXPECT_FLOAT_EQ(right.second, 0.5f);
  EXPECT_FLOAT_EQ(right.first, 0.0f);
}

TEST(AudioSourceTest, ContentNamesClipsAndReportsBadOnes) {
  TestSupport::TestEngine t;
  auto clip = Audio(*t.engine).LoadClip(t->GetResources(), "Sounds/Win");
  ASSERT_NE(clip, nullptr);
  EXPECT_GT(clip->Length(), 0.5f);
  EXPECT_EQ(clip, Audio(*t.engine).LoadClip(t->GetResources(), "Sounds/Win"));  // cached
  // Asking for a clip directly answers null when it is missing; a component's clip field raises a
  // ContentError instead, as the next test shows.
  EXPECT_EQ(Audio(*t.engine).LoadClip(t->GetResources(), "Sounds/NoSuchClip"), nullptr);
}

TEST(AudioSourceTest, BadClipFieldsNameTheTemplateAndTheClip) {
  TestSupport::TestEngine registered;
  TestSupport::TempDir content;
  ASSERT_TRUE(MakeFolders(JoinPath(content.Path(), "Prefabs/X")));
  ASSERT_TRUE(MakeFolders(JoinPath(content.Path(), "Sounds")));
  WriteFileAtomically(JoinPath(content.Path(), "Prefabs/X/Missing.json"),
                      R"({"name": "P", "components": [{"type": "AudioSource", "clip": "Sounds/Nope"}]})");
  WriteFileAtomically(JoinPath(content.Path(), "Prefabs/X/Broken.json"),
                      R"({"name": "P", "components": [{"type": "AudioSource", "clip": "Sounds/Broken"}]})");
  // A valid RIFF/WAVE start followed by four stray bytes, too few for a chunk header of eight, so
  // the reader finds no format.
  WriteFileAtomically(JoinPath(content.Path(), "Sounds/Broken.wav"), "RIFF....WAVEjunk");
  WriteFileAtomically(JoinPath(content.Path(), "Prefabs/X/Group.json"),
                      R"({"name": "P", "components": [{"type": "AudioSource", "output": "Voice"}]})");
  EngineOptions o;
  o.contentDir = content.Path();
  Engine e(std::move(o));
  struct Case {
    const char* path;
    const char* expected;
  } cases[] = {{"Prefabs/X/Missing", "no sound clip \"Sounds/Nope\""},
               {"Prefabs/X/Broken", "Broken.wav: no format chunk"},
               {"Prefabs/X/Group", "expected \"Music\", \"SFX\" or \"Ambience\""}};
  for (auto& c : cases) {
    // Loading the template succeeds for all three cases; the bad field is found only when the
    // template is instantiated.
    auto tpl = e.GetResources().LoadTemplate(c.path);
    ASSERT_NE(tpl, nullptr);
    try {
      e.Instantiate(*tpl);
      ADD_FAILURE() << c.path << " loaded";
    } catch (const ContentError& err) {
      std::string m = err.what();
      // Both halves matter to whoever edits content: which template holds the field and what is
      // wrong with it.
      EXPECT_NE(m.find(std::string(c.path) + ".json"), std::string::npos) << m;
      EXPECT_NE(m.find(c.expected), std::string::npos) << m;
    }
  }
}

TEST(AudioContent, EveryShippedClipReadsAndIsShortMono) {
  // Each file placed in Sounds is checked, so a new one has to be WAV at 22050 Hz, longer than
  // 0.02 s, at most 8 s, and reach a peak above 0.1.
  for (auto& entry : std::filesystem::directory_iterator(JoinPath(TestSupport::ContentDir(), "Sounds"))) {
    auto clip = LoadWav(entry.path().string());
    EXPECT_EQ(clip->sampleRate, 22050) << entry.path();
    EXPECT_GT(clip->Length(), 0.02f) << entry.path();
    EXPECT_LE(clip->Length(), 8.0f) << entry.path();
    float peak = 0;
    for (float s : clip->samples) peak = std::max(peak, std::fabs(s));
    EXPECT_GT(peak, 0.1f) << entry.path() << " is silent";
  }
}

TEST(SdlAudio, OpensTheOutputAndTakesOverFromTheFrameClock) {
  // Has to be set before the device is opened, because SDL picks its driver when audio starts.
  setenv("SDL_AUDIODRIVER", "dummy", 1);  // SDL's silent driver: no sound card needed
  TestSupport::TestEngine t;
  ASSERT_TRUE(OpenSdlAudioDevice(*t.engine));
  AudioSystem& audio = Audio(*t.engine);
  EXPECT_STREQ(audio.Device().Name(), "sdl");
  EXPECT_FALSE(audio.Device().DrivenByFrames());
  EXPECT_GT(audio.Device().SampleRate(), 0);
  // Frames no longer move the clock: the device does, on its own thread.
  Mixer& m = audio.GetMixer();
  int v = m.CreateVoice();
  m.SetFloat("MasterVolume", -80);
  // The mixer outlives the device, so the reference and the voice made under SDL are still used
  // below.
  audio.SetDevice(nullptr);  // back to the null device; the SDL output closes
  EXPECT_STREQ(audio.Device().Name(), "null");
  m.Play(v, Clip(100), false);
  // With the null device back, a tick moves the mixer again and the 0.1 s clip runs out.
  audio.Tick(1000, 1);
  EXPECT_FALSE(m.IsPlaying(v));
}

TEST(Mixer, AScheduledStartBeginsOnItsSampleAndAPauseHoldsTheClip) {
  Mixer m;
  int v = m.CreateVoice();
  m.SetParams(v, 1, 1, 1, 1, MixerGroup::MUSIC, false);
  m.PlayScheduled(v, Clip(100, 0.5f, 1000), false, 0.0105);  // frame 10.5 at 1000 Hz, rounded to 11
  // A voice counts as playing from the moment it is scheduled, before its first sample is heard.
  EXPECT_TRUE(m.IsPlaying(v));
  std::vector<float> out(2 * 8);
  m.Render(out.data(), 8, 1000);  // frames 0..7: not yet
  EXPECT_EQ(m.PlayedSeconds(v), 0.0f);
  for (float s : out) EXPECT_EQ(s, 0.0f);
  m.Render(out.data(), 8, 1000);  // frames 8..15: starts at frame 11 (offset 2.5 rounded up)
  // The buffer begins at frame 8, so index 2 is frame 10, still silent, and index 3 is frame 11.
  // Frames 11 to 15 make five played frames, 0.005 s.
  EXPECT_EQ(out[2 * 2], 0.0f);
  EXPECT_FLOAT_EQ(out[2 * 3], 0.5f);
  EXPECT_NEAR(m.PlayedSeconds(v), 0.005, 1e-9);
  EXPECT_EQ(m.OutputFrames(), 16);
  EXPECT_NEAR(m.OutputSeconds(), 0.016, 1e-12);
  // Between buffers the clock runs on, never past the buffer just taken.
  double now = m.OutputSecondsNow();
  EXPECT_GE(now, 0.016);
  EXPECT_LE(now, 0.016 + 0.008 + 1e-12);
  m.Pause(v);
  // A pause holds the voice but not the mixer's clock, which moves on from frame 16 to 66.
  m.Advance(50, 1000);
  EXPECT_TRUE(m.IsPlaying(v));
  EXPECT_TRUE(m.IsPaused(v));
  EXPECT_NEAR(m.PlayedSeconds(v), 0.005, 1e-9);
  m.Unpause(v);
  m.Advance(10, 1000);
  EXPECT_NEAR(m.PlayedSeconds(v), 0.015, 1e-9);
  // A scheduled start the null device passes over within one advance still starts on time.
  m.PlayScheduled(v, Clip(100, 0.5f, 1000), false, m.OutputSeconds() + 0.004);
  // The clock stands at frame 76 and the start is due at 80, so advancing to 86 leaves six frames
  // played.
  m.Advance(10, 1000);
  EXPECT_NEAR(m.PlayedSeconds(v), 0.006, 1e-9);
}

TEST(EffectPlayerTest, ThreeVoicesAndTheOldestGivesWay) {
  TestSupport::TestEngine t;
  AudioSystem& audio = Audio(*t.engine);
  EffectPlayer p;
  EXPECT_EQ(p.Load(Clip(10)), -1);  // not ready yet
  p.Init(audio, 3);
  EXPECT_EQ(p.VoiceCount(), 3);
  int a = p.Load(Clip(1000, 0.5f, 1000)), b = p.Load(Clip(1000, 0.5f, 1000));
  // Play answers the index of the voice it used, or -1 when the sound id is unknown or unloaded.
  EXPECT_EQ(p.Play(a, 1), 0);
  EXPECT_EQ(p.Play(b, 1), 1);
  EXPECT_EQ(p.Play(a, 1), 2);
  EXPECT_EQ(p.PlayingCount(), 3);
  EXPECT_EQ(p.Play(b, 1), 0);  // every voice busy: the one that started first
  // Voice 0 was restarted a moment ago, so voice 1 is now the oldest.
  EXPECT_EQ(p.Play(b, 1), 1);
  EXPECT_EQ(p.Play(99, 1), -1);
  p.Unload(a);
  EXPECT_EQ(p.Play(a, 1), -1);
  p.StopAll();
  EXPECT_EQ(p.PlayingCount(), 0);
  p.Release();
  EXPECT_FALSE(p.IsReady());
  EXPECT_EQ(audio.GetMixer().PlayingCount(), 0);
}

TEST(OggVorbis, TheShippedSongsDecodeAndBadFilesNameThemselves) {
  for (const char* song : {"cruise", "neon", "highway", "sunset", "turbo"}) {
    std::string file = JoinPath(TestSupport::ContentDir(), std::string("Songs/") + song + "/music.ogg");
    // Gets the length without a full decode, which the comparison with the decoded clip below
    // checks to 0.01 s.
    double seconds = OggDuration(file);
    EXPECT_GE(seconds, 60) << file;
    EXPECT_LE(seconds, 120) << file;
    if (std::string(song) == "sunset") {  // one full decode is enough
      auto clip = LoadClipFile(file);
      EXPECT_NEAR(clip->Length(), seconds, 0.01);
      float peak = 0;
      for (float s : clip->samples) peak = std::max(peak, std::fabs(s));
      EXPECT_GT(peak, 0.3f);
    }
  }
  try {
    DecodeOgg("OggS but not really", "bad.ogg");
    FAIL();
  } catch (const AudioError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("bad.ogg: ", 0), 0u) << e.what();
  }
  EXPECT_THROW(LoadOgg("/nonexistent/x.ogg"), AudioError);
}

// A song loads as far as its headers: its length is known at once, its samples are the full
// decode's when first asked for (on any thread), and a stream damaged past its headers plays
// silence from the damage instead of failing where it is heard.
TEST(OggVorbis, ADeferredSongKnowsItsLengthAndDecodesToTheSameSamplesWhenHeard) {
  std::string file = JoinPath(TestSupport::ContentDir(), "Songs/cruise/music.ogg");
  auto whole = LoadOgg(file);
  auto deferred = LoadOggDeferred(file);
  // Checked before Samples() is called, since that call is what brings the decode about.
  EXPECT_TRUE(deferred->samples.empty());
  EXPECT_EQ(deferred->SampleCount(), whole->samples.size());
  EXPECT_EQ(deferred->sampleRate, whole->sampleRate);
  EXPECT_FLOAT_EQ(deferred->Length(), whole->Length());
  deferred->DecodeInBackground();
  // Asked for straight after the background decode was started, so it has to give the full samples
  // whether or not that thread has finished.
  EXPECT_EQ(deferred->Samples(), whole->samples);

  // The same file with its middle third overwritten: the headers still read, and the song keeps
  // its length whatever its decoding makes of the damage.
  std::string bytes = *ReadFile(file);
  // The last third stays intact as well: an Ogg stream's length is read from the position stored
  // in its last page.
  std::fill(bytes.begin() + static_cast<long>(bytes.size() / 3), bytes.begin() + static_cast<long>(2 * bytes.size() / 3), 'x');
  TestSupport::TempDir dir;
  std::string broken = JoinPath(dir.Path(), "broken.ogg");
  ASSERT_TRUE(WriteFileAtomically(broken, bytes));
  auto damaged = LoadOggDeferred(broken);
  EXPECT_GT(damaged->SampleCount(), 0u);
  EXPECT_EQ(damaged->Samples().size(), damaged->SampleCount());
  // A missing file fails at once; only damage past the headers is put off.
  EXPECT_THROW(LoadOggDeferred(JoinPath(dir.Path(), "none.ogg")), AudioError);

  // The audio system loads songs deferred (the null device never hears them).
  TestSupport::TestEngine t;
  auto song = Audio(*t.engine).LoadClip(t.engine->GetResources(), "Songs/cruise/music");
  ASSERT_TRUE(song);
  EXPECT_TRUE(song->deferred);
  EXPECT_FLOAT_EQ(song->Length(), whole->Length());
}

TEST(SdlAudio, TheOutputClockFollowsTheBuffersTheDeviceTakes) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  TestSupport::TestEngine t;
  ASSERT_TRUE(OpenSdlAudioDevice(*t.engine));
  AudioSystem& audio = Audio(*t.engine);
  EXPECT_GT(audio.Device().BufferFrames(), 0);
  // The device's thread takes buffers on its own; the clock moves in whole buffers.
  long long frames = 0;
  // The device thread starts in its own time, so this polls for up to 500 * 10 ms = 5 s and stops
  // at the first buffer taken.
  for (int i = 0; i < 500 && frames == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    frames = audio.GetMixer().OutputFrames();
  }
  EXPECT_GT(frames, 0);
  EXPECT_EQ(frames % audio.Device().BufferFrames(), 0);
  audio.SetDevice(nullptr);
}

namespace {
// The CRC of an Ogg page (polynomial 0x04c11db7, no reflection), computed with its field zeroed.
uint32_t OggCrc(const std::string& page) {
  uint32_t crc = 0;
  for (unsigned char c : page) {
    crc ^= static_cast<uint32_t>(c) << 24;
    for (int i = 0; i < 8; ++i) crc = crc & 0x80000000u ? (crc << 1) ^ 0x04c11db7u : crc << 1;
  }
  return crc;
}

// The song's bytes with its last page claiming `granule` samples, its checksum still right.
std::string ClaimingLength(std::string bytes, uint64_t granule) {
  size_t at = bytes.rfind("OggS");
  for (int i = 0; i < 8; ++i) bytes[at + 6 + static_cast<size_t>(i)] = static_cast<char>((granule >> (8 * i)) & 0xff);
  for (int i = 0; i < 4; ++i) bytes[at + 22 + static_cast<size_t>(i)] = 0;
  uint32_t crc = OggCrc(bytes.substr(at));
  for (int i = 0; i < 4; ++i) bytes[at + 22 + static_cast<size_t>(i)] = static_cast<char>((crc >> (8 * i)) & 0xff);
  return bytes;
}
}  // namespace

// A damaged last page cannot make a song claim more than a song may last or its bytes may
// carry: every way of reading it refuses the file at once, naming it, before allocating.
TEST(OggVorbis, ASongClaimingALengthPastItsLimitsIsRefusedBeforeAnythingIsAllocated) {
  std::string song = *ReadFile(JoinPath(TestSupport::ContentDir(), "Songs/cruise/music.ogg"));
  struct Case {
    uint64_t samples;
    const char* says;
  } cases[] = {
      {uint64_t{1} << 40, "seconds, more than the 600 s a song may last"},
      {120'000'000, "seconds, more than the 600 s a song may last"},
      {song.size() * MAX_SONG_SAMPLES_PER_BYTE + 1, "bytes can hold"},
  };
  TestSupport::TempDir dir;
  std::string file = JoinPath(dir.Path(), "music.ogg");
  for (auto& c : cases) {
    std::string bytes = ClaimingLength(song, c.samples);
    ASSERT_TRUE(WriteFileAtomically(file, bytes));
    for (auto& read : std::vector<std::function<void()>>{[&] { DecodeOgg(bytes, file); }, [&] { LoadOgg(file); },
                                                          [&] { LoadOggDeferred(file); }, [&] { OggDuration(file); }}) {
      try {
        read();
        ADD_FAILURE() << c.samples << " samples were accepted";
      } catch (const AudioError& e) {
        std::string what = e.what();
        EXPECT_EQ(what.rfind(file + ": claims ", 0), 0u) << what;
        EXPECT_NE(what.find(c.says), std::string::npos) << what;
      }
    }
  }
  // The untouched song still reads (its own length rewritten as it was changes nothing).
  std::string same = ClaimingLength(song, static_cast<uint64_t>(LoadOggDeferred(
                                                JoinPath(TestSupport::ContentDir(), "Songs/cruise/music.ogg"))->SampleCount()));
  EXPECT_EQ(same, song);
}
