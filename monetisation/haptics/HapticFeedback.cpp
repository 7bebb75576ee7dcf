/*
 * Records and logs each requested vibration pulse on headless engines; with another backend, or
 * with no engine running, a request leaves no trace. Calls through the service end in the same
 * static method as direct ones, so both land in the one list held by the engine's Pulses
 * singleton.
 */
#include "monetisation/haptics/HapticFeedback.h"

#include <cstring>

namespace Monetisation {

namespace {
struct Pulses : Services::IHaptics {
  std::vector<UIFeedbackType> seen;
  void Pulse(UIFeedbackType type) override { HapticFeedback::Generate(type); }
};
Pulses& State() { return Platform::Engine::Current().Singleton<Pulses>(); }
}  // namespace

const char* HapticFeedback::Name(UIFeedbackType type) {
  switch (type) {
    case UIFeedbackType::Selection: return "Selection";
    case UIFeedbackType::ImpactLight: return "ImpactLight";
    case UIFeedbackType::ImpactMedium: return "ImpactMedium";
    case UIFeedbackType::ImpactHeavy: return "ImpactHeavy";
    case UIFeedbackType::Success: return "Success";
    case UIFeedbackType::Warning: return "Warning";
    case UIFeedbackType::Error: return "Error";
  }
  return "Unknown";
}

void HapticFeedback::Generate(UIFeedbackType type) {
  // State goes through Current, so it is reached only once this check has found an engine.
  auto* engine = Platform::Engine::CurrentOrNull();
  if (!engine) return;
  if (std::strcmp(engine->GetBackend().Name(), "headless") != 0) return;  // no vibration on a desktop window
  State().seen.push_back(type);
  engine->GetLog().Info(std::string("[Haptic] ") + Name(type));
}

void InstallHaptics(Platform::Engine& engine) {
  engine.SetService<Services::IHaptics>(&engine.Singleton<Pulses>());
}

const std::vector<UIFeedbackType>& HapticPulses() { return State().seen; }

}  // namespace Monetisation
