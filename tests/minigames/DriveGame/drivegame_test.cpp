/*
 * Plays the driving levels headless and checks lanes, judging, results, feedback, scenery and the
 * bending world, then the song checker and the sound of the shipped songs. The level tests start a
 * DriveSession, which steps frames until a DriveLevel runs; they then either set the level's
 * public state and call its steps by hand, or run frames until the session holds a result. The
 * checker test needs no session: it writes beatmaps into a temporary folder and reads the
 * refusals. The song test decodes the music and compares its loudness and notes bar by bar.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>

#include "app/Play.h"
#include "core/application/GameApplication.h"
#include "minigames/DriveGame/Check.h"
#include "minigames/DriveGame/DriveGame.h"
#include "platform/audio/AudioClip.h"
#include "platform/storage/Files.h"
#include "tests/support/TestSupport.h"
#include "ui/views/UIText.h"

using namespace Platform;
using DriveGame::DriveLevel;
using Music::HitResult;

namespace {

// One bonus level played headless, frame by frame.
struct DriveSession {
  std::unique_ptr<App::PlaySession> session;
  explicit DriveSession(const std::string& level, bool autoplay = false, uint64_t seed = 7, const std::string& dataDir = "") {
    App::PlayOptions o;
    o.dataDir = dataDir;
    o.headless = true;
    o.level = level;
    o.autoplay = autoplay;
    o.seed = seed;
    session = std::make_unique<App::PlaySession>(o);
    // Set before Start, so that start-up messages are swallowed too.
    session->GetEngine().GetLog().SetSink([](LogLevel, const std::string&) {});
    // EXPECT rather than ASSERT, because a fatal assertion returns from its function and cannot be
    // used in a constructor. The tests therefore check L() for null themselves.
    EXPECT_TRUE(session->Start()) << session->Error();
    // The level is not there at once after Start. If 30 frames do not bring it, L() stays null.
    for (int i = 0; i < 30 && !L(); ++i) session->Frame();
  }
  // Null when there is no game, when the game is not running, or when the running level is of
  // another type.
  DriveLevel* L() {
    Game* g = session->GetGame();
    return g && g->IsRunning() ? dynamic_cast<DriveLevel*>(g->GetLevel()) : nullptr;
  }
  void Run(int frames) {
    // A false Frame() ends the run early, so the frame count is an upper limit.
    for (int i = 0; i < frames && session->Frame(); ++i) {
    }
  }
};

// Whatever is neither Good nor Normal reads the bad counter, None included.
int Count(const DriveLevel& l, HitResult r) {
  return r == HitResult::Good ? l.numGoodScores : r == HitResult::Normal ? l.numNormalScores : l.numBadScores;
}

}  // namespace

TEST(DriveGameLevel, TheFirstNoteIsInTheMiddleAndSideLanesNeverFollowEachOther) {
  for (uint64_t seed : {1, 2, 3}) {
    DriveSession s("Drive_turbo", false, seed);
    DriveLevel* l = s.L();
    ASSERT_NE(l, nullptr);
    ASSERT_GT(l->hitObjects.size(), 100u);
    EXPECT_EQ(DriveLevel::LaneOf(*l->hitObjects[0]), 0);
    int sides = 0;
    for (size_t i = 1; i < l->hitObjects.size(); ++i) {
      int lane = DriveLevel::LaneOf(*l->hitObjects[i]), before = DriveLevel::LaneOf(*l->hitObjects[i - 1]);
      EXPECT_TRUE(lane == -1 || lane == 0 || lane == 1);
      // One of two neighbours must be in the middle: 0, 1, 0, -1 passes, while 1, -1 fails and so
      // does 1, 1.
      EXPECT_TRUE(lane == 0 || before == 0) << "note " << i;
      sides += lane != 0;
    }
    // Without this, a song with every note in the middle would pass the rule above.
    EXPECT_GT(sides, 0);
  }
}

TEST(DriveGameLevel, NotesAreJudgedByTheCarsDistanceFromTheirLane) {
  DriveSession s("Drive_sunset");
  DriveLevel* l = s.L();
  ASSERT_NE(l, nullptr);
  DriveGame::Car* car = l->car.Get();
  ASSERT_NE(car, nullptr);
  // The last note, well ahead of the song: judged by hand.
  Music::HitObject& hit = *l->hitObjects.back();
  float laneX = l->laneWidth * static_cast<float>(DriveLevel::LaneOf(hit));
  // On time, the offsets bracket two limits: 0.69 is Good and 0.71 Normal, 1.19 is Normal and 1.21
  // a miss for now. Lateness widens them: at an offset of 2, a note 40 ms late is Normal and one
  // 60 ms late is Good.
  struct Case {
    float carOffset;
    int lateMs;
    HitResult result;  // None: queued as missed for now
  } cases[] = {
      {0.0f, 0, HitResult::Good},   {0.69f, 0, HitResult::Good},   {0.71f, 0, HitResult::Normal},
      {1.19f, 0, HitResult::Normal}, {1.21f, 0, HitResult::None},  {3.0f, 0, HitResult::None},
      // A long frame: the car gets the benefit of its steering over the lateness.
      {2.0f, 60, HitResult::Good},  {2.0f, 40, HitResult::Normal},
  };
  for (auto& c : cases) {
    // The position is set by hand and no frame runs before the judgement, so steering cannot move
    // the car in between.
    car->x = laneX + c.carOffset;
    // The same note is judged again and again and the counters keep growing, so each case compares
    // with the counts just before it.
    int good = l->numGoodScores, normal = l->numNormalScores;
    // A case that misses leaves the note queued, which would spoil the size check of the next one.
    l->badHitObjectQueue.clear();
    l->ProcessHitObject(hit, c.lateMs);
    if (c.result == HitResult::None) {
      EXPECT_EQ(l->badHitObjectQueue.size(), 1u) << c.carOffset;
    } else {
      EXPECT_TRUE(l->badHitObjectQueue.empty()) << c.carOffset;
      EXPECT_EQ(Count(*l, c.result), (c.result == HitResult::Good ? good : normal) + 1) << c.carOffset << " " << c.lateMs;
    }
  }
  // A missed note caught later by steering into it grades Normal; one passed too far is Bad.
  l->badHitObjectQueue.assign(1, &hit);
  // Note times are in milliseconds, the track time in seconds. This puts the song 0.1 s past the
  // note, and the car 3 away from its lane is still given time.
  l->currentTrackTime = hit.Time / 1000.0 + 0.1;
  car->x = laneX + 3;
  l->ProcessBadQueue();
  EXPECT_EQ(l->badHitObjectQueue.size(), 1u);
  // An offset of 0.3 would be Good on time; caught from the queue it counts as Normal.
  car->x = laneX + 0.3f;
  int normal = l->numNormalScores;
  l->ProcessBadQueue();
  EXPECT_TRUE(l->badHitObjectQueue.empty());
  EXPECT_EQ(l->numNormalScores, normal + 1);
  l->badHitObjectQueue.assign(1, &hit);
  car->x = laneX + 3;
  // The distance divided by the speed is the time the note takes to fall that far behind. With a
  // distance of 10 and a speed of 20, say, it is 0.5 s, and the extra 0.01 s puts the note just
  // past the limit.
  l->currentTrackTime = hit.Time / 1000.0 + DriveLevel::BAD_CHECK_DISTANCE / l->runSpeed + 0.01;
  int bad = l->numBadScores;
  l->ProcessBadQueue();
  EXPECT_TRUE(l->badHitObjectQueue.empty());
  EXPECT_EQ(l->numBadScores, bad + 1);
}

TEST(DriveGameLevel, ACarThatNeverSteersCatchesTheMiddleNotesAndMissesTheOthers) {
  DriveSession s("Drive_sunset");
  DriveLevel* l = s.L();
  ASSERT_NE(l, nullptr);
  int middle = 0;
  for (auto& h : l->hitObjects) middle += DriveLevel::LaneOf(*h) == 0;
  int total = static_cast<int>(l->hitObjects.size());
  s.Run(8000);
  ASSERT_FALSE(s.session->Results().empty());
  const LevelResultInfo& r = s.session->Results().back();
  EXPECT_TRUE(r.won);  // a song always ends in its result
  ASSERT_TRUE(r.scored);
  // The car stays in lane 0, so the middle notes are the ones it catches. With 60 of 100 notes in
  // the middle, the accuracy must be 0.6.
  EXPECT_NEAR(r.accuracy, static_cast<double>(middle) / total, 1e-9);
}

TEST(DriveGameLevel, TheBotWinsTheFastestSongWithEveryNoteCaughtAndCashPaid) {
  DriveSession s("Drive_turbo", true);
  ASSERT_NE(s.L(), nullptr);
  // Counted now, while L() still finds the running level.
  int notes = static_cast<int>(s.L()->hitObjects.size());
  s.Run(9000);
  ASSERT_FALSE(s.session->Results().empty());
  const LevelResultInfo& r = s.session->Results().back();
  EXPECT_TRUE(r.won);
  EXPECT_EQ(r.level, "Drive_turbo");
  EXPECT_TRUE(r.scored);
  EXPECT_EQ(r.rank, "SS");
  EXPECT_DOUBLE_EQ(r.accuracy, 1.0);
  // Strictly more than 300 for each note: 200 notes must bring over 60000.
  EXPECT_GT(r.score, 300 * notes);
  EXPECT_EQ(r.cash, notes * GameApplication::Instance().params.cashPerNote);
}

TEST(DriveGameLevel, ThePlayerSeesEachJudgementAndAResultCardWithTheSongsBestWhileTheOutroPlays) {
  // Both sessions below save into this folder, so the second one finds the best score of the
  // first.
  TestSupport::TempDir data;
  int firstScore = 0;
  // The bot has to go first: its full score is the best that the car without steering then fails
  // to beat.
  for (bool bot : {true, false}) {
    DriveSession s("Drive_sunset", bot, 7, data.Path());
    DriveLevel* l = s.L();
    ASSERT_NE(l, nullptr);
    DriveGame::PlayFeedback* f = l->feedback.Get();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->scoreText->text, "0");
    EXPECT_FALSE(f->IsShowingResult());
    std::set<HitResult> popped;
    // Stays negative until the card is first seen, so the check after the loop also proves that it
    // appeared.
    double cardAt = -1;
    int pops = 0;
    for (int i = 0; i < 9000 && s.session->Results().empty() && s.session->Frame(); ++i) {
      if (!s.L()) break;
      // The counter tells a new judgement from one still on the screen, even when two in a row
      // have the same result.
      if (f->pops != pops) {
        pops = f->pops;
        popped.insert(f->lastPop);
        EXPECT_EQ(f->popText->text, UI::ExpandTemplate(std::string("[/s.") + DriveGame::PlayFeedback::TextIdOf(f->lastPop) + "]"));
        EXPECT_EQ(f->scoreText->text, std::to_string(l->score));
      }
      if (cardAt < 0 && f->IsShowingResult()) cardAt = l->currentTrackTime;
    }
    ASSERT_FALSE(s.session->Results().empty());
    const LevelResultInfo& r = s.session->Results().back();
    EXPECT_TRUE(r.won);
    EXPECT_EQ(pops, static_cast<int>(l->hitObjects.size()));  // one judgement per note
    // The card came with the last note's judgement, and the win once the music had played out.
    ASSERT_GE(cardAt, 0);
    // The card must show less than a second after endTrackTime, while the song's end lies more
    // than three seconds after it.
    EXPECT_LT(cardAt, l->endTrackTime + 1);
    EXPECT_GT(l->songEndTime, l->endTrackTime + 3);
    EXPECT_EQ(f->cardRank->text, r.rank);
    EXPECT_NE(f->cardScore->text.find(std::to_string(r.score)), std::string::npos) << f->cardScore->text;
    if (bot) {
      EXPECT_EQ(popped, (std::set<HitResult>{HitResult::Good}));
      EXPECT_TRUE(l->IsBestScore());
      EXPECT_EQ(f->cardBest->text, UI::ExpandTemplate("[/s.DRIVE_NEW_BEST]"));
      firstScore = r.score;
    } else {
      // A car that never steers misses the side lanes: each miss shows, in red.
      EXPECT_TRUE(popped.count(HitResult::Bad));
      EXPECT_EQ(DriveGame::PlayFeedback::ColorOf(HitResult::Bad).r, 1.0f);
      EXPECT_FALSE(l->IsBestScore());
      EXPECT_NE(f->cardBest->text.find(std::to_string(firstScore)), std::string::npos) << f->cardBest->text;
    }
    // Holds after both runs: the weaker second score must not replace the stored one.
    EXPECT_EQ(DriveLevel::GetBestScore("Songs/sunset"), firstScore);
  }
  // The key is built from the last part of the song's path, in capitals.
  EXPECT_EQ(DriveLevel::BestScoreKey("Songs/sunset"), "BEST_SCORE_SUNSET");
}

TEST(DriveGameLevel, TheBonusLevelPlaysTheEquippedCarSkinAndSong) {
  DriveSession s("DriveGame");
  DriveLevel* l = s.L();
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->songPath, "Songs/cruise");  // a new player's song
  ASSERT_TRUE(l->musicClip.asset);
  EXPECT_GT(l->musicClip.asset->Length(), 60.0f);
  EXPECT_TRUE(l->hasMusic);
  ASSERT_NE(l->car.Get(), nullptr);
  EXPECT_FALSE(l->car->renderers.empty());  // the shop car's body took the skin
  EXPECT_TRUE(l->IsShopLevel());
}

TEST(DriveGameLevel, TheSongTakesThePlayersCalibratedOffsetWhenItStartsOrResumes) {
  DriveSession s("Drive_sunset");
  DriveLevel* l = s.L();
  ASSERT_NE(l, nullptr);
  EXPECT_FLOAT_EQ(l->audioUserOffset, 150);
  s.session->GetEngine().Prefs().SetInt("AUDIO_OFFSET", 60);
  // The stored offset is taken when the song starts or resumes, so the pause and unpause make the
  // running level read the new value.
  l->Pause();
  l->Unpause();
  EXPECT_FLOAT_EQ(l->audioUserOffset, 60);
  // An offset outside 0 .. 400 ms (an edited file) is no calibration.
  s.session->GetEngine().Prefs().SetInt("AUDIO_OFFSET", 5000);
  l->Pause();
  l->Unpause();
  // A value out of range gives the default of 150. It is neither cut to 400 nor replaced by the 60
  // used before.
  EXPECT_FLOAT_EQ(l->audioUserOffset, 150);
}

TEST(DriveGameLevel, SceneryNeedsPositiveGaps) {
  DriveSession s("Drive_neon");
  DriveLevel* l = s.L();
  ASSERT_NE(l, nullptr);
  ASSERT_FALSE(l->railObjectsData.empty());
  l->railObjectsData[0].gap = 0;
  try {
    // The level has already begun with good data; beginning it again by hand makes it meet the
    // changed gap.
    l->BeginLevel(false);
    FAIL() << "no error";
  } catch (const ContentError& e) {
    EXPECT_NE(std::string(e.what()).find("gap 0"), std::string::npos) << e.what();
  }
}

TEST(DriveGameLevel, ATinySceneryGapCatchesUpOverSeveralFrames) {
  DriveSession s("Drive_neon");
  DriveLevel* l = s.L();
  ASSERT_NE(l, nullptr);
  ASSERT_FALSE(l->railObjectsData.empty());
  // So small a gap calls for a thousand objects per unit of distance, far more than one frame may
  // create.
  l->railObjectsData[0].gap = 0.001f;
  auto rails = [&] {
    int n = 0;
    // The items are of several kinds; the cast picks out the rail objects and gives null for the
    // others.
    for (auto& h : l->levelItems) n += dynamic_cast<DriveGame::RailObject*>(h.Get()) != nullptr;
    return n;
  };
  int before = rails();
  s.Run(1);
  EXPECT_LE(rails() - before, DriveLevel::MAX_SPAWNS_PER_FRAME + 2);
  // The limit must slow the spawning down, not stop it.
  EXPECT_GT(rails() - before, 0);
}

TEST(DriveGameLevel, TheWorldBendsOnlyWithACurveManager) {
  DriveSession s("Drive_neon");
  DriveLevel* l = s.L();
  ASSERT_NE(l, nullptr);
  ASSERT_NE(l->curveManager.Get(), nullptr);
  l->curveManager->curveX = 0.001f;
  l->curveManager->curveY = 0.0005f;
  Vector3 cam = l->gameCamera->GetMainCameraPosition();
  // The bend grows with the square of the distance ahead: 20 gives 400, so x moves by 400 * 0.001
  // = 0.4 and y by 400 * 0.0005 = 0.2.
  Vector3 p = cam + Vector3{1, 0, 20};
  l->ModifyCurvePosition(p);
  EXPECT_NEAR(p.x, cam.x + 1 + 400 * 0.001f, 1e-4);
  EXPECT_NEAR(p.y, cam.y + 400 * 0.0005f, 1e-4);
  l->curveManager = {};
  // A new point, since the call above changed p in place. Without the manager x and y must come
  // back exactly, hence no tolerance.
  Vector3 q = cam + Vector3{1, 0, 20};
  l->ModifyCurvePosition(q);
  EXPECT_EQ(q.x, cam.x + 1);
  EXPECT_EQ(q.y, cam.y);
}

TEST(DriveGameCheck, EveryShippedSongChecksAndFaultsNameTheFileAndLine) {
  Resources shipped(TestSupport::ContentDir());
  for (const char* song : {"cruise", "neon", "highway", "sunset", "turbo"}) {
    LevelCheck::Result r = DriveGame::CheckSong(shipped, std::string("Songs/") + song);
    EXPECT_TRUE(r.ok) << song << ": " << r.error;
    EXPECT_GT(r.details["notes"].get<int>(), 50);
  }
  TestSupport::TempDir dir;
  std::string folder = JoinPath(dir.Path(), "Songs/bad");
  std::filesystem::create_directories(folder);
  // With real music beside it, the beatmap is the only thing that can be at fault.
  std::filesystem::copy_file(JoinPath(TestSupport::ContentDir(), "Songs/sunset/music.ogg"), JoinPath(folder, "music.ogg"));
  Resources temp(dir.Path());
  // The number after the file name is the line, counted from 1 with the section headings included.
  // The expected text may be just a part of the message, as it is searched for.
  struct Case {
    std::string beatmap, error;
  } cases[] = {
      {"[Beats]\n0,500,4\n[Hits]\n0,1000\n0,999000\n", "beatmap.txt:5: note at 999000 ms lies after the end of the music"},
      {"[Beats]\n0,100,4\n[Hits]\n0,1000\n", "beatmap.txt:2: beat length 100.000000 ms is outside 150 .. 2000 ms"},
      {"[Beats]\n0,500,4\n0,400,4\n[Hits]\n0,1000\n", "beatmap.txt:3: tempo point times must rise"},
      {"[Beats]\n0,500,4\n[Hits]\n0,2000\n0,1000\n", "beatmap.txt:5: hit at 1000 ms comes before"},
      {"[Beats]\n0,500,0\n[Hits]\n0,1000\n", "beatmap.txt:2: time signature 0"},
      {"[Beats]\n0,500,4\n[Hits]\n", "beatmap.txt: no notes"},
      // What the level refuses when it begins, the checker refuses too.
      {"[Beats]\n0,500,4\n[Hits]\n0,-1000\n", "beatmap.txt:4: note at -1000 ms lies before the music starts"},
      {"[Beats]\n0,500,4\n[Hits]\n0,2000000000\n", "beatmap.txt:4: note at 2000000000 ms lies after the end"},
      {"[Beats]\n0,0.0001,4\n[Hits]\n0,1000\n", "beatmap.txt:2: beat length 0.000100 ms is outside"},
      {"[Beats]\n0,500,4\n[Hits]\n0,1000\n[Events]\n0,1000\n", "beatmap.txt:6: event kind 0 means nothing here"},
      {"[General]\nLeadInTime=2000000000\n[Beats]\n0,500,4\n[Hits]\n0,1000\n", "LeadInTime 2000000000 ms is outside"},
      {"[Beats]\n0,500,4\n[Hits]\n" + [] {
         std::string s;
         for (int i = 0; i < 5000; ++i) s += "0,1\n";
         return s;
       }(), "beatmap.txt:1004: more than 1000 notes"},
      {"[Beats]\n0,500,4\n[Hits]\n0,1\n0,2\n", "beatmap.txt:5: note at 2 ms follows the one above it by less than 100 ms"},
      {"[Beats]\n0,500,4\n[Hits]\n0," + std::string(100000, '9') + "\n", "bytes)\" is not a whole number"},
      // The player gets a note within 3 s of the level's start, and never waits longer for the next.
      {"[Beats]\n0,500,4\n[Hits]\n0,2001\n", "beatmap.txt:4: the first note comes 3001 ms after the level starts (1000 ms start delay, 0 ms lead-in)"},
      {"[General]\nLeadInTime=1500\n[Beats]\n0,500,4\n[Hits]\n0,600\n",
       "beatmap.txt:6: the first note comes 3100 ms after the level starts (1000 ms start delay, 1500 ms lead-in)"},
      {"[Beats]\n0,500,4\n[Hits]\n0,2000\n0,5000\n0,8001\n", "beatmap.txt:6: note at 8001 ms comes 3001 ms after the one above it"},
  };
  for (auto& c : cases) {
    WriteFileAtomically(JoinPath(folder, "beatmap.txt"), c.beatmap);
    Resources fresh(dir.Path());  // the text cache is per instance
    LevelCheck::Result r = DriveGame::CheckSong(fresh, "Songs/bad");
    EXPECT_FALSE(r.ok) << c.beatmap;
    EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
    EXPECT_NE(r.error.find("Songs/bad/beatmap.txt"), std::string::npos) << r.error;
  }
  // The first note at 3 s after the start and a wait of 3 s are still in time.
  WriteFileAtomically(JoinPath(folder, "beatmap.txt"), "[General]\nLeadInTime=500\n[Beats]\n0,500,4\n[Hits]\n0,1500\n0,4500\n");
  Resources fresh(dir.Path());
  // The sums land exactly on the limit: 1000 ms start delay + 500 ms lead-in + 1500 ms = 3000 ms,
  // and 4500 - 1500 = 3000 ms between the notes.
  LevelCheck::Result r = DriveGame::CheckSong(fresh, "Songs/bad");
  EXPECT_TRUE(r.ok) << r.error;
}

TEST(DriveGameHome, TheBonusButtonPlaysTheBonusLevelAndTheHomeScreenComesBack) {
  TestSupport::TempDir data;
  App::PlayOptions o;
  o.headless = true;
  o.autoplay = true;
  o.dataDir = data.Path();
  o.seed = 3;
  App::PlaySession s(o);
  s.GetEngine().GetLog().SetSink([](LogLevel, const std::string&) {});
  ASSERT_TRUE(s.Start()) << s.Error();
  // No level is named in the options, so the run begins at the home screen. It goes on until two
  // results are in, with 12000 frames as the limit.
  for (int i = 0; i < 12000 && s.Results().size() < 2 && s.Frame(); ++i) {
  }
  ASSERT_GE(s.Results().size(), 2u);
  const LevelResultInfo& bonus = s.Results()[0];
  EXPECT_EQ(bonus.level, "DriveGame");
  EXPECT_TRUE(bonus.won);
  EXPECT_TRUE(bonus.scored);
  EXPECT_GT(bonus.score, 0);
  // The home screen came back and the run went on with its first level.
  EXPECT_EQ(s.Results()[1].scene, "GetOut");
  GameApplication* app = GameApplication::Find();
  ASSERT_NE(app, nullptr);
  // One unit is spent for the bonus level, and the ordinary level after it takes none.
  EXPECT_EQ(app->GetBonusActiveStamina(), app->GetBonusStamina() - 1);
}

// What the shipped songs are, measured on the files the game plays: a mix a phone speaker can
// play (under 35 % of the energy below 120 Hz, by a second-order low-pass), and sections that
// change loudness and note density.
TEST(DriveGameSongs, EverySongReachesASmallSpeakerAndHasSectionsOfItsOwnLoudnessAndDensity) {
  for (const char* name : {"cruise", "neon", "highway", "sunset", "turbo"}) {
    const std::string folder = JoinPath(TestSupport::ContentDir(), std::string("Songs/") + name);
    std::shared_ptr<AudioClip> clip = LoadClipFile(JoinPath(folder, "music.ogg"));
    ASSERT_TRUE(clip) << name;
    const std::vector<float>& x = clip->Samples();
    const double rate = clip->sampleRate, pi = 3.14159265358979;
    // Coefficients of a low-pass at 120 Hz with a Q of sqrt(0.5), which has no peak at the
    // cut-off. They are divided by a0 here, and the third input coefficient equals b0, so b0
    // appears twice in the filter.
    const double w0 = 2 * pi * 120 / rate, alpha = std::sin(w0) / (2 * std::sqrt(0.5)), c = std::cos(w0);
    const double a0 = 1 + alpha, b0 = (1 - c) / 2 / a0, b1 = (1 - c) / a0, a1 = -2 * c / a0, a2 = (1 - alpha) / a0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0, low = 0, total = 0;
    for (float s : x) {
      double y = b0 * s + b1 * x1 + b0 * x2 - a1 * y1 - a2 * y2;
      // The older values must be moved on first; setting x1 before x2 would lose the previous
      // sample.
      x2 = x1, x1 = s, y2 = y1, y1 = y;
      low += y * y;
      total += static_cast<double>(s) * s;
    }
    EXPECT_LT(low / total, 0.35) << name;

    auto text = ReadFile(JoinPath(folder, "beatmap.txt"));
    ASSERT_TRUE(text) << name;
    Music::Beatmap m = Music::ParseBeatmap(*text, name);
    // BeatLength is in milliseconds: 500 gives a bar of 2 s. The first tempo and four beats to the
    // bar are used for the whole song.
    const double bar = 4 * m.beats.front().BeatLength / 1000;
    // Rounds down, so an unfinished bar at the end is not measured.
    const size_t bars = static_cast<size_t>(clip->Length() / bar);
    std::vector<double> db;
    std::vector<int> notes(bars, 0);
    for (size_t b = 0; b < bars; ++b) {
      size_t from = static_cast<size_t>(b * bar * rate), to = std::min(x.size(), static_cast<size_t>((b + 1) * bar * rate));
      double e = 0;
      for (size_t i = from; i < to; ++i) e += static_cast<double>(x[i]) * x[i];
      // Mean power of the bar in decibels. The 1e-12 keeps the logarithm finite: a silent bar
      // reads -120 dB. The divisor is at least 1, so an empty range does not divide by zero.
      db.push_back(10 * std::log10(e / std::max<size_t>(1, to - from) + 1e-12));
    }
    // With bars of 2 s, a note at 5000 ms falls in bar 2. Notes in the unfinished bar at the end
    // count for the last full one, which keeps the index in range.
    for (auto& h : m.hits) ++notes[std::min(bars - 1, static_cast<size_t>(h.Time / 1000.0 / bar))];
    // Loud choruses, quiet breaks: at least 9 dB between the loudest and the quietest bar of play.
    double loud = *std::max_element(db.begin(), db.end()), quiet = *std::min_element(db.begin() + 1, db.end() - 1);
    // The quietest bar is sought without the first and the last one, so silence at either end
    // cannot meet this by itself.
    EXPECT_GT(loud - quiet, 9.0) << name;
    // The notes thin out and thicken: bars with one note or none between bars with five or more.
    int dense = 0, sparse = 0;
    // Leaves out four bars at each end. Adding to b, rather than subtracting from the unsigned
    // bars, keeps a very short song from wrapping round to a huge limit.
    for (size_t b = 4; b + 4 < bars; ++b) {
      dense += notes[b] >= 5;
      sparse += notes[b] <= 1;
    }
    EXPECT_GE(dense, 4) << name;
    EXPECT_GE(sparse, 2) << name;
    // The outro plays out after the last note.
    EXPECT_GT(clip->Length() - m.hits.back().Time / 1000.0, 2 * bar) << name;
  }
}
