#pragma once
// Reports the app's start to the install-attribution SDK whenever the device is online (at boot,
// when the device first connects during boot, and on every resume), so installs and re-opens are
// credited to campaigns. The API key is a build setting (MINICARS_ATTRIBUTION_KEY), never logged.
#include <string>

#include "platform/vendors/Attribution.h"
#include "sdk/foundation/Singletons.h"

namespace Monetisation {

class AttributionTracker : public Corvane::Utilities::SingletonPersistentAutoCreate<AttributionTracker> {
 public:
  std::string apiKey = Platform::Vendors::AttributionKeySetting();

  // Connects when the device is online; otherwise nothing.
  void Init();
  void ConnectTracker();
  Platform::Vendors::AttributionClient& GetTrackerInstance();
  void OnApplicationPause(bool paused) override;
};

void RegisterAttributionComponents();

}  // namespace Monetisation
