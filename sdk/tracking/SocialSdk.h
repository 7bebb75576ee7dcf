#pragma once
// The social/analytics SDK on the desktop: a local stand-in that initialises a frame after it
// is asked and records the activations and app events it is told, so tests and the debug
// output can show what the game reported.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Corvane::SDK {

class SocialSdk {
 public:
  struct AppEvent {
    std::string name;
    std::optional<double> valueToSum;
  };

  // The running engine's SDK.
  static SocialSdk& Current();

  bool IsInitialized() const { return initialized; }
  // Starts initialisation; it completes in the next frame, then onDone runs.
  void Init(std::function<void()> onDone);
  void ActivateApp() { ++activations; }
  void LogAppEvent(const std::string& name, std::optional<double> valueToSum) { events.push_back({name, valueToSum}); }

  int activations = 0;
  std::vector<AppEvent> events;

 private:
  bool initialized = false;
  bool pumpInstalled = false;
  std::vector<std::function<void()>> pendingInit;
};

}  // namespace Corvane::SDK
