#pragma once
// Test doubles that record what a level plays and pulses: sounds and groups by name, haptic
// pulses by kind. Install them on the session's engine for the test's length.
#include <algorithm>
#include <string>
#include <vector>

#include "core/services/Services.h"

namespace TestSupport {

struct RecordedSounds : Services::ISound {
  std::vector<std::string> played;  // sound ids, group names and loops, in order
  void PlaySound(const std::string& id) override { played.push_back(id); }
  void PlayGroup(const std::string& group) override { played.push_back(group); }
  void PlayMusic(const std::string&) override {}
  int PlayLoop(const std::string& id, float) override {
    played.push_back(id);
    return 1;
  }
  void StopLoop(int) override {}
  int Count(const std::string& id) const { return static_cast<int>(std::count(played.begin(), played.end(), id)); }
};

struct RecordedHaptics : Services::IHaptics {
  std::vector<Services::UIFeedbackType> pulses;
  void Pulse(Services::UIFeedbackType t) override { pulses.push_back(t); }
  int Count(Services::UIFeedbackType t) const { return static_cast<int>(std::count(pulses.begin(), pulses.end(), t)); }
};

}  // namespace TestSupport
