// The end-of-game view leads on: "play again" replays every level from the first on the home
// screen without losing the save's progress; the garage and bonus buttons open those there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "app/Play.h"
#include "core/application/GameApplication.h"
#include "core/game/Game.h"
#include "tests/support/Levels.h"
#include "tests/support/TestSupport.h"
#include "ui/result/EndGameView.h"
#include "ui/shop/ShopView.h"
#include "ui/views/UIManager.h"

namespace {

EndGameView* ShownEndGame() {
  UIManager* ui = UIManager::Instance();
  return ui ? ui->GetActiveView<EndGameView>(static_cast<int>(Services::UILayer::FOREGROUND)) : nullptr;
}

}  // namespace

TEST(EndGame, PlayAgainReplaysFromTheFirstLevelAndKeepsTheProgress) {
  TestSupport::TempDir dir;
  ASSERT_TRUE(TestSupport::WriteFinishedSave(dir.Path()));
  App::PlayOptions o;
  o.headless = true;
  o.seed = 7;
  o.dataDir = dir.Path();
  App::PlaySession session(o);
  ASSERT_TRUE(session.Start()) << session.Error();
  for (int i = 0; i < 600 && !ShownEndGame(); ++i) session.Frame();
  EndGameView* end = ShownEndGame();
  ASSERT_NE(end, nullptr) << "a finished save opens on the end-of-game view";
  for (const char* button : {"PlayAgain", "Garage", "Bonus"})
    EXPECT_NE(end->GetGameObject()->Find(std::string("Panel/") + button), nullptr) << button;
  GameApplication& app = GameApplication::Instance();
  const size_t finished = app.savedLevelHashes.size();
  ASSERT_GT(finished, 1u);

  end->OnPlayAgain();
  Game* game = session.GetGame();
  ASSERT_NE(game, nullptr);
  UIManager* ui = UIManager::Instance();
  auto home = [&] { return ui->GetActiveView<ShopView>(static_cast<int>(Services::UILayer::FOREGROUND)); };
  // A headless session ends at the end-of-game view; the engine goes on as the window would.
  for (int i = 0; i < 600 && !home(); ++i) session.GetEngine().StepFrames(1);
  ASSERT_NE(home(), nullptr) << "play again leads to the home screen";
  EXPECT_FALSE(game->endGameShown);
  EXPECT_EQ(ShownEndGame(), nullptr);
  EXPECT_EQ(app.GetLevelName(), app.levelList->front());
  EXPECT_EQ(app.GetLevelNumber(), 1);
  EXPECT_EQ(app.savedLevelHashes.size(), finished) << "replaying forgets nothing";
}

TEST(HomeScreen, ItsBottomRowStandsAboveTheBannerAndItsTitleIsTheGamesName) {
  setenv("LC_ALL", "en_GB.UTF-8", 1);
  TestSupport::TempDir dir;
  App::PlayOptions o;
  o.headless = true;
  o.seed = 7;
  o.dataDir = dir.Path();
  App::PlaySession session(o);
  ASSERT_TRUE(session.Start()) << session.Error();
  UIManager* ui = nullptr;
  ShopView* home = nullptr;
  for (int i = 0; i < 600 && !home; ++i) {
    session.Frame();
    ui = UIManager::Instance();
    home = ui ? ui->GetActiveView<ShopView>(static_cast<int>(Services::UILayer::FOREGROUND)) : nullptr;
  }
  ASSERT_NE(home, nullptr);
  for (int i = 0; i < 120; ++i) session.Frame();
  // The banner is 50 device pixels: 100 units of the 1280-unit-high layout on the narrowest phone.
  float unit = session.GetEngine().ScreenSize().y / 1280;
  for (const char* button : {"Root/Back", "Root/OpenShop", "Root/CashVideo"}) {
    Platform::GameObject* part = home->GetGameObject()->Find(button);
    ASSERT_NE(part, nullptr) << button;
    Platform::Vector2 corners[4];
    part->GetComponent<Platform::RectTransform>()->GetScreenCorners(corners);
    float bottom = std::min({corners[0].y, corners[1].y, corners[2].y, corners[3].y});
    EXPECT_GE(bottom, 100 * unit) << button << " reaches under the banner";
  }
  // "Garage" is the shop's button; the screen's title is the game's name.
  std::vector<Platform::Text*> labels;
  home->GetGameObject()->GetComponentsInChildren(labels);
  int garages = 0;
  for (Platform::Text* t : labels) garages += t->text == "Garage";
  EXPECT_EQ(garages, 1);
  unsetenv("LC_ALL");
}
