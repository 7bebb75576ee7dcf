// The boot from the "Boot" scene: the splash's minimum time on real time, the offline first
// start on the shipped configuration, an online start against the development server, the
// stored id handed over when connectivity returns, and a configuration that never arrives.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/Play.h"
#include "app/Registry.h"
#include "monetisation/addata/AdDataReporter.h"
#include "monetisation/ads/AdMediation.h"
#include "monetisation/push/PushManager.h"
#include "platform/vendors/Attribution.h"
#include "platform/vendors/PushMessaging.h"
#include "binding/components/ContextServices.h"
#include "core/application/GameApplication.h"
#include "core/boot/Boot.h"
#include "core/game/Game.h"
#include "platform/storage/Files.h"
#include "platform/storage/SaveWriter.h"
#include "sdk/config/RemoteConfig.h"
#include "sdk/crosspromo/CrossPromo.h"
#include "sdk/foundation/OfflineData.h"
#include "sdk/foundation/Utils.h"
#include "sdk/tracking/TrackingManager.h"
#include "tests/sdk/support/ServicesTest.h"
#include "ui/shop/ShopView.h"
#include "ui/views/UIManager.h"

using Corvane::OfflineData;
using Corvane::SDK::SaveString;
using Corvane::SDK::TrackingManager;

namespace {

constexpr float FRAME = 1.0f / 60;

std::vector<std::string> ShippedLevels() {
  std::vector<std::string> names;
  std::istringstream s(Platform::ReadFile(TestSupport::ContentDir() + "/LevelList.txt").value_or(""));
  for (std::string n; s >> n;) names.push_back(n);
  return names;
}

std::vector<std::string> QueuedNames() {
  std::vector<std::string> names;
  for (auto& e : TrackingManager::Instance()->GetQueue()) names.push_back(e.eventName);
  return names;
}

// A copy of the shipped content with some files replaced (a quicker splash, a broken default).
struct ContentCopy {
  TestSupport::TempDir dir;
  ContentCopy() {
    std::filesystem::copy(TestSupport::ContentDir(), dir.Path(), std::filesystem::copy_options::recursive);
  }
  void Replace(const std::string& file, const std::string& from, const std::string& to) {
    std::string path = dir.Path() + "/" + file;
    std::string text = Platform::ReadFile(path).value_or("");
    auto at = text.find(from);
    ASSERT_NE(at, std::string::npos) << file << ": " << from;
    text.replace(at, from.size(), to);
    std::ofstream(path, std::ios::trunc) << text;
  }
  void Write(const std::string& file, const std::string& text) {
    std::ofstream(dir.Path() + "/" + file, std::ios::binary | std::ios::trunc) << text;
  }
};

// An offline boot: a headless engine over a content folder, with the "Boot" scene loaded.
struct OfflineBoot {
  TestSupport::TempDir data;
  std::unique_ptr<Platform::Engine> engine;
  std::vector<std::string> log;
  Boot* boot = nullptr;

  explicit OfflineBoot(const std::string& contentDir = TestSupport::ContentDir(), const std::string& dataDir = "") {
    App::RegisterAllComponents();
    Platform::EngineOptions o;
    o.contentDir = contentDir;
    o.dataDir = dataDir.empty() ? data.Path() : dataDir;
    o.seed = 4;
    engine = std::make_unique<Platform::Engine>(std::move(o));
    engine->GetLog().SetSink([this](Platform::LogLevel, const std::string& text) { log.push_back(text); });
    Binding::InstallContextServices(*engine);
    Corvane::Logger::SetDebug(true);
    Corvane::SDK::IdSource::Current().Seed(3);
    engine->Scenes().LoadScene("Boot");
    boot = Boot::Instance();
  }
  ~OfflineBoot() {
    if (engine) engine->Quit();
  }
  double Now() { return engine->GetTime().unscaledTime; }
  bool Logged(const std::string& part) const {
    for (auto& e : log)
      if (e.find(part) != std::string::npos) return true;
    return false;
  }
  bool Until(const std::function<bool()>& f, int frames = 3000) {
    for (int i = 0; i < frames; ++i) {
      if (f()) return true;
      engine->Step(FRAME);
    }
    return f();
  }
};

// Real seconds from the start of loading until the splash is asked to go, when the second
// frame (the one in which "Game" loads, before anything runs on real time) lasts secondFrame.
struct SplashRun {
  double loading = 0;  // start of loading to the end of the session's start-up
  double shown = 0;    // start of loading to the splash's removal
  bool pausedMeanwhile = true;
};
SplashRun RunSplash(const std::string& content, float secondFrame) {
  OfflineBoot b(content);
  SplashRun r;
  b.engine->Step(FRAME);
  double start = b.Now();
  b.engine->Step(secondFrame);
  bool ok = b.Until([&] {
    if (b.Logged("Remain : ") && r.loading == 0) r.loading = b.Now() - start;
    Game* g = Game::Instance();
    if (g && g->IsPaused() && b.engine->GetTime().timeScale != 0) r.pausedMeanwhile = false;
    return b.boot->isBootLoaded || (b.boot->IsSplashShowing() == false && r.loading > 0);
  });
  EXPECT_TRUE(ok);
  r.shown = b.Now() - start;
  EXPECT_TRUE(b.Until([&] { return b.boot->isBootLoaded; }));
  return r;
}

}  // namespace

TEST(BootSplash, ItStaysForThreeSecondsOfRealTimeUnlessLoadingTookLonger) {
  ContentCopy content;
  // A quicker splash animation, so the loading itself can be shorter than 1.2 seconds.
  content.Replace("UI/Views/Splash.json", "\"fadingTime\": 1", "\"fadingTime\": 0.1");
  SplashRun quick = RunSplash(content.dir.Path(), FRAME);
  ASSERT_GT(quick.loading, 0);
  ASSERT_LT(quick.loading, 1.2);

  // The same boot with its second frame stretched so that loading takes 1.2 seconds.
  SplashRun slow = RunSplash(content.dir.Path(), static_cast<float>(FRAME + 1.2 - quick.loading));
  EXPECT_NEAR(slow.loading, 1.2, 1e-4);
  // It keeps the splash 1.8 seconds more (the first frame past three seconds removes it).
  EXPECT_GE(slow.shown, 3.0);
  EXPECT_LT(slow.shown, 3.0 + 1.5 * FRAME);
  EXPECT_TRUE(slow.pausedMeanwhile);

  // A boot that took 4 seconds removes the splash at once.
  SplashRun late = RunSplash(content.dir.Path(), 4.0f);
  EXPECT_GE(late.loading, 4.0);
  EXPECT_NEAR(late.shown, late.loading, 1.5 * FRAME);
}

TEST(BootOffline, AFirstStartUsesTheShippedDefaultPlaysAndTheNextUsesTheStoredOne) {
  TestSupport::TempDir data;
  {
    OfflineBoot b(TestSupport::ContentDir(), data.Path());
    ASSERT_NE(b.boot, nullptr);
    ASSERT_TRUE(b.Until([&] { return b.boot->isBootLoaded && Game::Instance() && !Game::Instance()->IsPaused(); }));
    GameApplication& app = GameApplication::Instance();
    ASSERT_TRUE(app.HasLevelList());
    EXPECT_EQ(*app.levelList, ShippedLevels());
    EXPECT_EQ(OfflineData::GetString(SaveString::CFGID), "localConfig");
    EXPECT_EQ(OfflineData::GetString(SaveString::BUILD_NUMBER), "2");
    EXPECT_TRUE(app.HasSetupAdNetworks());
    EXPECT_FALSE(b.boot->IsInternetConnected());
    // The "Boot" scene is gone; its object stays.
    EXPECT_EQ(b.engine->Scenes().GetSceneByName("Boot"), nullptr);
    EXPECT_EQ(Boot::Instance(), b.boot);
    EXPECT_EQ(b.engine->GetTime().timeScale, 1);
    // Offline, the events wait: loading_start before loading_end.
    auto names = QueuedNames();
    auto start = std::find(names.begin(), names.end(), "loading_start");
    auto end = std::find(names.begin(), names.end(), "loading_end");
    ASSERT_NE(start, names.end());
    ASSERT_NE(end, names.end());
    EXPECT_LT(start, end);
    EXPECT_TRUE(b.Logged("[Corvane][GameConfig]: {\"cfgId\":\"localConfig\""));

    // The home screen's play starts the first level.
    ShopView* shop = nullptr;
    ASSERT_TRUE(b.Until([&] { return (shop = ShopView::Find()) && shop->IsSceneReady() && UIManager::Instance()->IsReady(); }));
    shop->Close();
    ASSERT_TRUE(b.Until([&] { return Game::Instance()->IsRunning() && Game::Instance()->GetLevel(); }));
    EXPECT_EQ(app.GetLevelName(), "GetOut_01");

    // What a later run of the same build finds cached.
    Corvane::GameConfig stored;
    stored.cfgId = "stored-1";
    stored.levelsData = {"GetOut_03", "GetOut_01"};
    ASSERT_TRUE(Corvane::Utils::SaveFile(stored, Corvane::SDK::RemoteConfig::CONFIG_FILE));
  }
  OfflineBoot again(TestSupport::ContentDir(), data.Path());
  ASSERT_TRUE(again.Until([&] { return again.boot->isBootLoaded; }));
  EXPECT_EQ(*GameApplication::Instance().levelList, (std::vector<std::string>{"GetOut_03", "GetOut_01"}));
  EXPECT_EQ(TrackingManager::Instance()->CFGID(), "stored-1");
}

TEST(BootOffline, TheBootScenesServicesOutliveItAndTheShippedCampaignIsLoaded) {
  OfflineBoot b;
  ASSERT_TRUE(b.Until([&] { return b.boot->isBootLoaded && !b.engine->Scenes().GetSceneByName("Boot"); }));
  Corvane::CrossPromo* promo = Corvane::CrossPromo::Instance();
  ASSERT_NE(promo, nullptr);
  EXPECT_TRUE(promo->HasDefaultCrossPromo());
  EXPECT_EQ(promo->GetGameName(-1), "Mini Trucks");
  EXPECT_FLOAT_EQ(promo->DefaultData().gridSize.x, 4);
  EXPECT_FLOAT_EQ(promo->DefaultData().gridSize.y, 2);
  EXPECT_FALSE(promo->IsChecking());  // offline: no id, so no campaign check
  EXPECT_NE(Monetisation::PushManager::Instance(), nullptr);
  EXPECT_EQ(Monetisation::AdMediation::Instance(), nullptr);  // adverts come with --ads only
}

TEST(BootOffline, WithoutAnyConfigurationTheShippedLevelListIsPlayed) {
  ContentCopy content;
  content.Write("StreamingAssets/Config/data.bin", "not a configuration");
  OfflineBoot b(content.dir.Path());
  ASSERT_TRUE(b.Until([&] { return b.boot->isBootLoaded; }));
  EXPECT_TRUE(b.Logged("[Boot]"));
  EXPECT_TRUE(b.Logged("playing the shipped level list"));
  EXPECT_EQ(*GameApplication::Instance().levelList, ShippedLevels());
}

TEST(BootOffline, AMissingGameInfoFailsAtCreationWithItsMessage) {
  ContentCopy content;
  content.Replace("Scenes/Boot.json", "\"gameInfo\": \"GameInfo\"", "\"gameInfo\": \"\"");
  try {
    OfflineBoot b(content.dir.Path());
    ADD_FAILURE() << "the boot started without its GameInfo";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("Please add your GameInfo object to run the game"), std::string::npos) << e.what();
  }
}

namespace {

// Boots against the development server on loopback, one settled frame at a time.
struct OnlineBoot : ServicesTest::ServiceFixture {
  Boot* boot = nullptr;
  void Boot_(bool online, const std::function<void(Boot*)>& beforeFirstFrame = {}) {
    Load(online, beforeFirstFrame);
    ASSERT_TRUE(FramesUntil([&] { return boot->isBootLoaded; }, 3000));
  }
  void Load(bool online, const std::function<void(Boot*)>& beforeFirstFrame = {}) {
    App::RegisterAllComponents();
    StartEngine(online);
    Binding::InstallContextServices(*engine);
    Corvane::Logger::SetDebug(true);
    auto& settings = Corvane::SDK::BuildSettings::Current();
    settings.serverAddress = server->BaseUrl();
    settings.corvaneToken = ServicesTest::TOKEN;
    engine->Scenes().LoadScene("Boot");
    boot = Boot::Instance();
    ASSERT_NE(boot, nullptr);
    if (beforeFirstFrame) beforeFirstFrame(boot);
  }
  // Every event name posted so far, with the id each batch carried.
  std::vector<std::pair<std::string, std::string>> PostedEvents() {
    std::vector<std::pair<std::string, std::string>> out;
    for (auto& r : Requests("/tracking/event")) {
      if (r.status != 200) continue;
      auto j = nlohmann::json::parse(r.body);
      for (auto& e : j["subMessages"]) out.push_back({e["eventName"].get<std::string>(), j["cvUid"].get<std::string>()});
    }
    return out;
  }
  std::vector<std::string> ShippedLevels() {
    std::vector<std::string> names;
    std::istringstream s(Platform::ReadFile(TestSupport::ContentDir() + "/LevelList.txt").value_or(""));
    for (std::string n; s >> n;) names.push_back(n);
    return names;
  }
  bool Posted(const std::string& name) {
    for (auto& [n, id] : PostedEvents())
      if (n == name) return true;
    return false;
  }
};

}  // namespace

TEST_F(OnlineBoot, TheServerGivesAnIdAndAConfigurationAndReceivesTheBootAndLevelEventsAndThePushRegistration) {
  // Push messages are offered from the first finished level on.
  WriteFixture("default.json",
               R"({"cfgId":"online-1","levelsData":["GetOut_02","GetOut_01"],"rateLevel":4,"pushNotificationMinLevel":1})");
  Boot_(true);
  auto& device = Corvane::SDK::DeviceInfo::Instance();
  ASSERT_FALSE(device.CVUID().empty());
  EXPECT_EQ(Requests("/player/auth").size(), 1u);
  EXPECT_EQ(Requests("/config/lookup").size(), 1u);
  EXPECT_EQ(Requests("/configs/default.json").size(), 1u);
  GameApplication& app = GameApplication::Instance();
  EXPECT_EQ(*app.levelList, (std::vector<std::string>{"GetOut_02", "GetOut_01"}));
  EXPECT_EQ(app.RateLevel, 4);
  EXPECT_EQ(OfflineData::GetString(SaveString::CFGID), "online-1");
  EXPECT_EQ(TrackingManager::Instance()->CVUID(), device.CVUID());
  // The boot scene's services got the id: the campaign check asked the server once.
  EXPECT_EQ(Monetisation::PushManager::Instance()->CVUID(), device.CVUID());
  ASSERT_TRUE(FramesUntil([&] { return !Corvane::CrossPromo::Instance()->IsChecking(); }));
  EXPECT_EQ(Requests("/player/promo/fetch/v2").size(), 1u);

  // The first level: started from the home screen and won.
  ShopView* shop = nullptr;
  ASSERT_TRUE(FramesUntil([&] { return (shop = ShopView::Find()) && shop->IsSceneReady() && UIManager::Instance()->IsReady(); }));
  shop->Close();
  ASSERT_TRUE(FramesUntil([&] { return Game::Instance()->IsRunning() && Game::Instance()->GetLevel(); }));
  EXPECT_EQ(app.GetLevelName(), "GetOut_02");
  Game::Instance()->ForceWin();
  ASSERT_TRUE(FramesUntil([&] { return Posted("completed_level_1"); }, 1500));
  for (const char* name : {"loading_start", "open", "loading_end", "level_attempts_1", "completed_level_1"})
    EXPECT_TRUE(Posted(name)) << name;
  for (auto& [name, id] : PostedEvents()) EXPECT_EQ(id, device.CVUID()) << name;
  // Taking the reward and going on finishes the level: the opt-in reaches the boot scene's push
  // manager, which registers with the server.
  ShopView* result = nullptr;
  ASSERT_TRUE(FramesUntil([&] { return (result = ShopView::Find()) && result->IsSceneReady(); }));
  result->Get();
  ASSERT_TRUE(FramesUntil([&] { return result->state == Result::State::FINISH; }));
  result->Close();
  ASSERT_TRUE(FramesUntil([&] {
    Platform::Vendors::PushMessaging::Current().WaitIdle();
    return !Requests("/player/push/registration").empty();
  }, 300));
  auto registration = nlohmann::json::parse(Requests("/player/push/registration")[0].body);
  EXPECT_EQ(registration["cvUid"], device.CVUID());
  ExpectNeverLogged(ServicesTest::TOKEN);
}

TEST_F(OnlineBoot, UnknownOrMissingLevelsOfTheConfigurationNeverEndTheGame) {
  struct Case {
    const char* config;
    std::vector<std::string> played;
  } cases[] = {
      // A name this build has no level for is skipped; the rest plays in order.
      {R"({"cfgId":"c1","levelsData":["Nope_1","GetOut_02","GetOut_01"]})", {"GetOut_02", "GetOut_01"}},
      // No level the build has, no list or an empty one: the shipped order plays.
      {R"({"cfgId":"c2","levelsData":["Nope_1"]})", ShippedLevels()},
      {R"({"cfgId":"c3"})", ShippedLevels()},
      {R"({"cfgId":"c4","levelsData":[]})", ShippedLevels()},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.config);
    engine.reset();
    for (auto& entry : std::filesystem::directory_iterator(data.Path())) std::filesystem::remove_all(entry.path());
    WriteFixture("default.json", c.config);
    Boot_(true);
    GameApplication& app = GameApplication::Instance();
    ASSERT_TRUE(app.levelList);
    EXPECT_EQ(*app.levelList, c.played);
    EXPECT_TRUE(app.HasUnplayedLevel());
    ShopView* shop = nullptr;
    ASSERT_TRUE(FramesUntil([&] { return (shop = ShopView::Find()) && shop->IsSceneReady() && UIManager::Instance()->IsReady(); }));
    shop->Close();
    ASSERT_TRUE(FramesUntil([&] { return Game::Instance()->IsRunning() && Game::Instance()->GetLevel(); }));
    EXPECT_EQ(app.GetLevelName(), c.played[0]);
  }
  EXPECT_TRUE(Logged("skipped: \"Nope_1\""));
}

TEST_F(OnlineBoot, AStoredIdIsHandedOverWhenConnectivityReturns) {
  Boot_(true);
  std::string id = Corvane::SDK::DeviceInfo::Instance().CVUID();
  ASSERT_FALSE(id.empty());
  ASSERT_TRUE(FramesUntil([&] { return Posted("loading_end"); }, 1500));
  size_t auths = Requests("/player/auth").size(), lookups = Requests("/config/lookup").size();

  // The next run starts offline with the stored id: nothing can be sent.
  Boot_(false);
  EXPECT_EQ(Corvane::SDK::DeviceInfo::Instance().CVUID(), id);
  EXPECT_TRUE(TrackingManager::Instance()->CVUID().empty());
  size_t posts = Requests("/tracking/event").size();
  Frames(700);
  EXPECT_EQ(Requests("/tracking/event").size(), posts);

  EXPECT_EQ(Platform::Vendors::Attribution::Current().TotalConnects(), 0);  // offline: no app open reported
  EXPECT_FALSE(Monetisation::AdDataReporter::HadInitUserID());

  // Back online: the focus regain hands the stored id over (no new id is asked for) and
  // checks the configuration again; the waiting events go out with the id. The attribution
  // reports the open now that the device was offline before.
  SetOnline(true);
  engine->SetApplicationFocus(true);
  EXPECT_EQ(Platform::Vendors::Attribution::Current().TotalConnects(), 1);
  EXPECT_TRUE(Monetisation::AdDataReporter::HadInitUserID());
  engine->SetApplicationFocus(true);  // already online: no second report
  EXPECT_EQ(Platform::Vendors::Attribution::Current().TotalConnects(), 1);
  EXPECT_EQ(TrackingManager::Instance()->CVUID(), id);
  ASSERT_TRUE(FramesUntil([&] { return Requests("/tracking/event").size() > posts; }, 100));
  EXPECT_EQ(Requests("/player/auth").size(), auths);
  EXPECT_EQ(Requests("/config/lookup").size(), lookups + 1);
  auto last = nlohmann::json::parse(Requests("/tracking/event").back().body);
  EXPECT_EQ(last["cvUid"], id);
  EXPECT_TRUE(Corvane::SDK::DeviceInfo::Instance().IsCVUIDHandedOver());
}

// The first run of the test below, in a process of its own: started by exec, not a bare fork,
// since a fork of this multithreaded test would inherit locks the server's threads hold.
TEST(KilledRun, DISABLED_FirstRunPlaysTwoSecondsAndIsKilled) {
  const char* dataDir = std::getenv("MINICARS_KILLED_RUN_DATA");
  if (!dataDir) GTEST_SKIP() << "started by EventsOfARunThatWasKilledReachTheServerInTheNextRun";
  OfflineBoot b(TestSupport::ContentDir(), dataDir);
  b.Until([&] { return b.boot->isBootLoaded; });
  for (int i = 0; i < 120; ++i) b.engine->Step(FRAME);
  // A kill may come at any moment: what the writer has beside its files a moment later survives.
  Platform::SaveWriter::WaitUntilSafe();
  raise(SIGKILL);
}

TEST_F(OnlineBoot, EventsOfARunThatWasKilledReachTheServerInTheNextRun) {
  // The first run boots offline in a child process, plays two seconds and is killed (this
  // process's engine lets go of the data folder first: one game per folder).
  engine.reset();
  int status = TestSupport::RunTestInChild("KilledRun.DISABLED_FirstRunPlaysTwoSecondsAndIsKilled",
                                           "MINICARS_KILLED_RUN_DATA=" + data.Path());
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  EXPECT_TRUE(Requests("/tracking/event").empty());

  // The next run is online: both runs' boot events arrive, with the id this run received.
  Boot_(true);
  auto count = [&](const std::string& name) {
    int n = 0;
    for (auto& [event, id] : PostedEvents()) n += event == name;
    return n;
  };
  ASSERT_TRUE(FramesUntil([&] { return count("loading_end") == 2; }, 1500));
  EXPECT_EQ(count("loading_start"), 2);
  for (auto& [name, id] : PostedEvents()) EXPECT_EQ(id, Corvane::SDK::DeviceInfo::Instance().CVUID()) << name;
}

TEST_F(OnlineBoot, ForcedOfflineDataNeverAsksForTheConfigurationEvenAfterAFocusGain) {
  Boot_(true, [](Boot* b) { b->ForceTestOfflineData = true; });
  EXPECT_EQ(Requests("/player/auth").size(), 1u);  // the id is still asked for
  EXPECT_TRUE(Requests("/config/lookup").empty());
  EXPECT_EQ(*GameApplication::Instance().levelList, ShippedLevels());
  engine->SetApplicationFocus(false);
  engine->SetApplicationFocus(true);
  Frames(10);
  EXPECT_TRUE(Requests("/config/lookup").empty());
  EXPECT_TRUE(Logged("[Corvane]ApplicationFocus: True"));
  EXPECT_TRUE(Logged("[Corvane]OnInternetConnectionResponse: True"));
}

TEST_F(OnlineBoot, AConfigurationThatNeverArrivesDoesNotHoldTheSplash) {
  // The lookup names a configuration whose download does not answer (no timeout of its own).
  DevServer::RouteBehaviour hang;
  hang.path = "/configs/default.json";
  hang.delayMs = 120000;
  server->SetBehaviour(hang);
  Load(true);
  auto& client = Platform::HttpClient::Of(*engine);
  double start = engine->GetTime().unscaledTime;
  for (int i = 0; i < 400 && !boot->isBootLoaded; ++i) {
    engine->Step(0.5f);
    for (int k = 0; k < 3 && client.ActiveCount() > 0; ++k) {
      client.WaitForActivity(10);
      client.Pump();
    }
  }
  ASSERT_TRUE(boot->isBootLoaded);
  EXPECT_GE(engine->GetTime().unscaledTime - start, Boot::CONFIG_WAIT_SECONDS);
  EXPECT_EQ(Requests("/config/lookup").size(), 1u);
  EXPECT_TRUE(Logged("No configuration within 15 seconds; playing the shipped level list"));
  EXPECT_EQ(*GameApplication::Instance().levelList, ShippedLevels());
  server->ClearBehaviours();
}

TEST(BootPlaySession, TheSequenceStartsFromTheBootAndHeadlessRunsStayOffUnlessAServerIsNamed) {
  struct Case {
    bool offline;
    std::string server;
    bool reachable;
  } cases[] = {{false, "", false}, {true, "", false}, {false, "http://127.0.0.1:9/", true}};
  for (auto& c : cases) {
    TestSupport::TempDir data;
    App::PlayOptions o;
    o.headless = true;
    o.dataDir = data.Path();
    o.offline = c.offline;
    o.server = c.server;
    App::PlaySession session(o);
    session.GetEngine().GetLog().SetSink([](Platform::LogLevel, const std::string&) {});
    EXPECT_EQ(session.GetEngine().GetBackend().InternetReachable(), c.reachable) << c.server;
    if (!c.server.empty()) {
      EXPECT_EQ(Corvane::SDK::BuildSettings::Current().serverAddress, c.server);
      continue;  // the address is taken over; the run itself is not started
    }
    ASSERT_TRUE(session.Start()) << session.Error();
    ASSERT_NE(session.GetBoot(), nullptr);
    EXPECT_EQ(session.GetGame(), nullptr);  // "Game" loads in a later frame
    auto resumed = [&] { return session.GetBoot()->isBootLoaded && session.GetGame() && !session.GetGame()->IsPaused(); };
    for (int i = 0; i < 2000 && !resumed(); ++i) session.Frame();
    EXPECT_TRUE(resumed());
  }
  std::ostringstream out, err;
  EXPECT_EQ(App::RunPlay({"--headless", "--server", "ftp://host/"}, out, err), 1);
  EXPECT_EQ(App::RunPlay({"--headless", "--offline", "--server", "http://host/"}, out, err), 1);
  EXPECT_NE(err.str().find("--server takes an http:// or https:// address"), std::string::npos) << err.str();
}
