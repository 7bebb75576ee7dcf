// Ad-revenue impressions reach the development server.
#include <nlohmann/json.hpp>

#include "platform/crypto/Crypto.h"
#include "platform/http/HttpClient.h"
#include "sdk/gameinfo/GameInfo.h"
#include "tests/monetisation/AdsFixture.h"
#include "tools/devserver/DevServer.h"

namespace AdsTest {
namespace {

// Checks the JSON that an ad impression leaves on a development server running inside the test.
// SetUp starts that server before the engine fixture, because the tracking manager is then given
// the server's URL and token. Each test loads all the units, causes impressions through the
// simulated network and reads the recorded requests back with Posts, which keeps stepping the
// engine while it polls.
struct ImpressionPosts : AdsFixture {
  TestSupport::TempDir files;
  std::unique_ptr<DevServer::Server> server;

  void SetUp() override {
    DevServer::Settings s;
    s.token = "impression-token";
    s.fixturesDir = files.Path();
    s.seed = 3;
    server = std::make_unique<DevServer::Server>(s);
    server->Start();
    AdsFixture::SetUp();
    t->GetBackend().internetReachable = true;
    Corvane::GameInfo info;
    info.apiURL = Platform::Base64Encode(server->BaseUrl());
    info.corvaneToken = "impression-token";
    Corvane::SDK::TrackingManager::Instance()->SetGameInfo(info);
    Corvane::SDK::BuildSettings::Current().bundleId = "com.example.minicars";
  }
  // Ends the engine while the server still exists. The engine lives in the base class, so without
  // this it would be destroyed only after server and files.
  void TearDown() override { t.engine.reset(); }

  std::vector<DevServer::RecordedRequest> Posts(size_t atLeast) {
    // The 400 rounds bound the wait, so a post that never comes fails the caller's size check
    // instead of hanging the run.
    for (int i = 0; i < 400 && server->Requests().All("/tracking/impression").size() < atLeast; ++i) {
      t->StepFrames(1);
      Platform::HttpClient::Current().WaitForActivity(5);
    }
    return server->Requests().All("/tracking/impression");
  }
};

TEST_F(ImpressionPosts, AReportIsPostedWithDefaultsForMissingFieldsAndAnEmptyOneIsNot) {
  InitLoaded();
  Platform::Vendors::ImpressionData partial;
  partial.country = "DE";
  partial.networkName = "net";
  net->ReportImpression("unknown-unit", partial);  // forwarded, though no tracking event names it
  net->ReportImpression("inter-1", {});            // counted, but nothing to post
  auto posts = Posts(1);
  ASSERT_EQ(posts.size(), 1u);
  auto body = nlohmann::json::parse(posts[0].body);
  EXPECT_EQ(body["adUnitId"], "unknown-unit");
  EXPECT_EQ(body["country"], "de");
  EXPECT_EQ(body["revenue"], 0);
  EXPECT_EQ(body["adgroupPriority"], -1);
  EXPECT_EQ(body["impressions"], 1);
  EXPECT_EQ(body["platform"], "android");
  EXPECT_EQ(body["mediation"], Monetisation::MediationName());
  EXPECT_EQ(body["bundleId"], "com.example.minicars");
  // One frame in SetUp and one second in InitLoaded bring the clock to about 1.05 s, which Run
  // cuts to 1. Posts steps frames without moving the wall clock, so the timestamp cannot drift.
  EXPECT_EQ(body["timestamp"], clockStart + 1);
  EXPECT_EQ(posts[0].headers.find("impression-token"), std::string::npos);  // the server masks it
  EXPECT_TRUE(Tracked("impression_interstitial").size() == 1u);
}

TEST_F(ImpressionPosts, AShownInterstitialPostsItsFullReport) {
  InitLoaded();
  ASSERT_TRUE(ads->ShowInterstitial());
  auto posts = Posts(1);
  ASSERT_EQ(posts.size(), 1u);
  auto body = nlohmann::json::parse(posts[0].body);
  EXPECT_EQ(body["adUnitId"], "inter-1");
  EXPECT_EQ(body["currency"], "USD");
  EXPECT_DOUBLE_EQ(body["revenue"].get<double>(), 0.0125);
  EXPECT_EQ(body["country"], "us");
}

}  // namespace
}  // namespace AdsTest
