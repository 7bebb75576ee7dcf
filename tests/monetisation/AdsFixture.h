#pragma once
// A headless engine with the ad mediation on a scene object over the simulated ad network, the
// wall clock under the test's control and helpers that run game time.
#include <gtest/gtest.h>

#include <cmath>

#include "monetisation/ads/AdMediation.h"
#include "platform/device/Device.h"
#include "platform/vendors/AdNetwork.h"
#include "sdk/tracking/TrackingManager.h"
#include "tests/support/TestSupport.h"

namespace AdsTest {

using Monetisation::AdMediation;
using Platform::Vendors::AdKind;
using Platform::Vendors::AdNetwork;

struct AdsFixture : ::testing::Test {
  TestSupport::TestEngine t;
  AdMediation* ads = nullptr;
  AdNetwork* net = nullptr;
  int64_t clockStart = 1'700'000'000;

  void SetUp() override {
    t->targetFrameRate = 20;  // 0.05 s frames keep the long waits quick
    Platform::Device::Current().fixedUnixTime = clockStart;
    net = &AdNetwork::Current();
    net->settings.placeholders = false;
    net->settings.loadDelay = 0.5f;
    ads = t->CreateGameObject("AdMediation")->AddComponent<AdMediation>();
    ads->androidBannerAdUnit = {"banner-1", "banner-2"};
    ads->androidInterstitialAdUnit = {"inter-1"};
    ads->androidRVAdUnit = {"rv-1"};
    t->StepFrames(1);
  }

  // Runs frames for this many seconds; the wall clock follows the engine's real time.
  void Run(double seconds) {
    int frames = static_cast<int>(std::lround(seconds * t->targetFrameRate));
    for (int i = 0; i < frames; ++i) {
      t->StepFrames(1);
      Platform::Device::Current().fixedUnixTime = clockStart + static_cast<int64_t>(t->GetTime().unscaledTime);
    }
  }
  double Now() { return t->GetTime().unscaledTime; }
  std::vector<double> RequestTimes(AdKind kind) {
    std::vector<double> out;
    for (auto& r : net->requests)
      if (r.kind == kind) out.push_back(r.realTime);
    return out;
  }
  // Tracked events of a name, as (value, level).
  std::vector<std::pair<std::string, std::string>> Tracked(const std::string& name) {
    std::vector<std::pair<std::string, std::string>> out;
    for (auto& e : Corvane::SDK::TrackingManager::Instance()->GetQueue())
      if (e.eventName == name) out.push_back({e.value.value_or("<none>"), e.level.value_or("<none>")});
    return out;
  }
  // Initialises with every first request at once and returns when all three units are loaded.
  void InitLoaded() {
    AdsFrequencyDef d;
    d.DelayLoadBanner = d.DelayLoadInt = d.DelayLoadRV = 0;
    ads->SetAdsFrequency(&d);
    ads->Initialize();
    Run(1);
    ASSERT_TRUE(ads->IsBannerLoaded());
    ASSERT_TRUE(ads->IsInterstitialReady());
    ASSERT_TRUE(ads->IsRewardedVideoReady());
  }
};

}  // namespace AdsTest
