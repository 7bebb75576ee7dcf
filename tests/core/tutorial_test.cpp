/*
 * Runs tutorial scripts on a test engine with a real Game and a fake view manager, and checks
 * their effects: calls on the view, the pause count, the time scale and whether the script has
 * finished. Each test loads a script by name and then moves it on by calling UpdateLevel itself.
 */
#include <gtest/gtest.h>

#include "core/game/Game.h"
#include "tests/core/Fakes.h"
#include "tests/core/TapLevel.h"
#include "tests/support/TestSupport.h"

using namespace Platform;

namespace {
using TestLevels::TapLevel;

struct TutorialFixture {
  TestSupport::TestEngine t;
  Fakes::Views views;
  Game* game;
  TapLevel* level;
  TutorialFixture() {
    t->SetService<Services::IViewManager>(&views);
    game = t->CreateGameObject("game")->AddComponent<Game>();
    level = t->CreateGameObject("level")->AddComponent<TapLevel>();
    level->Init(game);
  }
  // Members are destroyed in reverse order, so views goes before the engine, which must drop its
  // pointer first.
  ~TutorialFixture() { t->SetService<Services::IViewManager>(nullptr); }
};
}  // namespace

TEST(Tutorial, HandShowsUntilTheTapAndHidesInTheFrameItIsSeen) {
  TutorialFixture f;
  f.level->LoadTutorial("Test_TapHand");
  ASSERT_TRUE(f.level->tutorial);
  f.level->UpdateLevel(0.016f);
  Fakes::View* view = f.views.lastView;
  EXPECT_EQ(view->calls, std::vector<std::string>{"tap"});
  f.level->UpdateLevel(0.016f);
  EXPECT_EQ(view->calls.size(), 1u);
  f.t->GetInput().Press({10, 10});
  f.t->StepFrames(1);
  f.level->UpdateLevel(0.016f);
  EXPECT_EQ(view->calls, (std::vector<std::string>{"tap", "hide"}));
  EXPECT_TRUE(f.level->tutorial->IsFinished());
}

TEST(Tutorial, UnloadingLiftsThePausesTheScriptStillHolds) {
  TutorialFixture f;
  f.level->LoadTutorial("Test_Pauses");
  f.level->UpdateLevel(0.016f);
  EXPECT_EQ(f.game->pauseCount, 1);
  EXPECT_EQ(f.t->GetTime().timeScale, 0);
  // The cleanup undoes the script's pause: the count falls from 1 to 0 and the time scale returns
  // to 1.
  f.level->HomeCleanup();
  EXPECT_EQ(f.game->pauseCount, 0);
  EXPECT_EQ(f.t->GetTime().timeScale, 1);
  EXPECT_EQ(f.views.popped.size(), 1u);
}

TEST(Tutorial, AMissingScriptMeansNoTutorialAndAnUnknownWaitDoesNotBlock) {
  TutorialFixture f;
  f.level->LoadTutorial("NoSuchScript");
  EXPECT_FALSE(f.level->tutorial);
  f.level->LoadTutorial("Test_UnknownWait");
  f.level->UpdateLevel(0.016f);
  EXPECT_TRUE(f.level->tutorial->IsFinished());
  EXPECT_EQ(f.views.lastView->calls, std::vector<std::string>{"hide"});
}
