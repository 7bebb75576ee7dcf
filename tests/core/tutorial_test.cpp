#include <gtest/gtest.h>

#include "core/game/Game.h"
#include "tests/core/Fakes.h"
#include "tests/support/TestSupport.h"

using namespace Platform;

namespace {
class TapLevel;
class TapItem : public Base::LevelItemGeneric<TapLevel, TapItem> {};

struct TapWait : Base::TutorialWaitCommand {
  using TutorialWaitCommand::TutorialWaitCommand;
  bool Step(float) override { return Engine::Current().GetInput().TouchCount() > 0; }
};

class TapLevel : public Base::LevelGeneric<TapLevel, TapItem> {
 public:
  std::unique_ptr<Base::TutorialWaitCommand> CreateTutorialWaitCommand(const std::vector<std::string>& words,
                                                                      int& pos) override {
    if (pos < static_cast<int>(words.size()) && words[static_cast<size_t>(pos)] == "Tap") {
      ++pos;
      return std::make_unique<TapWait>(tutorial.get());
    }
    return nullptr;
  }
  Vector2 GetTutorialScreenPosition(const std::vector<std::string>& words, int& pos) override {
    float x = std::stof(words.at(static_cast<size_t>(pos++)));
    float y = std::stof(words.at(static_cast<size_t>(pos++)));
    return {x, y};
  }
};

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
