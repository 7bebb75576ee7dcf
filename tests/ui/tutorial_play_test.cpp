#include <gtest/gtest.h>

#include "app/Play.h"
#include "platform/ui/UIDraw.h"
#include "minigames/GetOut/GetOut.h"
#include "minigames/shared/Emoji/Emoji.h"
#include "tests/core/TapLevel.h"
#include "tests/support/TestSupport.h"
#include "ui/hud/HUDView.h"
#include "ui/tutorial/TutorialView.h"
#include "ui/views/UIManager.h"

using namespace Platform;

namespace {
using TestLevels::TapLevel;

// Drives the level every frame as the session controller does while it runs.
struct LevelDriver : Component {
  TapLevel* level = nullptr;
  std::vector<bool> handEachFrame;  // hand shown after the level's update, from the first frame with a view
  void Update(float dt) override {
    level->UpdateLevel(dt);
    if (level->tutorial && level->tutorial->tutorialView) {
      auto* v = dynamic_cast<TutorialView*>(level->tutorial->tutorialView);
      handEachFrame.push_back(v && v->IsHandShown());
    }
  }
};

// The real view stack from the "Game" scene, a session controller and a level with a tap wait.
struct StackTutorial {
  TestSupport::TestEngine t;
  UIManager* ui = nullptr;
  Game* game = nullptr;
  TapLevel* level = nullptr;
  LevelDriver* driver = nullptr;
  StackTutorial() {
    t->Scenes().LoadScene("Game");
    ui = UIManager::Instance();
    game = t->FindObjectOfType<Game>();
    level = t->CreateGameObject("level")->AddComponent<TapLevel>();
    level->Init(game);
    driver = t->CreateGameObject("driver")->AddComponent<LevelDriver>();
    driver->level = level;
  }
  size_t TutorialViews() { return t->FindObjectsOfType<TutorialView>(true).size(); }
};

TEST(TutorialOnTheStack, TheHandShowsInTheFirstFrameWithTheViewAndHidesWhenTheTapIsSeen) {
  StackTutorial s;
  s.level->LoadTutorial("Test_TapHand");
  ASSERT_TRUE(s.level->tutorial);
  ASSERT_TRUE(s.t.StepUntil([&] { return !s.driver->handEachFrame.empty(); }, 120));
  s.t->StepFrames(5);
  ASSERT_GE(s.driver->handEachFrame.size(), 6u);
  for (bool shown : s.driver->handEachFrame) EXPECT_TRUE(shown);
  s.t->GetInput().Press({100, 100});
  s.t->StepFrames(1);
  EXPECT_FALSE(s.driver->handEachFrame.back());
  EXPECT_TRUE(s.level->tutorial->IsFinished());
  s.t->GetInput().Release({100, 100});
  s.t->StepFrames(1);
}

TEST(TutorialOnTheStack, TwoPausesAndOneResumeLeaveOnePauseThatUnloadingLifts) {
  StackTutorial s;
  s.level->LoadTutorial("Test_Pauses");
  ASSERT_TRUE(s.t.StepUntil([&] { return s.level->tutorial->pauseCount == 1; }, 120));
  EXPECT_EQ(s.game->pauseCount, 1);
  EXPECT_EQ(s.t->GetTime().timeScale, 0);
  s.t->StepFrames(5);  // the view lives on real time while the game is paused
  s.level->UnloadTutorial();
  EXPECT_EQ(s.game->pauseCount, 0);
  EXPECT_EQ(s.t->GetTime().timeScale, 1);
  ASSERT_TRUE(s.t.StepUntil([&] { return s.ui->IsReady() && s.TutorialViews() == 0; }, 120));
  EXPECT_TRUE(s.ui->IsLayerEmpty(1));
}

TEST(TutorialOnTheStack, AMissingScriptLeavesNoTutorialAndNoView) {
  StackTutorial s;
  s.level->LoadTutorial("NoSuchScript");
  EXPECT_FALSE(s.level->tutorial);
  s.t->StepFrames(30);
  EXPECT_EQ(s.TutorialViews(), 0u);
  EXPECT_TRUE(s.ui->IsReady());
}

TEST(TutorialOnTheStack, GoingHomeMidWaitPopsTheViewAndLiftsThePauses) {
  StackTutorial s;
  s.level->LoadTutorial("Test_Pauses");
  ASSERT_TRUE(s.t.StepUntil([&] { return s.level->tutorial && s.level->tutorial->waitCommand != nullptr; }, 120));
  s.level->HomeCleanup();
  EXPECT_FALSE(s.level->tutorial);
  EXPECT_EQ(s.game->pauseCount, 0);
  ASSERT_TRUE(s.t.StepUntil([&] { return s.ui->IsReady() && s.TutorialViews() == 0; }, 120));
}

TEST(TutorialOnTheStack, UnloadingDuringTheShowAnimationDisarmsTheLoadedCallback) {
  StackTutorial s;
  s.level->LoadTutorial("Test_Pauses");
  s.t->StepFrames(2);  // the view is animating in
  ASSERT_EQ(s.TutorialViews(), 1u);
  ASSERT_FALSE(s.ui->IsReady());
  s.level->UnloadTutorial();  // the tutorial object is gone now
  s.level->LoadTutorial("Test_TapHand");  // and a new one waits behind the queued pop
  // The old view's callback arrives later and must not reach either tutorial; the queued pop
  // removes the old view, then the new view loads for the new tutorial.
  ASSERT_TRUE(s.t.StepUntil([&] { return s.level->tutorial->tutorialView != nullptr; }, 240));
  EXPECT_EQ(s.TutorialViews(), 1u);
  EXPECT_EQ(s.game->pauseCount, 0);
  EXPECT_EQ(s.ui->Views(1).size(), 1u);
  s.level->UnloadTutorial();
  ASSERT_TRUE(s.t.StepUntil([&] { return s.ui->IsReady() && s.TutorialViews() == 0; }, 120));
}

TEST(TutorialOnTheStack, AnUnloadedTutorialIsNeverHandedTheViewThatLoadsLater) {
  StackTutorial s;
  Base::Tutorial tutorial(s.level);  // outlives its unload, so a late write would show
  ASSERT_TRUE(tutorial.Load("Test_Pauses"));
  s.t->StepFrames(2);
  tutorial.Unload();
  ASSERT_TRUE(s.t.StepUntil([&] { return s.ui->IsReady() && s.TutorialViews() == 0; }, 240));
  EXPECT_EQ(tutorial.tutorialView, nullptr);
  EXPECT_FALSE(tutorial.tutorialViewObject);
  tutorial.Step(0.016f);
  EXPECT_EQ(tutorial.curLine, 0);  // it never ran on a view it does not own
}

// A GetOut tutorial level played through pointer input by the bot, as autoplay plays it.
TEST(TutorialPlay, TheBotFollowsTheHandAndTheLevelEndsThroughTheResultIcon) {
  TestSupport::TempDir dir;
  App::PlayOptions o;
  o.headless = true;
  o.autoplay = true;
  o.level = "GetOut_01";
  o.dataDir = dir.Path();
  o.seed = 3;
  App::PlaySession session(o);
  ASSERT_TRUE(session.Start()) << session.Error();
  Engine& e = session.GetEngine();
  Game* game = session.GetGame();
  bool handSeen = false, waitSeen = false, waitPassed = false, iconSeen = false;
  int carAtTarget = 0;
  for (int i = 0; i < 1200 && session.Frame(); ++i) {
    auto* level = dynamic_cast<GetOut::Level*>(game->GetLevel());
    if (!level || !level->tutorial) continue;
    auto* view = dynamic_cast<TutorialView*>(level->tutorial->tutorialView);
    if (view && view->IsHandShown()) handSeen = true;
    auto* wait = dynamic_cast<GetOut::TutorialWaitCarCommand*>(level->tutorial->waitCommand.get());
    if (wait) {
      waitSeen = true;
      EXPECT_TRUE(handSeen);  // the hand shows the move the script waits for
    }
    if (waitSeen && !wait) {
      waitPassed = true;
      if (GetOut::Car* c = level->GetCar(0)) carAtTarget += c->x == 3 && c->y == 0;
    }
  }
  EXPECT_TRUE(handSeen);
  EXPECT_TRUE(waitSeen);
  EXPECT_TRUE(waitPassed);  // the bot made the awaited move and the script went on
  EXPECT_GT(carAtTarget, 0);
  ASSERT_EQ(session.Results().size(), 1u);
  EXPECT_TRUE(session.Results()[0].won);
  auto* hud = dynamic_cast<HUDView*>(game->hud);
  ASSERT_NE(hud, nullptr);
  EXPECT_EQ(game->state, Game::State::RESULT);
  iconSeen = hud->resultIcon->GetGameObject()->IsActiveSelf();
  EXPECT_TRUE(iconSeen);
  // The icon plays, then NotifyEndResult takes over: with the only level won, the game ends.
  for (int i = 0; i < 300 && !game->endGameShown; ++i) e.StepFrames(1);
  EXPECT_FALSE(hud->resultIcon->GetGameObject()->IsActiveSelf());
  EXPECT_TRUE(game->endGameShown);
}
}  // namespace

namespace {
// What a player sees in the window: the HUD over a running level, and a mouse click on its buttons.
TEST(HUDInALevel, TheHUDIsDrawnOverTheLevelAndItsRetryButtonTakesAMouseClick) {
  TestSupport::TempDir dir;
  App::PlayOptions o;
  o.headless = true;
  o.level = "GetOut_03";
  o.dataDir = dir.Path();
  App::PlaySession session(o);
  ASSERT_TRUE(session.Start()) << session.Error();
  Game* game = session.GetGame();
  for (int i = 0; i < 300 && !(game->IsRunning() && game->GetLevel()); ++i) session.Frame();
  ASSERT_TRUE(game->IsRunning());
  for (int i = 0; i < 30; ++i) session.Frame();  // the HUD has faded in
  auto* hud = dynamic_cast<HUDView*>(game->hud);
  ASSERT_NE(hud, nullptr);
  std::vector<UIDrawItem> items;
  CollectUIDrawList(items);
  bool title = false, bar = false, background = false;
  for (auto& it : items) {
    if (it.source == hud->nameTextContext->GetGameObject()) title = it.color.a > 0.99f;
    if (it.source == hud->progressBar->GetGameObject()) bar = true;
    if (it.source && it.source->name == "LoadingBackground") background = true;
  }
  EXPECT_TRUE(title);
  EXPECT_TRUE(bar);
  // The title is bound to the localized string and the level's own number.
  EXPECT_EQ(hud->nameTextContext->text, "Level 3") << hud->titleTemplate;
  // Retry says it with its icon in every language.
  GameObject* retryIcon = hud->normalButtonGroup->Find("Retry/Icon");
  ASSERT_NE(retryIcon, nullptr);
  EXPECT_EQ(retryIcon->GetComponent<Image>()->sprite, "UI/Icons/Retry");
  EXPECT_FALSE(background);  // hidden once the level has loaded
  // The target car's face bubble follows the car's emoji point through the level camera.
  auto* level = dynamic_cast<GetOut::Level*>(game->GetLevel());
  ASSERT_NE(level, nullptr);
  GameObject* bubbleObject = level->targetCar->emoji.Get();
  ASSERT_NE(bubbleObject, nullptr);
  auto* bubble = bubbleObject->GetComponent<Emoji>();
  ASSERT_NE(bubble, nullptr);
  EXPECT_EQ(bubble->followTarget.Get(), level->targetCar->emojiRoot.Get());
  EXPECT_EQ(bubble->followCamera.Get(), level->gameCamera.Get());
  EXPECT_FALSE(bubble->image->sprite.empty());
  Vector3 s = level->gameCamera->WorldToScreenPoint(level->targetCar->emojiRoot->GetPosition());
  Vector2 expected = hud->GetHUDPosition({s.x, s.y});
  EXPECT_NEAR(bubble->rectTransform->anchoredPosition.x, expected.x, 1e-2f);
  EXPECT_NEAR(bubble->rectTransform->anchoredPosition.y, expected.y, 1e-2f);
  GameObject* retry = hud->normalButtonGroup->Find("Retry");
  ASSERT_NE(retry, nullptr);
  Vector2 corners[4];
  retry->GetComponent<RectTransform>()->GetScreenCorners(corners);
  Vector2 centre = (corners[0] + corners[2]) * 0.5f;
  EXPECT_TRUE(game->IsTouchOverUI(centre));
  auto& input = session.GetEngine().GetInput();
  input.Press(centre);
  session.Frame();
  input.Release(centre);
  session.Frame();
  EXPECT_TRUE(game->IsLoading());  // the retry reloads the level
  for (int i = 0; i < 300 && !game->IsRunning(); ++i) session.Frame();
  EXPECT_TRUE(game->IsRunning());
  EXPECT_TRUE(game->GetLevelRefresh());
}
}  // namespace
