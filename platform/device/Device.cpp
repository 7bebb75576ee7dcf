/*
 * Answers questions about the machine from the environment and the system clock. The constructor
 * reads the environment once into public fields. The queries look at those fields on each call, so
 * a changed field shows in the next answer.
 */
#include "platform/device/Device.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>

#include "platform/engine/Engine.h"

namespace Platform {

namespace {
std::string Env(const char* name) {
  // getenv returns null for an unset variable, and a string must not be built from null.
  const char* v = std::getenv(name);
  return v ? v : "";
}
}  // namespace

Device::Device() {
  // The same precedence as the C library: LC_ALL overrides the category, LANG is the fallback.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    locale = Env(name);
    if (!locale.empty()) break;
  }
  std::string apps = Env("MINICARS_INSTALLED_APPS");
  size_t start = 0;
  while (start <= apps.size()) {
    size_t end = apps.find(',', start);
    // The last id has no comma after it, so the text's end closes it; start then passes the size
    // and the loop ends.
    if (end == std::string::npos) end = apps.size();
    std::string id = apps.substr(start, end - start);
    id.erase(0, id.find_first_not_of(" \t"));
    // For a blank piece npos + 1 wraps to 0, which is valid on the string emptied above.
    id.erase(id.find_last_not_of(" \t") + 1);
    if (!id.empty()) installedApps.push_back(id);
    start = end + 1;
  }
}

Device& Device::Current() { return Engine::Current().Singleton<Device>(); }

int64_t Device::UnixTimeSeconds() const {
  if (fixedUnixTime) return *fixedUnixTime;
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

std::string Device::CountryOfLocale(const std::string& localeName) {
  // language[_TERRITORY][.codeset][@modifier]
  size_t underscore = localeName.find('_');
  if (underscore == std::string::npos) return "";
  size_t end = localeName.find_first_of(".@", underscore);
  // For "en_US.UTF-8" the underscore is at 2 and the dot at 5, so 5 - 2 - 1 = 2 characters are
  // taken.
  std::string country = localeName.substr(underscore + 1, end == std::string::npos ? std::string::npos : end - underscore - 1);
  // A territory with a non-letter, such as "419" in "es_419", counts as no country.
  if (country.empty() || !std::all_of(country.begin(), country.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); }))
    return "";
  for (char& c : country) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return country;
}

std::string Device::CountryCode() const { return CountryOfLocale(locale); }

bool Device::IsAppInstalled(const std::string& packageId) const {
  return std::find(installedApps.begin(), installedApps.end(), packageId) != installedApps.end();
}

}  // namespace Platform
