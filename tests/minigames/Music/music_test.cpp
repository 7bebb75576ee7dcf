/*
 * Drives a Music::Level in a test engine, frame by frame, and checks its clock, note hand-over,
 * scoring, pausing, touch routing and refusal of bad beatmaps. RhythmFixture builds the engine, a
 * level fed from beatmap text and, on request, a music clip. Begin then hands the level its Host
 * and starts the song, and Step runs an engine frame followed by the level's update. Host counts
 * what the level reports back, while TestLevel records the notes, events and touches it receives.
 * Begin has to come before Step, because the level gets its host there.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "minigames/Music/Music.h"
#include "platform/engine/Layers.h"
#include "platform/ui/UI.h"
#include "tests/support/TestSupport.h"

using namespace Platform;
using Music::HitResult;

namespace {

// Pausing sets the engine's time scale to 0, so game time really stops in the pause tests instead
// of a call merely being counted. One win or loss is enough for IsRunning to turn false.
struct Host : Base::LevelHost {
  int wins = 0, losses = 0, pauses = 0, resumes = 0;
  std::vector<float> progress;
  void PauseGame() override {
    ++pauses;
    Engine::Current().GetTime().timeScale = 0;
  }
  void ResumeGame() override {
    ++resumes;
    Engine::Current().GetTime().timeScale = 1;
  }
  void SetWin() override { ++wins; }
  void SetLose() override { ++losses; }
  bool IsRunning() const override { return wins == 0 && losses == 0; }
  float GetDeltaTime() const override { return Engine::Current().GetTime().deltaTime; }
  void SetProgress(float v) override { progress.push_back(v); }
  void ShowProgressText() override {}
  void SetProgressText(int, int) override {}
  void AddCash(Vector2) override {}
  void SetLevelVariable(const std::string&, int) override {}
  int GetLevelIntVariable(const std::string&, int d) const override { return d; }
  GameObject* AddHUDAttachmentObject(const ObjectTemplate&) override { return nullptr; }
};

// All three are in milliseconds: the note's own time, the track time when it was handed over, and
// the lateness the base passed along.
struct Handed {
  int32_t time, now, offset;
};

// A rhythm level that notes what the base hands it.
class TestLevel : public Music::Level {
 public:
  std::vector<Handed> hits;
  std::vector<int32_t> events;
  std::vector<std::string> touches;
  // Despite the name, the flag acts on every note handed over, but setting hasFailed again changes
  // nothing.
  bool failOnFirstHit = false;
  // Event kinds 0 to 3 are therefore valid: kind 3 in SONG is accepted, and kind 7 in the content
  // error test is refused.
  size_t EventKindCount() const override { return 4; }
  void ProcessHitObject(Music::HitObject& h, int32_t offset) override {
    // Truncates in the same way as NowMs, so times taken here and there can be compared exactly.
    hits.push_back({h.Time, static_cast<int32_t>(std::trunc(currentTrackTime * 1000)), offset});
    if (failOnFirstHit) hasFailed = true;
  }
  void ProcessEvent(EventData& e, int32_t) override { events.push_back(e.Time); }
  // The base handler runs for a touch going down; the up and drag overrides record without calling
  // it.
  void OnTouchDown(Vector2 p, float dt) override {
    Music::Level::OnTouchDown(p, dt);
    touches.push_back("down");
  }
  void OnTouchUp(Vector2, float) override { touches.push_back("up"); }
  void OnTouchDrag(Vector2, float) override { touches.push_back("drag"); }
};

class TestItem : public Music::LevelItem {
 public:
  int ended = 0;
  // The base still does its own ending, so the count is added to the real behaviour and does not
  // replace it.
  void EndLevel() override {
    Music::LevelItem::EndLevel();
    ++ended;
  }
};

struct RhythmFixture {
  TestSupport::TestEngine e{3};
  Host host;
  TestLevel* level = nullptr;
  std::shared_ptr<TextAsset> text = std::make_shared<TextAsset>();

  explicit RhythmFixture(const std::string& beatmap, bool withMusic) {
    e->GetLog().SetSink([](LogLevel, const std::string&) {});
    text->path = "Songs/test/beatmap";
    text->file = "Songs/test/beatmap.txt";
    text->text = beatmap;
    GameObject* o = e->CreateGameObject("Level");
    level = o->AddComponent<TestLevel>();
    level->beatmap = {text->path, text};
    if (withMusic) {
      auto clip = std::make_shared<AudioClip>();
      clip->name = "test";
      // The clip has to outlast the latest note used with music, at 20,000 ms, since a note after
      // the end of the music is a content error.
      clip->samples.assign(22050 * 30, 0.1f);
      level->musicClip = {"Songs/test/music", clip};
    }
  }
  // Kept apart from the constructor, which leaves a test room to add items, UI panels or flags
  // before the song starts.
  void Begin() {
    e->StepFrames(1);
    level->Init(&host);
    level->BeginLevel(false);
  }
  // One frame with the level's update, as the session controller runs it.
  void Step(int n = 1) {
    for (int i = 0; i < n; ++i) {
      // The engine frame goes first, so the update is given the delta time of the frame just run.
      e->StepFrames(1);
      level->UpdateLevel(e->GetTime().deltaTime);
    }
  }
  int32_t NowMs() const { return static_cast<int32_t>(std::trunc(level->currentTrackTime * 1000)); }
};

// Three notes at 1500, 2000 and 2500 ms and one event of kind 3 at 2000 ms, with no lead-in beyond
// the fixed delay.
const char* SONG =
    "[General]\nLeadInTime = 0\n[Beats]\n0,500,4\n[Hits]\n0,1500\n0,2000\n0,2500\n[Events]\n3,2000\n";

}  // namespace

TEST(RhythmLevel, LeadInAndTheFixedDelayComeBeforeTheMusicOnTheAudioClock) {
  RhythmFixture f("[General]\nLeadInTime=2000\n[Beats]\n0,500,4\n[Hits]\n0,4000\n", true);
  f.Begin();
  // The 2000 ms lead-in plus the fixed delay of 1 s puts the start at -3 s.
  EXPECT_NEAR(f.level->currentTrackTime, -3.0, 1e-9);
  AudioSource* src = f.level->musicSource.Get();
  ASSERT_NE(src, nullptr);
  // At 60 frames a second, 170 frames are 2.83 s, just short of the 3 s wait; the 20 frames after
  // them bring it to 3.17 s, when the clip must be sounding.
  f.Step(170);
  EXPECT_TRUE(src->IsPlaying());
  EXPECT_EQ(src->PlayedSeconds(), 0.0f);  // scheduled, still silent
  f.Step(20);
  EXPECT_GT(src->PlayedSeconds(), 0.0f);
  // The track clock is the audio clock less the 150 ms output offset.
  EXPECT_NEAR(f.level->currentTrackTime, f.level->GetAudioTime() - 0.15, 1e-3);
  EXPECT_NEAR(f.level->GetAudioTime(), src->PlayedSeconds(), 0.02);
}

TEST(RhythmLevel, NotesAndEventsAreHandedOverAtTheirTimesWithTheirLateness) {
  RhythmFixture f(SONG, true);
  f.Begin();
  int32_t before = f.NowMs();
  // Leaves the track time from just before the hand-over in before, so 1500 must lie between it
  // and h.now. The frame limit ends the loop if no note ever comes.
  while (f.level->hits.empty() && f.e->GetTime().frameCount < 1000) {
    before = f.NowMs();
    f.Step();
  }
  ASSERT_EQ(f.level->hits.size(), 1u);
  const Handed& h = f.level->hits[0];
  EXPECT_EQ(h.time, 1500);
  EXPECT_LT(before, 1500);
  EXPECT_GE(h.now, 1500);
  EXPECT_EQ(h.offset, h.now - 1500);
  // Two more seconds take the track from about 1500 to about 3500 ms, past the last note at 2500.
  f.Step(120);
  ASSERT_EQ(f.level->hits.size(), 3u);
  ASSERT_EQ(f.level->events.size(), 1u);
  EXPECT_TRUE(f.level->HasEnded());
  // The win waits two seconds after the last note and for the music's outro to play out.
  EXPECT_EQ(f.host.wins, 0);
  // Now the track is at about 5170 ms, beyond the two seconds after the last note (4500 ms), so
  // only the rest of the music holds the win back.
  f.Step(100);
  EXPECT_EQ(f.host.wins, 0);
  EXPECT_DOUBLE_EQ(f.level->songEndTime, f.level->musicClip.asset->Length());
  while (f.level->currentTrackTime < f.level->songEndTime && f.e->GetTime().frameCount < 5000) {
    EXPECT_EQ(f.host.wins, 0);
    f.Step();
  }
  f.Step();  // the end is judged at the start of an update, on the track time reached before it
  EXPECT_EQ(f.host.wins, 1);
  ASSERT_FALSE(f.host.progress.empty());
  EXPECT_FLOAT_EQ(f.host.progress.back(), 1.0f);
}

TEST(RhythmLevel, WithoutMusicTheTrackRunsOnGameTime) {
  RhythmFixture f(SONG, false);
  f.Begin();
  EXPECT_FALSE(f.level->hasMusic);
  f.Step(60);
  // With no audio clock to follow, the track is game time since the start, still less the 150 ms
  // output offset.
  double expected = f.e->GetTime().time - f.level->gameStartTime - 0.15;
  EXPECT_NEAR(f.level->currentTrackTime, expected, 1e-9);
}

TEST(RhythmLevel, TheClockResynchronisesOnlyWhenTheAudioRunsAheadOnAverage) {
  RhythmFixture f("[Beats]\n0,500,4\n[Hits]\n0,20000\n", true);
  f.Begin();
  f.Step(150);
  // Audio 0.2 s behind real time: the mean drift follows but never resynchronises.
  double start = f.level->gameStartTime -= 0.2;
  f.Step(200);
  EXPECT_DOUBLE_EQ(f.level->gameStartTime, start);
  EXPECT_NEAR(f.level->currentTrackTime, f.level->GetAudioTime() - 0.15, 1e-4);
  // Audio 0.11 s ahead: within one buffer of drift samples the track jumps to the audio clock.
  start = f.level->gameStartTime += 0.31;
  int frames = 0;
  // An exact comparison is right here: the loop looks for the first write to gameStartTime, not
  // for a particular value.
  while (f.level->gameStartTime == start && frames < 100) {
    f.Step();
    ++frames;
  }
  EXPECT_LT(frames, Music::Level::AUDIO_DELTA_OFFSET_SAMPLE);
  EXPECT_NEAR(f.level->gameStartTime, start - 0.11, 1e-4);
  EXPECT_NEAR(f.level->currentTrackTime, f.level->GetAudioTime() - 0.15, 1e-4);
}

TEST(RhythmLevel, PausingInTheLeadInSchedulesTheMusicAgainWithTheFixedDelayOnly) {
  RhythmFixture f("[General]\nLeadInTime=2000\n[Beats]\n0,500,4\n[Hits]\n0,4000\n", true);
  f.Begin();
  // Half a second in, the music is not yet sounding, so needPlayMusic must ask for it to be
  // scheduled again.
  f.Step(30);
  f.level->Pause();
  EXPECT_TRUE(f.level->isPausing);
  EXPECT_TRUE(f.level->needPlayMusic);
  EXPECT_EQ(f.host.pauses, 1);
  f.Step(30);
  f.level->Unpause();
  f.Step();
  // The track does not carry on from about -2.5 s: the 2 s lead-in is dropped and the 1 s fixed
  // delay starts over.
  EXPECT_NEAR(f.level->currentTrackTime, -1.0 + f.level->bufferDelay - 0.15, 1e-9);
  // Paused after the music started: the clip stands still and the track carries on from there.
  f.Step(120);
  double t = f.level->currentTrackTime;
  f.level->Pause();
  float played = f.level->musicSource->PlayedSeconds();
  f.Step(60);
  EXPECT_EQ(f.level->musicSource->PlayedSeconds(), played);
  f.level->Unpause();
  f.Step();
  EXPECT_NEAR(f.level->currentTrackTime, t + 1.0 / 60, 1e-3);
}

TEST(RhythmLevel, ScoreComboAccuracyAndRank) {
  RhythmFixture f("[Beats]\n0,500,4\n[Hits]\n0,100\n0,200\n0,300\n0,400\n0,500\n0,600\n", false);
  f.Begin();
  // A hit adds its base value plus a fifth of it for each combo step held beyond the first: 300,
  // 300, 300 + 60, then nothing for the Bad, which resets the combo, then 100 and 100, making
  // 1160.
  HitResult seq[] = {HitResult::Good, HitResult::Good, HitResult::Good, HitResult::Bad, HitResult::Normal, HitResult::Normal};
  for (int i = 0; i < 6; ++i) f.level->RecordHit(*f.level->hitObjects[static_cast<size_t>(i)], seq[i]);
  EXPECT_EQ(f.level->GetScore(), 1160);
  EXPECT_EQ(f.level->combo, 2);
  // Three Goods at 300 and two Normals at 100, out of six notes at 300 each.
  EXPECT_NEAR(f.level->GetAccuracy(), (900.0 + 200) / 1800, 1e-12);
  EXPECT_EQ(f.level->GetNextHitObject(*f.level->hitObjects[4]), f.level->hitObjects[5].get());
  EXPECT_EQ(f.level->GetNextHitObject(*f.level->hitObjects[5]), nullptr);

  using R = Music::Level::Rank;
  // Shares exactly on a bound fall to the lower rank: 9 Goods in 10 give A, 8 give B, 7 give C and
  // 6 give D. A Bad costs a rank too: 19 in 20 is S with a Normal but A with a Bad. No hits at all
  // gives D.
  struct Case {
    int good, normal, bad;
    R rank;
  } cases[] = {{0, 0, 0, R::D}, {10, 0, 0, R::SS}, {9, 1, 0, R::A}, {19, 0, 1, R::A}, {19, 1, 0, R::S},
               {8, 2, 0, R::B}, {17, 0, 3, R::B}, {7, 3, 0, R::C}, {6, 4, 0, R::D},  {13, 0, 7, R::C}, {12, 0, 8, R::D}};
  for (auto& c : cases) {
    f.level->numGoodScores = c.good;
    f.level->numNormalScores = c.normal;
    f.level->numBadScores = c.bad;
    EXPECT_EQ(f.level->GetRank(), c.rank) << c.good << " " << c.normal << " " << c.bad;
  }
}

TEST(RhythmLevel, AFailedSongIsReportedAsALossAndDoesNotPauseTheGame) {
  RhythmFixture f("[Beats]\n0,500,4\n[Hits]\n0,100\n", false);
  f.level->failOnFirstHit = true;
  f.Begin();
  // Two seconds reach the note at 100 ms and leave many updates after the failure, yet the loss
  // must be reported once.
  f.Step(120);
  EXPECT_TRUE(f.level->HasFailed());
  EXPECT_EQ(f.host.losses, 1);
  EXPECT_EQ(f.host.wins, 0);
  EXPECT_EQ(f.host.pauses, 0);
  EXPECT_FALSE(f.level->isPausing);
}

TEST(RhythmLevel, TheLevelEndEndsItsItemsAndStopsTouches) {
  RhythmFixture f(SONG, false);
  GameObject* o = f.e->CreateGameObject("Item");
  // The item sits on an object of its own, not under the level, and must still be found in
  // levelItems.
  auto* item = o->AddComponent<TestItem>();
  f.Begin();
  ASSERT_EQ(f.level->levelItems.size(), 1u);
  f.level->EndLevel(false);
  EXPECT_EQ(item->ended, 1);
  EXPECT_FALSE(f.level->processTouch);
}

TEST(RhythmLevel, AStreakLongerThan32BitsOfScoreHoldsTheLargestScore) {
  RhythmFixture f("[Beats]\n0,500,4\n[Hits]\n0,100\n0,200\n", false);
  f.Begin();
  // Where about 8,460 Goods in a row take a 32-bit count, and far past it.
  for (int32_t combo : {8460, 100000000, Music::Level::MAX_SCORE}) {
    f.level->score = Music::Level::MAX_SCORE - 1000;
    f.level->combo = combo;
    f.level->RecordHit(*f.level->hitObjects[0], HitResult::Good);
    EXPECT_EQ(f.level->GetScore(), Music::Level::MAX_SCORE) << combo;
    EXPECT_GT(f.level->combo, 0) << combo;
  }
  f.level->score = 0;
  f.level->combo = 9000;
  f.level->RecordHit(*f.level->hitObjects[1], HitResult::Normal);
  EXPECT_EQ(f.level->GetScore(), 100 + 20 * 8999);
}

// The same rules hold for the level as for the checker (minigames/DriveGame tests the checker).
TEST(RhythmLevel, ABeatmapBreakingTheSongRulesIsAContentErrorWhenTheLevelBegins) {
  std::string dense = "[Beats]\n0,500,4\n[Hits]\n";
  for (int i = 0; i < 5000; ++i) dense += "0,1\n";
  struct Case {
    std::string beatmap, error;
  } cases[] = {
      {"[Beats]\n0,500,4\n[Hits]\n", "beatmap.txt: no notes in [Hits]"},
      {"[Beats]\n0,500,4\n[Hits]\n0,-5\n", "beatmap.txt:4: note at -5 ms lies before the music starts"},
      {"[Beats]\n0,500,4\n[Hits]\n0,2000000000\n", "beatmap.txt:4: note at 2000000000 ms lies after the end of the music"},
      {"[Beats]\n0,0.0001,4\n[Hits]\n0,100\n", "beatmap.txt:2: beat length 0.000100 ms is outside 150 .. 2000 ms"},
      {"[Beats]\n0,500,4\n[Hits]\n0,100\n[Events]\n7,100\n", "beatmap.txt:6: event kind 7 means nothing here"},
      {"[General]\nLeadInTime=2000000000\n[Beats]\n0,500,4\n[Hits]\n0,100\n", "LeadInTime 2000000000 ms is outside 0 .. 10000 ms"},
      {dense, "beatmap.txt:1004: more than 1000 notes"},
      {"[Beats]\n0,500,4\n[Hits]\n0,100\n0,101\n", "beatmap.txt:5: note at 101 ms follows the one above it by less than 100 ms"},
  };
  for (auto& c : cases) {
    RhythmFixture f(c.beatmap, true);
    f.e->StepFrames(1);
    f.level->Init(&f.host);
    try {
      f.level->BeginLevel(false);
      // Records the failure without leaving the test, so the remaining cases still run.
      ADD_FAILURE() << "no error for " << c.beatmap.substr(0, 80);
    } catch (const Music::BeatmapError& e) {
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
    }
  }
}

TEST(RhythmLevel, ABadTempoIsAContentErrorNamingTheFileAndLine) {
  RhythmFixture f("[Beats]\n0,500,4,3\n[Hits]\n0,100\n", false);
  f.e->StepFrames(1);
  f.level->Init(&f.host);
  try {
    f.level->BeginLevel(false);
    FAIL() << "no error";
  } catch (const Music::BeatmapError& e) {
    // Finding the text at position 0 means the message starts with it: the file name with its
    // extension, then the line of the bad tempo.
    EXPECT_EQ(std::string(e.what()).rfind("Songs/test/beatmap.txt:2: interpolation 3", 0), 0u) << e.what();
  }
}

TEST(RhythmLevel, TheFirstFingerIsRoutedByItsPhasesAndTheUIKeepsItsTouches) {
  RhythmFixture f(SONG, false);
  // A UI panel over the top half of the screen.
  GameObject* root = f.e->CreateGameObject("Canvas");
  root->AddComponent<Canvas>();
  root->AddComponent<GraphicRaycaster>();
  GameObject* panel = f.e->CreateGameObject("Panel");
  panel->SetParent(root, false);
  panel->layer = NameToLayer("UI");
  auto* r = panel->AddComponent<RectTransform>();
  // Anchors from half height to the top with no extra size cover the upper half, so a point at 0.8
  // of the height hits the panel and one at 0.2 misses it.
  r->anchorMin = {0, 0.5f};
  r->anchorMax = {1, 1};
  r->sizeDelta = {0, 0};
  panel->AddComponent<Image>();
  f.Begin();
  Vector2 screen = f.e->ScreenSize();
  Vector2 low{screen.x / 2, screen.y * 0.2f}, high{screen.x / 2, screen.y * 0.8f};
  auto& in = f.e->GetInput();
  in.Press(high);  // over the UI: ignored
  f.Step();
  in.Move(high + Vector2{10, 0});
  f.Step();
  in.Release(high);
  f.Step();
  EXPECT_TRUE(f.level->touches.empty());
  // A touch the UI took leaves hasHand set; it is cleared by the time the touch handled by the
  // level is over.
  EXPECT_TRUE(f.level->hasHand);
  in.Press(low);
  f.Step();
  in.Move(low + Vector2{30, 0});
  f.Step();
  f.Step();  // held still
  in.Move(high);  // onto the UI: the drag ends there
  f.Step();
  in.Release(high);
  f.Step();
  // The second drag comes from the frame held still. The up comes from moving onto the panel, so
  // the release that follows adds nothing.
  std::vector<std::string> expected{"down", "drag", "drag", "up"};
  EXPECT_EQ(f.level->touches, expected);
  EXPECT_FALSE(f.level->hasHand);
}

TEST(RhythmLevel, LosingFocusPausesTheSongAndRegainingItResumesOnTheAudioClock) {
  RhythmFixture f("[Beats]\n0,500,4\n[Hits]\n0,20000\n", true);
  f.Begin();
  f.Step(120);
  f.level->OnApplicationFocus(false);
  EXPECT_TRUE(f.level->isPausing);
  // The source still counts as playing during a pause, so IsPlaying cannot tell whether the song
  // is paused.
  EXPECT_TRUE(f.level->musicSource->IsPlaying());
  f.level->OnApplicationFocus(false);  // already pausing: nothing more
  EXPECT_EQ(f.host.pauses, 1);
  double t = f.level->currentTrackTime;
  f.Step(90);
  EXPECT_EQ(f.level->currentTrackTime, t);  // a paused song keeps its place
  f.level->OnApplicationFocus(true);
  EXPECT_FALSE(f.level->isPausing);
  EXPECT_EQ(f.host.resumes, 1);
  f.Step();
  // Much tighter than the tolerance in the drift test: resuming puts the track straight on the
  // audio clock, with no drift to average out first.
  EXPECT_NEAR(f.level->currentTrackTime, f.level->GetAudioTime() - 0.15, 1e-9);
  EXPECT_NEAR(f.level->currentTrackTime, t + 1.0 / 60, 1e-3);
}
