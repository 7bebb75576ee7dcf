/*
 * Builds the settings that publisher requests run on, by laying build values over a content asset.
 * BuildSettings starts from an optional JSON file and lets environment variables override it.
 * LoadGameInfo copies the asset and has the current settings replace its address and token, and
 * Url then decodes the address for each request.
 */
#include "sdk/gameinfo/GameInfo.h"

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/crypto/Crypto.h"
#include "platform/engine/Engine.h"
#include "platform/storage/Files.h"
#include "sdk/foundation/Utils.h"

#ifndef MINICARS_SDK_SETTINGS_FILE
#define MINICARS_SDK_SETTINGS_FILE ""
#endif

namespace Corvane {

std::string GameInfo::Url(const std::string& requestPath) const { return Utils::DecodeBase64(apiURL) + requestPath; }

namespace SDK {

namespace {
// An unset variable and an empty one both come back as "", so an empty override cannot clear a
// value read from the file.
std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}
}  // namespace

BuildSettings::BuildSettings() {
  std::string file = Env("MINICARS_SDK_SETTINGS");
  if (file.empty()) file = MINICARS_SDK_SETTINGS_FILE;
  if (!file.empty() && Platform::FileExists(file)) {
    try {
      ReadFile(file);
    } catch (const std::exception& e) {
      // A damaged settings file leaves the services without a server, never the game without a start.
      if (auto* engine = Platform::Engine::CurrentOrNull()) engine->GetLog().Error(e.what());
    }
  }
  for (auto [name, field] : {std::pair{"MINICARS_SERVER_ADDRESS", &serverAddress}, std::pair{"MINICARS_CORVANE_TOKEN", &corvaneToken},
                             std::pair{"MINICARS_PROXY_URL", &proxyURL}, std::pair{"MINICARS_BUNDLE_ID", &bundleId}}) {
    std::string v = Env(name);
    if (!v.empty()) *field = v;
  }
}

BuildSettings& BuildSettings::Current() { return Platform::Engine::Current().Singleton<BuildSettings>(); }

void BuildSettings::ReadFile(const std::string& path) {
  auto text = Platform::ReadFile(path);
  if (!text) throw std::runtime_error(path + ": cannot be read");
  nlohmann::json j;
  try {
    j = nlohmann::json::parse(*text);
  } catch (const nlohmann::json::parse_error& e) {
    throw std::runtime_error(path + ": not valid JSON at byte " + std::to_string(e.byte));
  }
  if (!j.is_object()) throw std::runtime_error(path + ": expected a JSON object");
  // Fields are assigned as the keys are visited, so a bad key throws with the earlier ones already
  // applied.
  for (auto& [key, value] : j.items()) {
    std::string* field = key == "serverAddress" ? &serverAddress
                         : key == "corvaneToken" ? &corvaneToken
                         : key == "proxyURL"     ? &proxyURL
                         : key == "bundleId"     ? &bundleId
                                                 : nullptr;
    if (!field) throw std::runtime_error(path + ": unknown key \"" + key + "\"");
    // The value is not quoted back: it may be the token.
    if (!value.is_string()) throw std::runtime_error(path + ": key \"" + key + "\": expected a string");
    *field = value.get<std::string>();
  }
  // Reached only when every key was accepted; after a failure source keeps its earlier value.
  source = path;
}

void BuildSettings::ApplyTo(GameInfo& info) const {
  // Encoded because GameInfo::Url decodes apiURL before use.
  if (!serverAddress.empty()) info.apiURL = Platform::Base64Encode(serverAddress);
  if (!corvaneToken.empty()) info.corvaneToken = corvaneToken;
}

GameInfo LoadGameInfo(Platform::Resources& resources, const std::string& path) {
  auto asset = resources.LoadAsset<GameInfo>(path);
  if (!asset) throw std::runtime_error(path + ": the content asset " + path + ".json is missing");
  // The settings go into a copy, so the loaded asset keeps its own values.
  GameInfo info = *asset;
  BuildSettings::Current().ApplyTo(info);
  return info;
}

}  // namespace SDK
}  // namespace Corvane
