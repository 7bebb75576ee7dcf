#include "core/replay/Player.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "core/replay/Recorder.h"
#include "core/replay/StateHash.h"
#include "platform/console/DebugConsole.h"
#include "platform/audio/AudioSystem.h"
#include "platform/engine/HeadlessBackend.h"

namespace Replay {

namespace {

std::string Hex(uint64_t v, int digits) {
  char buf[20];
  std::snprintf(buf, sizeof buf, "%0*llx", digits, static_cast<unsigned long long>(v));
  return buf;
}

// The objects near the top of the scenes whose subtrees differ from the recording's.
std::string NameDiffering(Platform::Engine& e, const std::map<uint32_t, uint32_t>& recorded, size_t frameNo) {
  std::vector<NamedHash> named;
  Check now = CheckState(e, &named);
  std::vector<std::string> names;
  std::map<uint32_t, bool> present;
  std::vector<std::string> added;
  for (size_t i = 0; i < named.size(); ++i) {
    auto [key, hash] = now.objectHashes[i];
    present[key] = true;
    auto it = recorded.find(key);
    // A new root's children are new too; the root alone is named.
    bool underNew = false;
    for (auto& p : added) underNew = underNew || named[i].path.rfind(p + "/", 0) == 0;
    if (it == recorded.end()) {
      if (!underNew) names.push_back(named[i].path + " (not in the recording)");
      added.push_back(named[i].path);
    } else if (it->second != hash) {
      names.push_back(named[i].path);
    }
  }
  size_t gone = 0;
  for (auto& [key, hash] : recorded) gone += !present.count(key);
  if (names.empty() && gone == 0) return "";
  std::string out = "; at frame " + std::to_string(frameNo) + " these objects differ: ";
  const size_t shown = 8;
  for (size_t i = 0; i < names.size() && i < shown; ++i) out += (i ? ", " : "") + names[i];
  if (names.size() > shown) out += " and " + std::to_string(names.size() - shown) + " more";
  if (gone > 0) out += std::string(names.empty() ? "" : "; ") + std::to_string(gone) + " of the recording's are gone";
  return out;
}

// Stands in for the recording's sound device: its rate and buffer as the game read them, the
// voices moved by the output the device took at each frame, the clock given back from the
// recording.
class RecordedDevice : public Platform::AudioDevice {
 public:
  RecordedDevice(int r, int b) : rate(r), buffer(b) {}
  const char* Name() const override { return "recorded"; }
  int SampleRate() const override { return rate; }
  bool DrivenByFrames() const override { return false; }
  int BufferFrames() const override { return buffer; }

 private:
  int rate, buffer;
};

const char* PART_NAMES[3] = {"scene object poses", "level state", "game state (cash, level position, game time)"};

}  // namespace

Player::Player(Platform::Engine& e, const File& f) : engine(e), file(f) {
  if (auto* headless = dynamic_cast<Platform::HeadlessBackend*>(&engine.GetBackend()))
    headless->screen = {static_cast<float>(file.header.screenWidth), static_cast<float>(file.header.screenHeight)};
  SetDeviceClock(engine, file.header.clock);
  engine.SetFrameObserver(this);
  if (file.header.version >= 2) {
    if (file.header.deviceAudio && file.header.deviceRate > 0)
      Platform::Audio(engine).SetDevice(std::make_unique<RecordedDevice>(file.header.deviceRate, file.header.deviceBuffer));
    taps = std::make_unique<ReplayTaps>(engine, file, [this](size_t frameNo, const std::string& what) {
      Differ(frameNo, "frame " + std::to_string(frameNo) + ": " + what);
    });
  }
}

Player::~Player() {
  taps.reset();
  if (engine.GetFrameObserver() == this) engine.SetFrameObserver(nullptr);
}

void Player::BeforeFrame(Platform::Engine& e, float& realSeconds, std::vector<Platform::PointerAction>& actions,
                         bool& back) {
  SetDeviceClock(e, file.header.clock);
  results.clear();
  if (Done()) {
    // Past the recording nothing more is played in; the session stops here.
    actions.clear();
    back = false;
    return;
  }
  const Frame& f = file.frames[next];
  if (taps) taps->BeginFrame(next);
  if (f.deviceFrames > 0) {
    // In the device's buffers, as it took them, so the voices step exactly as they did.
    Platform::AudioSystem& audio = Platform::Audio(e);
    // (A buffer under 64 frames is taken as 64, so a damaged file cannot make a frame crawl.)
    int rate = file.header.deviceRate, buffer = file.header.deviceBuffer > 0 ? std::max(64, file.header.deviceBuffer) : 1 << 30;
    for (uint64_t left = f.deviceFrames; left > 0;) {
      int n = static_cast<int>(std::min<uint64_t>(left, static_cast<uint64_t>(buffer)));
      audio.GetMixer().Advance(n, rate);
      left -= static_cast<uint64_t>(n);
    }
  }
  // The focus changes and console lines came before the frame's input was complete (a command
  // may queue or drop input itself), so they run first and the recorded input then stands.
  injecting = true;
  for (auto& l : f.lifecycle) {
    if (l.focus) e.SetApplicationFocus(l.value);
    else e.SetApplicationPause(l.value);
  }
  injecting = false;
  if (!f.console.empty()) {
    Platform::DebugConsole& console = Platform::DebugConsole::Install(e);
    for (auto& line : f.console) console.Execute(line);
  }
  realSeconds = f.seconds;
  actions = f.actions;
  back = f.back;
  if (f.screenWidth > 0) {
    if (auto* headless = dynamic_cast<Platform::HeadlessBackend*>(&e.GetBackend()))
      headless->screen = {static_cast<float>(f.screenWidth), static_cast<float>(f.screenHeight)};
    else
      ++screenChangesIgnored;
  }
}

bool Player::OnLifecycle(Platform::Engine&, bool, bool) { return injecting; }

void Player::Differ(size_t frame, const std::string& report) {
  if (!mismatch) mismatch = Mismatch{frame, report};
}

void Player::AfterFrame(Platform::Engine& e) {
  if (Done()) return;
  if (taps) taps->EndFrame();
  const Frame& f = file.frames[next];
  size_t frameNo = ++next;
  if (f.check)
    for (auto& [key, hash] : f.check->objectHashes) {
      if (hash) recordedNamed[key] = hash;
      else recordedNamed.erase(key);
    }
  if (mismatch) return;
  if (pending) {
    // The first difference is known; the next check names the objects that differ.
    if (f.check) pending->report += NameDiffering(e, recordedNamed, frameNo);
    if (f.check || frameNo >= pendingUntil || Done()) mismatch = pending;
    return;
  }
  StateHash now = HashState(e);
  std::string parts;
  for (int i = 0; i < 3; ++i)
    if (now.Short(i) != f.hash[i]) parts += std::string(parts.empty() ? "" : ", ") + PART_NAMES[i];
  // Where the run is, for the report (worked out only when something differs).
  auto where = [&]() -> std::string {
    std::string level = CheckState(e).level;
    if (!level.empty()) return " in " + level;
    return lastCheck && !lastCheck->level.empty() ? " after " + lastCheck->level : "";
  };
  if (!parts.empty()) {
    std::string rec = Hex(f.hash[0], 4) + Hex(f.hash[1], 4) + Hex(f.hash[2], 4);
    std::string got = Hex(now.Short(0), 4) + Hex(now.Short(1), 4) + Hex(now.Short(2), 4);
    std::string report = "frame " + std::to_string(frameNo) + where() + ": the state hash differs: recorded " + rec +
                         ", replayed " + got + "; what differs: " + parts;
    if (f.check) {
      Check c = CheckState(e);
      if (c.cash != f.check->cash)
        report += "; cash recorded " + std::to_string(f.check->cash) + ", replayed " + std::to_string(c.cash);
      if (c.level != f.check->level) report += "; level recorded \"" + f.check->level + "\", replayed \"" + c.level + "\"";
      if (c.objects != f.check->objects)
        report += "; objects recorded " + std::to_string(f.check->objects) + ", replayed " + std::to_string(c.objects);
      Differ(frameNo, report + NameDiffering(e, recordedNamed, frameNo));
    } else {
      pending = Mismatch{frameNo, report};
      pendingUntil = frameNo + 120;
      if (Done()) mismatch = pending;
    }
    return;
  }
  if (f.check) {
    Check c = CheckState(e);
    const StateHash& r = f.check->hash;
    if (c.hash.poses != r.poses || c.hash.level != r.level || c.hash.app != r.app || c.cash != f.check->cash) {
      Differ(frameNo, "frame " + std::to_string(frameNo) + where() + ": the state hash differs: recorded " +
                          Hex(r.poses, 16) + Hex(r.level, 16) + Hex(r.app, 16) + ", replayed " + Hex(c.hash.poses, 16) +
                          Hex(c.hash.level, 16) + Hex(c.hash.app, 16) + "; cash recorded " +
                          std::to_string(f.check->cash) + ", replayed " + std::to_string(c.cash) +
                          NameDiffering(e, recordedNamed, frameNo));
      return;
    }
    lastCheck = f.check;
  }
  if (results != f.results) {
    std::string rec = f.results.empty() ? "none" : f.results.front();
    std::string got = results.empty() ? "none" : results.front();
    Differ(frameNo, "frame " + std::to_string(frameNo) + where() + ": the level result differs: recorded " + rec +
                        ", replayed " + got);
  }
}

void Player::AddResult(const std::string& line) { results.push_back(line); }

void Player::NoteEnded() {
  if (pending && !mismatch) mismatch = pending;
  if (!Done() && !mismatch)
    Differ(next, "frame " + std::to_string(next) + ": the replayed run ended, the recording goes on to frame " +
                     std::to_string(file.frames.size()));
}

}  // namespace Replay
