#pragma once
// Starts the ad-data reporting SDK at boot and gives it the publisher user id once per run. The
// application key is a build setting (MINICARS_ADDATA_KEY), never logged.
#include <string>

namespace Monetisation {

class AdDataReporter {
 public:
  // Starts the SDK with the application key of the build's settings.
  static void Initialize();
  // Gives the SDK the id as an additional user id; empty ids and any id after the first are ignored.
  static void AddExtraUserID(const std::string& cvuid);
  // Replaces the SDK's user id, with the same guard.
  static void ChangeUserID(const std::string& cvuid);
  // Whether an id was given in this run (the running engine's run).
  static bool HadInitUserID();
};

}  // namespace Monetisation
