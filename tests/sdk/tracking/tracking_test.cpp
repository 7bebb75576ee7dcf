// Event tracking against the development server: batching and its timing, sessions, the queue
// limit, the saved queue across restarts, impressions, cross promotion and the social SDK.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "core/services/Services.h"
#include "platform/storage/Files.h"
#include "platform/storage/SaveWriter.h"
#include "sdk/foundation/OfflineData.h"
#include "sdk/foundation/Utils.h"
#include "sdk/tracking/SocialSdk.h"
#include "sdk/tracking/TrackingManager.h"
#include "tests/sdk/support/ServicesTest.h"

using namespace Corvane;
using namespace Corvane::SDK;

namespace {

struct TrackingTest : ServicesTest::ServiceFixture {
  TrackingManager* Manager() {
    TrackingManager* m = TrackingManager::Instance();
    m->Initialize(gameInfo);
    return m;
  }
  // The events of every batch post so far, one list per post.
  std::vector<std::vector<std::string>> Batches(const std::string& path = "/tracking/event") {
    std::vector<std::vector<std::string>> out;
    for (auto& r : Requests(path)) {
      std::vector<std::string> names;
      auto body = nlohmann::json::parse(r.body);
      for (auto& e : body["subMessages"]) names.push_back(e["eventName"]);
      out.push_back(names);
    }
    return out;
  }
  void Send(TrackingManager* m, int count, const std::string& prefix = "e") {
    for (int i = 0; i < count; ++i) m->SendEvent(prefix + std::to_string(i), std::nullopt, std::nullopt);
  }
  // Frames until the n-th post of path went out; the frame count it took, or -1.
  int FramesUntilPosts(size_t n, int limit, const std::string& path = "/tracking/event") {
    for (int i = 0; i <= limit; ++i) {
      if (Requests(path).size() >= n) return i;
      Frame();
    }
    return -1;
  }
  std::string SavedFile() { return Platform::ReadFile(data.Path() + "/tracking.bin").value_or(""); }
  // The queue the file holds (its first line and the lines appended since).
  std::vector<TrackingEvent> Saved() { return TrackingManager::ReadSavedQueue(SavedFile(), "tracking.bin"); }
};

TEST_F(TrackingTest, FourEventsWaitTenSecondsThenGoAsOneBatch) {
  auto* m = Manager();
  m->SetCVUID("uid-1");
  Send(m, 4);
  EXPECT_TRUE(m->HasCountdown());
  int frames = FramesUntilPosts(1, 700);
  EXPECT_GE(frames, 599);
  EXPECT_LE(frames, 602);
  EXPECT_EQ(Batches(), (std::vector<std::vector<std::string>>{{"e0", "e1", "e2", "e3"}}));
  Frames(700);
  EXPECT_EQ(Requests("/tracking/event").size(), 1u);
}

TEST_F(TrackingTest, FiveEventsGoAtOnceAndCancelTheCountdown) {
  auto* m = Manager();
  m->SetCVUID("uid-1");
  Send(m, 4);
  Frames(30);  // half a second
  Send(m, 1, "late");
  EXPECT_FALSE(m->HasCountdown());
  EXPECT_LE(FramesUntilPosts(1, 5), 1);
  EXPECT_EQ(Batches(), (std::vector<std::vector<std::string>>{{"e0", "e1", "e2", "e3", "late0"}}));
  Frames(700);
  EXPECT_EQ(Requests("/tracking/event").size(), 1u);  // the cancelled count-down sends nothing
}

TEST_F(TrackingTest, TwelveEventsGoAsFiveFiveAndTwoASecondApart) {
  auto* m = Manager();
  m->SetCVUID("uid-1");
  Send(m, 12);
  std::vector<int> at;
  for (int frame = 0; frame < 300 && at.size() < 3; ++frame) {
    if (Requests("/tracking/event").size() > at.size()) at.push_back(frame);
    Frame();
  }
  ASSERT_EQ(at.size(), 3u);
  EXPECT_NEAR(at[1] - at[0], 60, 2);
  EXPECT_NEAR(at[2] - at[1], 60, 2);
  auto batches = Batches();
  ASSERT_EQ(batches.size(), 3u);
  EXPECT_EQ(batches[0].size(), 5u);
  EXPECT_EQ(batches[1].size(), 5u);
  EXPECT_EQ(batches[2], (std::vector<std::string>{"e10", "e11"}));
  EXPECT_FALSE(m->IsSendingEvent());
}

TEST_F(TrackingTest, TheBatchCarriesTheDeviceAndEveryEventInItsWireForm) {
  Platform::Device::Current().locale = "it_IT.UTF-8";
  bool ready = false;
  DeviceInfo::Instance().Init([&] { ready = true; });
  Frame();
  ASSERT_TRUE(ready);
  auto* m = Manager();
  m->SetCVUID("uid-1");
  m->SendEvent("level_attempts_3", std::string("GetOut_03"), std::nullopt);
  m->SendEvent("loading_start", std::nullopt, std::string("L1"));
  Send(m, 3);
  ASSERT_EQ(FramesUntilPosts(1, 3), 1);  // sent in the frame after
  auto post = Requests("/tracking/event")[0];
  EXPECT_EQ(post.status, 200);  // the token was accepted
  auto& d = DeviceInfo::Instance();
  std::string session = m->SessionId();
  EXPECT_EQ(session.size(), 36u);
  std::string event1 = R"({"eventName":"level_attempts_3","value":"GetOut_03","timeInMs":1700000000,"id":")" + session +
                       R"(","cfgId":"localConfig","appVersion":"1.2-7","level":null})";
  std::string event2 = R"({"eventName":"loading_start","value":null,"timeInMs":1700000000,"id":")" + session +
                       R"(","cfgId":"localConfig","appVersion":"1.2-7","level":"L1"})";
  std::string prefix = R"({"bundleId":"co.corvane.minicars.test","country":"IT","device":")" + d.DeviceModel() +
                       R"(","platform":")" + d.Platform() + R"(","cvUid":"","osVersion":")" + d.OsVersion() +
                       R"(","cvSdkVersion":"0.1.4","subMessages":[)" + event1 + "," + event2 + ",";
  EXPECT_EQ(post.body.substr(0, prefix.size()), prefix);
  ExpectNeverLogged(ServicesTest::TOKEN);
}

TEST_F(TrackingTest, APauseOfMoreThanAMinuteStartsANewSession) {
  struct Case {
    int away;
    bool newSession;
  };
  for (const Case& c : {Case{61, true}, Case{59, false}, Case{60, false}}) {
    SCOPED_TRACE(c.away);
    StartEngine();
    auto* m = Manager();
    std::string before = m->SessionId();
    engine->SetApplicationPause(true);
    *Platform::Device::Current().fixedUnixTime += c.away;
    engine->SetApplicationPause(false);
    m->SendEvent("after", std::nullopt, std::nullopt);
    EXPECT_EQ(m->GetQueue().back().id != before, c.newSession);
    EXPECT_EQ(m->SessionId() != before, c.newSession);
  }
}

TEST_F(TrackingTest, The3001stEventPushesOutTheOldest) {
  auto* m = Manager();  // no CV UID: nothing is sent
  Send(m, 3001);
  auto& q = m->GetQueue();
  ASSERT_EQ(q.size(), 3000u);
  EXPECT_EQ(q.front().eventName, "e1");
  EXPECT_EQ(q.back().eventName, "e3000");
  Frames(2);
  EXPECT_TRUE(Requests("/tracking/event").empty());
}

TEST_F(TrackingTest, FailedBatchesGoBackToTheEndAndRefusedOnesAreDropped) {
  auto* m = Manager();
  m->SetCVUID("uid-1");
  Script("/tracking/event", 500, "", true, 1);
  Send(m, 5);
  Send(m, 2, "next");
  // The failed five went behind the two queued meanwhile; the count-down of the two sends all.
  ASSERT_GE(FramesUntilPosts(2, 700), 0);
  auto batches = Batches();
  EXPECT_EQ(batches[1], (std::vector<std::string>{"next0", "next1", "e0", "e1", "e2"}));
  EXPECT_TRUE(Logged("500 - Send event Error: "));
  FramesUntilPosts(3, 100);
  EXPECT_EQ(Batches()[2], (std::vector<std::string>{"e3", "e4"}));

  Script("/tracking/event", 204, "", true, 1);
  size_t posts = Requests("/tracking/event").size();
  Send(m, 5, "gone");
  Frames(700);
  EXPECT_EQ(Requests("/tracking/event").size(), posts + 1);
  EXPECT_TRUE(m->GetQueue().empty());
}

TEST_F(TrackingTest, ARedirectedBatchIsLoggedAndStaysQueued) {
  auto* m = Manager();
  m->SetCVUID("uid-1");
  Script("/tracking/event", 302, "", true, 1);
  Send(m, 5);
  // The redirect is not followed (the request carries the token): the five go again.
  ASSERT_GE(FramesUntilPosts(2, 700), 0);
  EXPECT_EQ(Batches()[1], (std::vector<std::string>{"e0", "e1", "e2", "e3", "e4"}));
  EXPECT_TRUE(Logged("302 - Send event Error: the server redirected a request carrying the token"));
  EXPECT_TRUE(m->GetQueue().empty());
}

TEST_F(TrackingTest, OfflineEventsWaitAndGoWhenTheIdArrives) {
  auto* m = Manager();
  SetOnline(false);
  m->SetCVUID("uid-1");
  Send(m, 6);
  EXPECT_TRUE(Logged("[Corvane]Cannot send event when you're offline"));
  EXPECT_EQ(m->GetQueue().size(), 6u);
  SetOnline(true);
  m->SetCVUID("uid-1");
  ASSERT_GE(FramesUntilPosts(2, 200), 0);
  EXPECT_EQ(Batches()[1], (std::vector<std::string>{"e5"}));
}

TEST_F(TrackingTest, EventsAreWrittenWithinASecondAndSurviveARestart) {
  auto* m = Manager();  // no CV UID yet: the events wait
  Send(m, 3);
  Frames(60);
  auto saved = Saved();
  ASSERT_EQ(saved.size(), 3u);
  EXPECT_EQ(saved[2].eventName, "e2");

  Send(m, 1, "more");
  Frames(60);
  // The process ends without a pause or a quit (a crash).
  StartEngine();
  auto* again = Manager();
  auto& q = again->GetQueue();
  ASSERT_EQ(q.size(), 4u);
  EXPECT_EQ(q.front().eventName, "e0");
  EXPECT_EQ(q.back().eventName, "more0");
  again->SetCVUID("uid-1");
  ASSERT_EQ(FramesUntilPosts(1, 3), 1);  // sent in the frame after
  EXPECT_EQ(Batches()[0], (std::vector<std::string>{"e0", "e1", "e2", "more0"}));
  Frames(60);
  EXPECT_FALSE(Platform::FileExists(data.Path() + "/tracking.bin"));  // nothing left unsent
}

TEST_F(TrackingTest, ABatchCutOffByACrashIsSentAgainInTheNextRun) {
  auto* m = Manager();
  Send(m, 5);  // kept in "tracking.bin" while nothing could be sent
  Frames(2);
  // The server takes its time; the game stops before the answer arrives.
  DevServer::RouteBehaviour slow;
  slow.path = "/tracking/event";
  slow.delayMs = 60000;  // answered only when the server stops
  slow.times = 1;
  server->SetBehaviour(slow);
  m->SetCVUID("uid-1");
  EXPECT_TRUE(m->IsSendingEvent());
  engine->StepFrames(90);  // a second and a half, the post still open
  Send(m, 1, "meanwhile");
  engine->StepFrames(90);
  auto saved = Saved();
  ASSERT_EQ(saved.size(), 6u);
  EXPECT_EQ(saved.front().eventName, "e0");
  EXPECT_EQ(saved.back().eventName, "meanwhile0");

  StartEngine();
  auto* again = Manager();
  again->SetCVUID("uid-1");
  ASSERT_GE(FramesUntilPosts(3, 200), 0);
  auto batches = Batches();
  EXPECT_EQ(batches[1], (std::vector<std::string>{"e0", "e1", "e2", "e3", "e4"}));
  EXPECT_EQ(batches[2], (std::vector<std::string>{"meanwhile0"}));
}

TEST_F(TrackingTest, QuittingWritesTheQueueAtOnce) {
  auto* m = Manager();
  Send(m, 2);
  engine->Quit();
  StartEngine();
  EXPECT_EQ(Manager()->GetQueue().size(), 2u);
}

TEST_F(TrackingTest, ADamagedSavedQueueIsReportedAndIgnored) {
  ASSERT_TRUE(Platform::WriteFileAtomically(data.Path() + "/tracking.bin", R"([{"eventName":5}])"));
  StartEngine();
  auto* m = Manager();
  EXPECT_TRUE(m->GetQueue().empty());
  EXPECT_TRUE(Logged("tracking.bin: [0].eventName: expected a string"));
  Send(m, 1);
  Frames(60);  // within the second the next write comes by
  EXPECT_EQ(Saved().size(), 1u);
}

TEST_F(TrackingTest, TheEventsOfASecondGoToDiskInOneWrite) {
  auto* m = Manager();  // no CV UID yet: the events wait
  int written = 0;      // the queue handed to the writer, which puts each beside the file
  Platform::FileOps ops = Platform::FileOps::System();
  auto sysRename = ops.rename;
  ops.rename = [&](const char* from, const char* to) {
    written += std::string(to).ends_with("/tracking.bin.pending");
    return sysRename(from, to);
  };
  Platform::ScopedFileOps counted(ops);
  auto frames = [&](int n) {
    Frames(n);
    Platform::SaveWriter::WaitUntilSafe();
  };
  Send(m, 1, "start");
  frames(30);
  Send(m, 2, "mid");
  frames(28);
  EXPECT_EQ(written, 0);  // a second has not passed since the first of them
  frames(3);
  EXPECT_EQ(written, 1);
  EXPECT_EQ(Saved().size(), 3u);
  Send(m, 1, "late");
  frames(61);
  EXPECT_EQ(written, 2);
  frames(120);
  EXPECT_EQ(written, 2);  // nothing changed since
  auto saved = Saved();
  ASSERT_EQ(saved.size(), 4u);
  EXPECT_EQ(saved.back().eventName, "late0");
}

TEST_F(TrackingTest, TheLinesOfAnOlderFileAreReadInTurnAndACutOffLineIsIgnored) {
  auto* m = Manager();
  m->SetCVUID("uid-1");
  Send(m, 3);
  Frames(61);  // written whole
  Send(m, 2, "more");  // five wait: a batch goes at once
  ASSERT_GE(FramesUntilPosts(1, 5), 0);
  Send(m, 1, "after");
  Frames(61);  // the batch left the front, one event came at the back
  auto saved = Saved();
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].eventName, "after0");
  // An older version appended changes as lines: one that drops the event and adds two, then
  // one that a run killed in the middle of its append left cut off.
  std::string text = SavedFile();
  std::string two = Records::ToJson(std::vector<TrackingEvent>{saved[0], saved[0]});
  ASSERT_TRUE(Platform::SaveWriter::Flush());
  ASSERT_TRUE(Platform::WriteFileAtomically(data.Path() + "/tracking.bin",
                                            text + R"({"drop":1,"add":)" + two + "}\n" + R"({"drop":0,"add":[{"ev)"));
  bool damaged = false;
  EXPECT_EQ(TrackingManager::ReadSavedQueue(*Platform::ReadFile(data.Path() + "/tracking.bin"), "tracking.bin", &damaged).size(), 2u);
  EXPECT_TRUE(damaged);
  StartEngine();
  auto* again = Manager();
  ASSERT_EQ(again->GetQueue().size(), 2u);
  EXPECT_TRUE(Logged("ignored with the rest"));
  Send(again, 1, "next");
  Frames(61);  // written whole, so nothing is glued to the cut-off line
  saved = Saved();
  ASSERT_EQ(saved.size(), 3u);
  EXPECT_EQ(saved[2].eventName, "next0");
  std::string whole = SavedFile();
  EXPECT_EQ(std::count(whole.begin(), whole.end(), '\n'), 1) << whole;
}

TEST_F(TrackingTest, AnImpressionIsTriedThreeTimesAtMost) {
  auto* m = Manager();
  TrackingImpressionEvent imp;
  imp.adUnitId = "unit-1";
  imp.revenue = 0.25;
  imp.impressions = 1;
  Script("/tracking/impression", 500);
  m->SendImpressionData(imp);
  Frames(120);
  auto posts = Requests("/tracking/impression");
  ASSERT_EQ(posts.size(), 3u);
  EXPECT_EQ(posts[0].body.substr(0, 60), R"({"adUnitId":"unit-1","adUnitName":"","adUnit":"","currency":)");
  EXPECT_NE(posts[0].body.find(R"("revenue":0.25)"), std::string::npos);

  server->ClearBehaviours();
  m->SendImpressionData(imp);
  Frames(60);
  EXPECT_EQ(Requests("/tracking/impression").size(), 4u);
}

TEST_F(TrackingTest, CrossPromotionEventsHaveTheirOwnUnsavedQueueAndEndpoint) {
  auto* m = Manager();
  m->SetCVUID("uid-1");
  m->SendCrossPromoEvent("impression_cross_promo", std::string("camp-1"));
  EXPECT_TRUE(m->GetQueue().empty());
  ASSERT_GE(FramesUntilPosts(1, 700, "/tracking/xpromo"), 599);
  EXPECT_EQ(Batches("/tracking/xpromo"), (std::vector<std::vector<std::string>>{{"impression_cross_promo"}}));
  EXPECT_TRUE(Requests("/tracking/event").empty());
  EXPECT_FALSE(Platform::FileExists(data.Path() + "/tracking.bin"));
}

TEST_F(TrackingTest, TheGameReachesTheManagerAndTheSocialSdkHearsEveryEvent) {
  auto* m = Manager();
  bool opened = false;
  m->SocialAppActive([&] { opened = true; });
  EXPECT_FALSE(opened);
  Frame();
  EXPECT_TRUE(opened);
  auto& social = SocialSdk::Current();
  EXPECT_EQ(social.activations, 1);

  Services::SendTrackingEvent("loading_end", "1.25");
  Services::SendTrackingEvent("completed_level_2", "GetOut_02");
  Services::SendTrackingEvent("open", "");
  ASSERT_EQ(m->GetQueue().size(), 3u);
  EXPECT_EQ(m->GetQueue()[2].value, std::nullopt);
  ASSERT_EQ(social.events.size(), 3u);
  EXPECT_EQ(social.events[0].valueToSum, 1.25);
  EXPECT_EQ(social.events[1].valueToSum, std::nullopt);
  EXPECT_EQ(social.events[2].name, "open");

  engine->SetApplicationPause(true);
  engine->SetApplicationPause(false);
  EXPECT_EQ(social.activations, 2);
}

TEST_F(TrackingTest, TheConfigurationIdComesFromThePreferenceAtCreation) {
  OfflineData::SetString(SaveString::CFGID, "cfg-9");
  auto* m = Manager();
  EXPECT_EQ(m->CFGID(), "cfg-9");
  m->SetCFGID("cfg-10");
  m->SendEvent("x", std::nullopt, std::nullopt);
  EXPECT_EQ(m->GetQueue().back().cfgId, "cfg-10");
}

}  // namespace
