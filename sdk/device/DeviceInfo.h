#pragma once
// What the publisher's services know about the device (platform, model, OS, country,
// advertising id) and the device's publisher user id, the CV UID, which the server hands out
// once per installation and the preference "CVUID" keeps.
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>

#include "platform/engine/Routine.h"
#include "sdk/foundation/Singletons.h"
#include "sdk/gameinfo/GameInfo.h"

namespace Corvane::SDK {

// Body of the CV UID request (fields in this order on the wire).
struct AuthenInfo {
  std::string advertisingId, developerDeviceId, bundleId, platform, country, device, osVersion, cvUid, facebookId;
  template <class F>
  static void Describe(F& f) {
    f("advertisingId", &AuthenInfo::advertisingId)("developerDeviceId", &AuthenInfo::developerDeviceId)(
        "bundleId", &AuthenInfo::bundleId)("platform", &AuthenInfo::platform)("country", &AuthenInfo::country)(
        "device", &AuthenInfo::device)("osVersion", &AuthenInfo::osVersion)("cvUid", &AuthenInfo::cvUid)(
        "facebookId", &AuthenInfo::facebookId);
  }
};

// Where new ids come from: drawn from the system's entropy, so two installations or two
// sessions never share one; tests seed it.
class IdSource {
 public:
  IdSource();
  static IdSource& Current();
  void Seed(uint64_t seed) { rng.seed(seed); }
  // A random GUID in its 36-character hyphenated lower-case form (version 4).
  std::string NewGuid();

 private:
  std::mt19937_64 rng;
};

// The desktop's answers to the device questions a phone answers: platform and OS from uname,
// ids drawn once and kept in "device_ids.json" in the data folder. Tests set the fields.
struct DesktopDevice {
  DesktopDevice();
  static DesktopDevice& Current();
  std::string platformName;       // uname's system name ("Linux")
  std::string model;              // uname's machine ("x86_64")
  std::string osVersion;          // uname's system name and release ("Linux 6.1.0")
  bool advertisingSupported = true;  // false: the advertising-id request is refused
  bool limitAdTracking = false;      // the user limited ad tracking (MINICARS_LIMIT_AD_TRACKING=1)
  std::string advertisingError;      // error text the advertising-id answer carries
  // The stored ids, drawn on first use.
  const std::string& AdvertisingId();
  const std::string& DeviceId();

 private:
  void LoadIds();
  bool idsLoaded = false;
  std::string advertisingId, deviceId;
};

class DeviceInfo : public Utilities::Singleton<DeviceInfo> {
 public:
  static constexpr const char* TAG = "[DeviceInfo]";

  // Collects the device's facts once per run; the callback runs when the advertising id has
  // arrived (the next frame), or at once when the platform cannot provide one. A second call
  // does nothing.
  void Init(std::function<void()> callback);
  // Asks the server for the CV UID (one request at a time) and passes the id, possibly "", to
  // the callback. A failure keeps the id the device had.
  ::Platform::Routine RequestingCVUID(GameInfo gameInfo, std::function<void(const std::string&)> callback = {});

  // The collected facts ("" until Init; the advertising id until its answer arrives).
  const std::string& Platform() const { return platform; }
  const std::string& AdvertisingID() const { return advertisingID; }
  const std::string& DeveloperDeviceID() const { return developerDeviceID; }
  int LimitedAdTrackingInteger() const { return limitedAdTrackingInteger; }  // 1: ad tracking limited
  // The country; when none is known yet the plug-in is asked again.
  const std::string& Country();
  const std::string& DeviceModel() const { return deviceModel; }
  const std::string& OsVersion() const { return osVersion; }
  const std::string& CVUID() const { return cvUID; }
  bool IsInitialized() const { return isInitialized; }
  bool IsRequestingCVUID() const { return isRequestingCVUID; }

  // The services learn the CV UID once per run. A device that started offline with a stored id
  // has not announced it yet: the boot records each hand-over here and, when connectivity
  // returns, hands over an id for which this is still false.
  void NoteCVUIDHandedOver(const std::string& uid) { handedOverCVUID = uid; }
  bool IsCVUIDHandedOver() const { return !cvUID.empty() && handedOverCVUID == cvUID; }

  // The id in a 200 answer: the string member "cvuid" (any case) of the JSON object; none when
  // the body is no such object.
  static std::optional<std::string> ParseCVUIDAnswer(const std::string& body);

  // Reads the stored CV UID; logs nothing (the logger asks this object for the id).
  DeviceInfo();

 private:
  std::string platform;
  std::string advertisingID;
  std::string developerDeviceID;
  int limitedAdTrackingInteger = 0;
  std::string country;
  std::string deviceModel;
  std::string osVersion;
  std::string cvUID;
  bool isInitialized = false;
  bool isRequestingCVUID = false;
  std::string handedOverCVUID;
  std::function<void()> pendingAdvertisingAnswer;
  bool pumpInstalled = false;
};

// Lets the logger tag its entries with the CV UID (idempotent).
void InstallDeviceIdentity();

}  // namespace Corvane::SDK
