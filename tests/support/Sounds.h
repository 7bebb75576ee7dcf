#pragma once
// A sound service for tests that plays nothing and keeps what was asked, in order.
#include <algorithm>
#include <string>
#include <vector>

#include "core/services/Services.h"

namespace TestSupport {

struct RecordedSounds : Services::ISound {
  std::vector<std::string> played;  // sound ids, group names and loops, as asked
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

}  // namespace TestSupport
