/*
 * Keeps one connect counter per API key in a list held by the engine's Attribution singleton, and
 * reads the key setting from the environment.
 */
#include "platform/vendors/Attribution.h"

#include <cstdlib>

#include "platform/engine/Engine.h"

namespace Platform::Vendors {

Attribution& Attribution::Current() { return Engine::Current().Singleton<Attribution>(); }

AttributionClient& Attribution::GetClient(const std::string& apiKey) {
  for (auto& c : clients)
    if (c.apiKey == apiKey) return c;
  // Growing the list may move the stored clients, so a reference from an earlier call must not be
  // used after this.
  clients.push_back(AttributionClient{apiKey, 0});
  return clients.back();
}

int Attribution::TotalConnects() const {
  int n = 0;
  for (auto& c : clients) n += c.connects;
  return n;
}

std::string AttributionKeySetting() {
  const char* v = std::getenv("MINICARS_ATTRIBUTION_KEY");
  return v ? v : "";
}

}  // namespace Platform::Vendors
