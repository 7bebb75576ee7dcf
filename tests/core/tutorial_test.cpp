/*
 * Runs tutorial scripts on a level in a test engine with a fake view manager, and checks the
 * helpers that read a script's words. The fixture registers the fake views before it creates the
 * game and the level; a test then loads a script, steps UpdateLevel by hand and reads the effect
 * from the last view's calls, the pause count and the time scale. The parsing tests need no level:
 * they pass a word list and a position, which a read moves past the words it consumed.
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
  // The engine is the first member and so is destroyed last; without this reset it would still
  // hold a pointer to views after they are gone.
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
  // A second update without input adds no call: the hand is shown once, not on every update.
  f.level->UpdateLevel(0.016f);
  EXPECT_EQ(view->calls.size(), 1u);
  f.t->GetInput().Press({10, 10});
  // The press passes through one engine frame first; the very next level update must then hide the
  // hand.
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
  // The script still holds its pause here, so the count of 1 and the time scale of 0 can only be
  // undone by the cleanup.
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

// A level's own wait words: the name is passed even when it differs, an integer that does not
// read stops the read there, and what follows stays for the next command.
TEST(Tutorial, AWaitReadsItsNameAndIntegersAndStopsAtTheFirstBadWord) {
  struct Case {
    std::vector<std::string> words;
    bool read;
    int pos;
    int first;
  };
  // In the third case the name moves the position to 1, "3" is stored and moves it to 2, and "x"
  // stops the read there with 3 kept.
  const std::vector<Case> cases = {
      {{"Car", "3", "1", "2", "Next"}, true, 4, 3},
      {{"Block", "3", "1", "2"}, false, 1, 0},
      {{"Car", "3", "x", "2"}, false, 2, 3},
      {{"Car", "3"}, false, 2, 3},
      {{}, false, 0, 0},
  };
  for (const Case& c : cases) {
    int pos = 0, v[3] = {0, 0, 0};
    EXPECT_EQ(Base::ReadTutorialWait(c.words, pos, "Car", v, 3), c.read) << c.words.size();
    EXPECT_EQ(pos, c.pos) << c.words.size();
    EXPECT_EQ(v[0], c.first);
  }
}

// A screen point's two numbers each fall back when missing; a bad one is passed over.
TEST(Tutorial, APointKeepsItsFallbackForAMissingNumber) {
  const std::vector<std::string> words = {"Hand", "0.25", "oops"};
  // Starts at 1 to skip the command word; 0.25 becomes x, "oops" leaves y at 0.3, and the position
  // ends at 3.
  int pos = 1;
  const Vector2 both = Base::ReadTutorialPair(words, pos, {0.5f, 0.3f});
  EXPECT_FLOAT_EQ(both.x, 0.25f);
  EXPECT_FLOAT_EQ(both.y, 0.3f);
  EXPECT_EQ(pos, 3);
  const Vector2 none = Base::ReadTutorialPair(words, pos, {0.5f, 0.3f});
  EXPECT_FLOAT_EQ(none.x, 0.5f);
  EXPECT_EQ(pos, 3);
  EXPECT_EQ(Base::GroundToScreen(nullptr, 1, 2).x, 0);
}

// A one-button level's hand stands at fractions of the screen.
TEST(Tutorial, AScreenPointIsTwoFractionsOfTheScreenInPixels) {
  TestSupport::TestEngine t;
  const Vector2 screen = t->ScreenSize();
  const std::vector<std::string> words = {"ShowHandTapAndHold", "0.25"};
  int pos = 1;
  const Vector2 p = Base::ReadTutorialScreenPoint(words, pos, {0.5f, 0.3f});
  EXPECT_FLOAT_EQ(p.x, 0.25f * screen.x);
  EXPECT_FLOAT_EQ(p.y, 0.3f * screen.y);
}
