#pragma once
// The home screen's result phase after a won level, without any UI: the cash earned and its
// video multiplier, the double-cash / get-cash / skip choice, the cash packs flying into the
// counter in real time, the skip button's delay and the interstitial decision. ShopView owns
// one and shows what it reports through ResultHost.
#include <cstdint>
#include <functional>
#include <string>

#include "core/game/Game.h"

namespace Result {

// Where the home screen opens; shared by every instance of the home screen.
using Location = ShopLocation;
// The home screen's state; outside the result phase it stays START until it closes (NEXT).
enum class State : int32_t { START = 0, VIEW_VIDEO = 1, ADD_CASH = 2, FINISH = 3, NEXT = 4 };

inline bool IsResultLocation(Location l) { return l == Location::RESULT || l == Location::NEXT || l == Location::NEXT_ADS; }

// Template settings of the flights.
struct FloatingSettings {
  float floatingTime = 0.5f;          // seconds per flight
  int maxFloatingPackCount = 10;      // at most this many packs fly
  int floatingDefaultBaseValue = 20;  // cash per pack unless more packs would be needed
  float skipAppearTime = 2.0f;        // seconds of real time before the skip button shows
};

// "" when the settings can run, else which field is wrong and why: a flight time or pack count
// of 0 would divide by zero, and packs worth 0 would never finish.
std::string ValidateFloatingSettings(const FloatingSettings& s);

// Cash per pack: the default value, raised (integer ceiling) so that at most maxCount packs fly.
int PackValue(int cashEarned, int maxCount, int defaultValue);

// What the phase asks of the screen and the session around it.
class ResultHost {
 public:
  virtual ~ResultHost() = default;
  virtual bool IsDebugMode() const = 0;
  // Re-checks the rewarded video and answers whether one is ready now.
  virtual bool CheckRewardedVideo() = 0;
  // Shows a rewarded video; exactly one of the two is called when it ends.
  virtual void ShowRewardedVideo(std::function<void()> onSuccess, std::function<void()> onFailure) = 0;
  // Shows an interstitial if one is due; onFinished is always called.
  virtual void ShowInterstitial(std::function<void()> onFinished) = 0;
  virtual void AddCash(int value) = 0;  // credits the won level's cash and finishes it, one save
  virtual int RealCash() const = 0;
  virtual void SendTrackingEvent(const std::string& name, const std::string& value) = 0;
  virtual void PlayGroup(const std::string& group) = 0;
  virtual float RandomAngle() = 0;  // uniformly in [0, 360]
  // Display
  // Which result buttons are shown and whether they take presses.
  struct Buttons {
    bool doubleCash = false, doubleCashInteractable = false, getCash = false, skip = false;
    bool interactable = true;  // false while the cash flies
  };
  virtual void ShowButtons(const Buttons& b) = 0;
  virtual void ShowBackButton() = 0;
  virtual void ShowCashText(bool visible) = 0;
  virtual void SetCashBase(int cashBase) = 0;  // the earned cash still to fly
  virtual void SetCashBonus(int cashBonus, const std::string& multiplierText) = 0;
  virtual void SetCounter(int value) = 0;
  virtual void ShowFlyingIcon(bool visible) = 0;
  // t in [0, 1] along the flight (already eased), angle in degrees.
  virtual void PlaceFlyingIcon(float t, float angle) = 0;
  virtual void CloseView() = 0;  // closes the view towards NEXT
};

class ResultPhase {
 public:
  ResultPhase(ResultHost& host, Location& location, FloatingSettings settings);

  // Set-up when the screen opens at RESULT (cash and multiplier from the game parameters).
  void Begin(int levelCash, int multiplier, bool videoReady);
  // Per-frame update with real seconds; runs while at RESULT or a skip is pending.
  void Update(float realDt);
  void SetState(State newState);
  // A video became ready (the session controller reports it).
  void OnRewardedVideoLoaded();

  // Buttons (only in START).
  void DoubleCash();
  void Get();
  void NextLevel();
  // The back button at a result location.
  void Skip();

  // The counter value the screen shows: the flights' value during ADD_CASH at RESULT,
  // the application's real balance otherwise.
  int CounterValue() const;

  State state = State::START;
  int cashEarned = 0;
  int cashAmount = 0;  // counter during the flights
  int cashMultiplier = 1;
  bool hasDoubleCashButton = false;
  bool hasSkipButton = false;
  bool hasGetCashButton = false;
  bool hasShownRV = false;
  bool forceSkip = false;
  bool goNext = false;
  bool isRewardedVideoReady = false;
  int floatingBaseValue = 0;
  int floatingCurValue = 0;
  float floatingTimer = 0;
  bool isFloating = false;
  float floatingAngle = 0;
  float skipAppearTimer = 0;
  int packsLanded = 0;

 private:
  void BeginFloating();
  void End();
  void UpdateButtons(bool interactable = true);
  void OnFinishDoubleCashSuccess();
  void OnFinishDoubleCashFailed();
  ResultHost& host;
  Location& location;
  FloatingSettings settings;
};

}  // namespace Result
