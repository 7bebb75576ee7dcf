#pragma once
// Plays a recording back on an engine: each frame gets the recorded real seconds, pointer
// actions, back press, focus changes and console lines (the live ones are dropped), and the
// state after it is checked against the recorded hashes. The recorded server answers and sound
// device clock are given back at their frames (format 2 on): nothing reaches the network. The first frame that differs stops
// the replay with a report of both hashes and the parts that differ.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/replay/Format.h"
#include "core/replay/Taps.h"
#include "platform/engine/Engine.h"

namespace Replay {

struct Mismatch {
  size_t frame = 0;  // 1-based frame number
  std::string report;
};

class Player : public Platform::FrameObserver {
 public:
  Player(Platform::Engine& engine, const File& file);
  ~Player() override;
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  // Every recorded frame has been played.
  bool Done() const { return next >= file.frames.size(); }
  size_t FramesPlayed() const { return next; }
  // The recorded seconds of the frame about to be played (pacing a window replay).
  float NextSeconds() const { return Done() ? 0.f : file.frames[next].seconds; }
  // The first frame that differs, once its report is complete (the objects that differ are
  // named at the next check, up to two seconds later).
  const std::optional<Mismatch>& FirstMismatch() const { return mismatch; }
  // A result the replayed game reported (the same JSON as the recorder's); compared with the
  // recorded one of the same frame.
  void AddResult(const std::string& line);
  // The run ended on its own after `frames` frames: a mismatch when the recording goes on.
  void NoteEnded();
  // Screen size changes a window cannot follow (the recording's were this many).
  int ScreenChangesIgnored() const { return screenChangesIgnored; }

  void BeforeFrame(Platform::Engine& engine, float& realSeconds, std::vector<Platform::PointerAction>& actions,
                   bool& back) override;
  void AfterFrame(Platform::Engine& engine) override;
  bool OnLifecycle(Platform::Engine& engine, bool focus, bool value) override;

 private:
  void Differ(size_t frame, const std::string& report);
  Platform::Engine& engine;
  const File& file;
  size_t next = 0;
  bool injecting = false;
  std::vector<std::string> results;  // reported in the frame being played
  std::optional<Mismatch> mismatch;
  std::optional<Mismatch> pending;   // found, waiting for the next check to name objects
  size_t pendingUntil = 0;
  std::map<uint32_t, uint32_t> recordedNamed;  // the recording's object hashes at its last check
  std::optional<Check> lastCheck;    // the last recorded check that matched
  int screenChangesIgnored = 0;
  std::unique_ptr<ReplayTaps> taps;  // the recorded server answers and sound device clock
};

}  // namespace Replay
