#pragma once
// The remote configuration record and its nested advert timings, as the server, "save.bin" and
// the shipped "Config/data.bin" hold them (fields by name; absent fields keep these defaults).
#include <string>
#include <vector>

// Advert timings in whole seconds or counts (the ad mediation's rules use them).
struct AdsFrequencyDef {
  int DelayLoadBanner = 5;  // set-up to the first banner request
  int DelayLoadRV = 5;      // set-up to the first rewarded-video request
  int DelayLoadInt = 30;    // set-up to the first interstitial request
  int Interstitial = 90;    // after an interstitial closed, before the next request
  int RetryTime = 10;       // before a failed banner or interstitial request is repeated
  int WaitingTime = 10;     // after a run of failed requests
  int NumOfRetry = 3;       // length of such a run
  int RetryTimeRV = 5;      // before a failed rewarded-video request is repeated

  template <class F>
  static void Describe(F& f) {
    f("DelayLoadBanner", &AdsFrequencyDef::DelayLoadBanner)("DelayLoadRV", &AdsFrequencyDef::DelayLoadRV)(
        "DelayLoadInt", &AdsFrequencyDef::DelayLoadInt)("Interstitial", &AdsFrequencyDef::Interstitial)(
        "RetryTime", &AdsFrequencyDef::RetryTime)("WaitingTime", &AdsFrequencyDef::WaitingTime)(
        "NumOfRetry", &AdsFrequencyDef::NumOfRetry)("RetryTimeRV", &AdsFrequencyDef::RetryTimeRV);
  }
};

namespace Corvane {

struct GameConfig {
  std::string cfgId = "localConfig";   // sent with every tracking event, stored under "CFGID"
  // Unlocks the debug mode; never logged, and once read kept only as a salted hash
  // (Platform::SaltedHash), so "save.bin" never holds it in clear.
  std::string debugCode;
  bool skipEndLevelAds = false;
  // An absent record reads as the defaults above, so the ad wrapper always has timings.
  AdsFrequencyDef adsFrequencyDef;
  std::vector<std::string> levelsData;  // level names in play order
  int pushNotificationMinLevel = 5;
  int adsMinLevel = 3;
  int rateLevel = 15;
  int playApartLevel = 10;
  bool disableNativeAds = true;

  template <class F>
  static void Describe(F& f) {
    f("cfgId", &GameConfig::cfgId)("debugCode", &GameConfig::debugCode)("skipEndLevelAds", &GameConfig::skipEndLevelAds)(
        "adsFrequencyDef", &GameConfig::adsFrequencyDef)("levelsData", &GameConfig::levelsData)(
        "pushNotificationMinLevel", &GameConfig::pushNotificationMinLevel)("adsMinLevel", &GameConfig::adsMinLevel)(
        "rateLevel", &GameConfig::rateLevel)("playApartLevel", &GameConfig::playApartLevel)(
        "disableNativeAds", &GameConfig::disableNativeAds);
  }

  // The record as JSON for a log entry: a set debug code shows as "***".
  std::string ForLog() const;
  // Replaces a debug code in clear by its salted hash; true when it changed anything (a record
  // an older build cached).
  bool SealDebugCode();
};

namespace SDK {

// Body of the configuration lookup.
struct RemoteConfigRequestInfo {
  std::string bundleId;
  std::string cvUid;
  std::string platform;
  int buildNumber = 0;
  template <class F>
  static void Describe(F& f) {
    f("bundleId", &RemoteConfigRequestInfo::bundleId)("cvUid", &RemoteConfigRequestInfo::cvUid)(
        "platform", &RemoteConfigRequestInfo::platform)("buildNumber", &RemoteConfigRequestInfo::buildNumber);
  }
};

// Body of the lookup answer: a message with "http" in it is the configuration's URL.
struct ResponseData {
  std::string message;
  template <class F>
  static void Describe(F& f) {
    f("message", &ResponseData::message);
  }
};

}  // namespace SDK
}  // namespace Corvane
