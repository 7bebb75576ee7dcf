#include "sdk/device/DeviceInfo.h"

#include <sys/utsname.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <exception>
#include <nlohmann/json.hpp>

#include "platform/engine/Engine.h"
#include "platform/http/HttpClient.h"
#include "platform/storage/Files.h"
#include "platform/storage/SaveWriter.h"
#include "sdk/foundation/CorvaneSDK.h"
#include "sdk/foundation/Logger.h"
#include "sdk/foundation/OfflineData.h"
#include "sdk/foundation/Utils.h"

namespace Corvane::SDK {

namespace {

constexpr const char* IDS_FILE = "device_ids.json";

std::string Upper(std::string s) {
  // The cast matters: toupper is undefined for negative char values, which bytes above 127 can be.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

// ---- ids ----

IdSource::IdSource() {
  // Each draw yields 32 bits, so two are combined to fill the 64-bit seed.
  std::random_device device;
  rng.seed((static_cast<uint64_t>(device()) << 32) ^ device());
}

IdSource& IdSource::Current() { return ::Platform::Engine::Current().Singleton<IdSource>(); }

std::string IdSource::NewGuid() {
  static const char* hex = "0123456789abcdef";
  uint64_t a = rng(), b = rng();
  // Version 4, variant 10xx.
  a = (a & ~0xF000ull) | 0x4000ull;
  // The version is the 13th hex digit, bits 12 to 15 of a; the variant is the top two bits of b,
  // which makes the 17th digit 8, 9, a or b.
  b = (b & ~(0xC000000000000000ull)) | 0x8000000000000000ull;
  std::string out;
  out.reserve(36);
  for (int i = 0; i < 32; ++i) {
    uint64_t word = i < 16 ? a : b;
    // Takes the digits from the highest four bits down: i = 0 shifts by 60, i = 15 by 0, and i =
    // 16 starts again at 60 in b. The hyphens give groups of 8-4-4-4-12.
    int shift = (15 - (i % 16)) * 4;
    out += hex[(word >> shift) & 15];
    if (i == 7 || i == 11 || i == 15 || i == 19) out += '-';
  }
  return out;
}

// ---- the desktop's answers ----

DesktopDevice::DesktopDevice() {
  utsname u{};
  if (uname(&u) == 0) {
    platformName = u.sysname;
    model = u.machine;
    osVersion = std::string(u.sysname) + " " + u.release;
  }
  const char* limit = std::getenv("MINICARS_LIMIT_AD_TRACKING");
  limitAdTracking = limit && std::string(limit) == "1";
}

DesktopDevice& DesktopDevice::Current() { return ::Platform::Engine::Current().Singleton<DesktopDevice>(); }

// Reads or creates both ids on the first request. Without a data folder the path is empty, and the
// new ids last only as long as this object.
void DesktopDevice::LoadIds() {
  if (idsLoaded) return;
  idsLoaded = true;
  std::string folder = ::Platform::Engine::Current().DataFolder();
  std::string path = folder.empty() ? "" : ::Platform::JoinPath(folder, IDS_FILE);
  if (!path.empty()) {
    if (auto text = ::Platform::ReadFile(path)) {
      try {
        auto j = nlohmann::json::parse(*text);
        // at() throws when a member is missing, and so does get() on a wrong type; both ids are
        // then cleared, so a half-read file never supplies just one of them.
        advertisingId = j.at("advertisingId").get<std::string>();
        deviceId = j.at("deviceId").get<std::string>();
      } catch (const std::exception&) {
        advertisingId.clear();
        deviceId.clear();
      }
    }
  }
  // The ids are kept as a pair: if either is empty, both are drawn anew.
  if (!advertisingId.empty() && !deviceId.empty()) return;
  // First use (or a damaged file): new ids, kept from now on as a phone keeps its own.
  advertisingId = IdSource::Current().NewGuid();
  deviceId = IdSource::Current().NewGuid();
  if (!path.empty())
    ::Platform::SaveWriter::Write(path, nlohmann::json{{"advertisingId", advertisingId}, {"deviceId", deviceId}}.dump());
}

const std::string& DesktopDevice::AdvertisingId() {
  LoadIds();
  return advertisingId;
}

const std::string& DesktopDevice::DeviceId() {
  LoadIds();
  return deviceId;
}

// ---- DeviceInfo ----

// Nothing here may log: the logger asks this object for the id while it is being made.
DeviceInfo::DeviceInfo() : cvUID(OfflineData::GetString(SaveString::CVUID, "")) {}

// Fills the fields in one pass. The flag is set first, so a later call returns without running its
// own callback.
void DeviceInfo::Init(std::function<void()> callback) {
  if (isInitialized) return;
  isInitialized = true;
  auto& desktop = DesktopDevice::Current();
  deviceModel = desktop.model;
  developerDeviceID = desktop.DeviceId();

  Logger::Important("Start Getting Country", TAG);
  try {
    country = Upper(CorvaneSDK::GetCountryCode());
  } catch (const std::exception& e) {
    Logger::Error(e.what(), TAG);
    country.clear();
  }
  Logger::Important("Getting Country: " + country, TAG);

  cvUID = OfflineData::GetString(SaveString::CVUID, "");

  bool accepted = desktop.advertisingSupported;
  if (accepted) {
    // The platform answers on the main thread in a later frame.
    std::string id = desktop.AdvertisingId();
    bool trackingEnabled = !desktop.limitAdTracking;
    std::string error = desktop.advertisingError;
    // The answer is captured by value, so changes to the desktop's fields before the next pump do
    // not affect it.
    pendingAdvertisingAnswer = [this, id, trackingEnabled, error, callback] {
      advertisingID = id;
      limitedAdTrackingInteger = trackingEnabled ? 0 : 1;
      if (!error.empty()) Logger::Error("[DeviceInfo]advertisingID error: " + error, Logger::TAG);
      if (callback) callback();
    };
    if (!pumpInstalled) {
      pumpInstalled = true;
      ::Platform::Engine::Current().AddFramePump([this] {
        if (!pendingAdvertisingAnswer) return;
        // Moved out and cleared before the call, so the answer runs once even if its callback
        // throws or pumps again.
        auto answer = std::move(pendingAdvertisingAnswer);
        pendingAdvertisingAnswer = nullptr;
        answer();
      });
    }
  }

  osVersion = desktop.osVersion;
  platform = desktop.platformName;

  // The refusal is handled last because its callback runs at once and must find osVersion and
  // platform already filled.
  if (!accepted) {
    limitedAdTrackingInteger = 1;
    advertisingID = "UNKNOWN";
    if (callback) callback();
  }
}

const std::string& DeviceInfo::Country() {
  // An empty country is not cached as an answer: each call asks again until one is found.
  if (country.empty()) {
    try {
      country = Upper(CorvaneSDK::GetCountryCode());
    } catch (const std::exception& e) {
      Logger::Error(e.what(), "[DeviceInfo-country]");
      country.clear();
    }
  }
  return country;
}

std::optional<std::string> DeviceInfo::ParseCVUIDAnswer(const std::string& body) {
  // With exceptions turned off, malformed text comes back as a discarded value instead of a throw.
  nlohmann::json j = nlohmann::json::parse(body, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  for (auto& [key, value] : j.items()) {
    // A matching key with an unusable value, such as null or "", does not end the search.
    // {"CvUid": 42} gives "42".
    if (Lower(key) != "cvuid") continue;
    if (value.is_string() && !value.get<std::string>().empty()) return value.get<std::string>();
    // A whole number is the same id written without quotes: its decimal text.
    if (value.is_number_unsigned()) return std::to_string(value.get<uint64_t>());
    // Reached for negative numbers; unsigned is tested first because the library also counts those
    // as integers, and large ones would not fit int64_t.
    if (value.is_number_integer()) return std::to_string(value.get<int64_t>());
  }
  return std::nullopt;
}

::Platform::Routine DeviceInfo::RequestingCVUID(GameInfo gameInfo, std::function<void(const std::string&)> callback) {
  if (isRequestingCVUID) co_return;
  isRequestingCVUID = true;

  if (limitedAdTrackingInteger == 1) advertisingID = "";
  AuthenInfo info;
  info.advertisingId = advertisingID;
  info.developerDeviceId = developerDeviceID;
  info.bundleId = BuildSettings::Current().bundleId;
  info.platform = platform;
  info.country = country;
  info.device = deviceModel;
  info.osVersion = osVersion;
  info.cvUid = cvUID;
  info.facebookId = "";

  std::shared_ptr<::Platform::HttpOperation> op;
  try {
    op = ::Platform::HttpClient::Current().Send(Utils::GetRequest(gameInfo.Url(gameInfo.playerAuthAPI), "POST",
                                                                  gameInfo.corvaneToken, Utils::GetBodyRawFromSerializeClass(info), 5));
  } catch (const std::exception& e) {
    // An address that is not base64 is a fault of the build's settings: reported, id kept.
    Logger::Error(e.what(), Logger::TAG);
  }
  if (op) {
    co_await ::Platform::RequestDone(op);
    const auto& r = op->response;
    if (!r.Succeeded()) {
      // No server in reach is news (the game plays on with the id it has); a refusal is an error.
      std::string text = std::to_string(r.statusCode) + " - Authen Error with message: " + r.error;
      if (r.networkError)
        Logger::Important(text, Logger::TAG);
      else
        Logger::Error(text, Logger::TAG);
    } else if (r.statusCode == 200) {
      // A login that succeeded is news, not an error.
      Logger::Important(std::to_string(r.statusCode) + "Authen response - Message: " + r.body, Logger::TAG);
      // A reply without an id leaves the known one in place: a server hiccup never makes the
      // device forget who it is.
      if (auto id = ParseCVUIDAnswer(r.body)) {
        cvUID = *id;
        OfflineData::SetString(SaveString::CVUID, cvUID);
      } else {
        Logger::Error("Authen response has no \"cvuid\" member; the id stays as it was", Logger::TAG);
      }
    }
  }
  if (callback) callback(cvUID);
  op.reset();
  isRequestingCVUID = false;
}

void InstallDeviceIdentity() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  Logger::SetUserIdSource([]() -> std::string {
    // Without a current engine the id is "", which the logger leaves out of the entry.
    if (!::Platform::Engine::CurrentOrNull()) return "";
    return DeviceInfo::Instance().CVUID();
  });
}

}  // namespace Corvane::SDK
