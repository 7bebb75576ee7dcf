/*
 * Runs the payout on the result screen as a state machine. Begin enters START; a button leads to
 * ADD_CASH, directly or through VIEW_VIDEO, where the reward is handed to the host and then shown
 * flying over in packs. Update lands the packs one by one until none is left, FINISH offers the
 * way out, and Skip moves to NEXT, which closes the view. Display, balance and ads go through the
 * host.
 */
#include "ui/result/ResultPhase.h"

#include <algorithm>
#include <cstdint>

namespace Result {

std::string ValidateFloatingSettings(const FloatingSettings& s) {
  // Written as a negated comparison so that NaN is rejected too.
  if (!(s.floatingTime > 0)) return "floatingTime must be above 0 (a flight divides by it)";
  if (s.maxFloatingPackCount <= 0) return "maxFloatingPackCount must be above 0 (the cash is split by it)";
  if (s.floatingDefaultBaseValue <= 0) return "floatingDefaultBaseValue must be above 0 (packs of 0 never finish)";
  if (!(s.skipAppearTime >= 0)) return "skipAppearTime must not be negative";
  return "";
}

// With at most 20 packs and a default of 10, a reward of 150 keeps packs of 10, while 1001 needs
// packs of 51: 19 full ones and a last one of 32. Without a positive maximum the reward fits in
// one pack.
int PackValue(int cashEarned, int maxCount, int defaultValue) {
  if (maxCount <= 0) return std::max(defaultValue, cashEarned);
  // 64-bit product: a large reward times the pack count must not overflow into a wrong split.
  if (static_cast<int64_t>(maxCount) * defaultValue < cashEarned)
    return static_cast<int>((static_cast<int64_t>(cashEarned) + maxCount - 1) / maxCount);  // rounded up, in 64 bits
  return defaultValue;
}

ResultPhase::ResultPhase(ResultHost& h, Location& l, FloatingSettings s) : host(h), location(l), settings(s) {}

void ResultPhase::UpdateButtons(bool interactable) {
  ResultHost::Buttons b;
  b.doubleCash = hasDoubleCashButton;
  b.doubleCashInteractable = isRewardedVideoReady;
  b.getCash = hasGetCashButton;
  b.skip = hasSkipButton;
  b.interactable = interactable;
  host.ShowButtons(b);
}

namespace {
// The level's cash times the video multiplier (both from the configuration), in 64 bits and held
// to what the save file's signed 32-bit count takes, so a large setting cannot wrap to a debt.
int MultipliedCash(int cash, int multiplier) {
  return static_cast<int>(std::clamp<int64_t>(static_cast<int64_t>(cash) * multiplier, 0, INT32_MAX));
}
}  // namespace

void ResultPhase::Begin(int levelCash, int multiplier, bool videoReady) {
  hasSkipButton = false;
  skipAppearTimer = 0;
  cashEarned = levelCash;
  cashMultiplier = multiplier;
  // The balance before the reward, from which the counter climbs as packs land.
  cashAmount = host.RealCash();
  isRewardedVideoReady = videoReady;
  host.ShowCashText(true);
  if (videoReady) {
    hasDoubleCashButton = true;
    hasGetCashButton = false;
  } else {
    hasDoubleCashButton = false;
    hasGetCashButton = true;
    hasSkipButton = true;
    skipAppearTimer = settings.skipAppearTime;
  }
  UpdateButtons();
  host.SetCashBase(cashEarned);
  host.SetCashBonus(MultipliedCash(cashEarned, cashMultiplier), "x" + std::to_string(cashMultiplier));
  host.SetCounter(CounterValue());
  state = State::START;
  hasShownRV = false;
}

// A video that loads late replaces the plain button with the doubling one, but only before a
// choice is made; afterwards just the readiness flag changes.
void ResultPhase::OnRewardedVideoLoaded() {
  isRewardedVideoReady = host.CheckRewardedVideo();
  if (location != Location::RESULT || state != State::START) return;
  if (!hasDoubleCashButton && isRewardedVideoReady) {
    hasDoubleCashButton = true;
    hasGetCashButton = false;
  }
  UpdateButtons();
}

int ResultPhase::CounterValue() const {
  // The host has been given the whole reward when the flight starts, so the running count is shown
  // until it ends.
  return location == Location::RESULT && state == State::ADD_CASH ? cashAmount : host.RealCash();
}

void ResultPhase::SetState(State newState) {
  if (newState == state) return;
  if (state == State::ADD_CASH) {
    host.ShowFlyingIcon(false);
    host.ShowCashText(false);
  }
  // Assigned before the entry actions because BeginFloating can call SetState again, as it does
  // for an empty reward.
  state = newState;
  switch (newState) {
    case State::NEXT:
      host.CloseView();
      break;
    case State::FINISH:
      End();
      // Skip reads this: NEXT, after a rewarded video, goes on without an interstitial.
      if (location == Location::RESULT) location = hasShownRV ? Location::NEXT : Location::NEXT_ADS;
      break;
    case State::ADD_CASH:
      UpdateButtons(false);
      // Must come before the flight, which counts cashEarned down to 0.
      host.AddCash(cashEarned);
      host.SetCounter(CounterValue());
      host.ShowFlyingIcon(true);
      floatingBaseValue = PackValue(cashEarned, settings.maxFloatingPackCount, settings.floatingDefaultBaseValue);
      BeginFloating();
      break;
    case State::START:
    case State::VIEW_VIDEO:
      break;
  }
}

void ResultPhase::BeginFloating() {
  if (cashEarned <= 0) {
    SetState(State::FINISH);
    return;
  }
  host.PlayGroup("ITEM");
  isFloating = true;
  floatingTimer = 0;
  floatingAngle = host.RandomAngle();
  // The last pack takes the rest: 25 in packs of 10 flies as 10, 10 and 5.
  floatingCurValue = std::min(cashEarned, floatingBaseValue);
  host.PlaceFlyingIcon(0, floatingAngle);
}

void ResultPhase::Update(float dt) {
  // Finishing moves the location away from RESULT, so forceSkip is what lets an update still reach
  // the FINISH case.
  if (location != Location::RESULT && !forceSkip) return;
  switch (state) {
    case State::START:
      if (isRewardedVideoReady && !hasSkipButton) {
        skipAppearTimer += dt;
        if (skipAppearTimer >= settings.skipAppearTime) {
          hasSkipButton = true;
          UpdateButtons();
        }
      }
      break;
    case State::ADD_CASH:
      if (isFloating) {
        floatingTimer += dt;
        if (floatingTimer >= settings.floatingTime) {
          floatingTimer = settings.floatingTime;
          isFloating = false;
        }
        float t = floatingTimer / settings.floatingTime;
        // Squared for a slow start: half the time gives 0.25.
        host.PlaceFlyingIcon(t * t, floatingAngle);
        if (!isFloating) {
          cashEarned -= floatingCurValue;
          // Saturates as the saved balance does, so the counter never wraps below it.
          cashAmount = static_cast<int>(std::min<int64_t>(static_cast<int64_t>(cashAmount) + floatingCurValue, INT32_MAX));
          ++packsLanded;
          host.SetCashBase(cashEarned);
          host.SetCounter(CounterValue());
          // Starts the next pack from the reduced remainder, or finishes when nothing is left.
          BeginFloating();
        }
      }
      break;
    case State::FINISH:
      if (forceSkip) {
        forceSkip = false;
        Skip();
      }
      break;
    default:
      break;
  }
}

void ResultPhase::End() {
  host.SetCounter(host.RealCash());
  hasDoubleCashButton = hasGetCashButton = hasSkipButton = false;
  UpdateButtons();
  host.ShowCashText(false);
  host.ShowBackButton();
}

void ResultPhase::DoubleCash() {
  if (state != State::START) return;
  if (host.IsDebugMode()) {
    hasSkipButton = false;
    cashEarned = MultipliedCash(cashEarned, cashMultiplier);
    host.SetCashBase(cashEarned);
    SetState(State::ADD_CASH);
    return;
  }
  bool ready = host.CheckRewardedVideo();
  SetState(State::VIEW_VIDEO);
  // With no video to show, the reward is paid without the multiplier.
  if (!ready) {
    SetState(State::ADD_CASH);
    return;
  }
  hasSkipButton = false;
  isRewardedVideoReady = false;
  UpdateButtons();
  host.SendTrackingEvent("rewarded_video_place", "double_cash");
  // Both callbacks use this object, so it must outlive the video.
  host.ShowRewardedVideo([this] { OnFinishDoubleCashSuccess(); }, [this] { OnFinishDoubleCashFailed(); });
}

void ResultPhase::OnFinishDoubleCashSuccess() {
  // Set before the state change, since an empty reward reaches FINISH within that call and the
  // flag is read there.
  hasShownRV = true;
  cashEarned = MultipliedCash(cashEarned, cashMultiplier);
  host.SetCashBase(cashEarned);
  SetState(State::ADD_CASH);
}

void ResultPhase::OnFinishDoubleCashFailed() {
  // Offers the doubling button again if another video is ready, otherwise the plain one.
  isRewardedVideoReady = host.CheckRewardedVideo();
  hasDoubleCashButton = isRewardedVideoReady;
  hasGetCashButton = !isRewardedVideoReady;
  UpdateButtons();
  SetState(State::START);
}

void ResultPhase::Get() {
  if (state == State::START) SetState(State::ADD_CASH);
}

void ResultPhase::NextLevel() {
  if (state != State::START) return;
  // Makes Update call Skip by itself once the cash has landed.
  forceSkip = true;
  SetState(State::ADD_CASH);
}

void ResultPhase::Skip() {
  goNext = true;
  if (!host.IsDebugMode()) {
    if (location == Location::NEXT) {
      hasShownRV = true;
    } else if (!hasShownRV) {
      // The view closes only when the interstitial calls back.
      host.ShowInterstitial([this] { SetState(State::NEXT); });
      return;
    }
  }
  SetState(State::NEXT);
}

}  // namespace Result
