/*
 * Captures a running game into an in-memory byte stream from which the same play can be repeated.
 * The recorder is the engine's frame observer: BeforeFrame opens a frame with the inputs queued
 * since the last one, and AfterFrame adds the state hash, results and tapped events, then encodes
 * it onto the stream. Save and SaveKept put a header before that stream. After KeepFor, a signal
 * handler can write the same stream through file-level pointers, until the destructor disarms it.
 */
#include "core/replay/Recorder.h"

#include <csignal>
#include <cmath>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

#include "core/game/Game.h"
#include "core/replay/StateHash.h"
#include "platform/console/DebugConsole.h"
#include "platform/device/Device.h"
#include "platform/storage/Files.h"

namespace Replay {

namespace {

// The engine's kept recorder, found by save_replay.
struct KeptSlot {
  Recorder* recorder = nullptr;
};

// A crash writes the kept recording with plain system calls from the signal handler.
Recorder* crashRecorder = nullptr;
const std::string* crashHeaderText = nullptr;
const std::string* crashStream = nullptr;
const char* crashFile = nullptr;
const char* crashFolder = nullptr;

// One write may take fewer bytes than asked, so the loop moves on by what was taken: 100 bytes
// with 60 written leaves 40 for the next turn. An error or a write of nothing ends it quietly.
void WriteAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w <= 0) return;
    p += w;
    n -= static_cast<size_t>(w);
  }
}

constexpr int CRASH_SIGNALS[] = {SIGSEGV, SIGABRT, SIGFPE, SIGBUS, SIGILL};
constexpr int CRASH_SIGNAL_COUNT = sizeof CRASH_SIGNALS / sizeof CRASH_SIGNALS[0];
struct sigaction previousHandlers[CRASH_SIGNAL_COUNT];
bool handlersInstalled = false;

void RestoreCrashHandlers() {
  if (!handlersInstalled) return;
  for (int i = 0; i < CRASH_SIGNAL_COUNT; ++i) sigaction(CRASH_SIGNALS[i], &previousHandlers[i], nullptr);
  handlersInstalled = false;
}

// Works with raw system calls on text built earlier, because allocating memory is not allowed in a
// signal handler; that is why KeepFor prepares the header and the path ahead of time.
extern "C" void OnCrashSignal(int sig) {
  if (crashFile && crashHeaderText && crashStream) {
    ::mkdir(crashFolder, 0755);
    int fd = ::open(crashFile, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
      WriteAll(fd, crashHeaderText->data(), crashHeaderText->size());
      WriteAll(fd, crashStream->data(), crashStream->size());
      ::close(fd);
      static const char note[] = "minicars: the play up to the crash is in the data folder's replays folder\n";
      WriteAll(2, note, sizeof note - 1);
    }
  }
  // The handler that was there before (the default, or a sanitizer's) reports the crash.
  RestoreCrashHandlers();
  // The signal being handled stays blocked until this function returns, so the raised one waits
  // and then reaches the restored handler.
  std::raise(sig);
}

// In UTC, so the name does not depend on the machine's time zone: 0 gives "19700101-000000".
std::string Stamp(int64_t unixSeconds) {
  std::time_t t = static_cast<std::time_t>(unixSeconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

}  // namespace

// Whole seconds only: a start of 1000 and an unscaled time of 2.7 give 1002.
void SetDeviceClock(Platform::Engine& engine, int64_t start) {
  engine.Singleton<Platform::Device>().fixedUnixTime =
      start + static_cast<int64_t>(std::floor(engine.GetTime().unscaledTime));
}

Recorder::Recorder(Platform::Engine& e, Header h) : engine(e), header(std::move(h)) {
  Platform::Vector2 size = engine.ScreenSize();
  lastWidth = header.screenWidth = static_cast<int>(size.x);
  lastHeight = header.screenHeight = static_cast<int>(size.y);
  if (header.build.empty()) header.build = BuildId();
  SetDeviceClock(engine, header.clock);
  engine.SetFrameObserver(this);
  taps = std::make_unique<RecordTaps>(engine, header.deviceAudio);
  // Lines typed into the debug console change the game, so they are part of the play; the
  // command that writes a replay is left out (a replay of it writes nothing).
  Platform::DebugConsole& console = Platform::DebugConsole::Install(engine);
  // Only typed input with the "> " prefix counts: "> give 100" is queued as "give 100" and goes
  // into the next frame that BeforeFrame opens.
  consoleListener = console.AddChangedListener([this](const Platform::ConsoleEntry& entry) {
    if (entry.kind != Platform::ConsoleEntryKind::INPUT || entry.fromLog || entry.message.rfind("> ", 0) != 0) return;
    std::string line = entry.message.substr(2);
    if (Platform::DebugConsole::SplitWords(line).front() == "save_replay") return;
    pendingConsole.push_back(line);
  });
}

Recorder::~Recorder() {
  if (crashRecorder == this) {
    // The handler's pointers lead into this object's strings, so it is taken out before they are
    // destroyed.
    RestoreCrashHandlers();
    crashRecorder = nullptr;
    crashFile = nullptr;
  }
  // Another recorder may have taken the slot or the observer's place since; each is cleared only
  // while it still names this one.
  if (KeptRecorder(engine) == this) engine.Singleton<KeptSlot>().recorder = nullptr;
  if (auto* c = Platform::DebugConsole::Find(engine)) c->RemoveChangedListener(consoleListener);
  if (engine.GetFrameObserver() == this) engine.SetFrameObserver(nullptr);
  taps.reset();
}

void Recorder::BeforeFrame(Platform::Engine& e, float& realSeconds, std::vector<Platform::PointerAction>& actions,
                           bool& back) {
  SetDeviceClock(e, header.clock);
  current = Frame{};
  current.seconds = realSeconds;
  current.actions = actions;
  current.back = back;
  current.lifecycle = std::move(pendingLifecycle);
  pendingLifecycle.clear();
  current.console = std::move(pendingConsole);
  pendingConsole.clear();
  taps->NoteDevice(current);
  Platform::Vector2 size = e.ScreenSize();
  if (static_cast<int>(size.x) != lastWidth || static_cast<int>(size.y) != lastHeight) {
    lastWidth = current.screenWidth = static_cast<int>(size.x);
    lastHeight = current.screenHeight = static_cast<int>(size.y);
  }
}

void Recorder::AfterFrame(Platform::Engine& e) {
  // A file holds at most MAX_FRAMES; a longer run keeps its first ones, which still replay.
  if (frames >= MAX_FRAMES) return;
  StateHash h = HashState(e);
  for (int i = 0; i < 3; ++i) current.hash[i] = h.Short(i);
  double now = e.GetTime().unscaledTime;
  auto second = static_cast<int64_t>(std::floor(now));
  // Also when a level starts or ends, so even a level shorter than a second is named.
  Game* game = Game::Instance();
  const void* level = game ? game->GetLevel() : nullptr;
  // The last second starts at -1, so the first frame gets a check. With frames at 0.5, 0.9 and 1.1
  // in one level, the first and the third are checked.
  if (second != lastCheckSecond || level != lastLevel) {
    lastCheckSecond = second;
    lastLevel = level;
    current.check = CheckState(e);
    // The objects' hashes are kept as changes since the last check: still scenery costs nothing.
    std::vector<std::pair<uint32_t, uint32_t>> changes;
    std::map<uint32_t, uint32_t> nowNamed(current.check->objectHashes.begin(), current.check->objectHashes.end());
    for (auto& [key, hash] : nowNamed)
      if (auto it = lastNamed.find(key); it == lastNamed.end() || it->second != hash) changes.emplace_back(key, hash);
    // An object gone since the last check is listed with 0, which FoldHash never returns for a
    // live one.
    for (auto& [key, hash] : lastNamed)
      if (!nowNamed.count(key)) changes.emplace_back(key, 0);
    current.check->objectHashes = std::move(changes);
    lastNamed = std::move(nowNamed);
    // The count is not raised yet, so this is the frame's 0-based index, the form watchFrom takes.
    seconds.emplace_back(frames, now);
  }
  current.results = std::move(pendingResults);
  pendingResults.clear();
  taps->Take(current);
  writer.Write(current, stream);
  ++frames;
}

void Recorder::AddResult(const std::string& line) {
  // The game reports a result inside a frame; it is kept with that frame.
  pendingResults.push_back(line);
}

bool Recorder::OnLifecycle(Platform::Engine&, bool focus, bool value) {
  pendingLifecycle.push_back({focus, value});
  return true;
}

std::string Recorder::Bytes(double watchLast) const {
  Header h = header;
  // The device's figures are known only once its clock has been read, which can be after the
  // header was made, so they are filled into a copy here.
  if (taps->DeviceClock()) {
    h.deviceAudio = true;
    h.deviceRate = taps->DeviceRate();
    h.deviceBuffer = taps->DeviceBuffer();
  }
  h.watchFrom = 0;
  if (watchLast > 0 && !seconds.empty()) {
    // With the last check at 600.2 and watchLast at 300, watching starts at the first check at or
    // after 300.2. A run shorter than that starts at its first check. The stream is written whole
    // either way.
    double from = seconds.back().second - watchLast;
    for (auto& [frame, t] : seconds)
      if (t >= from) {
        h.watchFrom = static_cast<int>(frame);
        break;
      }
  }
  return WriteHeader(h) + stream;
}

bool Recorder::Save(const std::string& path, double watchLast, std::string* error) const {
  std::error_code ec;
  auto parent = std::filesystem::path(path).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  return Platform::WriteFileAtomically(path, Bytes(watchLast), error);
}

void Recorder::KeepFor(const std::string& f) {
  folder = f;
  engine.Singleton<KeptSlot>().recorder = this;
  crashHeader = WriteHeader(header);
  crashPath = Platform::JoinPath(folder, "crash-" + Stamp(header.clock) + ".mcreplay");
  crashRecorder = this;
  crashHeaderText = &crashHeader;
  // Points at the string object, not its bytes, so the handler finds the stream as it has grown.
  // The folder and file pointers below are raw characters and hold only while those two strings
  // stay unchanged.
  crashStream = &stream;
  crashFolder = folder.c_str();
  crashFile = crashPath.c_str();
  // Installed once: a second pass would save OnCrashSignal as its own predecessor, and the raised
  // signal would come back to it.
  if (!handlersInstalled) {
    struct sigaction action {};
    action.sa_handler = OnCrashSignal;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < CRASH_SIGNAL_COUNT; ++i) sigaction(CRASH_SIGNALS[i], &action, &previousHandlers[i]);
    handlersInstalled = true;
  }
}

std::string Recorder::SaveKept(const std::string& prefix, std::string* error) const {
  if (folder.empty()) {
    if (error) *error = "this run keeps no replay";
    return "";
  }
  int64_t now = header.clock + static_cast<int64_t>(std::floor(engine.GetTime().unscaledTime));
  std::string path = Platform::JoinPath(folder, prefix + "-" + Stamp(now) + ".mcreplay");
  // A second save in the same second gets its own name.
  for (int n = 2; std::filesystem::exists(path); ++n)
    path = Platform::JoinPath(folder, prefix + "-" + Stamp(now) + "-" + std::to_string(n) + ".mcreplay");
  if (!Save(path, KEPT_SECONDS, error)) return "";
  return path;
}

Recorder* KeptRecorder(Platform::Engine& engine) {
  auto* slot = engine.FindSingleton<KeptSlot>();
  return slot ? slot->recorder : nullptr;
}

std::string SaveKeptReplay(Platform::Engine& engine, std::string* error) {
  Recorder* r = KeptRecorder(engine);
  if (!r) {
    if (error) *error = "this run keeps no replay (a run in the window keeps one)";
    return "";
  }
  return r->SaveKept("replay", error);
}

}  // namespace Replay
