// The ad mediation wrapper over the simulated network: request timing and back-off, the
// interstitial cap, rewards, the banner across pauses, tracking of every load and impression.
#include "tests/monetisation/AdsFixture.h"

#include "events/Events.h"

namespace AdsTest {
namespace {

using Platform::Vendors::VideoOutcome;

// Drives the ad mediation through simulated loads, shows, closes and rewards and checks what it
// requests, which callbacks it runs and what it tracks. Tests script the network's answers and set
// the frequency record first, then call Initialize, since the first requests and their delays
// start there. Run then advances frames of 0.05 s, and the request times kept by the network show
// the waits that the mediation chose. InitLoaded is the shortcut for tests that only need every
// unit ready.
TEST_F(AdsFixture, ZeroRetrySettingsGetWorkingValuesAndNoneKeepsTheRecord) {
  AdsFrequencyDef d;
  d.NumOfRetry = 0;
  d.WaitingTime = 0;
  d.RetryTime = 0;
  d.DelayLoadBanner = 0;
  ads->SetAdsFrequency(&d);
  EXPECT_EQ(ads->AdsFrequency.NumOfRetry, 3);
  EXPECT_EQ(ads->AdsFrequency.WaitingTime, 300);
  EXPECT_EQ(ads->AdsFrequency.RetryTime, 10);
  EXPECT_EQ(ads->AdsFrequency.DelayLoadBanner, 0);  // other zeros stay
  ads->SetAdsFrequency(nullptr);
  EXPECT_EQ(ads->AdsFrequency.WaitingTime, 300);
}

TEST_F(AdsFixture, NothingIsRequestedBeforeInitializeAndShowsAnswerAsNothingReady) {
  Run(40);
  EXPECT_TRUE(net->requests.empty());
  bool closed = false;
  // The callback runs even though nothing was shown, so a caller may continue its flow from it
  // without checking the return value.
  EXPECT_FALSE(ads->ShowInterstitial([&] { closed = true; }));
  EXPECT_TRUE(closed);
  ads->ShowBanner();
  // The wish to show the banner is remembered although no banner exists yet.
  EXPECT_TRUE(ads->ShouldShowBanner());
}

TEST_F(AdsFixture, FirstRequestsWaitTheirConfiguredDelays) {
  double start = Now();
  ads->Initialize();  // defaults: banner 5 s, video 5 s, interstitial 30 s
  Run(40);
  auto banner = RequestTimes(AdKind::BANNER), inter = RequestTimes(AdKind::INTERSTITIAL),
       video = RequestTimes(AdKind::REWARDED_VIDEO);
  ASSERT_EQ(banner.size(), 1u);
  ASSERT_EQ(inter.size(), 1u);
  ASSERT_EQ(video.size(), 1u);
  // The tolerance of 0.11 s allows two frames of 0.05 s, as a wait can only end on a frame.
  EXPECT_NEAR(banner[0] - start, 5, 0.11);
  EXPECT_NEAR(video[0] - start, 5, 0.11);
  EXPECT_NEAR(inter[0] - start, 30, 0.11);
  // Every configured unit is prepared, the second banner too, although just the first of each kind
  // is requested.
  EXPECT_EQ(net->preparedUnits, (std::vector<std::string>{"banner-1", "banner-2", "inter-1", "rv-1"}));
}

TEST_F(AdsFixture, ZeroDelaysRequestAtOnceAndOnlyTheFirstUnitIsAsked) {
  AdsFrequencyDef d;
  d.DelayLoadBanner = d.DelayLoadInt = d.DelayLoadRV = 0;
  ads->SetAdsFrequency(&d);
  ads->Initialize();
  ASSERT_EQ(net->requests.size(), 3u);
  EXPECT_EQ(net->requests[0].adUnitId, "banner-1");
  EXPECT_EQ(net->requests[1].adUnitId, "inter-1");
  EXPECT_EQ(net->requests[2].adUnitId, "rv-1");
}

// Gaps between consecutive requests of a unit whose loads all fail.
std::vector<double> Gaps(const std::vector<double>& times) {
  std::vector<double> out;
  for (size_t i = 1; i < times.size(); ++i) out.push_back(times[i] - times[i - 1]);
  return out;
}

// With three retries the third failure in a row brings the long wait, so the requests fall at
// about 0, 10, 20, 80 and 90 s.
TEST_F(AdsFixture, BannerRetriesShortTwiceThenWaitsTheLongTime) {
  AdsFrequencyDef d;
  d.DelayLoadBanner = 0;
  d.RetryTime = 10;
  d.WaitingTime = 60;
  d.NumOfRetry = 3;
  ads->SetAdsFrequency(&d);
  net->ScriptLoads(AdKind::BANNER, {false, false, false, false, false});
  // Failures are answered without a load delay, so the gaps measure the retry waits alone.
  net->settings.loadDelay = 0;
  ads->Initialize();
  Run(100);
  auto gaps = Gaps(RequestTimes(AdKind::BANNER));
  ASSERT_GE(gaps.size(), 4u);
  EXPECT_NEAR(gaps[0], 10, 0.2);
  EXPECT_NEAR(gaps[1], 10, 0.2);
  EXPECT_NEAR(gaps[2], 60, 0.2);  // after the third failure in a row
  EXPECT_NEAR(gaps[3], 10, 0.2);  // the count starts again
}

// The interstitial counts differently from the banner: the same setting of 3 gives three short
// waits before the long one, not two. Requests fall at about 0, 10, 20, 30, 90 and 100 s, and the
// 110 s run covers them.
TEST_F(AdsFixture, InterstitialRetriesShortThreeTimesThenWaitsTheLongTime) {
  AdsFrequencyDef d;
  d.DelayLoadInt = 0;
  d.RetryTime = 10;
  d.WaitingTime = 60;
  d.NumOfRetry = 3;
  ads->SetAdsFrequency(&d);
  net->ScriptLoads(AdKind::INTERSTITIAL, {false, false, false, false, false});
  net->settings.loadDelay = 0;
  ads->Initialize();
  Run(110);
  auto gaps = Gaps(RequestTimes(AdKind::INTERSTITIAL));
  ASSERT_GE(gaps.size(), 5u);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(gaps[i], 10, 0.2) << i;
  EXPECT_NEAR(gaps[3], 60, 0.2);
  EXPECT_NEAR(gaps[4], 10, 0.2);
}

TEST_F(AdsFixture, RewardedVideoRetriesWithoutLimit) {
  AdsFrequencyDef d;
  d.DelayLoadRV = 0;
  d.RetryTimeRV = 5;
  ads->SetAdsFrequency(&d);
  net->ScriptLoads(AdKind::REWARDED_VIDEO, std::vector<bool>(8, false));
  net->settings.loadDelay = 0;
  ads->Initialize();
  // Requests at 0, 5, 10 and so on up to 35 s make about seven gaps, all within the eight scripted
  // failures.
  Run(36);
  auto gaps = Gaps(RequestTimes(AdKind::REWARDED_VIDEO));
  ASSERT_GE(gaps.size(), 6u);
  for (double g : gaps) EXPECT_NEAR(g, 5, 0.2);
}

TEST_F(AdsFixture, ACappedInterstitialCallsItsCallbackAtOnceUntilTheNextOneLoads) {
  InitLoaded();
  int closedCalls = 0;
  EXPECT_TRUE(ads->ShowInterstitial([&] { ++closedCalls; }));
  EXPECT_TRUE(ads->IsAdsOnScreen());
  EXPECT_FALSE(ads->IsInterstitialReady());
  Run(1);
  EXPECT_EQ(closedCalls, 0);
  net->CloseShowing();
  // The callback is checked a few frames after the close rather than straight away. This makes
  // closedAt up to 0.2 s late, which the tolerance on the 90 s below absorbs.
  Run(0.2);
  EXPECT_EQ(closedCalls, 1);
  double closedAt = Now();

  bool second = false;
  EXPECT_FALSE(ads->ShowInterstitial([&] { second = true; }));
  EXPECT_TRUE(second);  // at once
  // 80 s after the close is still inside the 90 s cap, so no new interstitial has been requested.
  Run(80);
  EXPECT_FALSE(ads->ShowInterstitial());
  Run(15);  // 90 s after the close the next one is requested, and loads 0.5 s later
  auto times = RequestTimes(AdKind::INTERSTITIAL);
  ASSERT_EQ(times.size(), 2u);
  EXPECT_NEAR(times[1] - closedAt, 90, 0.2);
  EXPECT_TRUE(ads->ShowInterstitial());
  EXPECT_EQ(Tracked("closed_interstitial").size(), 1u);
}

TEST_F(AdsFixture, InterstitialsAreRefusedWhileAdsAreOffButKeepLoading) {
  InitLoaded();
  ads->TurnOffAds();
  bool closed = false;
  EXPECT_FALSE(ads->ShowInterstitial([&] { closed = true; }));
  EXPECT_TRUE(closed);
  EXPECT_FALSE(net->BannerVisible());
  ads->TurnOnAds();
  // The interstitial loaded before the ads were turned off is still there, and the refused show
  // did not use it up.
  EXPECT_TRUE(ads->ShowInterstitial());
}

TEST_F(AdsFixture, AFailureDuringDisplayReleasesTheCallerAtOnce) {
  InitLoaded();
  int closed = 0;
  ASSERT_TRUE(ads->ShowInterstitial([&] { ++closed; }));
  // Raises the network's failure event by hand while the ad is on screen. The callback must run
  // inside this call, as no frame is stepped before the check.
  net->OnInterstitialFailedEvent("inter-1", "display failed");
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(ads->IsShowingInterstitial());
  // The close that follows the failure must find no callback left to run.
  net->CloseShowing();
  Run(1);
  EXPECT_EQ(closed, 1);  // exactly once
}

struct RewardCase {
  const char* name;
  float rewardDelay;
  VideoOutcome outcome;
  bool expected;
};

// Each case moves the reward relative to the close, which comes 2 s after the show. A delay of 1
// lands at 3 s, -1 lands before the close, and 3.5 lands at 5.5 s, past the window that ends at 5
// s.
class RewardTiming : public AdsFixture, public ::testing::WithParamInterface<RewardCase> {};

TEST_P(RewardTiming, TheRewardMustArriveWithinThreeSecondsOfTheClose) {
  InitLoaded();
  const auto& c = GetParam();
  net->settings.rewardDelay = c.rewardDelay;
  net->settings.showSeconds = 2;
  net->ScriptVideoOutcome(c.outcome);
  std::vector<std::string> order;
  std::optional<bool> rewarded;
  // The loading channel and both callbacks write into one list, so the order between them can be
  // compared as well as their number.
  auto loading = std::make_shared<Events::BoolEvent>();
  ads->LoadingEvent = loading;
  auto* listener = t->CreateGameObject("overlay")->AddComponent<Events::BoolEventListener>();
  listener->Event = loading;
  listener->OnEnable();
  listener->Response.AddListener(nullptr, [&](const bool& v) { order.push_back(v ? "loading" : "loaded"); });
  ads->ShowRewardedVideo([&](bool r) { rewarded = r; order.push_back("rewarded"); }, [&] { order.push_back("closed"); });
  EXPECT_FALSE(ads->IsRewardedVideoReady());
  // 2 s of video and 4 s more, enough for the 3 s window to run out and for the late reward at 3.5
  // s to arrive and be ignored.
  Run(2 + 4);
  ASSERT_TRUE(rewarded.has_value());
  EXPECT_EQ(*rewarded, c.expected);
  // The order is the same in every case, even when the reward came before the close or the video
  // failed to play. The overlay is always gone before the caller hears the outcome.
  EXPECT_EQ(order, (std::vector<std::string>{"loading", "closed", "loaded", "rewarded"}));
  // The next video is requested as soon as the outcome is known.
  EXPECT_EQ(RequestTimes(AdKind::REWARDED_VIDEO).size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Outcomes, RewardTiming,
                         ::testing::Values(RewardCase{"OneSecondAfterClose", 1, VideoOutcome::REWARD, true},
                                           RewardCase{"BeforeClose", -1, VideoOutcome::REWARD, true},
                                           RewardCase{"TooLate", 3.5f, VideoOutcome::REWARD, false},
                                           RewardCase{"ClosedEarly", 1, VideoOutcome::CLOSE_EARLY, false},
                                           RewardCase{"FailedToPlay", 0, VideoOutcome::FAIL_TO_PLAY, false}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(AdsFixture, ARewardWaitEndsWhileTheGameIsPaused) {
  InitLoaded();
  net->settings.showSeconds = 1;
  net->settings.rewardDelay = 10;  // never in time
  t->GetTime().timeScale = 0;      // the result screen pauses the game
  std::optional<bool> rewarded;
  ads->ShowRewardedVideo([&](bool r) { rewarded = r; });
  // The video ends at 1 s and the reward window at about 4 s. A wait that counted scaled time
  // would never end here, and the caller would hang behind the pause.
  Run(5);
  ASSERT_TRUE(rewarded.has_value());
  EXPECT_FALSE(*rewarded);
}

TEST_F(AdsFixture, ShowingAVideoWhileOneShowsIsIgnoredAndNoneReadyOnlyCloses) {
  InitLoaded();
  int rewardedCalls = 0, closedCalls = 0;
  ads->ShowRewardedVideo([&](bool) { ++rewardedCalls; }, [&] { ++closedCalls; });
  // The second call is dropped whole: neither of its callbacks runs, now or later, so the totals
  // below stay at one each.
  ads->ShowRewardedVideo([&](bool) { ++rewardedCalls; }, [&] { ++closedCalls; });
  EXPECT_EQ(closedCalls, 0);
  // Makes the request that follows this video fail, so that no video is ready for the last call.
  net->ScriptLoads(AdKind::REWARDED_VIDEO, {false});
  Run(8);
  EXPECT_EQ(rewardedCalls, 1);
  EXPECT_EQ(closedCalls, 1);
  ASSERT_FALSE(ads->IsRewardedVideoReady());
  // With no video ready only the closed callback runs. A caller that waits for the reward callback
  // alone would hear nothing.
  ads->ShowRewardedVideo([&](bool) { ++rewardedCalls; }, [&] { ++closedCalls; });
  EXPECT_EQ(rewardedCalls, 1);
  EXPECT_EQ(closedCalls, 2);
}

TEST_F(AdsFixture, LoadedCallbacksRunInRegistrationOrderOncePerOwner) {
  std::vector<int> calls;
  int a = 0, b = 0;
  ads->RegisterRewardedLoadedCallback(&a, [&] { calls.push_back(1); });
  ads->RegisterRewardedLoadedCallback(&b, [&] { calls.push_back(2); });
  // The owner pointer is the key. A second registration for the same owner is ignored and does not
  // replace the first, so 1 is recorded and 3 is not.
  ads->RegisterRewardedLoadedCallback(&a, [&] { calls.push_back(3); });
  auto* core = Services::Get<Services::IAdMediation>();
  ASSERT_NE(core, nullptr);
  int c = 0;
  core->AddRewardedVideoLoadedCallback(&c, [&] { calls.push_back(4); });
  // Registrations made on the component can be removed through the core interface, since both work
  // on the same list.
  core->RemoveRewardedVideoLoadedCallback(&b);
  InitLoaded();
  EXPECT_EQ(calls, (std::vector<int>{1, 4}));
  EXPECT_TRUE(core->IsRewardedVideoReady());
}

TEST_F(AdsFixture, TheBannerHidesOnPauseAndComesBackOnResume) {
  InitLoaded();
  ads->ShowBanner();
  EXPECT_TRUE(net->BannerVisible());
  t->SetApplicationPause(true);
  EXPECT_FALSE(net->BannerVisible());
  t->SetApplicationPause(false);
  EXPECT_TRUE(net->BannerVisible());
  // Hiding clears the wish to show, so the resume below must not bring the banner back.
  ads->HideBanner();
  t->SetApplicationPause(true);
  t->SetApplicationPause(false);
  EXPECT_FALSE(net->BannerVisible());
}

TEST_F(AdsFixture, ABannerThatLoadsDuringAPauseStaysHiddenUntilTheResume) {
  AdsFrequencyDef d;
  d.DelayLoadBanner = 0;
  ads->SetAdsFrequency(&d);
  ads->ShowBanner();
  ads->Initialize();
  // Pauses between the request and its answer, which is due after 0.5 s. The load is still taken
  // in during the pause, but showing it has to wait.
  t->SetApplicationPause(true);
  Run(1);
  EXPECT_TRUE(ads->IsBannerLoaded());
  EXPECT_FALSE(net->BannerVisible());
  t->SetApplicationPause(false);
  EXPECT_TRUE(net->BannerVisible());
}

TEST_F(AdsFixture, TurnedOffAdsKeepTheBannerAwayUntilTurnedOn) {
  InitLoaded();
  ads->ShowBanner();
  ads->TurnOffAds();
  // Asking again while ads are off shows nothing, yet turning them on is enough to bring the
  // banner back without another call.
  ads->ShowBanner();
  EXPECT_FALSE(net->BannerVisible());
  ads->TurnOnAds();
  EXPECT_TRUE(net->BannerVisible());
}

// The wait is not stretched by the length of the pause. It ends at 5 s while paused, the request
// is held back, and a fresh 3 s count starts with the resume at about 12 s, so the banner is asked
// for at about 15 s.
TEST_F(AdsFixture, ADelayedRequestWhoseWaitEndsDuringAPauseFiresThreeSecondsAfterTheResume) {
  ads->Initialize();  // banner and video after 5 s
  Run(2);
  t->SetApplicationPause(true);
  Run(10);  // the wait ends at 5 s, in the pause
  EXPECT_TRUE(RequestTimes(AdKind::BANNER).empty());
  t->SetApplicationPause(false);
  double resumed = Now();
  Run(4);
  auto banner = RequestTimes(AdKind::BANNER);
  ASSERT_EQ(banner.size(), 1u);
  EXPECT_NEAR(banner[0] - resumed, 3, 0.11);
}

// A time scale of zero stops game time but not the request delays, unlike an application pause.
TEST_F(AdsFixture, ADelayedRequestRunsWhileTheGameIsPaused) {
  t->GetTime().timeScale = 0;
  ads->Initialize();
  Run(6);
  EXPECT_EQ(RequestTimes(AdKind::BANNER).size(), 1u);
}

TEST_F(AdsFixture, LoadsReportTheSecondsComponentSinceTheRoundBegan) {
  AdsFrequencyDef d;
  d.DelayLoadBanner = 0;
  ads->SetAdsFrequency(&d);
  net->settings.loadDelay = 65;
  ads->Initialize();
  Run(66);
  auto loaded = Tracked("loaded_banner");
  ASSERT_EQ(loaded.size(), 1u);
  // The value is the seconds part of the elapsed time, not its total: a load of 65 s is 1 min 5 s
  // and reports 5.
  EXPECT_EQ(loaded[0], (std::pair<std::string, std::string>{"5", "0"}));
}

TEST_F(AdsFixture, ImpressionsAreCountedPerUnitAndTracked) {
  InitLoaded();
  ads->ShowBanner();  // one impression as it comes on screen
  ASSERT_TRUE(ads->ShowInterstitial());
  // An impression for an unknown unit changes none of the counts.
  net->ReportImpression("someone-else", net->settings.impression);
  EXPECT_EQ(ads->BanCount(), 1);
  EXPECT_EQ(ads->IntCount(), 1);
  EXPECT_EQ(Tracked("impression_banner").size(), 1u);
  // The level carries the number of impressions of that kind before this one, so the first reports
  // 0 and the second banner impression below reports 1.
  EXPECT_EQ(Tracked("impression_interstitial")[0].second, "0");
  EXPECT_TRUE(Tracked("impression_rewarded_video").empty());
  net->ReportImpression("banner-1", {});
  EXPECT_EQ(Tracked("impression_banner")[1].second, "1");
}

TEST_F(AdsFixture, ClicksAndClosesAreTrackedWithTheUnit) {
  InitLoaded();
  ads->ShowBanner();
  net->ClickShowing();
  ASSERT_TRUE(ads->ShowInterstitial());
  net->ClickShowing();
  net->CloseShowing();
  // Lets the interstitial's close go through before the video is shown.
  Run(0.2);
  ads->ShowRewardedVideo();
  net->ClickShowing();
  // Covers the video, its close and the reward, whose events are checked below.
  Run(8);
  EXPECT_EQ(Tracked("clicked_banner")[0].first, "banner-1");
  EXPECT_EQ(Tracked("clicked_interstitial")[0].first, "inter-1");
  EXPECT_EQ(Tracked("clicked_rewarded_video")[0].first, "rv-1");
  EXPECT_EQ(Tracked("closed_rewarded_video")[0].first, "rv-1");
  // Closing an interstitial is tracked without a value, while closing a video names its unit.
  EXPECT_EQ(Tracked("closed_interstitial")[0].first, "<none>");
  EXPECT_EQ(Tracked("video_reward_received").size(), 1u);
  EXPECT_EQ(Tracked("video_reward_availability")[0].first, "rv-1");
}

TEST_F(AdsFixture, AnExpiredInterstitialIsRequestedAgainAfterTheCap) {
  InitLoaded();
  double at = Now();
  // The loss of a loaded ad starts the same 90 s wait as a close, so no request goes out at once.
  net->ExpireInterstitial("inter-1");
  EXPECT_FALSE(ads->IsInterstitialReady());
  Run(91);
  auto times = RequestTimes(AdKind::INTERSTITIAL);
  ASSERT_EQ(times.size(), 2u);
  EXPECT_NEAR(times[1] - at, 90, 0.2);
}

TEST_F(AdsFixture, TheCoreShowsVideosThroughItsInterface) {
  InitLoaded();
  net->settings.showSeconds = 1;
  auto* core = Services::Get<Services::IAdMediation>();
  std::optional<bool> done;
  net->ScriptLoads(AdKind::REWARDED_VIDEO, {false});  // the next video does not come
  core->ShowRewardedVideo([&](bool ok) { done = ok; });
  Run(3);
  EXPECT_EQ(done, std::optional<bool>(true));
  // Nothing ready: the core hears "no reward" at once rather than never.
  std::optional<bool> none;
  core->ShowRewardedVideo([&](bool ok) { none = ok; });
  // Through the core interface a missing video is answered with false, whereas the component's own
  // reward callback stays silent in that case.
  EXPECT_EQ(none, std::optional<bool>(false));
}

TEST_F(AdsFixture, ADestroyedMediationLeavesNoHandlersBehind) {
  InitLoaded();
  net->ScriptLoads(AdKind::BANNER, {true});
  // Leaves a load under way, so the object is destroyed while the network still owes an answer.
  ads->LoadBanner();
  t->Destroy(ads->GetGameObject());
  Run(2);  // the answer arrives with nobody to take it
  // The handlers belong to the destroyed component, so one left attached would be called on a dead
  // object when the answer arrives.
  EXPECT_FALSE(static_cast<bool>(net->OnAdLoadedEvent));
  EXPECT_EQ(Services::Get<Services::IAdMediation>(), nullptr);
}

TEST_F(AdsFixture, ThePlaceholderCoversTheScreenWithACountdownAndCloses) {
  net->settings.placeholders = true;
  net->settings.showSeconds = 3;
  InitLoaded();
  ASSERT_TRUE(ads->ShowInterstitial());
  Run(0.1);
  auto* cover = t->FindObjectOfType<Platform::Canvas>();
  ASSERT_NE(cover, nullptr);
  auto* countdown = cover->GetGameObject()->Find("Cover/Countdown");
  ASSERT_NE(countdown, nullptr);
  // About 2.9 s of the 3 s remain at this point, and the countdown still reads 3.
  EXPECT_EQ(countdown->GetComponent<Platform::Text>()->text, "3");
  auto* close = cover->GetGameObject()->Find("Cover/Close");
  // The button ends the ad well before its 3 s are over, so the state below comes from the click
  // and not from the timer.
  close->GetComponent<Platform::Button>()->Click();
  Run(0.2);
  EXPECT_FALSE(ads->IsShowingInterstitial());
}

}  // namespace
}  // namespace AdsTest
