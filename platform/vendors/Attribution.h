#pragma once
// The install-attribution SDK and the ad-data reporting SDK on the desktop: they record what
// they are told. Their keys come from the build's settings (MINICARS_ATTRIBUTION_KEY,
// MINICARS_ADDATA_KEY) and are never logged or shown.
#include <string>
#include <vector>

namespace Platform::Vendors {

// One client per API key; Connect reports an app open.
class AttributionClient {
 public:
  std::string apiKey;
  int connects = 0;
  void Connect() { ++connects; }
};

class Attribution {
 public:
  static Attribution& Current();
  // The client for a key (made on first use).
  AttributionClient& GetClient(const std::string& apiKey);
  int TotalConnects() const;
  std::vector<AttributionClient> clients;
};

// The attribution key of the build's settings ("" when none is set).
std::string AttributionKeySetting();

class AdDataReporting {
 public:
  static AdDataReporting& Current();
  void Start(const std::string& appKey) {
    started = true;
    key = appKey;
  }
  void AddExtraUserId(const std::string& id) { extraUserIds.push_back(id); }
  void ChangeUserId(const std::string& id) { userId = id; }
  bool started = false;
  std::string key;
  std::string userId;
  std::vector<std::string> extraUserIds;
};

// The reporter's application key of the build's settings ("" when none is set).
std::string AdDataKeySetting();

}  // namespace Platform::Vendors
