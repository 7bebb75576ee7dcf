/*
 * Simulates an ad network on the engine's real-time clock. Requests take their answer at once but
 * deliver it later through a queue that the frame pump empties; show, click and impression
 * notifications are mostly raised inside the call itself. One interstitial or video at a time
 * occupies the showing slot, and the pump ends it when its time is up. The placeholder objects on
 * screen are then matched to that state. Scripted answers and outcomes are used up before the
 * settings apply.
 */
#include "platform/vendors/AdNetwork.h"

#include <algorithm>
#include <cmath>

#include "platform/vendors/AdPlaceholder.h"

namespace Platform::Vendors {

// Tests presence, not value: a revenue of 0 still counts as set. A field added to the struct must
// be added here too.
bool ImpressionData::Empty() const {
  return !publisherRevenue && !adGroupPriority && !country && !adUnitName && !adUnitFormat && !currency &&
         !networkName && !networkPlacementId && !precision;
}

AdNetworkSettings::AdNetworkSettings() {
  impression.publisherRevenue = 0.0125;
  impression.adGroupPriority = 1;
  impression.country = "US";
  impression.currency = "USD";
  impression.networkName = "mock_network";
  impression.networkPlacementId = "mock_placement";
  impression.precision = "estimated";
}

AdNetwork::AdNetwork() = default;

// Callers should come through here: without the pump, queued answers would not run and timed
// adverts would not end. The flag keeps later calls from installing a second pump.
AdNetwork& AdNetwork::Current() {
  Engine& engine = Engine::Current();
  AdNetwork& n = engine.Singleton<AdNetwork>();
  if (!n.pumpInstalled) {
    n.pumpInstalled = true;
    engine.AddFramePump([&n] { n.Pump(); });
  }
  return n;
}

// Unscaled, so adverts keep running while game time is slowed or paused.
double AdNetwork::Now() const { return Engine::Current().GetTime().unscaledTime; }

// Even with a delay of 0 the callback does not run inside this call; it waits for the pump.
void AdNetwork::After(double seconds, std::function<void()> run) { scheduled.push_back({Now() + seconds, std::move(run)}); }

void AdNetwork::Pump() {
  double now = Now();
  // Runs what is due in time order; a notification may schedule more.
  for (;;) {
    // The first of equal minimums is returned, so callbacks due at the same time run in the order
    // they were scheduled.
    auto due = std::min_element(scheduled.begin(), scheduled.end(), [](auto& a, auto& b) { return a.at < b.at; });
    if (due == scheduled.end() || due->at > now) break;
    // Moved out and erased before the call, because the callback may add to the vector and
    // invalidate the iterator.
    auto run = std::move(due->run);
    scheduled.erase(due);
    run();
  }
  // Comes after the queue, so a reward scheduled by this ending waits for a later pump even with a
  // delay of 0. A negative endsAt means there is no timer.
  if (showing && showing->endsAt >= 0 && now >= showing->endsAt) EndShowing(false);
  UpdatePlaceholders();
}

// Appends, so answers from several calls are used in the order they were given.
void AdNetwork::ScriptLoads(AdKind kind, std::vector<bool> answers) {
  auto& q = kind == AdKind::BANNER ? scriptedBanner : kind == AdKind::INTERSTITIAL ? scriptedInterstitial : scriptedVideo;
  q.insert(q.end(), answers.begin(), answers.end());
}

bool AdNetwork::NextLoadAnswer(AdKind kind) {
  auto& q = kind == AdKind::BANNER ? scriptedBanner : kind == AdKind::INTERSTITIAL ? scriptedInterstitial : scriptedVideo;
  if (q.empty()) return settings.loadsSucceed;
  bool ok = q.front();
  q.pop_front();
  return ok;
}

void AdNetwork::LoadPluginsForAdUnits(const std::vector<std::string>& banners, const std::vector<std::string>& interstitials,
                                      const std::vector<std::string>& rewardedVideos) {
  for (auto* list : {&banners, &interstitials, &rewardedVideos})
    preparedUnits.insert(preparedUnits.end(), list->begin(), list->end());
}

void AdNetwork::RequestBanner(const std::string& adUnitId, float, float) {
  requests.push_back({AdKind::BANNER, adUnitId, Now()});
  // The answer is fixed when the request is made, so scripted answers go to requests in request
  // order, whatever their delays.
  bool ok = NextLoadAnswer(AdKind::BANNER);
  After(settings.loadDelay, [this, adUnitId, ok] {
    if (!ok) {
      if (OnAdFailedEvent) OnAdFailedEvent(adUnitId, "NETWORK_NO_FILL");
      return;
    }
    // State is set before the notification, so a handler can show the banner straight away.
    bannerUnit = adUnitId;
    bannerLoaded = true;
    if (OnAdLoadedEvent) OnAdLoadedEvent(adUnitId, settings.bannerHeight);
  });
}

void AdNetwork::ShowBanner(const std::string& adUnitId, bool shouldShow) {
  // Once a banner has loaded, calls for other units are ignored. Before that any unit is accepted
  // and the wish to show is remembered.
  if (adUnitId != bannerUnit && !bannerUnit.empty()) return;
  bool wasVisible = BannerVisible();
  bannerShown = shouldShow;
  // A banner counts an impression each time it comes on screen.
  if (!wasVisible && BannerVisible()) ReportImpression(bannerUnit, settings.impression);
}

void AdNetwork::RequestInterstitialAd(const std::string& adUnitId, const std::string&, const std::string&) {
  requests.push_back({AdKind::INTERSTITIAL, adUnitId, Now()});
  bool ok = NextLoadAnswer(AdKind::INTERSTITIAL);
  After(settings.loadDelay, [this, adUnitId, ok] {
    if (!ok) {
      if (OnInterstitialFailedEvent) OnInterstitialFailedEvent(adUnitId, "NETWORK_NO_FILL");
      return;
    }
    // A unit is listed once even if it loads twice; the loaded notification is sent both times.
    if (std::find(readyInterstitials.begin(), readyInterstitials.end(), adUnitId) == readyInterstitials.end())
      readyInterstitials.push_back(adUnitId);
    if (OnInterstitialLoadedEvent) OnInterstitialLoadedEvent(adUnitId);
  });
}

bool AdNetwork::IsInterstitialReady(const std::string& adUnitId) const {
  return std::find(readyInterstitials.begin(), readyInterstitials.end(), adUnitId) != readyInterstitials.end();
}

void AdNetwork::ShowInterstitialAd(const std::string& adUnitId) {
  if (showing || !IsInterstitialReady(adUnitId)) {
    if (OnInterstitialFailedEvent) OnInterstitialFailedEvent(adUnitId, "NO_AD_READY");
    return;
  }
  // Showing uses up the loaded advert; the unit must load again before its next show.
  std::erase(readyInterstitials, adUnitId);
  // An end time of -1 keeps it open until closed. The outcome is a filler here, since EndShowing
  // does not read it for interstitials.
  showing = Showing{AdKind::INTERSTITIAL, adUnitId, settings.showSeconds > 0 ? Now() + settings.showSeconds : -1.0,
                    VideoOutcome::REWARD};
  ++shownCount;
  if (OnInterstitialShownEvent) OnInterstitialShownEvent(adUnitId);
  ReportImpression(adUnitId, settings.impression);
}

void AdNetwork::ExpireInterstitial(const std::string& adUnitId) {
  if (!IsInterstitialReady(adUnitId)) return;
  std::erase(readyInterstitials, adUnitId);
  if (OnInterstitialExpiredEvent) OnInterstitialExpiredEvent(adUnitId);
}

void AdNetwork::RequestRewardedVideo(const std::string& adUnitId, double, double) {
  requests.push_back({AdKind::REWARDED_VIDEO, adUnitId, Now()});
  bool ok = NextLoadAnswer(AdKind::REWARDED_VIDEO);
  After(settings.loadDelay, [this, adUnitId, ok] {
    if (!ok) {
      if (OnRewardedVideoFailedEvent) OnRewardedVideoFailedEvent(adUnitId, "NETWORK_NO_FILL");
      return;
    }
    if (OnRewardedVideoLoadedEvent) OnRewardedVideoLoadedEvent(adUnitId);
  });
}

void AdNetwork::ShowRewardedVideo(const std::string& adUnitId, const std::string&) {
  if (showing) return;
  VideoOutcome outcome = settings.videoOutcome;
  // Read after the check above, so a show ignored because another advert is open does not use up a
  // scripted outcome.
  if (!scriptedOutcomes.empty()) {
    outcome = scriptedOutcomes.front();
    scriptedOutcomes.pop_front();
  }
  if (outcome == VideoOutcome::FAIL_TO_PLAY) {
    // Queued so that the error arrives from the pump and not inside the caller's own call. Nothing
    // is marked as showing and no impression is reported.
    After(0, [this, adUnitId] {
      if (OnRewardedVideoFailedToPlayEvent) OnRewardedVideoFailedToPlayEvent(adUnitId, "VIDEO_PLAYBACK_ERROR");
    });
    return;
  }
  showing = Showing{AdKind::REWARDED_VIDEO, adUnitId, settings.showSeconds > 0 ? Now() + settings.showSeconds : -1.0, outcome};
  ++shownCount;
  ReportImpression(adUnitId, settings.impression);
}

void AdNetwork::EndShowing(bool early) {
  if (!showing) return;
  // Copied and cleared before any notification, so a handler already sees the slot free and may
  // show the next advert.
  Showing s = *showing;
  showing.reset();
  if (s.kind == AdKind::INTERSTITIAL) {
    if (OnInterstitialDismissedEvent) OnInterstitialDismissedEvent(s.unit);
    return;
  }
  // A CLOSE_EARLY outcome withholds the reward even when the video runs its full time.
  bool rewarded = s.outcome == VideoOutcome::REWARD && !early;
  auto reward = [this, unit = s.unit] {
    if (OnRewardedVideoReceivedRewardEvent) OnRewardedVideoReceivedRewardEvent(unit, "coins", 1);
  };
  // The sign of rewardDelay sets the order: -1 sends the reward and then the close, 0.5 sends the
  // close and then the reward half a second later.
  if (rewarded && settings.rewardDelay < 0) reward();
  if (OnRewardedVideoClosedEvent) OnRewardedVideoClosedEvent(s.unit);
  if (rewarded && settings.rewardDelay >= 0) After(settings.rewardDelay, reward);
}

void AdNetwork::CloseShowing() {
  if (!showing) return;
  // Closing a 5-second video after 3 seconds is early and loses the reward. Without a timer no
  // close is early, so the outcome alone decides.
  bool early = showing->endsAt >= 0 && Now() < showing->endsAt;
  EndShowing(early);
  UpdatePlaceholders();
}

void AdNetwork::ClickShowing() {
  if (showing) {
    auto& cb = showing->kind == AdKind::INTERSTITIAL ? OnInterstitialClickedEvent : OnRewardedVideoClickedEvent;
    if (cb) cb(showing->unit);
  } else if (BannerVisible() && OnAdClickedEvent) {
    OnAdClickedEvent(bannerUnit);
  }
}

void AdNetwork::ReportImpression(const std::string& adUnitId, const ImpressionData& data) {
  if (OnImpressionTrackedEvent) OnImpressionTrackedEvent(adUnitId, data);
}

std::optional<AdKind> AdNetwork::ShowingKind() const {
  if (!showing) return std::nullopt;
  return showing->kind;
}

// Also 0 for an advert that stays until closed, so 0 alone does not mean it has ended.
float AdNetwork::ShowingSecondsLeft() const {
  if (!showing || showing->endsAt < 0) return 0;
  return static_cast<float>(std::max(0.0, showing->endsAt - Now()));
}

// Compares the wanted state with the existing objects and creates or destroys only on a
// difference, so it can run every frame.
void AdNetwork::UpdatePlaceholders() {
  if (!settings.placeholders) return;
  Engine& engine = Engine::Current();
  if (showing && !placeholder) {
    placeholder = CreateAdPlaceholder(engine, showing->kind == AdKind::INTERSTITIAL ? "Interstitial" : "Rewarded video",
                                      [this] { CloseShowing(); }, [this] { ClickShowing(); });
  }
  if (!showing && placeholder) {
    engine.Destroy(placeholder.Get());
    placeholder = {};
  }
  // Rounded up, so 4.2 seconds left reads 5 and a timed advert reaches 0 only at its end.
  if (placeholder) SetPlaceholderCountdown(placeholder.Get(), static_cast<int>(std::ceil(ShowingSecondsLeft())));
  if (BannerVisible() && !bannerStrip) bannerStrip = CreateBannerStrip(engine, settings.bannerHeight, [this] { ClickShowing(); });
  if (!BannerVisible() && bannerStrip) {
    engine.Destroy(bannerStrip.Get());
    bannerStrip = {};
  }
}

}  // namespace Platform::Vendors
