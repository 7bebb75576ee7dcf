/*
 * Exercises the sound system inside a test engine and reads the effects from its state: decibel
 * values in the mixer, players in the pools, the two cross-faded music sources and the stored
 * settings. Most tests build a Sound, which creates the system from its template and collects
 * logged errors. Time advances only as the tests step frames, 60 to a second, so fades and clip
 * lengths can be checked at chosen moments. Later tests reach the same system through the Game
 * scene and a play session, to check that levels and results trigger the right sounds. The last
 * ones cover the single instance's lifetime and the rendered samples.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "app/Play.h"
#include "audio/SoundSystem.h"
#include "core/game/Game.h"
#include "minigames/GetOut/GetOut.h"
#include "minigames/shared/Props.h"
#include "platform/storage/Files.h"
#include "tests/support/TestSupport.h"

using namespace Platform;

namespace {

// A fresh engine with the shipped sound system, started (first update run).
struct Sound {
  TestSupport::TestEngine t;
  // Null until Create has run, so a test that passes start = false must call Create before using
  // it.
  SoundSystem* ss = nullptr;
  std::vector<std::string> errors;
  // Passing start = false leaves a gap between engine and sound system, in which a test can plant
  // a stored preference or an engine flag that is read at startup.
  explicit Sound(const std::string& dataDir = "", uint64_t seed = 1, bool start = true) : t(seed, true, dataDir) {
    // Installed before Create so that errors logged during startup are collected too. The lambda
    // holds this, so a Sound must stay where it was constructed and not be copied.
    t->GetLog().SetSink([this](LogLevel level, const std::string& text) {
      if (level == LogLevel::ERROR) errors.push_back(text);
    });
    if (start) Create();
  }
  void Create() {
    t->Instantiate(*t->GetResources().LoadTemplate("Prefabs/Audio/SoundSystem"));
    ss = SoundSystem::Instance();
    // One frame lets the new object run its first update; settings and mixer levels are checked
    // only after that.
    t->StepFrames(1);
  }
  float Db(const char* param) {
    // Starts at 1 because the expected levels in these tests are 0 or below: a read that leaves it
    // untouched cannot pass for 0 dB.
    float v = 1;
    EXPECT_TRUE(Audio(*t.engine).GetMixer().GetFloat(param, v));
    return v;
  }
  // Reads the preference itself, not the settings in memory, so a test can see when a save really
  // happens.
  std::string Stored() { return t->Prefs().GetString("AUDIO_SETTING"); }
};

// Falls through to ambience, so a further sound type would need its own branch here.
const char* ParamOf(SoundType type) {
  return type == SoundType::MUSIC ? "MusicVolume" : type == SoundType::SFX ? "SFXVolume" : "AmbienceVolume";
}

}  // namespace

TEST(SoundSystemTest, StartsWithDefaultsAndEveryClip) {
  Sound s;
  ASSERT_NE(s.ss, nullptr);
  EXPECT_EQ(Services::Get<Services::ISound>(), s.ss);
  EXPECT_EQ(s.ss->clips.size(), static_cast<size_t>(SOUND_ID_COUNT));
  // A null clip means an asset that was not loaded; the path names it.
  for (auto& c : s.ss->clips) EXPECT_TRUE(c) << c.path;
  EXPECT_TRUE(s.ss->IsMusicEnable() && s.ss->IsSFXEnable() && s.ss->IsAmbEnable());
  for (const char* p : {"MasterVolume", "MusicVolume", "SFXVolume", "AmbienceVolume"}) EXPECT_EQ(s.Db(p), 0) << p;
  EXPECT_EQ(s.ss->soundGroups.at("SWIPE").size(), 4u);
  EXPECT_EQ(s.ss->GetAudioOffset(), 150);
  EXPECT_STREQ(SoundIdName(SoundIDs::AMBIENCE_CITY), "AMBIENCE_CITY");
  EXPECT_EQ(SoundIdFromName("WIN"), SoundIDs::WIN);
  // Lookup by name is case-sensitive, and an unknown name gives EMPTY.
  EXPECT_EQ(SoundIdFromName("Win"), SoundIDs::EMPTY);
}

TEST(SoundSystemTest, LevelsMapToDecibelsAndADisabledChannelIsSilent) {
  for (SoundType type : {SoundType::MUSIC, SoundType::SFX, SoundType::AMBIENCE}) {
    SCOPED_TRACE(ParamOf(type));
    // A new system for each channel, so that levels changed in one round do not reach the next.
    Sound s;
    s.ss->OnVolumeChanged(type, 0.5f);
    // The scale is linear in decibels, 80 × level − 80: 0.5 gives −40, 0.75 gives −20, 0.9 gives
    // −8, and 0 would give −80, the value also used for a disabled channel.
    EXPECT_FLOAT_EQ(s.Db(ParamOf(type)), -40);
    s.ss->OnVolumeChanged(type, 0.75f);
    EXPECT_FLOAT_EQ(s.Db(ParamOf(type)), -20);
    s.ss->OnSoundStatusChanged(type, false);
    EXPECT_FLOAT_EQ(s.Db(ParamOf(type)), -80);
    // While disabled a change is stored but the mixer stays silent; enabling applies it.
    s.ss->OnVolumeChanged(type, 0.9f);
    EXPECT_FLOAT_EQ(s.Db(ParamOf(type)), -80);
    EXPECT_FLOAT_EQ(type == SoundType::MUSIC ? s.ss->setting.musicVolume
                    : type == SoundType::SFX ? s.ss->setting.sfxVolume
                                             : s.ss->setting.ambVolume,
                    0.9f);
    s.ss->OnSoundStatusChanged(type, true);
    EXPECT_NEAR(s.Db(ParamOf(type)), -8, 1e-4f);
    // By percent: applied, stored only when forced.
    s.ss->OnVolumeChangeByPercent(type, 0.5f, false);
    // The percentage multiplies the stored level: 0.9 × 0.5 = 0.45, and 80 × 0.45 − 80 = −44.
    EXPECT_NEAR(s.Db(ParamOf(type)), -44, 1e-4f);
    s.ss->OnVolumeChangeByPercent(type, 0.5f, true);
    // Still −44, since the unforced call left 0.9 in the settings. Had it stored 0.45, this second
    // halving would give 0.225, or −62 dB.
    EXPECT_NEAR(s.Db(ParamOf(type)), -44, 1e-4f);
    s.ss->OnVolumeChangeByPercent(type, 1, false);
    EXPECT_NEAR(s.Db(ParamOf(type)), -44, 1e-4f);  // the stored level is now 0.45
  }
}

TEST(SoundSystemTest, TemporaryMusicAndLoopLevelsAreNotStored) {
  Sound s;
  s.ss->OnVolumeChanged(SoundType::MUSIC, 0.5f);
  s.ss->LowerBGMVolume();
  // A fixed level of 0.75, not a share of the stored 0.5; resuming likewise goes to full level, 0
  // dB.
  EXPECT_FLOAT_EQ(s.Db("MusicVolume"), -20);
  s.ss->ResumeBGMVolume();
  EXPECT_FLOAT_EQ(s.Db("MusicVolume"), 0);
  s.ss->ReduceLoopTypeVolume();
  EXPECT_FLOAT_EQ(s.Db("MusicVolume"), -48);  // 0.8 × 0.5
  // Ambience is still stored at 1, so the same factor gives 0.8, and 80 × 0.8 − 80 = −16.
  EXPECT_FLOAT_EQ(s.Db("AmbienceVolume"), -16);
  s.ss->ResumeLoopTypeVolume();
  // Unlike ResumeBGMVolume, this returns each loop channel to its stored level: 0.5 is −40 and 1
  // is 0.
  EXPECT_FLOAT_EQ(s.Db("MusicVolume"), -40);
  EXPECT_FLOAT_EQ(s.Db("AmbienceVolume"), 0);
  EXPECT_FLOAT_EQ(s.ss->setting.musicVolume, 0.5f);
  s.ss->OnEnableMusic(false);
  s.ss->LowerBGMVolume();  // nothing while music is off
  EXPECT_FLOAT_EQ(s.Db("MusicVolume"), -80);
  s.ss->OnMasterVolumeChange(0.5f);
  EXPECT_FLOAT_EQ(s.Db("MasterVolume"), -40);
}

TEST(SoundSystemTest, ASecondCrossFadeWithinTheFadeTimeTakesOverFromTheFirst) {
  Sound s;
  // The fader alternates between two sources: each new track starts on the one that is not current
  // while the other fades out. The test follows both volumes through overlapping fades.
  AudioSourceCrossFader* fader = s.ss->MusicCrossFader.Get();
  ASSERT_NE(fader, nullptr);
  AudioSource* a = fader->sources[0].Get();
  AudioSource* b = fader->sources[1].Get();
  auto musicClip = s.ss->clips[static_cast<size_t>(SoundIDs::MUSIC)].asset;
  auto ambClip = s.ss->clips[static_cast<size_t>(SoundIDs::AMBIENCE_CITY)].asset;

  EXPECT_EQ(s.ss->PlayBGM(musicClip), a);  // the first fade uses source 0 (1 is current at first)
  EXPECT_EQ(a->volume, 0);
  s.t->StepFrames(30);  // half of the 1 s fade
  EXPECT_NEAR(a->volume, 0.5f, 0.02f);

  EXPECT_EQ(s.ss->PlayBGM(ambClip), b);
  EXPECT_EQ(b->clip.asset, ambClip);
  EXPECT_EQ(b->volume, 0);
  EXPECT_TRUE(b->loop && b->IsPlaying());
  s.t->StepFrames(30);
  // Source 0 was at 0.5 when the second fade began, and half of that fade leaves 0.25. Fading from
  // full volume would leave 0.5 here and be heard as a jump.
  EXPECT_NEAR(a->volume, 0.25f, 0.02f);  // fading out from where the first fade had got to
  EXPECT_NEAR(b->volume, 0.5f, 0.02f);
  // With the 30 before, 61 frames: one more than the 60 of a full fade, so the end values can be
  // compared exactly.
  s.t->StepFrames(31);
  EXPECT_FALSE(a->IsPlaying());
  EXPECT_EQ(a->volume, 0);
  EXPECT_EQ(b->volume, 1);
  EXPECT_FALSE(fader->IsFading());

  // A third fade goes back to source 0, from silence, while b fades out.
  EXPECT_EQ(s.ss->PlayBGM(SoundIDs::MUSIC), a);
  EXPECT_EQ(a->volume, 0);
  s.ss->StopMusic();  // a fades out; b, cut short on its way out, stops at once
  EXPECT_FALSE(b->IsPlaying());
  // Stopping switches sources just as a new track does, so the current index moves from 0 back to
  // 1.
  EXPECT_EQ(fader->curSourceId, 1);
  // Longer than the 60 frames of the fade-out.
  s.t->StepFrames(70);
  EXPECT_FALSE(a->IsPlaying());
  EXPECT_FALSE(b->IsPlaying());
}

TEST(SoundSystemTest, FadesStandStillWhileTheGameIsPaused) {
  Sound s;
  AudioSource* m = s.ss->PlayBGM(SoundIDs::MUSIC);
  ASSERT_NE(m, nullptr);
  s.t->StepFrames(15);
  // The fade is caught a quarter of the way, at a volume that neither end of it would give.
  float v = m->volume;
  s.t->GetTime().timeScale = 0;
  // 120 frames are two seconds, twice the fade time. A fade driven by unscaled time would finish
  // here.
  s.t->StepFrames(120);
  EXPECT_EQ(m->volume, v);
  s.t->GetTime().timeScale = 1;
  s.t->StepFrames(60);
  EXPECT_EQ(m->volume, 1);
}

TEST(SoundSystemTest, BusyPlayersMakeThePoolGrowAndItKeepsThem) {
  Sound s;
  AudioSource* first = s.ss->PlaySFX(SoundIDs::WIN);
  AudioSource* second = s.ss->PlaySFX(SoundIDs::LOSE);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  // The first jingle is still playing when the second is asked for, so its player cannot be reused
  // and the pool has to add one.
  EXPECT_EQ(s.ss->sfxPool.size(), 2u);
  EXPECT_EQ(second->GetGameObject()->GetParent(), s.ss->GetGameObject());
  s.t->StepFrames(200);  // both jingles are over
  EXPECT_FALSE(first->IsPlaying());
  // A player moved away (a positional effect elsewhere) comes back under the sound system.
  first->GetGameObject()->SetParent(nullptr);
  // Both players are idle now and the earlier one is taken, so the pool stays at two.
  EXPECT_EQ(s.ss->PlaySFX(SoundIDs::SFX_SELECT), first);
  EXPECT_EQ(first->GetGameObject()->GetParent(), s.ss->GetGameObject());
  EXPECT_EQ(s.ss->sfxPool.size(), 2u);
  // A looping effect keeps its player until it is stopped.
  AudioSource* loop = s.ss->PlaySFXLoop(SoundIDs::SFX_CAR_PASS);
  // Five seconds, to show that the looping player does not end and return to the pool.
  s.t->StepFrames(300);
  EXPECT_TRUE(loop->IsPlaying());
  EXPECT_NE(s.ss->PlaySFX(SoundIDs::SFX_ITEM), loop);
  // The three pools are separate.
  AudioSource* amb = s.ss->PlayAmbience(SoundIDs::AMBIENCE_CITY, true, 0.5f);
  ASSERT_NE(amb, nullptr);
  // The mixer group decides which channel's volume and switch apply to the player.
  EXPECT_EQ(amb->output, MixerGroup::AMBIENCE);
  EXPECT_EQ(amb->volume, 0.5f);
  AudioSource* at = s.ss->PlaySFX3D(SoundIDs::SFX_CRASH, {3, 0, 4});
  ASSERT_NE(at, nullptr);
  EXPECT_EQ(at->GetGameObject()->GetPosition().x, 3);
  EXPECT_GT(at->spatialBlend, 0);
  EXPECT_EQ(s.ss->ambPool.size(), 1u);
  EXPECT_EQ(s.ss->sfx3DPool.size(), 1u);
}

TEST(SoundSystemTest, UnknownIdsGroupsAndBrokenTemplatesPlayNothing) {
  Sound s;
  EXPECT_EQ(s.ss->PlaySFX(SoundIDs::EMPTY), nullptr);
  // The count is one past the last valid id, the nearest value that must be refused.
  EXPECT_EQ(s.ss->PlaySFX(static_cast<SoundIDs>(SOUND_ID_COUNT)), nullptr);
  EXPECT_EQ(s.ss->PlayBGM(SoundIDs::EMPTY), nullptr);
  EXPECT_EQ(s.ss->PlaySFXGroup("HONK"), nullptr);
  EXPECT_EQ(s.ss->PlaySFX3DGroup("HONK", {}), nullptr);
  // Loop handles start above 0, so 0 can report that nothing was started.
  EXPECT_EQ(s.ss->PlayLoop("NO_SUCH_SOUND", 1), 0);
  EXPECT_TRUE(s.errors.empty());
  // A player template without an audio source.
  s.ss->SFXPlayerPreb = {"Prefabs/Shared/Bar", s.t->GetResources().LoadTemplate("Prefabs/Shared/Bar")};
  s.ss->SFX3DPlayerPreb = {};
  EXPECT_EQ(s.ss->PlaySFX(SoundIDs::WIN), nullptr);
  EXPECT_EQ(s.ss->PlaySFX3D(SoundIDs::WIN, {}), nullptr);
  ASSERT_EQ(s.errors.size(), 2u);
  EXPECT_EQ(s.errors[0], "[SoundSystem]SFXPlayerPreb had issue");
  EXPECT_EQ(s.errors[1], "[SoundSystem]SFX3DPlayerPreb had issue");
  // Gives the destroyed copy a frame to disappear before the objects are counted.
  s.t->StepFrames(1);
  EXPECT_EQ(s.t->FindObjectsOfType<Bar>().size(), 0u);  // the failed copy does not linger
}

TEST(SoundSystemTest, GroupsPickEachMemberEquallyOften) {
  // A fixed seed, so the random picks and therefore the counts below are the same on each run.
  Sound s("", 7);
  std::map<std::string, int> counts;
  const int plays = 4000;
  for (int i = 0; i < plays; ++i) {
    AudioSource* p = s.ss->PlaySFXGroup("SWIPE");
    ASSERT_NE(p, nullptr);
    ++counts[p->clip.path];
    // Frees the player for the next round. Without it the pool would grow as long as clips
    // overlap, and the size check of 1 below would fail.
    p->Stop();
  }
  ASSERT_EQ(counts.size(), 4u);
  for (auto& [path, n] : counts) {
    EXPECT_NEAR(n, plays / 4, 100) << path;  // about 4.5 standard deviations
    // rfind with position 0 only tries a match at the start, so this is a prefix test.
    EXPECT_EQ(path.rfind("Sounds/Swipe", 0), 0u) << path;
  }
  EXPECT_EQ(s.ss->sfxPool.size(), 1u);
  std::map<std::string, int> range;
  for (int i = 0; i < 300; ++i) {
    AudioSource* p = s.ss->PlayRandomSFX(SoundIDs::SFX_IMPACT, SoundIDs::SFX_IMPACT_3);
    ++range[p->clip.path];
    p->Stop();
  }
  // Distinct clips, not plays: the draw has to reach three different sounds between the two ids.
  EXPECT_EQ(range.size(), 3u);
}

TEST(SoundSystemTest, SettingsAreWrittenInTheBackgroundAndAtQuitAndSurviveARestart) {
  TestSupport::TempDir data;
  {
    // The inner block ends this engine before a second one opens the same data directory, as a
    // restart of the program would.
    Sound s(data.Path());
    s.ss->OnVolumeChanged(SoundType::SFX, 0.1f);
    s.ss->OnSoundStatusChanged(SoundType::MUSIC, false);
    EXPECT_EQ(s.Stored(), "");  // not written on every change
    s.t->SetApplicationPause(true);
    // Compared as text, so key order and number format count too: 0.1 must be written as 0.1, not
    // as the longer digits of a float widened to double.
    EXPECT_EQ(s.Stored(),
              R"({"sfxVolume":0.1,"musicVolume":1.0,"ambVolume":1.0,"musicEnabled":false,"sfxEnabled":true,"ambEnabled":true})");
    // Closing the window without going to the background first still keeps this change.
    s.ss->OnSoundStatusChanged(SoundType::AMBIENCE, false);
    s.ss->OnVolumeChanged(SoundType::AMBIENCE, 0.5f);
    s.t->Quit();
  }
  Sound s(data.Path());
  EXPECT_FLOAT_EQ(s.ss->setting.sfxVolume, 0.1f);
  EXPECT_FLOAT_EQ(s.ss->setting.ambVolume, 0.5f);
  EXPECT_FALSE(s.ss->IsMusicEnable());
  EXPECT_FALSE(s.ss->IsAmbEnable());
  EXPECT_TRUE(s.ss->IsSFXEnable());
  // 80 × 0.1 − 80 = −72. Music was stored at full level but switched off, so the switch decides
  // and gives −80.
  EXPECT_FLOAT_EQ(s.Db("SFXVolume"), -72);
  EXPECT_FLOAT_EQ(s.Db("MusicVolume"), -80);
  EXPECT_FLOAT_EQ(s.Db("AmbienceVolume"), -80);  // the stored ambience switch holds from the start
}

TEST(SoundSystemTest, UnreadableStoredSettingsFallBackToTheDefaults) {
  struct Case {
    const char* text;
    const char* reason;
  } cases[] = {{"{\"sfxVolume\":", "not JSON"},
               {"[1, 2]", "expected a JSON object"},
               {R"({"sfxVolume":"loud"})", "sfxVolume: expected a number"},
               {R"({"musicEnabled":1})", "musicEnabled: expected true or false"}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Created without the sound system, since the faulty text has to be in the preferences before
    // the system first reads them.
    Sound s("", 1, false);
    s.t->Prefs().SetString("AUDIO_SETTING", c.text);
    s.Create();
    EXPECT_FLOAT_EQ(s.ss->setting.sfxVolume, 1);
    EXPECT_TRUE(s.ss->IsMusicEnable());
    // Exactly one error per bad text. It has to name the preference, the reason and the file, so
    // that a player's broken settings can be found.
    ASSERT_EQ(s.errors.size(), 1u);
    EXPECT_NE(s.errors[0].find("[SoundSystem]preference \"AUDIO_SETTING\""), std::string::npos) << s.errors[0];
    EXPECT_NE(s.errors[0].find(c.reason), std::string::npos) << s.errors[0];
    EXPECT_NE(s.errors[0].find(s.t.dir.Path() + "/prefs.json"), std::string::npos) << s.errors[0];
    EXPECT_EQ(s.t->Prefs().GetString("AUDIO_SETTING"), c.text);  // left as it is until the next save
  }
  // Keys that are missing keep their defaults.
  Sound s("", 1, false);
  s.t->Prefs().SetString("AUDIO_SETTING", R"({"ambVolume":0.5})");
  s.Create();
  EXPECT_FLOAT_EQ(s.ss->setting.ambVolume, 0.5f);
  EXPECT_FLOAT_EQ(s.ss->setting.musicVolume, 1);
  // An absent key is not an error, unlike a key of the wrong type.
  EXPECT_TRUE(s.errors.empty());
}

TEST(SoundSystemTest, AnotherApplicationsAudioMutesTheMaster) {
  Sound s("", 1, false);
  // Set before Create, because the flag is first looked at during startup.
  Audio(*s.t.engine).otherAudioPlaying = true;
  s.Create();
  EXPECT_FLOAT_EQ(s.Db("MasterVolume"), -80);
  Audio(*s.t.engine).otherAudioPlaying = false;
  // Losing and regaining focus makes the system look at the flag again; returning from pause does
  // the same further down.
  s.t->SetApplicationFocus(false);
  s.t->SetApplicationFocus(true);
  EXPECT_FLOAT_EQ(s.Db("MasterVolume"), 0);
  Audio(*s.t.engine).otherAudioPlaying = true;
  s.t->SetApplicationPause(true);
  s.t->SetApplicationPause(false);
  EXPECT_FLOAT_EQ(s.Db("MasterVolume"), -80);
}

TEST(SoundSystemTest, TheGameSceneCarriesTheSoundServiceAndLoopsStopByHandle) {
  // No Sound helper here, since the scene has to bring its own sound system.
  TestSupport::TestEngine t;
  t->Scenes().LoadScene("Game");
  t->StepFrames(1);
  Services::ISound* sound = Services::Get<Services::ISound>();
  ASSERT_NE(sound, nullptr);
  SoundSystem* ss = SoundSystem::Instance();
  sound->PlaySound("WIN");
  ASSERT_EQ(ss->sfxPool.size(), 1u);
  EXPECT_EQ(ss->sfxPool[0]->clip.path, "Sounds/Win");
  EXPECT_TRUE(ss->sfxPool[0]->IsPlaying());
  sound->PlayGroup("ITEM");
  EXPECT_EQ(ss->sfxPool.size(), 2u);
  int h = sound->PlayLoop("AMBIENCE_CITY", 1);
  ASSERT_NE(h, 0);
  ASSERT_EQ(ss->ambPool.size(), 1u);
  AudioSource* amb = ss->ambPool[0].Get();
  EXPECT_TRUE(amb->loop);
  // Ten seconds, to show that the loop goes on until it is stopped by its handle.
  t->StepFrames(600);
  EXPECT_TRUE(amb->IsPlaying());
  sound->StopLoop(h);
  EXPECT_FALSE(amb->IsPlaying());
  sound->StopLoop(h);  // a second stop is harmless
  sound->PlayMusic("MUSIC");
  // The music starts through a one-second fade; 90 frames are enough to reach full volume.
  t->StepFrames(90);
  AudioSourceCrossFader* fader = ss->MusicCrossFader.Get();
  AudioSource* music = fader->sources[static_cast<size_t>(fader->curSourceId)].Get();
  EXPECT_TRUE(music->IsPlaying());
  EXPECT_EQ(music->volume, 1);
  EXPECT_EQ(music->clip.path, "Sounds/Music");
}

TEST(SoundSystemTest, GetOutPlaysTheCityAmbienceAndTheTargetCarsEngine) {
  TestSupport::TempDir dir;
  std::string file = JoinPath(dir.Path(), "level.txt");
  WriteFileAtomically(file, "none\n6 6 55\n1 0 Decor/Tree\n0 2\n3 2 0 Car2\n5 0 0 Car3\n");
  App::PlayOptions o;
  o.headless = true;
  o.levelDataScene = "GetOut";
  o.levelDataFile = file;
  o.seed = 3;
  App::PlaySession session(o);
  session.GetEngine().GetLog().SetSink([](LogLevel, const std::string&) {});
  ASSERT_TRUE(session.Start()) << session.Error();
  GetOut::Level* level = nullptr;
  // The level appears some frames after Start. The cast gives null for a level of another type,
  // and the limit of 30 keeps a failed start from hanging the test.
  for (int i = 0; i < 30 && !level; ++i) {
    session.Frame();
    Game* g = session.GetGame();
    level = g && g->IsRunning() ? dynamic_cast<GetOut::Level*>(g->GetLevel()) : nullptr;
  }
  ASSERT_NE(level, nullptr);
  SoundSystem* ss = SoundSystem::Instance();
  ASSERT_EQ(ss->ambPool.size(), 1u);
  EXPECT_TRUE(ss->ambPool[0]->IsPlaying());
  EXPECT_EQ(ss->ambPool[0]->clip.path, "Sounds/AmbienceCity");
  EngineSound* engine = level->targetCar->GetGameObject()->GetComponentInChildren<EngineSound>();
  ASSERT_NE(engine, nullptr);
  EXPECT_TRUE(engine->isStarting);  // the ignition first
  for (int i = 0; i < 120; ++i) session.Frame();
  ASSERT_FALSE(engine->isStarting);
  EXPECT_TRUE(engine->sound->IsPlaying());
  float idle = engine->sound->pitch;
  // While waiting, the engine sits at a fixed fraction of the way from its lowest to its highest
  // pitch.
  EXPECT_NEAR(idle, engine->minPitch + (engine->maxPitch - engine->minPitch) * GetOut::TargetCar::WARM_UP_ENGINE_SOUND_SCALE,
              0.01f);
  level->targetCar->Run();  // the way out is made free by hand here
  for (int i = 0; i < 10; ++i) session.Frame();
  EXPECT_GT(engine->sound->pitch, idle + 0.3f);
  // Ends at the first result or after 600 frames, so a car that never gets out cannot block the
  // test.
  for (int i = 0; i < 600 && session.Results().empty(); ++i) session.Frame();
  // The level ends once the HUD's result icon has played.
  for (int i = 0; i < 300 && session.GetGame()->state == Game::State::RESULT; ++i) session.GetEngine().StepFrames(1);
  EXPECT_FALSE(engine->sound->IsPlaying());  // stopped once the car has driven out
  // The level ends once the HUD's result icon has played and the session has moved on.
  for (int i = 0; i < 600 && ss->ambPool[0]->IsPlaying(); ++i) session.GetEngine().RunFrame();
  EXPECT_FALSE(ss->ambPool[0]->IsPlaying());  // the level's end stops its ambience
}

TEST(SoundSystemTest, TheSessionPlaysTheMusicAndTheResultJingles) {
  for (auto [result, jingleClip, otherClip] : {std::tuple{"win", "Sounds/Win", "Sounds/Lose"},
                                               std::tuple{"lose", "Sounds/Lose", "Sounds/Win"}}) {
    // C++17 does not let a lambda capture a structured binding, so the names are copied into
    // ordinary strings.
    std::string jingle = jingleClip, other = otherClip;  // lambdas below capture these
    SCOPED_TRACE(result);
    TestSupport::TestEngine t;
    GameApplication* app = &GameApplication::Instance();
    app->Init();
    auto asset = std::make_shared<TextAsset>();
    asset->path = "Levels/One";
    // The text lives in memory and needs no file: no tutorial, half a second, then the given
    // result.
    asset->text = std::string("none 0.5 ") + result;
    app->levelCollection->items.push_back({"One", "Sample", {asset->path, asset}});
    // The item goes in before Init, and the level list, which refers to it by name, is made last.
    app->levelCollection->Init();
    app->GenerateLevelList({"One"});
    t->Scenes().LoadScene("Game");
    Game* game = t->FindObjectOfType<Game>();
    // Straight into the level: the home screen before it would wait for a press.
    game->StartRoutine(game->StartupAtLevel());
    SoundSystem* ss = SoundSystem::Instance();
    auto played = [&](const std::string& path) {
      // Pool entries keep their last clip after it ends, so the path alone does not show that a
      // sound is being heard.
      for (auto& p : ss->sfxPool)
        if (p->clip.path == path && p->IsPlaying()) return true;
      return false;
    };
    ASSERT_TRUE(t.StepUntil([&] { return played(jingle); }, 600));
    EXPECT_FALSE(played(other));
    AudioSourceCrossFader* fader = ss->MusicCrossFader.Get();
    EXPECT_EQ(fader->sources[static_cast<size_t>(fader->curSourceId)]->clip.path, "Sounds/Music");
  }
}

TEST(SoundSystemTest, OneSoundSystemPerRunCreatedOnFirstUse) {
  TestSupport::TestEngine t;
  // Loading no scene registers no service; the Instance call below is what creates the system.
  EXPECT_EQ(Services::Get<Services::ISound>(), nullptr);
  SoundSystem* first = SoundSystem::Instance();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(SoundSystem::Instance(), first);
  // The persistent scene keeps the system alive when another scene is loaded, which the Game scene
  // then tests.
  EXPECT_EQ(first->GetGameObject()->GetScene(), t->Scenes().PersistentScene());
  t->Scenes().LoadScene("Game");  // its own copy gives way
  t->StepFrames(2);
  EXPECT_EQ(SoundSystem::Instance(), first);
  EXPECT_EQ(t->FindObjectsOfType<SoundSystem>().size(), 1u);
  EXPECT_FALSE(SoundSystem::IsDestroy());
  t->Destroy(first->GetGameObject());
  // Destruction takes effect with the next frame, and the service registration has to go with the
  // object.
  t->StepFrames(1);
  EXPECT_TRUE(SoundSystem::IsDestroy());
  EXPECT_EQ(Services::Get<Services::ISound>(), nullptr);
}

TEST(SoundSystemTest, ADisabledChannelRendersSilenceAndTheOthersStillSound) {
  Sound s;
  Mixer& m = Audio(*s.t.engine).GetMixer();
  auto peak = [&] {
    std::vector<float> out(2 * 2048);
    // 2048 frames of two channels at 22050 Hz, about 0.09 s of sound for each call.
    m.Render(out.data(), 2048, 22050);
    float p = 0;
    for (float x : out) p = std::max(p, std::fabs(x));
    return p;
  };
  s.ss->OnEnableSFX(false);
  s.ss->PlaySFX(SoundIDs::SFX_CRASH);
  // Exactly zero: the crash has a player, but a disabled channel must add nothing to the output.
  EXPECT_EQ(peak(), 0);
  s.ss->PlayAmbience(SoundIDs::AMBIENCE_CITY, true, 1);
  EXPECT_GT(peak(), 0.01f);
  s.ss->OnEnableAmb(false);
  EXPECT_EQ(peak(), 0);
  s.ss->OnEnableSFX(true);
  EXPECT_GT(peak(), 0.01f);  // the crash is still going
}
