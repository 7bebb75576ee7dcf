// Debug mode as testers use it: `minicars play --console "…"` over the development server,
// whose configuration carries a debug code. The session types the code into the settings
// view's Morse entry, then the commands, and plays the home screen in between. Further cases
// drive the same console at the home screen, where no win can be forced, and check what debug
// mode changes elsewhere: the debug view, the HUD and the adverts.
#include <gtest/gtest.h>

#include <sstream>

#include "app/HomeBot.h"
#include "app/Play.h"
#include "core/application/GameApplication.h"
#include "core/debug/Terminal.h"
#include "monetisation/ads/AdMediation.h"
#include "platform/storage/Files.h"
#include "platform/vendors/AdNetwork.h"
#include "sdk/gameinfo/GameInfo.h"
#include "tests/support/TestSupport.h"
#include "tools/devserver/DevServer.h"
#include "ui/hud/HUDView.h"
#include "ui/settings/SettingsViews.h"
#include "ui/shop/ShopView.h"
#include "ui/views/UIManager.h"

namespace {

using Platform::ConsoleEntryKind;

const char* TOKEN = "console-dev-token";

std::string Fixtures() {
  return (std::filesystem::path(MINICARS_CONTENT_DIR).parent_path() / "tools" / "devserver" / "fixtures").string();
}

struct DebugRun : ::testing::Test {
  TestSupport::TempDir dir;
  std::unique_ptr<DevServer::Server> server;
  std::unique_ptr<App::PlaySession> session;  // goes first: its connections close before the server stops
  App::HomeBot homeBot;

  void SetUp() override {
    DevServer::Settings s;
    s.token = TOKEN;
    s.seed = 5;
    s.fixturesDir = Fixtures();
    server = std::make_unique<DevServer::Server>(s);
    server->Start();
  }
  void TearDown() override {
    session.reset();
    server.reset();
  }
  App::PlayOptions Options(const std::string& script = "") {
    App::PlayOptions o;
    o.headless = true;
    o.seed = 3;
    o.dataDir = dir.Path() + "/data";
    o.server = server->BaseUrl();
    o.console = script;
    o.debugCode = "dev";  // the development server's configured code
    return o;
  }
  // The session as `minicars play` makes it, with the token MINICARS_CORVANE_TOKEN gives.
  void Make(const App::PlayOptions& o) {
    session = std::make_unique<App::PlaySession>(o);
    session->GetEngine().GetLog().SetSink([](Platform::LogLevel, const std::string&) {});
    Corvane::SDK::BuildSettings::Current().corvaneToken = TOKEN;
  }
  void Open(const App::PlayOptions& o) {
    Make(o);
    ASSERT_TRUE(session->Start()) << session->Error();
  }
  bool FramesUntil(const std::function<bool()>& condition, int limit = 60 * 60) {
    for (int i = 0; i < limit && !condition(); ++i) session->Frame();
    return condition();
  }
  // The home screen after the splash, nothing loading, debug mode on.
  void AtHomeInDebugMode(const App::PlayOptions& o) {
    Open(o);
    ASSERT_TRUE(FramesUntil([&] {
      auto* ui = UIManager::Instance();
      auto* shop = ui ? dynamic_cast<ShopView*>(Top()) : nullptr;
      return session->GetBoot() && session->GetBoot()->isBootLoaded && ui->IsReady() && shop && shop->IsSceneReady();
    }));
    GameApplication::Instance().EnableDebugMode();
  }
  UIView* Top() {
    UIManager* ui = UIManager::Instance();
    if (!ui) return nullptr;
    auto views = ui->Views(static_cast<int>(UILayer::FOREGROUND));
    return views.empty() ? nullptr : views.back();
  }
  // Plays the home screen through pointer input until a level runs.
  bool PressPlay() {
    Game* g = session->GetGame();
    for (int i = 0; i < 60 * 60 && !(g->IsRunning() && g->GetLevel()); ++i) {
      homeBot.Step(session->GetEngine());
      session->Frame();
    }
    return g->IsRunning() && g->GetLevel();
  }
  // The level whose data the running level plays ("Levels/GetOut/GetOut_12" → GetOut_12).
  std::string Playing() {
    Base::Level* l = session->GetGame()->GetLevel();
    if (!l) return "";
    const std::string& path = l->data.path;
    return path.substr(path.rfind('/') + 1);
  }
  Platform::DebugConsole& Console() { return Debug::Console(); }
  const Platform::ConsoleEntry& LastAnswer() { return Console().Entries().back(); }
  static bool Finished(const std::string& level) {
    return GameApplication::Instance().savedLevelHashes.count(LevelHash::Of(level)) != 0;
  }
};

TEST_F(DebugRun, TheConsoleOptionEntersTheCodeAndScriptsGotoNextPrevClearSaveAndReset) {
  std::ostringstream out;
  Make(Options("goto GetOut_12 12; whoami; next; whoami; prev; whoami; clear_save; whoami; reset; whoami"));
  ASSERT_EQ(session->Run(out), 0) << session->Error();
  GameApplication& app = GameApplication::Instance();
  ASSERT_TRUE(app.IsDebugMode());

  // The levels that ended, in order: the first level (goto wins it), the test level with the
  // number given, the second regular level (prev wins it), the first again (reset wins it).
  std::vector<std::pair<std::string, int>> ended;
  for (auto& r : session->Results()) {
    EXPECT_TRUE(r.won);
    ended.push_back({r.level, r.number});
  }
  EXPECT_EQ(ended, (std::vector<std::pair<std::string, int>>{
                       {"GetOut_01", 1}, {"GetOut_12", 12}, {"GetOut_02", 2}, {"GetOut_01", 1}}));

  // Every typed line is echoed and answered on the output.
  std::vector<std::string> whoami;
  std::istringstream lines(out.str());
  std::string line, previous;
  while (std::getline(lines, line)) {
    if (previous == "> whoami") whoami.push_back(line);
    previous = line;
  }
  EXPECT_EQ(whoami, (std::vector<std::string>{"GetOut_12", "GetOut_02", "GetOut_01", "GetOut_01", "GetOut_01"}))
      << out.str();
  // After the reset: the first level runs, nothing is finished or owned, the position is 0.
  EXPECT_EQ(app.levelIndexPos, 0);
  EXPECT_TRUE(app.savedLevelHashes.empty());
  EXPECT_TRUE(app.savedItemHashes.empty());
  EXPECT_EQ(Playing(), app.GetLevelName());
  EXPECT_EQ(app.GetLevelName(), "GetOut_01");
  // The save on disk says the same.
  SaveContents c{{}, 0, {}, 0};
  auto bytes = Platform::ReadFile(app.SavePath());
  ASSERT_TRUE(bytes);
  ASSERT_TRUE(DecodeSave(*bytes, c).complete);
  EXPECT_TRUE(c.levels.empty());
  EXPECT_TRUE(c.items.empty());
}

TEST_F(DebugRun, FinishingATestLevelLeavesTheRegularLevelAfterTheOneLeftToBePlayed) {
  std::ostringstream out;
  Make(Options("goto GetOut_20 20; next; whoami"));
  ASSERT_EQ(session->Run(out), 0) << session->Error();
  GameApplication& app = GameApplication::Instance();
  // GetOut_01 was won by goto, GetOut_20 by next; GetOut_02 is next to play, not finished.
  EXPECT_TRUE(Finished("GetOut_01"));
  EXPECT_FALSE(Finished("GetOut_02"));
  EXPECT_FALSE(app.IsAtTestLevel());
  EXPECT_EQ(app.levelIndexPos, 1);
  EXPECT_EQ(Playing(), "GetOut_02");
  EXPECT_NE(out.str().find("> whoami\nGetOut_02\n"), std::string::npos) << out.str();
}

TEST_F(DebugRun, AConfigurationWithoutADebugCodeStopsTheScriptWithAReason) {
  // The shipped configuration (no server: offline) has no debug code.
  App::PlayOptions o = Options("whoami");
  o.server.clear();
  std::ostringstream out;
  Make(o);
  EXPECT_EQ(session->Run(out), 2);
  EXPECT_NE(session->Error().find("has no debug code"), std::string::npos) << session->Error();
  EXPECT_FALSE(GameApplication::Instance().IsDebugMode());
}

TEST_F(DebugRun, ResetAndPrevAtTheHomeScreenMoveThePositionThemselves) {
  AtHomeInDebugMode(Options());
  GameApplication& app = GameApplication::Instance();
  Game* game = session->GetGame();
  ASSERT_FALSE(game->IsRunning() && game->GetLevel());
  // As after two levels of this run.
  app.levelIndexPos = 2;
  app.savedLevelHashes = {LevelHash::Of("GetOut_01"), LevelHash::Of("GetOut_02")};
  app.cashAmount = 700;

  Console().Execute("prev");
  EXPECT_EQ(app.GetLevelName(), "GetOut_02") << LastAnswer().message;
  Console().Execute("reset");
  EXPECT_EQ(app.levelIndexPos, 0) << LastAnswer().message;
  EXPECT_EQ(app.GetLevelName(), "GetOut_01");
  EXPECT_EQ(app.GetCashAmount(), 0);
  EXPECT_TRUE(app.savedLevelHashes.empty());
  EXPECT_EQ(LastAnswer().message, "reset: progress forgotten; level 1 GetOut_01 is next");
  Console().Execute("prev");  // nothing before the first level
  EXPECT_EQ(app.levelIndexPos, 0);
  EXPECT_EQ(LastAnswer().kind, ConsoleEntryKind::WARNING);

  // Play loads the level the position names.
  Console().Execute("goto GetOut_30 30");
  ASSERT_TRUE(PressPlay());
  EXPECT_EQ(Playing(), "GetOut_30");
  // Winning the test level goes back to the regular list where it stood.
  game->ForceWin();
  ASSERT_TRUE(FramesUntil([&] { return game->IsLoading(); }, 600) || !game->IsRunning());
  ASSERT_TRUE(PressPlay());
  EXPECT_EQ(Playing(), "GetOut_01");
  EXPECT_FALSE(Finished("GetOut_01"));
}

TEST_F(DebugRun, NoCommandMovesThePositionWhileAResultOrALoadIsUnderWay) {
  AtHomeInDebugMode(Options());
  GameApplication& app = GameApplication::Instance();
  Game* game = session->GetGame();
  ASSERT_TRUE(PressPlay());
  app.levelIndexPos = 1;  // GetOut_02 (as after the first level)
  game->ForceWin();
  ASSERT_EQ(game->state, Game::State::RESULT);
  for (const char* command : {"prev", "reset", "goto GetOut_09 9", "next"}) {
    SCOPED_TRACE(command);
    Console().Execute(command);
    EXPECT_EQ(LastAnswer().kind, ConsoleEntryKind::WARNING);
    EXPECT_EQ(app.levelIndexPos, 1);
    EXPECT_EQ(app.GetLevelName(), "GetOut_02");
  }
  Console().Execute("goto Nowhere_1");
  EXPECT_EQ(LastAnswer().message, "goto: no level named \"Nowhere_1\"");
  Console().Execute("whoami");
  EXPECT_EQ(LastAnswer().message, "GetOut_02");
}

TEST_F(DebugRun, TheLastLevelWrapsAroundToTheFirstInsteadOfEndingTheGame) {
  AtHomeInDebugMode(Options());
  GameApplication& app = GameApplication::Instance();
  Game* game = session->GetGame();
  app.levelIndexPos = static_cast<int>(app.levelIndices.size()) - 1;
  ASSERT_TRUE(PressPlay());
  EXPECT_EQ(Playing(), "GetOut_43");
  Console().Execute("next");
  EXPECT_EQ(LastAnswer().message, "next: this is the last unfinished level");
  EXPECT_TRUE(game->IsRunning());
  game->ForceWin();
  ASSERT_TRUE(FramesUntil([&] { return game->IsLoading() || game->endGameShown; }, 1200));
  ASSERT_TRUE(PressPlay());
  EXPECT_FALSE(game->endGameShown);
  EXPECT_EQ(Playing(), "GetOut_01");
  EXPECT_EQ(app.levelIndexPos, 0);
  EXPECT_TRUE(app.savedLevelHashes.empty());
}

TEST_F(DebugRun, DebugModeComesOnceWithTheTerminalTheHudButtonAndTheDebugView) {
  AtHomeInDebugMode(Options());
  GameApplication& app = GameApplication::Instance();
  Platform::GameObject* terminal = app.GetTerminal();
  ASSERT_NE(terminal, nullptr);
  EXPECT_EQ(terminal->name, "Terminal");
  app.EnableDebugMode();
  EXPECT_EQ(app.GetTerminal(), terminal);
  int terminals = 0;
  for (auto* t : session->GetEngine().FindObjectsOfType<Debug::Terminal>(true)) terminals += t != nullptr;
  EXPECT_EQ(terminals, 1);
  std::map<std::string, std::string> help;
  for (auto& [name, c] : Console().Commands()) help[name] = c.help;
  EXPECT_EQ(help, (std::map<std::string, std::string>{{"goto", "Go to level"},
                                                       {"next", "Go to next level"},
                                                       {"prev", "Go to previous level"},
                                                       {"reset", "Reset game"},
                                                       {"clear_save", "Clear save"},
                                                       {"whoami", "Get current level's name"},
                                                       {"show_mediation", "Show mediation"},
                                                       {"save_replay", "Save the last five minutes of play as a replay"}}));
  EXPECT_TRUE(Console().enabled);

  // The HUD's debug button opens the debug view, which gets the HUD.
  ASSERT_TRUE(PressPlay());
  auto* hud = dynamic_cast<HUDView*>(Services::Get<Services::IHUD>());
  ASSERT_NE(hud, nullptr);
  ASSERT_TRUE(hud->debugButton.Get() && hud->debugButton.Get()->IsActiveSelf());
  hud->ShowDebugView();
  ASSERT_TRUE(FramesUntil([&] { return dynamic_cast<DebugView*>(Top()) && UIManager::Instance()->IsReady(); }));
  auto* view = dynamic_cast<DebugView*>(Top());
  EXPECT_EQ(view->hud.Get(), hud);

  // Toggling the HUD hides its panel and buttons; the HUD itself stays active.
  view->ToggleHUD();
  EXPECT_FALSE(hud->isVisible);
  EXPECT_FALSE(hud->topPanel.Get()->IsActiveSelf());
  EXPECT_TRUE(hud->GetGameObject()->IsActiveSelf());
  view->ToggleHUD();
  EXPECT_TRUE(hud->isVisible);

  // The log follows the console as entries arrive, each in its kind's colour.
  Console().Print("car stuck", ConsoleEntryKind::WARNING);
  std::string colour = Platform::DebugConsole::HexRGB(Platform::DebugConsole::ColorOf(ConsoleEntryKind::WARNING));
  EXPECT_NE(view->logMarkup.find("<color=#" + colour + ">car stuck</color>\n"), std::string::npos);
  std::vector<Platform::Text*> labels;
  view->logText.Get()->GetGameObject()->GetComponentsInChildren(labels, true);  // the panel is closed
  bool shown = false;
  for (auto* l : labels)
    shown |= l->text == "car stuck" && l->color == Platform::DebugConsole::ColorOf(ConsoleEntryKind::WARNING) &&
             l->GetGameObject()->IsActiveSelf();
  EXPECT_TRUE(shown);

  // The console opens with its command line; a typed command runs on entry.
  view->ToggleConsole();
  EXPECT_TRUE(Console().IsOpen());
  Console().input = "whoami";
  view->EnterCommand();
  EXPECT_EQ(LastAnswer().message, "GetOut_01");
  // The view's reset button resets the game: the running level ends as a win.
  view->ResetGame();
  EXPECT_EQ(session->GetGame()->state, Game::State::RESULT);
  EXPECT_EQ(GameApplication::Instance().levelIndexPos, -1);
}

TEST_F(DebugRun, DebugModeSwitchesTheAdvertsOff) {
  App::PlayOptions o = Options();
  o.ads = true;
  Open(o);
  auto* ads = Monetisation::AdMediation::Instance();
  ASSERT_NE(ads, nullptr);
  ASSERT_TRUE(FramesUntil([&] { return ads->IsInitialized() && ads->IsBannerLoaded() && ads->ShouldShowBanner(); }));
  ASSERT_TRUE(FramesUntil([&] { return Platform::Vendors::AdNetwork::Current().BannerVisible(); }, 600));
  GameApplication& app = GameApplication::Instance();
  app.EnableDebugMode();
  EXPECT_TRUE(ads->isAdsTurnedOff);
  session->Frame();
  EXPECT_FALSE(Platform::Vendors::AdNetwork::Current().BannerVisible());

  // Interstitials finish at once without an advert, rewarded videos succeed at once.
  Game* game = session->GetGame();
  bool finished = false, rewarded = false;
  game->ShowInterstitial([&] { finished = true; });
  game->ShowRewardedVideo([&] { rewarded = true; }, nullptr);
  EXPECT_TRUE(finished);
  EXPECT_TRUE(rewarded);
  EXPECT_FALSE(Platform::Vendors::AdNetwork::Current().IsShowing());
  game->CheckRewardedAds();
  EXPECT_TRUE(game->HasRewardedAds());
  Console().Execute("show_mediation");
  EXPECT_NE(LastAnswer().message.find("adverts off"), std::string::npos) << LastAnswer().message;
}

}  // namespace
