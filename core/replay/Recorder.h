#pragma once
// Records a run as it plays: every frame's time and input, the focus changes, the debug
// console's lines and the state hash after the frame, into memory. `minicars play --record`
// writes it at the end; a window run keeps one always, written by the console's
// "save_replay", or on a crash or an unhandled error, to the data folder's "replays" folder.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/replay/Format.h"
#include "core/replay/Taps.h"
#include "platform/engine/Engine.h"

namespace Replay {

// Seconds of play a kept recording is watched back from (the rest is played through quickly).
constexpr double KEPT_SECONDS = 5 * 60;

class Recorder : public Platform::FrameObserver {
 public:
  // Starts recording on the engine (which must outlive it or be detached by the destructor).
  Recorder(Platform::Engine& engine, Header header);
  ~Recorder() override;
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  // A level's result line (JSON), kept with the frame it was reported in.
  void AddResult(const std::string& line);
  // Writes the recording so far; `watchLast` seconds mark where a window replay starts watching
  // (0: from the start). False with the reason in error.
  bool Save(const std::string& path, double watchLast, std::string* error) const;
  // The file's bytes as Save writes them.
  std::string Bytes(double watchLast) const;
  size_t Frames() const { return frames; }
  size_t StreamBytes() const { return stream.size(); }

  // Keeps this recorder for save_replay and a crash: written to `folder` (the data folder's
  // "replays") as "replay-YYYYMMDD-HHMMSS.mcreplay", or "crash-…" from a signal.
  void KeepFor(const std::string& folder);
  // Writes the kept recording's last five minutes (watched) into its folder; the path, or ""
  // with the reason in error.
  std::string SaveKept(const std::string& prefix, std::string* error) const;

  void BeforeFrame(Platform::Engine& engine, float& realSeconds, std::vector<Platform::PointerAction>& actions,
                   bool& back) override;
  void AfterFrame(Platform::Engine& engine) override;
  bool OnLifecycle(Platform::Engine& engine, bool focus, bool value) override;

 private:
  Platform::Engine& engine;
  Header header;
  std::string stream;
  FrameWriter writer;
  Frame current;
  std::vector<Frame::Lifecycle> pendingLifecycle;
  std::vector<std::string> pendingConsole;
  std::vector<std::string> pendingResults;
  std::vector<std::pair<size_t, double>> seconds;  // (frame, unscaled time) of each check
  int64_t lastCheckSecond = -1;
  const void* lastLevel = nullptr;
  std::map<uint32_t, uint32_t> lastNamed;  // object hashes at the last check, by path key  // the level running after the last frame (compared only)
  size_t frames = 0;
  int lastWidth = 0, lastHeight = 0;
  int consoleListener = 0;
  std::string folder;
  std::string crashHeader, crashPath;
  std::unique_ptr<RecordTaps> taps;  // the server's answers and the sound device's clock
};

// The kept recording of the running engine (null when it keeps none: headless runs).
Recorder* KeptRecorder(Platform::Engine& engine);
// Writes it (save_replay); the path written, or "" with the reason in error.
std::string SaveKeptReplay(Platform::Engine& engine, std::string* error);

// The device's wall clock during a recorded or replayed run: the recorded start plus the
// frames' real seconds, so a replay sees the same clock.
void SetDeviceClock(Platform::Engine& engine, int64_t start);

}  // namespace Replay
