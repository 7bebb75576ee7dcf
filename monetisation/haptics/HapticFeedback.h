#pragma once
// The one entry point for vibration pulses. The desktop has no vibration service: headless
// engines log each pulse (so tests and bots can see what a phone would have felt), a window does
// nothing. The core reaches it as Services::IHaptics.
#include <string>
#include <vector>

#include "core/services/Services.h"

namespace Monetisation {

using Services::UIFeedbackType;

class HapticFeedback {
 public:
  // Requests a pulse of the kind.
  static void Generate(UIFeedbackType type);
  // The kind's name ("ImpactLight").
  static const char* Name(UIFeedbackType type);
};

// Registers HapticFeedback as the running engine's Services::IHaptics.
void InstallHaptics(Platform::Engine& engine);

// The pulses asked for in this run (headless only), oldest first.
const std::vector<UIFeedbackType>& HapticPulses();

}  // namespace Monetisation
