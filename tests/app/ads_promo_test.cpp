// A whole run as a player has it: `minicars play --headless --autoplay --ads --server URL` over
// the development server with its shipped fixtures. The bots play the shipped levels and press
// the home screen's buttons through pointer input; adverts come from the simulated ad network.
// The run shows the double-cash video tripling a level's cash, interstitials between levels as
// their timings allow, and the advert and cross-promotion events in the server's request log.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "app/Play.h"
#include "core/application/GameApplication.h"
#include "monetisation/ads/AdMediation.h"
#include "platform/http/HttpClient.h"
#include "platform/vendors/AdNetwork.h"
#include "sdk/crosspromo/CrossPromo.h"
#include "sdk/gameinfo/GameInfo.h"
#include "sdk/tracking/TrackingManager.h"
#include "tests/support/TestSupport.h"
#include "tools/devserver/DevServer.h"

namespace {

using Platform::Vendors::AdKind;
using Platform::Vendors::AdNetwork;

const char* TOKEN = "e2e-dev-token";

std::string Fixtures() {
  return (std::filesystem::path(MINICARS_CONTENT_DIR).parent_path() / "tools" / "devserver" / "fixtures").string();
}

// Sits between the game and the ad mediation and notes every advert the game asks for: which
// level had just been won, when (real seconds), whether one was shown and when it was over.
class AskRecorder : public Services::IAdMediation {
 public:
  struct Ask {
    size_t level;  // the number of levels won so far
    double at;
    bool shown = false;
    double over = -1;
  };
  std::vector<Ask> interstitials, videos;

  // Takes the ad mediation's place for the game until destroyed.
  AskRecorder(Services::IAdMediation& ads, App::PlaySession& play) : real(ads), session(play) {
    session.GetEngine().SetService<Services::IAdMediation>(this);
  }
  ~AskRecorder() override {
    if (session.GetEngine().GetService<Services::IAdMediation>() == this)
      session.GetEngine().SetService<Services::IAdMediation>(&real);
  }
  bool IsRewardedVideoReady() const override { return real.IsRewardedVideoReady(); }
  void AddRewardedVideoLoadedCallback(void* owner, std::function<void()> callback) override {
    real.AddRewardedVideoLoadedCallback(owner, std::move(callback));
  }
  void RemoveRewardedVideoLoadedCallback(void* owner) override { real.RemoveRewardedVideoLoadedCallback(owner); }
  void ShowInterstitial(std::function<void()> onFinished) override {
    size_t i = interstitials.size();
    interstitials.push_back({session.Results().size(), Now()});
    real.ShowInterstitial([this, i, onFinished] {
      interstitials[i].over = Now();
      if (onFinished) onFinished();
    });
    interstitials[i].shown = Monetisation::AdMediation::Instance()->IsShowingInterstitial();
  }
  void ShowRewardedVideo(std::function<void(bool)> onComplete) override {
    size_t i = videos.size();
    videos.push_back({session.Results().size(), Now()});
    real.ShowRewardedVideo([this, i, onComplete](bool rewarded) {
      videos[i].shown = rewarded;
      videos[i].over = Now();
      if (onComplete) onComplete(rewarded);
    });
  }
  void TurnOnAds() override { real.TurnOnAds(); }

 private:
  double Now() { return session.GetEngine().GetTime().unscaledTime; }
  Services::IAdMediation& real;
  App::PlaySession& session;
};

struct AdvertRun : ::testing::Test {
  TestSupport::TempDir dir;
  std::unique_ptr<DevServer::Server> server;
  std::unique_ptr<App::PlaySession> session;  // goes first: its connections close before the server stops

  void StartServer(const std::string& fixtures) {
    DevServer::Settings s;
    s.token = TOKEN;
    s.seed = 21;
    s.fixturesDir = fixtures;
    s.dbPath = dir.Path() + "/requests.db";
    server = std::make_unique<DevServer::Server>(s);
    server->Start();
  }
  void TearDown() override {
    session.reset();
    server.reset();
  }
  // The session as `minicars play --headless --autoplay --ads --server URL` makes it, with the
  // token that MINICARS_CORVANE_TOKEN gives.
  void StartSession() {
    App::PlayOptions o;
    o.headless = true;
    o.autoplay = true;
    o.bonus = false;  // the advert timings below follow the regular levels
    o.ads = true;
    o.seed = 8;
    o.dataDir = dir.Path() + "/data";
    o.server = server->BaseUrl();
    session = std::make_unique<App::PlaySession>(o);
    session->GetEngine().GetLog().SetSink([](Platform::LogLevel, const std::string&) {});
    Corvane::SDK::BuildSettings::Current().corvaneToken = TOKEN;
    ASSERT_TRUE(session->Start()) << session->Error();
  }
  // Frames until the condition holds or the limit; false when it never held.
  bool FramesUntil(const std::function<bool()>& condition, int limit) {
    for (int i = 0; i < limit && !condition(); ++i) session->GetEngine().StepFrames(1);
    return condition();
  }

  // Every tracked event the server received on a path, in arrival order, as (name, value).
  std::vector<std::pair<std::string, std::string>> Events(const std::string& path) {
    std::vector<std::pair<std::string, std::string>> out;
    for (auto& r : server->Requests().All(path)) {
      if (r.status != 200) continue;
      nlohmann::json batch = nlohmann::json::parse(r.body);
      for (auto& e : batch["subMessages"])
        out.push_back({e["eventName"].get<std::string>(), e["value"].is_string() ? e["value"].get<std::string>() : ""});
    }
    return out;
  }
  static size_t Count(const std::vector<std::pair<std::string, std::string>>& events, const std::string& name,
                      const std::string& value = "*") {
    size_t n = 0;
    for (auto& [e, v] : events) n += e == name && (value == "*" || v == value);
    return n;
  }
  size_t Gets(const std::string& path) {
    size_t n = 0;
    for (auto& r : server->Requests().All(path)) n += r.method == "GET" && r.status == 200;
    return n;
  }
};

TEST_F(AdvertRun, TheShippedLevelsPlayWithVideosInterstitialsAndTheirEventsOnTheServer) {
  StartServer(Fixtures());
  StartSession();
  Platform::Engine& engine = session->GetEngine();
  auto* ads = Monetisation::AdMediation::Instance();
  ASSERT_NE(ads, nullptr);
  AskRecorder asks(*engine.GetService<Services::IAdMediation>(), *session);
  // The first rewarded video loads; the next requests fail for a while (each retried after
  // RetryTimeRV), so the result screens between offer no video and interstitials get their turn.
  AdNetwork& net = AdNetwork::Current();
  std::vector<bool> videoLoads(26, false);
  videoLoads[0] = true;
  net.ScriptLoads(AdKind::REWARDED_VIDEO, videoLoads);

  double initialisedAt = -1;
  const int frameLimit = 60 * 60 * 15;  // 15 minutes of play at 60 frames a second
  while (session->Frame()) {
    if (initialisedAt < 0 && ads->IsInitialized()) initialisedAt = engine.GetTime().unscaledTime;
    ASSERT_LT(session->FramesRun(), frameLimit);
  }
  ASSERT_EQ(session->Error(), "");
  ASSERT_TRUE(session->GetGame()->endGameShown);
  ASSERT_GT(initialisedAt, 3.0);  // after the splash

  // Every shipped level of the server's configuration was won through the home screen.
  std::ifstream configFile(Fixtures() + "/configs/default.json");
  nlohmann::json config = nlohmann::json::parse(configFile);
  const auto& results = session->Results();
  ASSERT_EQ(results.size(), config["levelsData"].size());
  EXPECT_EQ(ads->AdsFrequency.Interstitial, config["adsFrequencyDef"]["Interstitial"].get<int>());
  EXPECT_EQ(ads->AdsFrequency.DelayLoadInt, config["adsFrequencyDef"]["DelayLoadInt"].get<int>());

  // A level with a watched video asks for no interstitial; every other level asks for one.
  std::vector<int> watched(results.size() + 1, 0), asked(results.size() + 1, 0);
  for (auto& v : asks.videos) watched[v.level] += v.shown;
  for (auto& i : asks.interstitials) asked[i.level]++;
  GameApplication& app = GameApplication::Instance();
  int credit = app.GetLevelCash(), multiplier = app.GetLevelVideoCashMultiplier();
  ASSERT_EQ(credit, 100);
  ASSERT_EQ(multiplier, 3);
  int tripled = 0;
  for (size_t level = 1; level <= results.size(); ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    ASSERT_TRUE(results[level - 1].won);
    EXPECT_EQ(watched[level] + asked[level], 1);
    // The level's cash as the home screen credited it: tripled by a watched video.
    int before = level == 1 ? 0 : results[level - 2].cash;
    EXPECT_EQ(results[level - 1].cash - before, watched[level] ? credit * multiplier : credit);
    tripled += watched[level];
  }
  EXPECT_GE(tripled, 2);  // the first video, and again once the network loads them again
  EXPECT_EQ(app.GetCashAmount(), results.back().cash);

  // Interstitial timing: the first is requested DelayLoadInt seconds after the set-up, each next
  // one Interstitial seconds after the previous one was over; a level shows one exactly when
  // one had loaded by the time it asked.
  std::vector<double> requested;
  for (auto& r : net.requests)
    if (r.kind == AdKind::INTERSTITIAL) requested.push_back(r.realTime);
  const double frame = 2.0 / 60, loadDelay = net.settings.loadDelay;
  ASSERT_FALSE(requested.empty());
  EXPECT_NEAR(requested[0] - initialisedAt, ads->AdsFrequency.DelayLoadInt, frame);
  size_t loaded = 0, shown = 0;
  std::vector<size_t> shownAt;
  for (auto& ask : asks.interstitials) {
    SCOPED_TRACE("interstitial asked after level " + std::to_string(ask.level));
    bool ready = loaded < requested.size() && requested[loaded] + loadDelay <= ask.at + frame;
    EXPECT_EQ(ask.shown, ready);
    EXPECT_GE(ask.over, ask.at);
    if (!ask.shown) continue;
    ++loaded;
    ++shown;
    shownAt.push_back(ask.level);
    EXPECT_NEAR(ask.over - ask.at, net.settings.showSeconds, frame);
    if (loaded < requested.size()) {
      EXPECT_NEAR(requested[loaded] - ask.over, ads->AdsFrequency.Interstitial, frame);
    }
  }
  // The seeded run, step by step: the set-up at 4 s, the first interstitial loaded at 35.6 s and
  // shown after level 5 (36 s); the next requested 90 s after it closed and shown after level
  // 21; by the third the videos load again and no level asks.
  EXPECT_EQ(shownAt, (std::vector<size_t>{5, 21}));
  EXPECT_EQ(asked[1], 1);
  EXPECT_NE(shownAt.front(), 1u) << "nothing is loaded after the first level";
  EXPECT_EQ(net.shownCount, static_cast<int>(shown + tripled));

  // The server's log: everything the ad mediation tracked, once the queues are sent.
  auto* tracking = Corvane::SDK::TrackingManager::Instance();
  ASSERT_TRUE(FramesUntil(
      [&] {
        return tracking->GetQueue().empty() && tracking->GetXPromoQueue().empty() && !tracking->IsSendingEvent() &&
               !tracking->IsSendingXPromoEvent() && Platform::HttpClient::Of(engine).ActiveCount() == 0;
      },
      60 * 15));
  auto events = Events("/tracking/event");
  EXPECT_EQ(Count(events, "impression_interstitial"), shown);
  EXPECT_EQ(Count(events, "closed_interstitial"), shown);
  // One more may have loaded after the last was shown: the next is requested Interstitial seconds on.
  EXPECT_GE(Count(events, "loaded_interstitial"), shown);
  EXPECT_LE(Count(events, "loaded_interstitial"), shown + 1);
  EXPECT_EQ(Count(events, "rewarded_video_place", "double_cash"), static_cast<size_t>(tripled));
  EXPECT_EQ(Count(events, "impression_rewarded_video"), static_cast<size_t>(tripled));
  EXPECT_EQ(Count(events, "closed_rewarded_video", "minicars-rewarded-video"), static_cast<size_t>(tripled));
  EXPECT_EQ(Count(events, "video_reward_received"), static_cast<size_t>(tripled));
  EXPECT_GE(Count(events, "loaded_rewarded_video"), static_cast<size_t>(tripled));
  EXPECT_EQ(Count(events, "loaded_banner"), 1u);
  EXPECT_EQ(Count(events, "completed_level_" + std::to_string(results.size())), 1u);
  std::map<std::string, size_t> impressionPosts;
  for (auto& r : server->Requests().All("/tracking/impression")) {
    EXPECT_EQ(r.status, 200);
    impressionPosts[nlohmann::json::parse(r.body)["adUnitId"].get<std::string>()]++;
  }
  EXPECT_EQ(impressionPosts["minicars-interstitial"], shown);
  EXPECT_EQ(impressionPosts["minicars-rewarded-video"], static_cast<size_t>(tripled));

  // Cross promotion: the campaigns were fetched once and both pictures downloaded from the
  // links the server made absolute; each showing of the button on a screen queued an impression
  // of the next campaign in turn and requested that campaign's impression link.
  EXPECT_EQ(server->Requests().All("/player/promo/fetch/v2").size(), 1u);
  EXPECT_EQ(Gets("/files/promo_parking.png"), 1u);
  EXPECT_EQ(Gets("/files/promo_racing.png"), 1u);
  auto* promo = Corvane::CrossPromo::Instance();
  ASSERT_NE(promo, nullptr);
  ASSERT_EQ(promo->Data().size(), 2u);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(promo->HasTexture(i));
    EXPECT_FLOAT_EQ(promo->GetGridSize(i).x, 4);  // 512 x 256 in frames of 128
    EXPECT_FLOAT_EQ(promo->GetGridSize(i).y, 2);
  }
  EXPECT_EQ(promo->GetGameName(0), "Parking Pro");
  auto shownCampaigns = Events("/tracking/xpromo");
  ASSERT_GE(shownCampaigns.size(), 2u);
  for (size_t i = 0; i < shownCampaigns.size(); ++i) {
    EXPECT_EQ(shownCampaigns[i].first, "impression_cross_promo") << i;
    EXPECT_EQ(shownCampaigns[i].second, i % 2 == 0 ? "demo-parking-1" : "demo-racing-1") << i;
  }
  EXPECT_EQ(Gets("/promo/impression/parking"), Count(shownCampaigns, "impression_cross_promo", "demo-parking-1"));
  EXPECT_EQ(Gets("/promo/impression/racing"), Count(shownCampaigns, "impression_cross_promo", "demo-racing-1"));
  EXPECT_TRUE(server->Requests().All("/promo/click/parking").empty());  // the bot never taps it
}

// The configuration's advert timings reach the ad mediation of a run with adverts: it is there
// from the start of the boot, which hands them over and then initialises it.
TEST_F(AdvertRun, TheConfigurationsAdvertTimingsAreTheOnesInForce) {
  TestSupport::TempDir fixtures;
  std::filesystem::create_directories(fixtures.Path() + "/configs");
  std::ofstream(fixtures.Path() + "/configs/default.json")
      << R"({"cfgId":"quick-ads","levelsData":["GetOut_01"],
             "adsFrequencyDef":{"DelayLoadBanner":1,"DelayLoadRV":2,"DelayLoadInt":7,"Interstitial":45,"RetryTime":0}})";
  StartServer(fixtures.Path());
  StartSession();
  auto* ads = Monetisation::AdMediation::Instance();
  ASSERT_NE(ads, nullptr);
  EXPECT_FALSE(ads->IsInitialized());  // the boot initialises it once loading is done
  ASSERT_TRUE(FramesUntil([&] { return session->GetBoot()->isBootLoaded && ads->IsInitialized(); }, 60 * 20));
  double initialisedAt = session->GetEngine().GetTime().unscaledTime;
  EXPECT_EQ(ads->AdsFrequency.DelayLoadInt, 7);
  EXPECT_EQ(ads->AdsFrequency.Interstitial, 45);
  EXPECT_EQ(ads->AdsFrequency.RetryTime, 10);  // a configured 0 keeps its working default
  AdNetwork& net = AdNetwork::Current();
  ASSERT_TRUE(FramesUntil(
      [&] {
        for (auto& r : net.requests)
          if (r.kind == AdKind::INTERSTITIAL) return true;
        return false;
      },
      60 * 10));
  for (auto& r : net.requests) {
    if (r.kind == AdKind::INTERSTITIAL) {
      EXPECT_NEAR(r.realTime - initialisedAt, 7, 2.0 / 60);
    }
  }
}

}  // namespace
