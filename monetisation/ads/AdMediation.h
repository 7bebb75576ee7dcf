#pragma once
// The game's single entry point to advertising: one banner, one interstitial and one rewarded
// video over the ad mediation SDK. It decides when each unit is requested (first-request delays,
// retries with back-off), caps interstitials by load timing (the next one is requested only
// AdsFrequency.Interstitial seconds after the previous one closed), keeps the banner shown or
// hidden as the game asks and across app pauses, confirms rewards, tracks loads, clicks, closes
// and impressions, and posts ad-revenue impressions to the publisher's server.
//
// Waits run on real time: the game is paused (time scale 0) on the screens that show adverts,
// and a wait on game time would then never end. The core reaches it as Services::IAdMediation.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/services/Services.h"
#include "events/Events.h"
#include "platform/vendors/AdNetwork.h"
#include "sdk/config/GameConfig.h"
#include "sdk/foundation/Singletons.h"

namespace Monetisation {

class AdMediation : public Corvane::Utilities::SingletonPersistent<AdMediation> {
 public:
  static constexpr int DELAY_AFTER_INTERRUPT_TIMER = 3;  // seconds added when the app was paused in a delay
  static constexpr float REWARD_WAIT = 3;                // seconds after a close the reward may still come
  static constexpr const char* TAG = "[AdMediation]";
  static constexpr const char* BANNER_TAG = "[AdMediation.Banner]";
  static constexpr const char* INTERSTITIAL_TAG = "[AdMediation.Interstitial]";
  static constexpr const char* RV_TAG = "[AdMediation.RewardedVideo]";

  // Ad unit ids of the build (only the first of each is requested or shown).
  std::vector<std::string> androidBannerAdUnit, androidInterstitialAdUnit, androidRVAdUnit;
  std::vector<std::string> iOSBannerAdUnit, iOSInterstitialAdUnit, iOSRVAdUnit;  // never read by this build
  std::shared_ptr<Events::BoolEvent> LoadingEvent;  // true while a rewarded video's outcome is awaited
  AdsFrequencyDef AdsFrequency;
  bool isAdsTurnedOff = false;
  bool isShowVideoRewarded = false;  // never set

  AdMediation();
  ~AdMediation() override;
  static void Describe(Platform::Fields<AdMediation>& f);

  bool IsInitialized() const { return _isInitialized; }
  void Initialize();
  void SetUserID(const std::string&) {}
  // Takes the configuration's timings; zero retry settings get their working defaults.
  void SetAdsFrequency(const AdsFrequencyDef* def);
  void TurnOffAds();
  void TurnOnAds();
  // The SDK's adapters and units and what is loaded, a few lines for the debug console.
  std::string AdapterSummary() const;
  void ShowBanner();
  void HideBanner();
  bool IsInterstitialReady() const;
  bool IsAdsOnScreen() const { return isShowingInterstitial || isShowVideoRewarded; }
  // Shows a loaded interstitial; callbackClosed runs exactly once: when it is over, or at once
  // (and false is returned) when none is shown.
  bool ShowInterstitial(std::function<void()> callbackClosed = {});
  bool IsRewardedVideoReady() const { return isRewardedVideoReady; }
  // rewardedCallback gets whether the reward was confirmed; closedCallback runs when the video
  // closed, or at once when none was ready (then rewardedCallback is not called).
  void ShowRewardedVideo(std::function<void(bool)> rewardedCallback = {}, std::function<void()> closedCallback = {});
  // Callbacks run in registration order whenever a rewarded video becomes available; one per owner.
  void RegisterRewardedLoadedCallback(const void* owner, std::function<void()> callback);
  void UnRegisterRewardedLoadedCallback(const void* owner);
  std::function<void(bool)> RewardedVideoStatusChange;

  void LoadBanner();
  void LoadInterstitial();
  void LoadRewardedVideo();

  void OnApplicationPause(bool paused) override;
  void OnDestroy() override;

  // State readable by tests and the debug output.
  bool IsBannerLoaded() const { return isBannerLoaded; }
  bool ShouldShowBanner() const { return shouldShowBanner; }
  bool IsShowingInterstitial() const { return isShowingInterstitial; }
  bool IsRewardedVideoShowing() const { return isRewardedVideoShowing; }
  int BannerRetryCount() const { return bannerRetryCount; }
  int InterstitialRetryCount() const { return interstitalRetryCount; }
  int BanCount() const { return banCount; }
  int IntCount() const { return intCount; }
  int RVCount() const { return rvCount; }
  // Delayed requests waiting for their time, all units.
  int PendingRequests() const { return pendingRequests; }

 protected:
  void OnInstanceCreated() override;

 private:
  using Load = void (AdMediation::*)();
  void SetupBanner();
  void SetupInterstitial();
  void SetupRewardedVideo();
  void SubscribeImpressions();
  void DelayRequest(float seconds, Load load);
  Platform::Routine DelayedRequest(float seconds, Load load);
  Platform::Routine WaitingInterstitial(int generation);
  Platform::Routine WaitingRewardedVideo(int generation);
  void StartRoundIfDue(int count, int& lastCount, int64_t& timer);
  void Track(const std::string& name, std::optional<std::string> value, std::optional<std::string> level = std::nullopt);
  std::string SecondsSince(int64_t timer) const;
  void OnImpression(const std::string& unit, const Platform::Vendors::ImpressionData& data);
  static const std::string& First(const std::vector<std::string>& ids);

  std::vector<std::string> _bannerAdUnits, _interstitialAdUnits, _rewardedVideoAdUnits;
  std::string _loadedBannerAdUnit, _loadedInterstitialAdUnit, _loadedRVAdUnit;
  bool _isInitialized = false;
  int64_t banReqTimer = 0, intReqTimer = 0, rvReqTimer = 0;  // wall-clock seconds
  int banCount = 0, intCount = 0, rvCount = 0;
  int lastBanCount = -1, lastIntCount = -1, lastRVCount = -1;
  bool isAppPaused = false;
  bool shouldShowBanner = false;
  bool isBannerLoaded = false, isBannerSetup = false;
  int bannerRetryCount = 0;
  std::function<void()> InterstitialClosedCallback;
  bool isInterstitialSetup = false, isInterstitialReady = false, isShowingInterstitial = false;
  int interstitalRetryCount = 0;
  int waitingInterstitial = 0;  // generation of the live waiting routine; 0 = none
  bool isRewardedVideoSetup = false;
  struct LoadedCallback {
    const void* owner;
    std::function<void()> call;
  };
  std::vector<LoadedCallback> rewardedVideoLoadedCallback;
  bool isRewardedVideoReady = false, isRewardedVideoShowing = false, isRewardedCallbackReturn = false,
       isRewardedFailedToDisplay = false;
  std::function<void(bool)> rewardedVideoCallback;
  std::function<void()> rewardedVideoClosedCallback;
  int waitingRewardedVideo = 0;
  int routineGeneration = 0;
  int pendingRequests = 0;

  // What the game core sees (Services::IAdMediation).
  class Service;
  std::unique_ptr<Service> service;
};

// The SDK's name as impression posts carry it (lower case).
std::string MediationName();

// The running engine's ad mediation from the template "Prefabs/Services/AdMediation" (made when
// there is none), not yet initialised: the boot hands it the configuration and initialises it.
// Throws std::runtime_error when the template is missing or holds none.
AdMediation* CreateAdMediation();

// The running engine's ad mediation from the template "Prefabs/Services/AdMediation" (made when
// there is none), initialised with the timings given and asked to show the banner.
AdMediation* StartAdvertising(const AdsFrequencyDef& timings = {});

// Registers the component types of the advert services (idempotent).
void RegisterAdComponents();

}  // namespace Monetisation
