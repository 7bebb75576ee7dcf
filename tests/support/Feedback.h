#pragma once
// Test doubles that record what a level plays and pulses: sounds and groups by name
// (RecordedSounds.h), haptic pulses by kind. Install them on the session's engine for the test's length.
#include <algorithm>
#include <string>
#include <vector>

#include "core/services/Services.h"
#include "tests/support/RecordedSounds.h"

namespace TestSupport {

struct RecordedHaptics : Services::IHaptics {
  std::vector<Services::UIFeedbackType> pulses;
  void Pulse(Services::UIFeedbackType t) override { pulses.push_back(t); }
  int Count(Services::UIFeedbackType t) const { return static_cast<int>(std::count(pulses.begin(), pulses.end(), t)); }
};

}  // namespace TestSupport
