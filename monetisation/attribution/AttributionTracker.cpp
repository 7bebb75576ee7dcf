/*
 * Connects the attribution client at start and on each resume, provided there is internet.
 */
#include "monetisation/attribution/AttributionTracker.h"

#include "sdk/foundation/CorvaneSDK.h"

namespace Monetisation {

void AttributionTracker::Init() {
  if (Corvane::SDK::CorvaneSDK::IsInternetConnected()) ConnectTracker();
}

void AttributionTracker::ConnectTracker() { GetTrackerInstance().Connect(); }

// Looked up on each call by apiKey, so no client reference is stored here.
Platform::Vendors::AttributionClient& AttributionTracker::GetTrackerInstance() {
  return Platform::Vendors::Attribution::Current().GetClient(apiKey);
}

void AttributionTracker::OnApplicationPause(bool paused) {
  // Also gives a start made offline another chance to connect.
  if (!paused && Corvane::SDK::CorvaneSDK::IsInternetConnected()) ConnectTracker();
}

void RegisterAttributionComponents() {
  auto& types = Platform::TypeRegistry::Global();
  if (types.Find("AttributionTracker")) return;
  types.Register<AttributionTracker>("AttributionTracker");
}

}  // namespace Monetisation
