#include "sdk/foundation/CorvaneSDK.h"

#include <exception>

#include "platform/device/Device.h"
#include "platform/engine/Engine.h"

namespace Corvane::SDK {

namespace {
// What the bridge keeps between calls, per engine.
struct BridgeState {
  std::string toastMessage;  // text of the last toast asked for
};
}  // namespace

bool CorvaneSDK::IsInternetConnected() { return Platform::Engine::Current().GetBackend().InternetReachable(); }

std::string CorvaneSDK::GetCountryCode() { return Platform::Device::Current().CountryCode(); }

bool CorvaneSDK::IsAppInstalled(const std::string& bundleID) {
  try {
    return Platform::Device::Current().IsAppInstalled(bundleID);
  } catch (const std::exception& e) {
    if (auto* engine = Platform::Engine::CurrentOrNull()) engine->GetLog().Info(std::string("exception") + e.what());
    return false;
  }
}

void CorvaneSDK::ShowToast(const std::string& message) {
  auto& engine = Platform::Engine::Current();
  auto& state = engine.Singleton<BridgeState>();
  state.toastMessage = message;
  // The desktop has no separate UI thread: the toast step runs here, on the main thread.
  engine.GetLog().Info("Running on UI thread");
  engine.GetBackend().ShowToast(engine, state.toastMessage);
}

}  // namespace Corvane::SDK
