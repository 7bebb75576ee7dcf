/*
 * Runs the Game component in a test engine with the "Game" scene loaded and checks its pausing,
 * its results and what follows a level. Levels are short Sample scripts that win or lose by
 * themselves, so a test starts one and steps frames until the state, event or view it waits for
 * appears. Outcomes are read from the tracking fake, the result callbacks and the saved hashes in
 * GameApplication. Views and adverts are replaced through engine services, which hold plain
 * pointers to objects owned by the test.
 */
#include <gtest/gtest.h>

#include "core/game/Game.h"
#include "minigames/Sample/Sample.h"
#include "tests/core/Fakes.h"
#include "tests/support/TestSupport.h"

using namespace Platform;

namespace {
// A session over the sample levels: "win" levels win after 1.5 s, "lose" ones lose after 0.5 s.
struct Session {
  TestSupport::TestEngine t;
  Fakes::Tracking tracking;
  Game* game = nullptr;
  GameApplication* app = nullptr;
  // The flag beside each name chooses a winning or losing script. Two sessions given the same
  // sharedDir see the same saved data, which is how a second start of one installation is
  // imitated.
  explicit Session(std::vector<std::pair<std::string, bool>> levels, TestSupport::TempDir* sharedDir = nullptr)
      : t(1, true, sharedDir ? sharedDir->Path() : "") {
    t->SetService<Services::ITracking>(&tracking);
    app = &GameApplication::Instance();
    app->Init();
    std::vector<std::string> names;
    for (auto& [name, win] : levels) {
      auto text = std::make_shared<TextAsset>();
      text->path = "Levels/" + name;
      text->text = win ? "none 1.5 win" : "none 0.5 lose";
      // The names go into the collection as well as the level list, so that each resolves to the
      // Sample scene and its own script. The scene is loaded last, when the list is ready.
      app->levelCollection->items.push_back({name, "Sample", {text->path, text}});
      names.push_back(name);
    }
    app->levelCollection->Init();
    app->GenerateLevelList(names);
    t->Scenes().LoadScene("Game");
    game = t->FindObjectOfType<Game>();
  }
  Sample::Level* Level() { return dynamic_cast<Sample::Level*>(game->GetLevel()); }
};
}  // namespace

TEST(Game, PausesAreCountedAndTheSpeedAppliesAtTheLastResume) {
  Session s({{"L1", true}});
  auto& time = s.t->GetTime();
  s.game->PauseGame();
  s.game->PauseGame();
  // Two pauses and one resume leave a count of 1, so time stays at 0. The speed of 2 set meanwhile
  // is only applied by the resume that brings the count to 0.
  s.game->ResumeGame();
  EXPECT_EQ(time.timeScale, 0);
  s.game->SetGameSpeed(2);
  EXPECT_EQ(time.timeScale, 0);
  s.game->ResumeGame();
  EXPECT_EQ(time.timeScale, 2);
  // A surplus resume must not push the count below 0, or the next pause would fail to stop time.
  s.game->ResumeGame();
  EXPECT_EQ(s.game->pauseCount, 0);
  EXPECT_FALSE(s.game->IsPaused());
}

TEST(Game, WinsAdvanceThroughTheListAndSaveEachLevel) {
  Session s({{"L1", true}, {"L2", true}});
  std::vector<LevelResultInfo> results;
  s.game->onLevelResult.push_back([&](const LevelResultInfo& r) { results.push_back(r); });
  // The session's own path without the view stack (the home screen would wait for a press).
  s.t->SetService<Services::IViewManager>(nullptr);
  s.game->StartRoutine(s.game->Startup());
  ASSERT_TRUE(s.t.StepUntil([&] { return s.game->endGameShown; }));
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0].level, "L1");
  EXPECT_TRUE(results[1].won);
  EXPECT_NEAR(results[0].seconds, 1.5, 0.05);
  EXPECT_EQ(s.app->savedLevelHashes.size(), 2u);
  EXPECT_EQ(s.tracking.Count("level_attempts_1"), 1);
  EXPECT_EQ(s.tracking.Count("completed_level_2"), 1);
  EXPECT_EQ(s.app->levelIndexPos, 2);  // past the last level: no further load
}

TEST(Game, ALostLevelIsRetriedWithItsLevelVariables) {
  Session s({{"Hard", false}});
  s.game->BeginLevel();
  // The script loses after half a second, so a third attempt can only come from automatic retries.
  // The event keeps the suffix 1 because a loss does not advance the level number.
  ASSERT_TRUE(s.t.StepUntil([&] { return s.tracking.Count("level_attempts_1") == 3; }));
  EXPECT_EQ(s.game->GetLevelIntVariable("attempts", 0), 3);
  EXPECT_TRUE(s.game->GetLevelRefresh());
  EXPECT_TRUE(s.app->savedLevelHashes.empty());
  EXPECT_EQ(s.tracking.Count("completed_level_1"), 0);
}

TEST(Game, ResultsOutsideRunAreIgnored) {
  Session s({{"L1", true}});
  s.game->SetWin();  // no level yet
  s.game->SetLose();
  EXPECT_EQ(s.game->state, Game::State::IDLE);
  s.game->BeginLevel();
  ASSERT_TRUE(s.t.StepUntil([&] { return s.game->IsRunning(); }));
  // The state is forced while a level is loaded, so the state alone must be what rejects the late
  // loss.
  s.game->state = Game::State::RESULT;
  s.game->SetLose();
  EXPECT_EQ(s.game->state, Game::State::RESULT);
}

TEST(Game, ResultsInRunWithoutALevelAreIgnored) {
  // On the way home the unload routine restores RUN with no level: nothing may be won there.
  Session s({{"L1", true}, {"L2", true}});
  s.game->state = Game::State::RUN;
  int position = s.app->levelIndexPos;
  s.game->SetWin();
  s.game->ForceWin();
  s.game->SetLose();
  // The frames give a wrongly accepted result time to show up in the events, the position or the
  // saved set.
  s.t->StepFrames(120);
  EXPECT_EQ(s.game->state, Game::State::RUN);
  EXPECT_EQ(s.tracking.Count("completed_level_1"), 0);
  EXPECT_EQ(s.app->levelIndexPos, position);
  EXPECT_TRUE(s.app->savedLevelHashes.empty());
}

TEST(Game, RatingAndPlayApartViewsFollowTheirLevelsOncePerInstallation) {
  // Declared outside the inner block so that the saved data outlasts the first session, which is
  // gone before the second one opens the folder.
  TestSupport::TempDir dir;
  {
    Session s({{"L1", true}, {"L2", true}, {"L3", true}}, &dir);
    Fakes::Views views;
    s.t->SetService<Services::IViewManager>(&views);
    s.app->RateLevel = 1;
    s.app->PlayApartLevel = 1;
    s.game->BeginLevel();
    ASSERT_TRUE(s.t.StepUntil([&] { return views.pushed.size() >= 2; }));
    // Both views are due after level 1: the rating comes first, then the play-apart view, and the
    // shop is not pushed up to this point.
    EXPECT_EQ(views.pushed, (std::vector<std::string>{"UI/Views/Rate", "UI/Views/PlayApart"}));
    EXPECT_EQ(std::find(views.pushed.begin(), views.pushed.end(), "UI/Views/Shop"), views.pushed.end());
    EXPECT_EQ(s.game->shopLocation, ShopLocation::RESULT);
    EXPECT_TRUE(s.app->HasShownPlayApart());
    // The fake views are destroyed before the session, being declared after it, so the engine must
    // let go of the pointer first.
    s.t->SetService<Services::IViewManager>(nullptr);
  }
  Session again({{"L1", true}, {"L2", true}, {"L3", true}}, &dir);
  Fakes::Views views;
  again.t->SetService<Services::IViewManager>(&views);
  // A rating level of 99 is out of reach with three levels. That leaves the play-apart view as the
  // only rival to the shop, and its stored flag must hold it back.
  again.app->RateLevel = 99;
  again.app->PlayApartLevel = 1;
  again.game->BeginLevel();
  ASSERT_TRUE(again.t.StepUntil([&] { return !views.pushed.empty(); }));
  EXPECT_EQ(views.pushed, std::vector<std::string>{"UI/Views/Shop"});
  again.t->SetService<Services::IViewManager>(nullptr);
}

TEST(Game, SkippingNeedsAReadyVideo) {
  struct Ads : Services::IAdMediation {
    bool ready = false;
    bool IsRewardedVideoReady() const override { return ready; }
    void AddRewardedVideoLoadedCallback(void*, std::function<void()>) override {}
    void RemoveRewardedVideoLoadedCallback(void*) override {}
    void ShowInterstitial(std::function<void()> f) override { f(); }
    // Answers at once with true, as for a video watched to the end, so a skip completes inside the
    // call.
    void ShowRewardedVideo(std::function<void(bool)> f) override { f(true); }
    void TurnOnAds() override {}
  } ads;
  // The first level can only lose by itself, so a won result must come from the skip.
  Session s({{"Hard", false}, {"L2", true}});
  s.t->SetService<Services::IAdMediation>(&ads);
  std::vector<LevelResultInfo> results;
  s.game->onLevelResult.push_back([&](const LevelResultInfo& r) { results.push_back(r); });
  s.game->BeginLevel();
  ASSERT_TRUE(s.t.StepUntil([&] { return s.game->IsRunning(); }));
  s.game->SkipLevel();
  EXPECT_EQ(s.game->state, Game::State::RUN);
  ads.ready = true;
  s.game->SkipLevel();
  // No frame is stepped after the second skip: the result has to be reported before SkipLevel
  // returns.
  ASSERT_EQ(results.size(), 1u);
  EXPECT_TRUE(results[0].won);
  EXPECT_EQ(s.tracking.Count("rewarded_video_place"), 1);
  s.t->SetService<Services::IAdMediation>(nullptr);
}
