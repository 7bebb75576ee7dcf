/*
 * Passes each log entry to the sink first and then to the taps, and draws bounded numbers from a
 * seeded generator. The default sink filters by level, while taps are called regardless. Draws
 * advance one shared sequence, so their order matters for repeatable runs.
 */
#include "platform/engine/Basics.h"

#include <cstdio>

namespace Platform {

Log::Log() {
  // The lambda keeps this Log's address and reads verbose at each entry, so a Log must stay where
  // it was built.
  sink = [this](LogLevel level, const std::string& text) {
    if (level == LogLevel::INFO && !verbose) return;
    std::fprintf(stderr, "%s%s\n", level == LogLevel::ERROR ? "error: " : (level == LogLevel::WARNING ? "warning: " : ""),
                 text.c_str());
  };
}

void Log::Write(LogLevel level, std::string_view text) {
  std::string entry(text);
  if (sink) sink(level, entry);
  if (taps.empty()) return;
  auto listeners = taps;  // a tap may remove itself while it runs
  for (auto& [id, tap] : listeners)
    if (tap) tap(level, entry);
}

int Log::AddTap(std::function<void(LogLevel, const std::string&)> tap) {
  taps.emplace_back(nextTap, std::move(tap));
  return nextTap++;
}

void Log::RemoveTap(int id) {
  std::erase_if(taps, [id](const auto& t) { return t.first == id; });
}

int Random::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  // The distribution includes both ends, hence the - 1: Range(0, 3) gives 0, 1 or 2.
  std::uniform_int_distribution<int> d(minInclusive, maxExclusive - 1);
  return d(engine);
}

float Random::Range(float minInclusive, float maxInclusive) {
  if (maxInclusive <= minInclusive) return minInclusive;
  std::uniform_real_distribution<float> d(minInclusive, maxInclusive);
  return d(engine);
}

}  // namespace Platform
