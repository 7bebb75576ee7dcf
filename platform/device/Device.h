#pragma once
// Desktop stand-ins for the phone's device and system services that the publisher's SDK asks
// about: the wall clock, the country of the system locale and the apps installed beside the
// game. One per running engine; tests set the fields to script a device.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Platform {

class Device {
 public:
  // Reads the locale (LC_ALL, LC_MESSAGES, LANG) and the installed apps
  // (MINICARS_INSTALLED_APPS, package ids separated by ",") from the environment.
  Device();
  // The running engine's device.
  static Device& Current();

  // Whole seconds since 1970-01-01 00:00:00 UTC (fixedUnixTime when set).
  int64_t UnixTimeSeconds() const;
  // Upper-case country of the locale ("en_US.UTF-8" gives "US"); "" when it names none.
  std::string CountryCode() const;
  bool IsAppInstalled(const std::string& packageId) const;

  std::optional<int64_t> fixedUnixTime;  // a stopped clock, for tests
  std::string locale;                    // the system locale name
  std::vector<std::string> installedApps;

  // The country part of a locale name ("de_DE@euro" gives "DE").
  static std::string CountryOfLocale(const std::string& localeName);
};

}  // namespace Platform
