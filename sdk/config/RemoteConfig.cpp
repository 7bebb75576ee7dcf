#include "sdk/config/RemoteConfig.h"

#include <charconv>
#include <exception>
#include <optional>

#include "platform/crypto/Crypto.h"
#include "platform/engine/Engine.h"
#include "platform/http/HttpClient.h"
#include "platform/storage/Files.h"
#include "sdk/device/DeviceInfo.h"
#include "sdk/foundation/Logger.h"
#include "sdk/foundation/OfflineData.h"
#include "sdk/foundation/Records.h"
#include "sdk/foundation/Utils.h"

namespace Corvane {

std::string GameConfig::ForLog() const {
  GameConfig shown = *this;
  if (!shown.debugCode.empty()) shown.debugCode = "***";
  return Records::ToJson(shown);
}

bool GameConfig::SealDebugCode() {
  if (debugCode.empty() || Platform::IsSaltedHash(debugCode)) return false;
  debugCode = Platform::SaltedHash(debugCode);
  return true;
}

namespace SDK {

namespace {

constexpr const char* REMOTE_TAG = "[RemoteConfig]";

// A failure text fit for the log: the debug code of the text being read never shows, neither
// as a value a type error quotes nor in the bytes a JSON error quotes.
std::string SafeConfigError(std::string message) {
  size_t at = message.find("debugCode: ");
  if (at != std::string::npos) message = message.substr(0, at) + "debugCode: not a text";
  size_t lastRead = message.find("; last read: ");
  if (lastRead != std::string::npos) message.resize(lastRead);
  return message;
}

// The level order of the cached configuration, empty when none is usable (the game then keeps
// the order it has, or plays the shipped one).
std::vector<std::string> CachedLevelOrder(bool forceLoadDefault) {
  if (forceLoadDefault || !Utils::IsSaveFileExist(RemoteConfig::CONFIG_FILE)) return {};
  try {
    return Utils::LoadFile<GameConfig>(RemoteConfig::CONFIG_FILE).levelsData;
  } catch (const std::exception&) {
    return {};
  }
}

int ParseBuildNumber(const std::string& text) {
  int value = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), value);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size()) {
    std::string message = "GameInfo.buildNumber \"";
    message += text;
    message += "\" is not a decimal integer; the lookup sends 0";
    Logger::Error(message, Logger::TAG);
    return 0;
  }
  return value;
}

bool ForceDefaultFor(const GameInfo& gameInfo) {
  return OfflineData::GetString(SaveString::BUILD_NUMBER, "") != gameInfo.buildNumber;
}

// Clears the lookup mark when the lookup ends however it ends (also when its owner goes first).
struct RequestingMark {
  RemoteConfig* config;
  ~RequestingMark() {
    auto* engine = Platform::Engine::CurrentOrNull();
    if (engine && engine->FindSingleton<RemoteConfig>() == config) config->isRequestingConfig = false;
  }
};

}  // namespace

std::string RemoteConfig::PROXY_URL() { return BuildSettings::Current().proxyURL; }

std::string RemoteConfig::ProxyRequestUrl(const std::string& url) {
  std::string proxy = PROXY_URL();
  if (proxy.empty()) return "";
  // Sent escaped, so a link with its own query or fragment stays one value of "link". The
  // setting may be the endpoint alone or already end in its "link=" parameter.
  auto endsWith = [&proxy](std::string_view tail) {
    return proxy.size() >= tail.size() && proxy.compare(proxy.size() - tail.size(), tail.size(), tail) == 0;
  };
  if (!endsWith("?link=") && !endsWith("&link="))
    proxy += proxy.find('?') == std::string::npos ? "?link=" : "&link=";
  return proxy + Utils::PercentEncode(url);
}

Platform::Routine RemoteConfig::StartCheckingNewConfig(GameInfo gameInfo, ConfigCallback callbackRes) {
  if (isOnlineConfigLoaded) co_return;
  co_await StartLoadingConfig(std::move(gameInfo), std::move(callbackRes));
}

Platform::Routine RemoteConfig::StartLoadingConfig(GameInfo gameInfo, ConfigCallback callbackRes) {
  if (isRequestingConfig) co_return;
  isRequestingConfig = true;
  RequestingMark mark{this};
  bool forceLoadDefault = ForceDefaultFor(gameInfo);

  RemoteConfigRequestInfo info;
  info.bundleId = BuildSettings::Current().bundleId;
  info.cvUid = DeviceInfo::Instance().CVUID();
  info.platform = DeviceInfo::Instance().Platform();
  info.buildNumber = ParseBuildNumber(gameInfo.buildNumber);

  std::shared_ptr<Platform::HttpOperation> op;
  std::string sendError;
  try {
    op = Platform::HttpClient::Current().Send(Utils::GetRequest(gameInfo.Url(gameInfo.remoteConfigAPI), "POST",
                                                                gameInfo.corvaneToken, Utils::GetBodyRawFromSerializeClass(info), 5));
  } catch (const std::exception& e) {
    sendError = e.what();
  }
  if (op) co_await Platform::RequestDone(op);

  if (!op || !op->response.Succeeded()) {
    // No server in reach is news (the stored or shipped configuration serves); others are errors.
    if (op && op->response.networkError)
      Logger::Important("Error: " + op->response.error, Logger::TAG);
    else
      Logger::Error("Error: " + (op ? op->response.error : sendError), Logger::TAG);
    co_await LoadOfflineConfig(callbackRes, forceLoadDefault);
  } else if (op->response.statusCode != 200) {
    co_await LoadOfflineConfig(callbackRes, forceLoadDefault);
  } else {
    std::optional<ResponseData> response;
    try {
      response = Records::FromJson<ResponseData>(op->response.body, "configuration lookup answer", false);
    } catch (const std::exception& e) {
      Logger::Error(e.what(), REMOTE_TAG);
    }
    std::string storedUrl = OfflineData::GetString(SaveString::CONFIG_URL, "");
    bool namesConfig = response && response->message.find("http") != std::string::npos;
    if (namesConfig && response->message != storedUrl) {
      co_await LoadOnlineConfig(response->message, callbackRes, forceLoadDefault);
    } else {
      isOnlineConfigLoaded = true;
      // The server named the cached configuration (use it whatever the build) or none (the default).
      forceLoadDefault = !namesConfig;
      co_await LoadOfflineConfig(callbackRes, forceLoadDefault);
    }
  }
  op.reset();
  co_await Platform::NextFrame();
}

Platform::Routine RemoteConfig::LoadOnlineConfig(std::string url, ConfigCallback callbackRes, bool forceLoadDefault) {
  std::string downloaded;
  std::shared_ptr<Platform::HttpOperation> op = Platform::HttpClient::Current().Send(Utils::GetRequest(url, "GET", std::nullopt, {}, 0));
  co_await Platform::RequestDone(op);
  if (!op->response.Succeeded()) {
    if (op->response.networkError)
      Logger::Important("Error: " + op->response.error + " - url: " + url, Logger::TAG);
    else
      Logger::Error("Error: " + op->response.error + " - url: " + url, Logger::TAG);
    co_await RetryingWithProxyURL(url, [&downloaded](const std::string& body) { downloaded = body; });
  } else {
    downloaded = op->response.body;
  }

  if (downloaded.empty()) {
    co_await LoadOfflineConfig(callbackRes, forceLoadDefault);
  } else {
    bool failed = false;
    try {
      // A field of the wrong type keeps its default; the rest of the configuration applies.
      std::vector<std::string> problems;
      GameConfig config = Records::FromJsonTolerant<GameConfig>(downloaded, url, problems);
      for (auto& p : problems) Logger::Error(SafeConfigError(p), REMOTE_TAG);
      config.SealDebugCode();
      // The cached configuration's URL and its id go to the preferences in one write.
      Platform::Preferences::Batch together(Platform::Engine::Current().Prefs());
      if (config.levelsData.empty()) {
        // Without a level order it is no configuration to keep: a new player would find every
        // level finished. The current order (cached, else the shipped one) stays.
        Logger::Error(url + ": the configuration lists no levels; it is not cached and the current level order stays",
                      REMOTE_TAG);
        config.levelsData = CachedLevelOrder(forceLoadDefault);
      } else if (Utils::SaveFile(config, CONFIG_FILE)) {
        OfflineData::SetString(SaveString::CONFIG_URL, url);
      } else {
        Utils::DeleteSaveFile(CONFIG_FILE);
      }
      if (callbackRes) callbackRes(config);
      isOnlineConfigLoaded = true;
    } catch (const std::exception& e) {
      Logger::Error(SafeConfigError(e.what()), REMOTE_TAG);
      isOnlineConfigLoaded = false;
      failed = true;
    }
    if (failed) co_await LoadOfflineConfig(callbackRes, forceLoadDefault);
  }
  co_await Platform::NextFrame();
  op.reset();
}

Platform::Routine RemoteConfig::RetryingWithProxyURL(std::string url, std::function<void(const std::string&)> callbackDone) {
  std::string proxied = ProxyRequestUrl(url);
  if (proxied.empty()) {
    Logger::Error("the build names no proxy endpoint; no retry", "[ProxyRetry-RemoteConfig]");
    if (callbackDone) callbackDone("");
    co_return;
  }
  auto op = Platform::HttpClient::Current().Send(Utils::GetRequest(proxied, "GET", std::nullopt, {}, 0));
  co_await Platform::RequestDone(op);
  if (!op->response.Succeeded()) {
    Logger::Error(op->response.error, "[ProxyRetry-RemoteConfig]");
    if (callbackDone) callbackDone("");
  } else if (callbackDone) {
    callbackDone(op->response.body);
  }
}

Platform::Routine RemoteConfig::LoadOfflineConfig(ConfigCallback callbackRes, bool forceLoadDefault) {
  if (!forceLoadDefault && Utils::IsSaveFileExist(CONFIG_FILE)) {
    bool failed = false;
    try {
      GameConfig config = Utils::LoadFile<GameConfig>(CONFIG_FILE);
      // A cache an older build wrote holds the code in clear: write it again sealed.
      if (config.SealDebugCode() && !Utils::SaveFile(config, CONFIG_FILE)) Utils::DeleteSaveFile(CONFIG_FILE);
      if (callbackRes) callbackRes(config);
    } catch (const std::exception& e) {
      Logger::Error(SafeConfigError(e.what()), Logger::TAG);
      failed = true;
    }
    if (failed) {
      Utils::DeleteSaveFile(CONFIG_FILE);
      co_await LoadStreamingAssetConfig(callbackRes);
    }
  } else {
    co_await LoadStreamingAssetConfig(callbackRes);
  }
  co_await Platform::NextFrame();
}

Platform::Routine RemoteConfig::LoadStreamingAssetConfig(ConfigCallback callbackRes) {
  std::string path = Platform::JoinPath(Utils::StreamingAssetsPath(), DEFAULT_CONFIG_PATH);
  co_await Utils::GetStreamingAssetData<GameConfig>(path, [callbackRes](const GameConfig& shipped) {
    GameConfig config = shipped;
    config.SealDebugCode();
    // The configuration's id and the cleared URL go to the preferences in one write.
    Platform::Preferences::Batch together(Platform::Engine::Current().Prefs());
    if (callbackRes) callbackRes(config);
    if (!Utils::SaveFile(config, CONFIG_FILE)) Utils::DeleteSaveFile(CONFIG_FILE);
    OfflineData::SetString(SaveString::CONFIG_URL, "");
  });
}

}  // namespace SDK
}  // namespace Corvane
