#pragma once
// What a run gets from outside its frames' input: the HTTP client's answers and a sound
// device's clock. A recording notes them frame by frame; a replay gives the noted ones back at
// the same frames, so a replay reaches no server and needs no sound device.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/replay/Format.h"
#include "platform/http/HttpClient.h"

namespace Platform {
class Engine;
}

namespace Replay {

// An answer body as the recording keeps it: a debug code the server hands out is sealed (the
// salted hash the game keeps of it anyway), so no secret is written.
std::string WithoutSecrets(const std::string& body);

class RecordTaps : public Platform::HttpTap {
 public:
  // Taps the engine's HTTP client and its audio clock: the clock's readings are noted from the
  // start with deviceClock, else from the first reading of a device that keeps its own time.
  RecordTaps(Platform::Engine& engine, bool deviceClock);
  ~RecordTaps() override;
  RecordTaps(const RecordTaps&) = delete;
  RecordTaps& operator=(const RecordTaps&) = delete;
  // Moves what was noted since the last frame into this one.
  void Take(Frame& frame);
  // At a frame's start: the output a sound device took since the last frame began.
  void NoteDevice(Frame& frame);
  // Whether the clock's readings were noted, and the device's rate and buffer then.
  bool DeviceClock() const { return deviceClock; }
  int DeviceRate() const { return rate; }
  int DeviceBuffer() const { return buffer; }

  bool Sending(const std::shared_ptr<Platform::HttpOperation>& op, std::shared_ptr<Platform::DownloadSink>& sink) override;
  void Progressed(const Platform::HttpOperation& op) override;
  void Completed(const Platform::HttpOperation& op) override;

  struct Tee;

 private:
  Platform::Engine& engine;
  Platform::HttpClient& client;
  bool deviceClock;
  int rate = 0, buffer = 0;
  long long outputFrames = 0;  // the mixer's output at the last frame's start
  uint32_t nextNumber = 0;
  // Keyed by the operation's address: looked up, never walked, so the order cannot leak.
  std::map<const Platform::HttpOperation*, std::pair<uint32_t, std::shared_ptr<Tee>>> inFlight;
  std::vector<HttpEvent> http;
  std::vector<double> clock;
};

class ReplayTaps : public Platform::HttpTap {
 public:
  // Answers every request of the run from the recording; `differ` hears a request that is not
  // the recording's, or an answer the recording cannot give, as "frame N: ...".
  ReplayTaps(Platform::Engine& engine, const File& file, std::function<void(size_t, const std::string&)> differ);
  ~ReplayTaps() override;
  ReplayTaps(const ReplayTaps&) = delete;
  ReplayTaps& operator=(const ReplayTaps&) = delete;
  // The frame (0-based) being played, and its end.
  void BeginFrame(size_t index);
  void EndFrame();

  bool Sending(const std::shared_ptr<Platform::HttpOperation>& op, std::shared_ptr<Platform::DownloadSink>& sink) override;
  void Pumping() override;

 private:
  const Frame* Upcoming() const;
  std::string Describe(uint32_t number) const;
  Platform::Engine& engine;
  Platform::HttpClient& client;
  const File& file;
  std::function<void(size_t, const std::string&)> differ;
  bool deviceClock = false;
  size_t frame = 0;       // the frame being played or about to be
  bool inFrame = false;
  size_t applied = SIZE_MAX;  // the frame whose answers were given
  size_t clockAt = 0;         // readings of the frame given so far
  double lastReading = 0;
  std::vector<const HttpEvent*> sent;  // the recording's requests by number
  uint32_t nextNumber = 0;
  struct Waiting {
    std::shared_ptr<Platform::HttpOperation> op;
    std::shared_ptr<Platform::DownloadSink> sink;
  };
  std::map<uint32_t, Waiting> waiting;
};

}  // namespace Replay
