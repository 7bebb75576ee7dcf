#pragma once
// The ad mediation SDK on the desktop: a local ad network. Requests for banners, interstitials
// and rewarded videos load or fail after a delay of real seconds; a shown interstitial or video
// covers the screen with a placeholder (countdown and close button) and then closes, rewards,
// fails to play or is closed early, as the settings or a test script say. Every shown advert
// sends an impression report (settings can leave its fields out). Notifications are delivered
// on the main thread, in the frame pump, as the SDK's manager object delivers them on a phone.
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"

namespace Platform::Vendors {

// An impression-level revenue report; any field may be missing.
struct ImpressionData {
  std::optional<double> publisherRevenue;
  std::optional<int> adGroupPriority;
  std::optional<std::string> country, adUnitName, adUnitFormat, currency, networkName, networkPlacementId, precision;
  // True when no field is set.
  bool Empty() const;
};

enum class AdKind { BANNER, INTERSTITIAL, REWARDED_VIDEO };

// How a shown rewarded video ends.
enum class VideoOutcome {
  REWARD,        // watched to the end: closed, then the reward after rewardDelay seconds
  CLOSE_EARLY,   // closed before the end: no reward
  FAIL_TO_PLAY,  // a playback error instead of the video
};

struct AdNetworkSettings {
  float loadDelay = 1.5f;      // real seconds from a request to its answer
  bool loadsSucceed = true;    // when no scripted answer is queued
  float showSeconds = 5;       // real seconds an interstitial or video stays on screen (0: until closed)
  VideoOutcome videoOutcome = VideoOutcome::REWARD;
  float rewardDelay = 0.5f;    // real seconds after the close that the reward arrives (negative: before)
  float bannerHeight = 50;     // pixels reported with a loaded banner
  bool placeholders = true;    // draw the full-screen placeholder and the banner strip
  ImpressionData impression;   // what every impression report carries
  AdNetworkSettings();         // a complete report by default
};

class AdNetwork {
 public:
  static constexpr const char* NAME = "MockMediation";  // the SDK's name as impression posts carry it

  // The running engine's network (its frame pump is installed on first use).
  static AdNetwork& Current();

  // ---- operations the wrapper calls ----
  void LoadPluginsForAdUnits(const std::vector<std::string>& banners, const std::vector<std::string>& interstitials,
                             const std::vector<std::string>& rewardedVideos);
  // Bottom centre, at most maxWidth x maxHeight pixels.
  void RequestBanner(const std::string& adUnitId, float maxWidth, float maxHeight);
  void ShowBanner(const std::string& adUnitId, bool shouldShow);
  void RequestInterstitialAd(const std::string& adUnitId, const std::string& keywords, const std::string& userData);
  bool IsInterstitialReady(const std::string& adUnitId) const;
  void ShowInterstitialAd(const std::string& adUnitId);
  // Latitude and longitude 99999 mean an unknown location.
  void RequestRewardedVideo(const std::string& adUnitId, double latitude, double longitude);
  void ShowRewardedVideo(const std::string& adUnitId, const std::string& customData);

  // ---- notifications (the wrapper subscribes; each carries the unit id) ----
  std::function<void(const std::string&, float height)> OnAdLoadedEvent;  // banner
  std::function<void(const std::string&, const std::string&)> OnAdFailedEvent;
  std::function<void(const std::string&)> OnAdClickedEvent;
  std::function<void(const std::string&)> OnInterstitialLoadedEvent;
  std::function<void(const std::string&, const std::string&)> OnInterstitialFailedEvent;
  std::function<void(const std::string&)> OnInterstitialDismissedEvent, OnInterstitialExpiredEvent,
      OnInterstitialShownEvent, OnInterstitialClickedEvent;
  std::function<void(const std::string&)> OnRewardedVideoLoadedEvent;
  std::function<void(const std::string&, const std::string&)> OnRewardedVideoFailedEvent, OnRewardedVideoFailedToPlayEvent;
  std::function<void(const std::string&)> OnRewardedVideoClosedEvent, OnRewardedVideoClickedEvent;
  std::function<void(const std::string&, const std::string& label, float amount)> OnRewardedVideoReceivedRewardEvent;
  std::function<void(const std::string&, const ImpressionData&)> OnImpressionTrackedEvent;

  // ---- the simulation's controls (settings, tests, the placeholder's buttons) ----
  AdNetworkSettings settings;
  // Answers for the next requests of a kind, in order (true loads, false fails); when empty the
  // settings decide.
  void ScriptLoads(AdKind kind, std::vector<bool> answers);
  void ScriptVideoOutcome(VideoOutcome outcome) { scriptedOutcomes.push_back(outcome); }
  // Ends the shown interstitial or video now (the placeholder's close button): a video closed
  // before its time is a CLOSE_EARLY unless it was scripted otherwise.
  void CloseShowing();
  // A tap on the shown advert (or on the banner when nothing is shown).
  void ClickShowing();
  // The loaded interstitial of the unit expires now.
  void ExpireInterstitial(const std::string& adUnitId);
  // Sends an impression report for a unit (a test's own, or one with missing fields).
  void ReportImpression(const std::string& adUnitId, const ImpressionData& data);

  // ---- what happened (tests, the debug output) ----
  struct Request {
    AdKind kind;
    std::string adUnitId;
    double realTime;  // engine real seconds when it was made
  };
  std::vector<Request> requests;
  std::vector<std::string> preparedUnits;
  bool BannerVisible() const { return bannerShown && bannerLoaded; }
  bool IsShowing() const { return showing.has_value(); }
  std::optional<AdKind> ShowingKind() const;
  float ShowingSecondsLeft() const;
  int shownCount = 0;

  AdNetwork();

 private:
  struct Showing {
    AdKind kind;
    std::string unit;
    double endsAt;  // real time; <0: until closed
    VideoOutcome outcome;
  };
  struct Scheduled {
    double at;
    std::function<void()> run;
  };
  void Pump();
  void After(double seconds, std::function<void()> run);
  bool NextLoadAnswer(AdKind kind);
  void EndShowing(bool early);
  double Now() const;
  void UpdatePlaceholders();

  bool pumpInstalled = false;
  std::vector<Scheduled> scheduled;
  std::deque<bool> scriptedBanner, scriptedInterstitial, scriptedVideo;
  std::deque<VideoOutcome> scriptedOutcomes;
  std::vector<std::string> readyInterstitials;
  std::string bannerUnit;
  bool bannerLoaded = false, bannerShown = false;
  std::optional<Showing> showing;
  Handle<GameObject> placeholder, bannerStrip;
};

}  // namespace Platform::Vendors
