#pragma once
// Time, log and random source of the running engine.
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Platform {

// Frame timing. Scaled times follow timeScale; unscaled ones are real time as the back end reports it.
struct Time {
  float deltaTime = 0;            // scaled seconds of this frame
  float unscaledDeltaTime = 0;    // real seconds of this frame
  float fixedDeltaTime = 0.02f;   // seconds per fixed step
  float maximumDeltaTime = 1.0f / 3.0f;  // a longer frame is clamped to this (after a stall)
  float timeScale = 1;
  double time = 0;                // scaled seconds since start
  double unscaledTime = 0;        // real seconds since start
  int frameCount = 0;
  bool inFixedTimeStep = false;
};

enum class LogLevel { INFO, WARNING, ERROR };

// The log sink. Entries go to the sink function; by default errors and warnings reach stderr.
class Log {
 public:
  Log();
  void Write(LogLevel level, std::string_view text);
  void Info(std::string_view text) { Write(LogLevel::INFO, text); }
  void Warning(std::string_view text) { Write(LogLevel::WARNING, text); }
  void Error(std::string_view text) { Write(LogLevel::ERROR, text); }
  // Replaces where entries go (tests capture them; the window build also shows them on screen).
  void SetSink(std::function<void(LogLevel, const std::string&)> newSink) { sink = std::move(newSink); }
  // Also hands every entry (INFO included) to a listener, whatever the sink does with it (the
  // debug console's log buffer). Returns an id for RemoveTap.
  int AddTap(std::function<void(LogLevel, const std::string&)> tap);
  void RemoveTap(int id);
  bool verbose = false;  // print INFO entries too

 private:
  std::function<void(LogLevel, const std::string&)> sink;
  std::vector<std::pair<int, std::function<void(LogLevel, const std::string&)>>> taps;
  int nextTap = 1;
};

// The one seedable random source of the game.
class Random {
 public:
  explicit Random(uint64_t seed = 0) : engine(seed) {}
  void Seed(uint64_t seed) { engine.seed(seed); }
  // Integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
  int Range(int minInclusive, int maxExclusive);
  // Float in [minInclusive, maxInclusive].
  float Range(float minInclusive, float maxInclusive);
  // Float in [0, 1].
  float Value() { return Range(0.0f, 1.0f); }

 private:
  std::mt19937_64 engine;
};

}  // namespace Platform
