/*
 * Runs the result screen's logic without any view: ResultPhase talks to a FakeHost that records
 * buttons, labels, credits and adverts. A test builds a Phase, which calls Begin, then presses a
 * button through Get, DoubleCash, NextLevel or Skip, and passes time with Update. The reward is
 * credited to the host in one sum at once, while the phase's own cashAmount climbs pack by pack
 * until the state turns from ADD_CASH to FINISH. The location then tells whether going on shows an
 * interstitial first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "ui/result/ResultPhase.h"

using namespace Result;

namespace {

// Records what the phase shows; videos and interstitials answer as the test scripts them.
struct FakeHost : ResultHost {
  bool debug = false;
  bool videoReady = false;
  // Empty until ShowRewardedVideo is called; a test then ends the video by calling one of them, so
  // the time between request and answer is under its control.
  std::function<void()> pendingSuccess, pendingFailure;
  int interstitials = 0;
  int cash = 0;
  // One entry per AddCash call, so a reward credited twice or in parts shows up even if the sum is
  // right.
  std::vector<int> credited;
  std::vector<std::pair<std::string, std::string>> events;
  Buttons buttons;
  bool back = false, cashText = false, icon = false, closed = false;
  // Starts at -1, which no test expects, so a label that was never set cannot pass for a zero.
  int base = -1, bonus = -1, counter = -1;
  std::string mult;
  std::vector<float> placements;

  bool IsDebugMode() const override { return debug; }
  bool CheckRewardedVideo() override { return videoReady; }
  void ShowRewardedVideo(std::function<void()> s, std::function<void()> f) override {
    pendingSuccess = std::move(s);
    pendingFailure = std::move(f);
  }
  void ShowInterstitial(std::function<void()> done) override {
    ++interstitials;
    // Answers before returning, so whatever follows the advert, such as closing the view, has
    // already happened when the caller's call ends.
    done();
  }
  void AddCash(int v) override {
    credited.push_back(v);
    // Added in 64 bits and then cut down: a balance of INT32_MAX - 30 plus 100 would overflow an
    // int, but here gives INT32_MAX.
    cash = static_cast<int>(std::min<int64_t>(static_cast<int64_t>(cash) + v, INT32_MAX));  // as the game saves it
  }
  int RealCash() const override { return cash; }
  void SendTrackingEvent(const std::string& n, const std::string& v) override { events.push_back({n, v}); }
  void PlayGroup(const std::string&) override {}
  // A fixed angle keeps the icon flights the same in every run.
  float RandomAngle() override { return 90; }
  void ShowButtons(const Buttons& b) override { buttons = b; }
  void ShowBackButton() override { back = true; }
  void ShowCashText(bool v) override { cashText = v; }
  void SetCashBase(int v) override { base = v; }
  void SetCashBonus(int v, const std::string& m) override {
    bonus = v;
    mult = m;
  }
  void SetCounter(int v) override { counter = v; }
  void ShowFlyingIcon(bool v) override { icon = v; }
  void PlaceFlyingIcon(float t, float) override { placements.push_back(t); }
  void CloseView() override { closed = true; }
};

struct Phase {
  // The host, location and settings are handed to the phase below, so they must stay declared
  // before it: members are built in this order and destroyed in reverse.
  FakeHost host;
  Location location = Location::RESULT;
  FloatingSettings settings;
  ResultPhase phase{host, location, settings};
  Phase(int cash = 1000, bool ready = false, int levelCash = 100, int mult = 3) {
    host.cash = cash;
    // The balance and the video's readiness have to be in the host before Begin, which already
    // fills in labels and buttons.
    host.videoReady = ready;
    phase.Begin(levelCash, mult, ready);
  }
  // Runs frames of real time until the cash has landed (bounded).
  std::vector<int> FlyAll(float dt = 0.1f) {
    std::vector<int> packs;
    for (int i = 0; i < 1000 && phase.state == State::ADD_CASH; ++i) {
      int before = phase.cashAmount;
      // Compares the total before and after each step, so two packs landing within one step would
      // be listed as a single larger one; choose dt small enough to keep them apart.
      phase.Update(dt);
      if (phase.cashAmount != before) packs.push_back(phase.cashAmount - before);
    }
    return packs;
  }
};

}  // namespace

// With the default settings a pack is worth 20, and the last one takes the rest: 45 gives 20, 20,
// 5. At most ten packs fly, so 250, which would need thirteen, becomes ten packs of 25.
TEST(ResultPhaseTest, PackSplits) {
  struct Case {
    int cash;
    std::vector<int> packs;
  };
  for (const Case& c : {Case{250, std::vector<int>(10, 25)}, Case{45, {20, 20, 5}}, Case{200, std::vector<int>(10, 20)},
                        Case{7, {7}}}) {
    Phase p(0, false, c.cash);
    p.phase.Get();
    EXPECT_EQ(p.host.credited, std::vector<int>{c.cash}) << c.cash;
    // The saved balance holds the whole reward before the first pack lands; the counter does not.
    EXPECT_EQ(p.host.cash, c.cash);
    EXPECT_EQ(p.host.counter, 0);
    EXPECT_EQ(p.FlyAll(), c.packs) << c.cash;
    EXPECT_EQ(p.phase.state, State::FINISH);
    EXPECT_EQ(p.host.counter, c.cash);
  }
}

TEST(ResultPhaseTest, TheCounterStopsAtTheLargestBalanceInsteadOfWrapping) {
  // The balance has room for 30 of the 100. The first pack of 20 fits, the second would pass the
  // limit by 10 and must stop there; a wrapped total would turn negative and break the rising
  // order.
  Phase p(INT32_MAX - 30, false, 100);
  p.phase.Get();
  std::vector<int> shown;
  for (int i = 0; i < 1000 && p.phase.state == State::ADD_CASH; ++i) {
    p.phase.Update(0.1f);
    shown.push_back(p.host.counter);
  }
  EXPECT_EQ(p.phase.state, State::FINISH);
  EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end())) << "the counter only rises";
  EXPECT_EQ(p.phase.cashAmount, INT32_MAX);
  EXPECT_EQ(p.host.counter, INT32_MAX);
}

// With nothing to fly the phase skips ADD_CASH entirely: no icon is placed, and the counter shows
// the old balance of 10.
TEST(ResultPhaseTest, NoCashFinishesAtOnceWithTheBackButton) {
  Phase p(10, false, 0);
  p.phase.Get();
  EXPECT_EQ(p.phase.state, State::FINISH);
  EXPECT_TRUE(p.host.back);
  EXPECT_TRUE(p.host.placements.empty());
  EXPECT_EQ(p.location, Location::NEXT_ADS);
  EXPECT_EQ(p.host.counter, 10);
}

TEST(ResultPhaseTest, FlightAcceleratesTowardsTheCounter) {
  // A reward of 10 fits into one pack, so the last placement is sure to belong to it.
  Phase p(0, false, 10);
  p.phase.Get();
  p.phase.Update(0.25f);  // half of the default 0.5 s flight
  ASSERT_GE(p.host.placements.size(), 2u);
  EXPECT_FLOAT_EQ(p.host.placements.back(), 0.25f);  // (0.5)^2
}

TEST(ResultPhaseTest, WatchedVideoMultipliesTheCash) {
  Phase p(0, true, 40, 3);
  EXPECT_EQ(p.host.bonus, 120);
  EXPECT_EQ(p.host.mult, "x3");
  EXPECT_TRUE(p.host.buttons.doubleCash);
  EXPECT_FALSE(p.host.buttons.skip);
  p.phase.DoubleCash();
  EXPECT_EQ(p.phase.state, State::VIEW_VIDEO);
  EXPECT_EQ(p.host.events.back(), (std::pair<std::string, std::string>{"rewarded_video_place", "double_cash"}));
  ASSERT_TRUE(p.host.pendingSuccess);
  // The reward is credited only here, when the video reports success: 40 times 3 is 120, in a
  // single credit.
  p.host.pendingSuccess();
  EXPECT_EQ(p.host.credited, std::vector<int>{120});
  EXPECT_EQ(p.host.base, 120);
  EXPECT_EQ(p.host.bonus, 120);  // the bonus label keeps what it offered
  p.FlyAll();
  EXPECT_EQ(p.location, Location::NEXT);
  // Going on after a watched video shows no interstitial.
  p.phase.Skip();
  EXPECT_EQ(p.host.interstitials, 0);
  EXPECT_TRUE(p.host.closed);
}

// A configured level cash and multiplier whose product passes the 32-bit count offer and credit
// the largest count, not a wrapped negative one.
TEST(ResultPhaseTest, AHugeMultipliedCashStopsAtTheLargestCount) {
  // INT32_MAX / 2 + 1 is 1073741824, and three times that is 3221225472, above the limit of
  // 2147483647.
  Phase p(0, true, INT32_MAX / 2 + 1, 3);
  EXPECT_EQ(p.host.bonus, INT32_MAX);
  p.phase.DoubleCash();
  ASSERT_TRUE(p.host.pendingSuccess);
  p.host.pendingSuccess();
  EXPECT_EQ(p.host.base, INT32_MAX);
  EXPECT_EQ(p.host.credited, std::vector<int>{INT32_MAX});
  // Split into packs and flown to the counter without passing the largest count either.
  p.FlyAll();
  EXPECT_EQ(p.phase.state, State::FINISH);
  EXPECT_EQ(p.phase.cashAmount, INT32_MAX);
}

TEST(ResultPhaseTest, FailedVideoReturnsToStartWithoutCredit) {
  Phase p(0, true, 40, 3);
  p.phase.DoubleCash();
  // Cleared before the failure is reported, because the buttons are then chosen anew from what the
  // host can offer: get-cash instead of double-cash.
  p.host.videoReady = false;
  p.host.pendingFailure();
  EXPECT_EQ(p.phase.state, State::START);
  EXPECT_TRUE(p.host.credited.empty());
  EXPECT_FALSE(p.host.buttons.doubleCash);
  EXPECT_TRUE(p.host.buttons.getCash);
}

TEST(ResultPhaseTest, DoubleCashWithoutAVideoTakesTheBaseCash) {
  Phase p(0, true, 40, 3);
  // Readiness is asked again at the press, not remembered from Begin, so the player gets the plain
  // 40 instead of 120 or a dead button.
  p.host.videoReady = false;  // gone by the time the player presses
  p.phase.DoubleCash();
  EXPECT_EQ(p.phase.state, State::ADD_CASH);
  EXPECT_EQ(p.host.credited, std::vector<int>{40});
}

TEST(ResultPhaseTest, SkipButtonAppearsAfterItsDelayInRealTime) {
  Phase p(0, true, 40);
  // The phase is given real seconds, so a paused game (time scale 0) does not stop the timer.
  for (int i = 0; i < 119; ++i) p.phase.Update(1.0f / 60);
  EXPECT_FALSE(p.host.buttons.skip);
  // 119 steps reach about 1.983 s and this one passes 2 s; the extra millisecond makes up for
  // rounding in the sum.
  p.phase.Update(1.0f / 60 + 0.001f);
  EXPECT_TRUE(p.host.buttons.skip);
}

TEST(ResultPhaseTest, NoVideoOffersGetAndSkipAtOnce) {
  Phase p(0, false, 40);
  EXPECT_TRUE(p.host.buttons.getCash);
  EXPECT_TRUE(p.host.buttons.skip);
  EXPECT_FALSE(p.host.buttons.doubleCash);
  // A video loading later brings the double-cash button in place of get-cash.
  p.host.videoReady = true;
  p.phase.OnRewardedVideoLoaded();
  EXPECT_TRUE(p.host.buttons.doubleCash);
  EXPECT_FALSE(p.host.buttons.getCash);
}

TEST(ResultPhaseTest, SkipWithoutVideoShowsAnInterstitialFirst) {
  Phase p(0, false, 40);
  // Pressing next with the cash uncollected takes the 40 first and remembers the wish to go on.
  p.phase.NextLevel();
  // Ends as soon as the state leaves ADD_CASH, so the remembered skip has not run yet and the view
  // is still open.
  p.FlyAll();
  EXPECT_EQ(p.location, Location::NEXT_ADS);
  EXPECT_FALSE(p.host.closed);
  p.phase.Update(0.016f);  // the pending skip runs once the cash has landed
  EXPECT_EQ(p.host.interstitials, 1);
  EXPECT_TRUE(p.host.closed);
  EXPECT_TRUE(p.phase.goNext);
}

TEST(ResultPhaseTest, DebugModeSkipsAdverts) {
  Phase p(0, true, 40, 3);
  // Set after Begin, so debug mode has to be looked up when a button is pressed. The multiplied
  // cash then comes without pendingSuccess being called.
  p.host.debug = true;
  p.phase.DoubleCash();
  EXPECT_EQ(p.host.credited, std::vector<int>{120});
  p.FlyAll();
  p.phase.Skip();
  EXPECT_EQ(p.host.interstitials, 0);
  EXPECT_TRUE(p.host.closed);
}

TEST(ResultPhaseTest, SettingsThatCannotFinishAreRejectedByName) {
  struct Case {
    FloatingSettings s;
    const char* field;
  };
  FloatingSettings ok;
  // Each copy spoils a single field, so the message can be expected to name just that one.
  FloatingSettings time0 = ok, count0 = ok, base0 = ok;
  time0.floatingTime = 0;
  count0.maxFloatingPackCount = 0;
  base0.floatingDefaultBaseValue = 0;
  EXPECT_EQ(ValidateFloatingSettings(ok), "");
  for (const Case& c : {Case{time0, "floatingTime"}, Case{count0, "maxFloatingPackCount"},
                        Case{base0, "floatingDefaultBaseValue"}})
    EXPECT_NE(ValidateFloatingSettings(c.s).find(c.field), std::string::npos) << c.field;
}
