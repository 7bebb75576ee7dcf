/*
 * Turns the ad network's callbacks into state flags and lets coroutines act on them. Initialize()
 * installs the handlers and makes or schedules the first request per format; loads, failures and
 * closes then flip flags or queue the next request through DelayRequest(). Showing an interstitial
 * or rewarded video starts a waiting routine that polls those flags, runs the caller's callback
 * and asks for the next advert. Each such routine carries a generation number, so one that has
 * been superseded ends without acting. The game core reaches all this through the nested Service,
 * published to the engine when the instance is created.
 */
#include "monetisation/ads/AdMediation.h"

#include <algorithm>
#include <cctype>

#include "monetisation/ads/AdLoadingOverlay.h"
#include "monetisation/ads/NativeAdPanel.h"
#include "sdk/device/DeviceInfo.h"
#include "sdk/foundation/Utils.h"
#include "sdk/gameinfo/GameInfo.h"
#include "sdk/tracking/TrackingManager.h"

namespace Monetisation {

using Corvane::Logger;
using Corvane::Utils;
using Platform::Vendors::AdNetwork;

// ---- the game core's view ----

class AdMediation::Service : public Services::IAdMediation {
 public:
  explicit Service(AdMediation& owner) : ads(owner) {}
  bool IsRewardedVideoReady() const override { return ads.IsRewardedVideoReady(); }
  void AddRewardedVideoLoadedCallback(void* owner, std::function<void()> callback) override {
    ads.RegisterRewardedLoadedCallback(owner, std::move(callback));
  }
  void RemoveRewardedVideoLoadedCallback(void* owner) override { ads.UnRegisterRewardedLoadedCallback(owner); }
  // The returned bool can be dropped because the callback runs whether or not an advert was shown.
  void ShowInterstitial(std::function<void()> onFinished) override { ads.ShowInterstitial(std::move(onFinished)); }
  // The core waits for an outcome; when no video can start it learns so at once instead of
  // waiting for ever (the wrapper itself only reports a close in that case).
  void ShowRewardedVideo(std::function<void(bool)> onComplete) override {
    if (ads.IsRewardedVideoShowing() || !ads.IsRewardedVideoReady()) {
      if (onComplete) onComplete(false);
      return;
    }
    // No closed callback is passed, so the core hears once, from WaitingRewardedVideo(), after the
    // reward has been settled.
    ads.ShowRewardedVideo(std::move(onComplete));
  }
  void TurnOnAds() override { ads.TurnOnAds(); }
  void TurnOffAds() override { ads.TurnOffAds(); }
  std::string AdapterSummary() const override { return ads.AdapterSummary(); }

 private:
  // The AdMediation it refers to owns this adapter through a unique_ptr, so the reference lasts as
  // long as the adapter does.
  AdMediation& ads;
};

// Constructor and destructor are defined here because the unique_ptr to Service needs the complete
// class, which the header only declares.
AdMediation::AdMediation() = default;
AdMediation::~AdMediation() = default;

void AdMediation::Describe(Platform::Fields<AdMediation>& f) {
  f("androidBannerAdUnit", &AdMediation::androidBannerAdUnit)("androidInterstitialAdUnit", &AdMediation::androidInterstitialAdUnit)(
      "androidRVAdUnit", &AdMediation::androidRVAdUnit)("iOSBannerAdUnit", &AdMediation::iOSBannerAdUnit)(
      "iOSInterstitialAdUnit", &AdMediation::iOSInterstitialAdUnit)("iOSRVAdUnit", &AdMediation::iOSRVAdUnit)(
      "LoadingEvent", &AdMediation::LoadingEvent);
}

void AdMediation::OnInstanceCreated() {
  // The adapter must exist before it is published, and the engine is given just a raw pointer;
  // OnDestroy() has to withdraw it again.
  service = std::make_unique<Service>(*this);
  GetGameObject()->GetEngine().SetService<Services::IAdMediation>(service.get());
}

void AdMediation::OnDestroy() {
  auto& engine = GetGameObject()->GetEngine();
  // The service is withdrawn only if it is still this object's own, so one that another instance
  // has put in its place is left alone.
  if (service && engine.GetService<Services::IAdMediation>() == service.get())
    engine.SetService<Services::IAdMediation>(nullptr);
  // Handles stop resolving once destruction is requested, so the set-up flags tell whether the
  // network holds this object's handlers.
  if (isBannerSetup || isInterstitialSetup || isRewardedVideoSetup || _isInitialized) {
    auto& n = AdNetwork::Current();
    // The handlers capture this object, so each one is emptied here; a callback arriving later
    // would otherwise run on a destroyed component.
    n.OnAdLoadedEvent = {};
    n.OnAdFailedEvent = {};
    n.OnAdClickedEvent = {};
    n.OnInterstitialLoadedEvent = {};
    n.OnInterstitialFailedEvent = {};
    n.OnInterstitialDismissedEvent = {};
    n.OnInterstitialExpiredEvent = {};
    n.OnInterstitialShownEvent = {};
    n.OnInterstitialClickedEvent = {};
    n.OnRewardedVideoLoadedEvent = {};
    n.OnRewardedVideoFailedEvent = {};
    n.OnRewardedVideoFailedToPlayEvent = {};
    n.OnRewardedVideoClosedEvent = {};
    n.OnRewardedVideoClickedEvent = {};
    n.OnRewardedVideoReceivedRewardEvent = {};
    n.OnImpressionTrackedEvent = {};
  }
}

// Returns a reference, so an empty list is answered with a static empty string that outlives the
// call.
const std::string& AdMediation::First(const std::vector<std::string>& ids) {
  static const std::string none;
  return ids.empty() ? none : ids.front();
}

std::string MediationName() {
  std::string name = AdNetwork::NAME;
  // std::tolower is undefined for negative values other than EOF, hence the cast through unsigned
  // char.
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

// ---- set-up and settings ----

void AdMediation::Initialize() {
  // The Android lists are copied into working lists, and from here on the requests, reports and
  // impression matching read those copies.
  _bannerAdUnits = androidBannerAdUnit;
  _interstitialAdUnits = androidInterstitialAdUnit;
  _rewardedVideoAdUnits = androidRVAdUnit;
  // Must precede the Setup calls, since with a zero delay they request an advert straight away.
  AdNetwork::Current().LoadPluginsForAdUnits(_bannerAdUnits, _interstitialAdUnits, _rewardedVideoAdUnits);
  banCount = intCount = rvCount = 0;
  // Starting one below the counts makes the first load of each format open a round and stamp its
  // timer.
  lastBanCount = lastIntCount = lastRVCount = -1;
  SetupBanner();
  SetupInterstitial();
  SetupRewardedVideo();
  SubscribeImpressions();
  _isInitialized = true;
}

void AdMediation::SetAdsFrequency(const AdsFrequencyDef* def) {
  // A null definition leaves the current timings as they are.
  if (!def) return;
  AdsFrequency = *def;
  // Zero counts as not set: a configuration of all zeros ends up with 3 retries, 10 seconds
  // between them and 300 seconds after a run of failures. The first-load delays get no such
  // default, because there zero means request at once.
  if (AdsFrequency.NumOfRetry == 0) AdsFrequency.NumOfRetry = 3;
  if (AdsFrequency.WaitingTime == 0) AdsFrequency.WaitingTime = 300;
  if (AdsFrequency.RetryTime == 0) AdsFrequency.RetryTime = 10;
}

std::string AdMediation::AdapterSummary() const {
  // Joins ids as "a, b" and gives "none" for an empty list.
  auto units = [](const std::vector<std::string>& list) {
    std::string out;
    for (auto& u : list) out += (out.empty() ? "" : ", ") + u;
    return out.empty() ? std::string("none") : out;
  };
  AdNetwork& net = AdNetwork::Current();
  std::string prepared = units(net.preparedUnits);
  return std::string(AdNetwork::NAME) + (_isInitialized ? ", initialised" : ", not initialised") +
         "; adapters prepared for: " + prepared + "\nbanner: " + units(_bannerAdUnits) +
         (isBannerLoaded ? " (loaded)" : " (not loaded)") + "\ninterstitial: " + units(_interstitialAdUnits) +
         (isInterstitialReady ? " (ready)" : " (not ready)") + "\nrewarded video: " + units(_rewardedVideoAdUnits) +
         (isRewardedVideoReady ? " (ready)" : " (not ready)") + "\nadverts " + (isAdsTurnedOff ? "off" : "on");
}

void AdMediation::TurnOffAds() {
  // HideBanner() also clears the wish to show, so a banner that finishes loading later stays
  // hidden. Banner and interstitial display check isAdsTurnedOff; rewarded videos do not, and
  // remain available with adverts off.
  HideBanner();
  isAdsTurnedOff = true;
}

void AdMediation::TurnOnAds() {
  isAdsTurnedOff = false;
  if (isBannerLoaded)
    ShowBanner();
  else
    LoadBanner();
}

// ---- timing ----

void AdMediation::DelayRequest(float seconds, Load load) {
  // Counted up here and down in DelayedRequest(). Code that awaits DelayedRequest() directly has
  // to do this increment itself.
  ++pendingRequests;
  StartRoutine(DelayedRequest(seconds, load));
}

Platform::Routine AdMediation::DelayedRequest(float seconds, Load load) {
  co_await Platform::RealSeconds(seconds);
  // Only the state at the moment the wait ends matters; a pause that began and ended within it
  // adds nothing. With a 10 second delay and an app paused from second 8 to second 40, the load
  // goes out at second 43.
  bool pausedAtEnd = isAppPaused;
  co_await Platform::Until([this] { return !isAppPaused; });
  if (pausedAtEnd) co_await Platform::RealSeconds(static_cast<float>(DELAY_AFTER_INTERRUPT_TIMER));
  // The request stops counting as pending before the load runs, so a load that fails at once and
  // queues a retry is counted afresh.
  --pendingRequests;
  (this->*load)();
}

// A round runs from the first request to the impression, which raises the count. Retries within it
// find lastCount equal to count and keep the old stamp. If a request fails after 4 seconds, is
// retried 10 seconds later and loads 2 seconds after that, the load is reported as 16 seconds, not
// 2.
void AdMediation::StartRoundIfDue(int count, int& lastCount, int64_t& timer) {
  if (lastCount < count) {
    lastCount = count;
    timer = Utils::GetTimeStamp();
  }
}

std::string AdMediation::SecondsSince(int64_t timer) const {
  // The seconds component of the span (0..59), as the reports have always carried it.
  return std::to_string((Utils::GetTimeStamp() - timer) % 60);
}

void AdMediation::Track(const std::string& name, std::optional<std::string> value, std::optional<std::string> level) {
  Corvane::SDK::TrackingManager::Instance()->SendEvent(name, std::move(value), std::move(level));
}

void AdMediation::OnApplicationPause(bool paused) {
  // Recorded before the banner check, because delayed requests and banner display depend on it
  // even when no banner is wanted.
  isAppPaused = paused;
  if (!shouldShowBanner) return;
  if (paused) {
    // Goes to the network directly instead of through HideBanner(), which would clear
    // shouldShowBanner and leave nothing to bring the banner back on resume.
    if (!_loadedBannerAdUnit.empty()) AdNetwork::Current().ShowBanner(_loadedBannerAdUnit, false);
  } else {
    ShowBanner();
  }
}

// ---- banner ----

void AdMediation::SetupBanner() {
  // The flag keeps a second Initialize() from starting another first request alongside the chain
  // already running.
  if (isBannerSetup) return;
  isBannerSetup = true;
  auto& n = AdNetwork::Current();
  n.OnAdLoadedEvent = [this](const std::string& unit, float height) {
    Logger::Important("Banner Load with height: " + std::to_string(static_cast<int>(height)), TAG);
    Track("loaded_banner", SecondsSince(banReqTimer), std::to_string(banCount));
    isBannerLoaded = true;
    // An empty unit from the network falls back to the first configured id, so later show and hide
    // calls have a unit to name.
    _loadedBannerAdUnit = unit.empty() ? First(_bannerAdUnits) : unit;
    if (!shouldShowBanner || isAppPaused)
      AdNetwork::Current().ShowBanner(_loadedBannerAdUnit, false);
    else
      ShowBanner();
  };
  n.OnAdFailedEvent = [this](const std::string&, const std::string& error) {
    Logger::Error(error, BANNER_TAG);
    ++bannerRetryCount;
    // With NumOfRetry at 3 and the counter at 0, the first and second failures retry after
    // RetryTime; the third resets the counter and waits WaitingTime.
    if (bannerRetryCount < AdsFrequency.NumOfRetry) {
      DelayRequest(static_cast<float>(AdsFrequency.RetryTime), &AdMediation::LoadBanner);
    } else {
      bannerRetryCount = 0;
      DelayRequest(static_cast<float>(AdsFrequency.WaitingTime), &AdMediation::LoadBanner);
    }
  };
  n.OnAdClickedEvent = [this](const std::string& unit) {
    Logger::Important("Banner Clicked", TAG);
    Track("clicked_banner", unit);
  };
  // With adverts off the handlers stay installed but nothing is requested; TurnOnAds() makes the
  // request later.
  if (isAdsTurnedOff) return;
  if (AdsFrequency.DelayLoadBanner == 0)
    LoadBanner();
  else
    DelayRequest(static_cast<float>(AdsFrequency.DelayLoadBanner), &AdMediation::LoadBanner);
}

void AdMediation::LoadBanner() {
  StartRoundIfDue(banCount, lastBanCount, banReqTimer);
  AdNetwork::Current().RequestBanner(First(_bannerAdUnits), 320, 50);
}

void AdMediation::ShowBanner() {
  if (isAdsTurnedOff) return;
  if (isBannerLoaded && !isAppPaused) AdNetwork::Current().ShowBanner(_loadedBannerAdUnit, true);
  // Set even when no banner is loaded or the app is paused: the load handler and the resume path
  // read it and show the banner then. With adverts off the method returns earlier and the wish is
  // not recorded.
  shouldShowBanner = true;
}

void AdMediation::HideBanner() {
  shouldShowBanner = false;
  if (!_loadedBannerAdUnit.empty()) AdNetwork::Current().ShowBanner(_loadedBannerAdUnit, false);
}

// ---- interstitial ----

void AdMediation::SetupInterstitial() {
  if (isInterstitialSetup) return;
  // Guards the handlers and the first request in the same way as for the banner.
  isInterstitialSetup = true;
  auto& n = AdNetwork::Current();
  n.OnInterstitialLoadedEvent = [this](const std::string& unit) {
    Track("loaded_interstitial", SecondsSince(intReqTimer), std::to_string(intCount));
    Logger::Important("Ad loaded at " + unit, INTERSTITIAL_TAG);
    isInterstitialReady = true;
    _loadedInterstitialAdUnit = unit.empty() ? First(_interstitialAdUnits) : unit;
  };
  n.OnInterstitialFailedEvent = [this](const std::string& unit, const std::string& error) {
    Logger::Error(unit + " - " + error, INTERSTITIAL_TAG);
    if (isShowingInterstitial) {
      // A failure during display: the caller waits for the close, so release it now.
      isShowingInterstitial = false;
      // Zero matches no live generation, so WaitingInterstitial() ends without running the
      // callback or queuing its own request; the retry below takes over.
      waitingInterstitial = 0;
      auto closed = std::exchange(InterstitialClosedCallback, nullptr);
      if (closed) closed();
    }
    ++interstitalRetryCount;
    // The comparison differs from the banner's: with NumOfRetry at 3, three failures in a row
    // retry after RetryTime and the fourth waits WaitingTime.
    if (interstitalRetryCount > AdsFrequency.NumOfRetry) {
      interstitalRetryCount = 0;
      DelayRequest(static_cast<float>(AdsFrequency.WaitingTime), &AdMediation::LoadInterstitial);
    } else {
      DelayRequest(static_cast<float>(AdsFrequency.RetryTime), &AdMediation::LoadInterstitial);
    }
  };
  n.OnInterstitialDismissedEvent = [this](const std::string& unit) {
    Track("closed_interstitial", std::nullopt);
    Logger::Important("Interstitial closed at " + unit, INTERSTITIAL_TAG);
    // Lowering the flag is all that is needed here; WaitingInterstitial() sees it, runs the
    // caller's callback and schedules the next load.
    isShowingInterstitial = false;
  };
  n.OnInterstitialExpiredEvent = [this](const std::string& unit) {
    Logger::Error(unit + " is expired", INTERSTITIAL_TAG);
    isShowingInterstitial = false;
    // Must be cleared, or LoadInterstitial() would take the expired advert for a loaded one and
    // return without a request.
    isInterstitialReady = false;
    DelayRequest(static_cast<float>(AdsFrequency.Interstitial), &AdMediation::LoadInterstitial);
  };
  n.OnInterstitialShownEvent = [](const std::string&) { Logger::Important("Interstitial Ad Showed", INTERSTITIAL_TAG); };
  n.OnInterstitialClickedEvent = [this](const std::string& unit) { Track("clicked_interstitial", unit); };
  if (AdsFrequency.DelayLoadInt == 0)
    LoadInterstitial();
  else
    DelayRequest(static_cast<float>(AdsFrequency.DelayLoadInt), &AdMediation::LoadInterstitial);
}

void AdMediation::LoadInterstitial() {
  Logger::Important("Request interstitial", Logger::TAG);
  // One loaded interstitial is enough, so a delayed request that comes due while one is held ends
  // here.
  if (isInterstitialReady) return;
  StartRoundIfDue(intCount, lastIntCount, intReqTimer);
  AdNetwork::Current().RequestInterstitialAd(First(_interstitialAdUnits), "", "");
}

bool AdMediation::IsInterstitialReady() const { return isInterstitialReady && !isAdsTurnedOff && !isShowingInterstitial; }

bool AdMediation::ShowInterstitial(std::function<void()> callbackClosed) {
  if (!isShowingInterstitial && !isAdsTurnedOff) {
    bool sdkReady = AdNetwork::Current().IsInterstitialReady(_loadedInterstitialAdUnit);
    Logger::Important("Show Interstitial at " + _loadedInterstitialAdUnit + " with status: " + (sdkReady ? "True" : "False"),
                      INTERSTITIAL_TAG);
    // Both this object's flag and the network's own answer must agree; otherwise control falls
    // through to the immediate callback and false.
    if (isInterstitialReady && sdkReady) {
      isInterstitialReady = false;
      interstitalRetryCount = 0;
      InterstitialClosedCallback = std::move(callbackClosed);
      // Raised before the network call, so that a close reported from inside that call is not
      // overwritten afterwards.
      isShowingInterstitial = true;
      AdNetwork::Current().ShowInterstitialAd(_loadedInterstitialAdUnit);
      // The counter is shared with rewarded videos and only goes up, so a number is not reused and
      // a stale routine cannot mistake itself for the live one.
      waitingInterstitial = ++routineGeneration;
      StartRoutine(WaitingInterstitial(waitingInterstitial));
      return true;
    }
  }
  if (callbackClosed) callbackClosed();
  return false;
}

// Polls until the advert is over, releases the caller, then stays alive through the cap and the
// next request.
Platform::Routine AdMediation::WaitingInterstitial(int generation) {
  co_await Platform::Until([this, generation] { return !isShowingInterstitial || waitingInterstitial != generation; });
  if (waitingInterstitial != generation) co_return;  // restarted or released by a failure
  // The member is emptied before the call, so the callback cannot be run a second time through it.
  auto closed = std::exchange(InterstitialClosedCallback, nullptr);
  if (closed) closed();
  // The cap: the next interstitial is only requested this long after the last one closed.
  ++pendingRequests;
  // Awaited directly instead of started by DelayRequest(), so this generation stays live until the
  // request has gone out; that is why the pending count is raised by hand.
  co_await DelayedRequest(static_cast<float>(AdsFrequency.Interstitial), &AdMediation::LoadInterstitial);
  // A newer routine may have taken over during the wait, and its number must not be wiped.
  if (waitingInterstitial == generation) waitingInterstitial = 0;
}

// ---- rewarded video ----

void AdMediation::SetupRewardedVideo() {
  if (isRewardedVideoSetup) return;
  isRewardedVideoSetup = true;
  auto& n = AdNetwork::Current();
  n.OnRewardedVideoLoadedEvent = [this](const std::string& unit) {
    _loadedRVAdUnit = unit.empty() ? First(_rewardedVideoAdUnits) : unit;
    // Set before the callbacks run, so a listener that asks for readiness or shows the video
    // straight away finds it available.
    isRewardedVideoReady = true;
    Track("video_reward_availability", unit);
    Track("loaded_rewarded_video", SecondsSince(rvReqTimer), std::to_string(rvCount));
    // Copies: a callback may register or unregister others.
    auto callbacks = rewardedVideoLoadedCallback;
    for (auto& c : callbacks)
      if (c.call) c.call();
    if (RewardedVideoStatusChange) RewardedVideoStatusChange(true);
  };
  n.OnRewardedVideoFailedEvent = [this](const std::string& unit, const std::string& error) {
    Logger::Error(unit + " - " + error, RV_TAG);
    // Rewarded videos have no retry counter: each failed load waits the same RetryTimeRV.
    DelayRequest(static_cast<float>(AdsFrequency.RetryTimeRV), &AdMediation::LoadRewardedVideo);
  };
  n.OnRewardedVideoFailedToPlayEvent = [this](const std::string& unit, const std::string& error) {
    Logger::Error(unit + " - " + error, RV_TAG);
    // Both flags change together: the first ends the wait for the close, the second makes
    // WaitingRewardedVideo() skip the reward wait and report false.
    isRewardedVideoShowing = false;
    isRewardedFailedToDisplay = true;
  };
  n.OnRewardedVideoClosedEvent = [this](const std::string& unit) {
    Track("closed_rewarded_video", unit);
    isRewardedVideoShowing = false;
  };
  n.OnRewardedVideoReceivedRewardEvent = [this](const std::string&, const std::string&, float) {
    Track("video_reward_received", std::nullopt);
    // Only recorded here; the waiting routine passes it to the caller once the video has closed.
    isRewardedCallbackReturn = true;
  };
  n.OnRewardedVideoClickedEvent = [this](const std::string& unit) { Track("clicked_rewarded_video", unit); };
  if (AdsFrequency.DelayLoadRV == 0)
    LoadRewardedVideo();
  else
    DelayRequest(static_cast<float>(AdsFrequency.DelayLoadRV), &AdMediation::LoadRewardedVideo);
}

void AdMediation::LoadRewardedVideo() {
  StartRoundIfDue(rvCount, lastRVCount, rvReqTimer);
  AdNetwork::Current().RequestRewardedVideo(First(_rewardedVideoAdUnits), 99999, 99999);
}

void AdMediation::ShowRewardedVideo(std::function<void(bool)> rewardedCallback, std::function<void()> closedCallback) {
  // A call made while a video is showing is dropped and neither callback runs, which is why the
  // core's adapter tests for this first.
  if (isRewardedVideoShowing) return;
  if (isRewardedVideoReady) {
    if (LoadingEvent) LoadingEvent->Raise(true);
    isRewardedVideoReady = false;
    isRewardedVideoShowing = true;
    rewardedVideoCallback = std::move(rewardedCallback);
    rewardedVideoClosedCallback = std::move(closedCallback);
    // Drops a reward that came in after the previous wait had given up, so it cannot confirm this
    // video.
    isRewardedCallbackReturn = false;
    AdNetwork::Current().ShowRewardedVideo(First(_rewardedVideoAdUnits), "");
    waitingRewardedVideo = ++routineGeneration;
    StartRoutine(WaitingRewardedVideo(waitingRewardedVideo));
    return;
  }
  if (closedCallback) closedCallback();
}

// Runs the end of a video in a fixed order: closed callback, status change, reward wait, overlay
// off, outcome, next request. A reward 1.2 seconds after the close gives true; none within
// REWARD_WAIT, 3 seconds, gives false.
Platform::Routine AdMediation::WaitingRewardedVideo(int generation) {
  co_await Platform::Until([this, generation] { return !isRewardedVideoShowing || waitingRewardedVideo != generation; });
  if (waitingRewardedVideo != generation) co_return;
  auto closed = std::exchange(rewardedVideoClosedCallback, nullptr);
  if (closed) closed();
  if (RewardedVideoStatusChange) RewardedVideoStatusChange(false);
  // The reward may follow the close; real time, as the game is paused while the video shows.
  auto& time = GetGameObject()->GetEngine().GetTime();
  float waited = 0;
  while (!isRewardedCallbackReturn && !isRewardedFailedToDisplay) {
    if (waited >= REWARD_WAIT) {
      // A timeout is recorded as a failure, so the single test after the loop covers both cases.
      isRewardedFailedToDisplay = true;
      break;
    }
    co_await Platform::NextFrame();
    // Checked after each frame, since another routine may have taken over while this one was
    // suspended.
    if (waitingRewardedVideo != generation) co_return;
    waited += time.unscaledDeltaTime;
  }
  if (LoadingEvent) LoadingEvent->Raise(false);
  // Failure outweighs reward: if both flags are set, the caller gets false.
  bool rewarded = !isRewardedFailedToDisplay;
  auto callback = std::exchange(rewardedVideoCallback, nullptr);
  if (callback) callback(rewarded);
  // Cleared once the outcome is delivered; left up, it would make the next video report false
  // without waiting.
  isRewardedFailedToDisplay = false;
  waitingRewardedVideo = 0;
  LoadRewardedVideo();
}

void AdMediation::RegisterRewardedLoadedCallback(const void* owner, std::function<void()> callback) {
  for (auto& c : rewardedVideoLoadedCallback)
    if (c.owner == owner) return;
  rewardedVideoLoadedCallback.push_back({owner, std::move(callback)});
}

void AdMediation::UnRegisterRewardedLoadedCallback(const void* owner) {
  // An owner that was never registered is simply not found, and nothing changes.
  std::erase_if(rewardedVideoLoadedCallback, [owner](const LoadedCallback& c) { return c.owner == owner; });
}

// ---- impressions ----

void AdMediation::SubscribeImpressions() {
  AdNetwork::Current().OnImpressionTrackedEvent = [this](const std::string& unit, const Platform::Vendors::ImpressionData& data) {
    OnImpression(unit, data);
  };
}

// Does two separate jobs: it reports and advances the round of the matching format, then posts
// revenue data if the network supplied some.
void AdMediation::OnImpression(const std::string& unit, const Platform::Vendors::ImpressionData& data) {
  // First() gives an empty string for an unconfigured format, which an empty unit would otherwise
  // match.
  if (!unit.empty()) {
    if (unit == First(_bannerAdUnits)) {
      Track("impression_banner", SecondsSince(banReqTimer), std::to_string(banCount));
      // Raised after tracking, so an advert's load and impression carry the same number: the first
      // banner reports 0 for both, and the next LoadBanner() sees 1 and opens a new round.
      ++banCount;
    } else if (unit == First(_interstitialAdUnits)) {
      Track("impression_interstitial", SecondsSince(intReqTimer), std::to_string(intCount));
      ++intCount;
    } else if (unit == First(_rewardedVideoAdUnits)) {
      Track("impression_rewarded_video", SecondsSince(rvReqTimer), std::to_string(rvCount));
      ++rvCount;
    }
  }
  // The round has already moved on at this point; only the revenue post is skipped.
  if (data.Empty()) return;
  auto& device = Corvane::SDK::DeviceInfo::Instance();
  ::TrackingImpressionEvent e;
  e.adUnitId = unit;
  e.adUnitName = data.adUnitName.value_or("");
  e.adUnit = data.adUnitFormat.value_or("");
  e.currency = data.currency.value_or("");
  e.revenue = data.publisherRevenue.value_or(0);
  e.adNetwork = data.networkName.value_or("");
  e.placement = data.networkPlacementId.value_or("");
  // A missing priority goes out as -1, which keeps it apart from a real 0; missing revenue is sent
  // as 0.
  e.adgroupPriority = data.adGroupPriority.value_or(-1);
  std::string country = data.country.value_or("");
  // Country codes are posted in lower case, "US" as "us".
  for (char& c : country) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  e.country = country;
  e.precision = data.precision.value_or("");
  e.impressions = 1;
  e.date = "";
  e.timestamp = static_cast<double>(Utils::GetTimeStamp());
  e.advertisingId = device.AdvertisingID();
  e.advertisingIdType = "";
  e.userId = device.CVUID();
  e.mediation = MediationName();
  e.platform = "android";
  e.bundleId = Corvane::SDK::BuildSettings::Current().bundleId;
  Corvane::SDK::TrackingManager::Instance()->SendImpressionData(e);
}

AdMediation* CreateAdMediation() {
  auto& engine = Platform::Engine::Current();
  if (!AdMediation::Instance()) {
    auto tpl = engine.GetResources().LoadTemplate("Prefabs/Services/AdMediation");
    if (!tpl) throw std::runtime_error("no template Prefabs/Services/AdMediation");
    engine.Instantiate(*tpl);
  }
  // Asked again after instantiating: a null now means the template created no such component.
  AdMediation* ads = AdMediation::Instance();
  if (!ads) throw std::runtime_error("Prefabs/Services/AdMediation holds no AdMediation");
  return ads;
}

AdMediation* StartAdvertising(const AdsFrequencyDef& timings) {
  AdMediation* ads = CreateAdMediation();
  // Timings go in before Initialize(), which reads the first-load delays. On an instance already
  // initialised they just replace the old ones for later waits.
  ads->SetAdsFrequency(&timings);
  if (!ads->IsInitialized()) ads->Initialize();
  // Usually runs before a banner has loaded; it then records the wish that the load handler acts
  // on.
  ads->ShowBanner();
  return ads;
}

void RegisterAdComponents() {
  auto& types = Platform::TypeRegistry::Global();
  // The four types are registered together, so finding the first stands for all of them.
  if (types.Find("AdMediation")) return;
  types.Register<AdMediation>("AdMediation");
  types.Register<NativeAdPanel>("NativeAdPanel");
  types.Register<NativeAdClickHandler>("NativeAdClickHandler");
  types.Register<AdLoadingOverlay>("AdLoadingOverlay");
}

}  // namespace Monetisation
