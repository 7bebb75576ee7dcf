#pragma once
// The build's fixed settings of the publisher services: the server's address (base64), the
// request paths, the token and the build's number and version. The record is the content asset
// "GameInfo"; the address, the token, the proxy endpoint and the package id are settings of the
// build (the file the build writes, or environment overrides), so no secret lives in the sources.
#include <string>

#include "platform/engine/Resources.h"

namespace Corvane {

class GameInfo : public Platform::DataAsset {
 public:
  std::string apiURL;              // base address of the server, base64 encoded; paths are appended
  std::string remoteConfigAPI;     // path of the configuration lookup
  std::string trackingConnectAPI;  // path of a connect request that is never sent
  std::string trackingEventAPI;    // path of the event post
  std::string playerAuthAPI;       // path of the user-id request
  std::string corvaneToken;        // sent as "Corvane-Token"; never logged
  std::string iOSAppID;
  std::string socialAppID;
  std::string buildNumber;         // decimal text
  std::string buildVersion;        // human-readable version

  template <class F>
  static void Describe(F& f) {
    f("apiURL", &GameInfo::apiURL)("remoteConfigAPI", &GameInfo::remoteConfigAPI)(
        "trackingConnectAPI", &GameInfo::trackingConnectAPI)("trackingEventAPI", &GameInfo::trackingEventAPI)(
        "playerAuthAPI", &GameInfo::playerAuthAPI)("corvaneToken", &GameInfo::corvaneToken)("iOSAppID", &GameInfo::iOSAppID)(
        "socialAppID", &GameInfo::socialAppID)("buildNumber", &GameInfo::buildNumber)("buildVersion", &GameInfo::buildVersion);
  }

  // The decoded base address followed by requestPath; std::invalid_argument when apiURL is not base64.
  std::string Url(const std::string& requestPath) const;
};

namespace SDK {

// Settings the build supplies beside the asset. Read once per engine from the settings file the
// build wrote (or the file named by MINICARS_SDK_SETTINGS), then from the environment:
// MINICARS_SERVER_ADDRESS, MINICARS_CORVANE_TOKEN, MINICARS_PROXY_URL, MINICARS_BUNDLE_ID.
struct BuildSettings {
  std::string serverAddress;  // plain base address ("https://host/"); empty keeps the asset's
  std::string corvaneToken;   // empty keeps the asset's
  std::string proxyURL;       // the proxy endpoint ("https://host/game/proxy"); empty: no proxy
  std::string bundleId;       // the game's package id
  std::string source;         // the settings file that was read ("" when none)

  BuildSettings();
  // The running engine's settings (tests change the fields).
  static BuildSettings& Current();
  // Reads a settings file over these values; std::runtime_error naming the file and the key.
  void ReadFile(const std::string& path);
  // The asset with the settings applied: the address (base64 encoded) and the token.
  void ApplyTo(GameInfo& info) const;
};

// The content asset "GameInfo" (or the one at path) with the build settings applied;
// std::runtime_error when the asset is missing, Platform::ContentError when it is malformed.
GameInfo LoadGameInfo(Platform::Resources& resources, const std::string& path = "GameInfo");

}  // namespace SDK
}  // namespace Corvane
