#pragma once
// The remote configuration: asks the server which configuration applies to this build and
// device, downloads it (through the publisher's proxy when the direct download fails), caches
// the last one settled on as "save.bin" and falls back to the cache or to the shipped default
// "Config/data.bin". Every configuration it settles on goes to the caller's callback.
//
// All operations are routines the caller starts on one of its components:
//   StartRoutine(RemoteConfig::Instance().StartLoadingConfig(gameInfo, [](const GameConfig& c) { ... }));
#include <functional>
#include <string>

#include "platform/engine/Routine.h"
#include "sdk/config/GameConfig.h"
#include "sdk/foundation/Singletons.h"
#include "sdk/gameinfo/GameInfo.h"

namespace Corvane::SDK {

class RemoteConfig : public Utilities::Singleton<RemoteConfig> {
 public:
  using ConfigCallback = std::function<void(const GameConfig&)>;

  static constexpr const char* CONFIG_FILE = "save.bin";
  // The build's proxy endpoint (BuildSettings::proxyURL); the configuration URL goes to it as
  // the percent-encoded value of "link".
  static std::string PROXY_URL();
  // The proxy request for a configuration URL; "" when the build has no proxy.
  static std::string ProxyRequestUrl(const std::string& url);

  bool isOnlineConfigLoaded = false;  // a server answer was applied in this run
  bool isRequestingConfig = false;    // a lookup is running

  // The whole exchange: lookup, download or cache, fallbacks. A call while one runs delivers nothing.
  Platform::Routine StartLoadingConfig(GameInfo gameInfo, ConfigCallback callbackRes);
  // StartLoadingConfig unless a server answer was already applied in this run.
  Platform::Routine StartCheckingNewConfig(GameInfo gameInfo, ConfigCallback callbackRes);
  // The cached copy, or (forced, or none usable) the shipped default.
  Platform::Routine LoadOfflineConfig(ConfigCallback callbackRes, bool forceLoadDefault);
  // Downloads the configuration at url, caches it and delivers it; falls back when it fails.
  Platform::Routine LoadOnlineConfig(std::string url, ConfigCallback callbackRes, bool forceLoadDefault);
  // Downloads url through the proxy; callbackDone gets the body, or "" after a failure.
  Platform::Routine RetryingWithProxyURL(std::string url, std::function<void(const std::string&)> callbackDone);
  // Delivers the shipped default and caches it.
  Platform::Routine LoadStreamingAssetConfig(ConfigCallback callbackRes);

  // The path of the shipped default under the shipped-data folder.
  static constexpr const char* DEFAULT_CONFIG_PATH = "Config/data.bin";
};

}  // namespace Corvane::SDK
