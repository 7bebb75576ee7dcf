#pragma once
// The replay file: a text header (build, seed, clock, screen, play options, the data folder's
// starting files) and then one binary record per frame (frame time, pointer actions, focus and
// pause changes, console lines, the state hash after the frame). docs/replay.md describes it.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Input.h"

namespace Replay {

constexpr int FORMAT_VERSION = 2;
constexpr int OLDEST_FORMAT_VERSION = 1;  // still read
// Bounds checked before anything is allocated from a file.
constexpr size_t MAX_HEADER_LINE = 64 * 1024;
constexpr size_t MAX_DATA_FILE = 1024 * 1024;
constexpr size_t MAX_DATA_TOTAL = 8 * 1024 * 1024;
constexpr size_t MAX_DATA_FILES = 64;
constexpr size_t MAX_ACTIONS = 1024;   // pointer actions in one frame
constexpr size_t MAX_TEXT = 4096;      // a console line, result line or level name
constexpr size_t MAX_FILE_BYTES = 512u * 1024 * 1024;
constexpr size_t MAX_CLOCK_READINGS = 4096;  // audio clock readings in one frame
constexpr size_t MAX_HTTP_EVENTS = 1024;     // requests sent, moved on or answered in one frame
constexpr size_t MAX_HTTP_BODY = 256 * 1024; // an answer's body kept; a longer one is kept as its digest
constexpr size_t MAX_FRAMES = 60u * 60 * 60 * 6;  // six hours at 60 frames per second

// A bad replay file: the message names the file and the place.
class FormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A data folder file as the run found it at its start.
struct DataFile {
  std::string name;  // "NAME" or "FOLDER/NAME", each a plain name: letters, digits, ".", "_", "-"
  std::string bytes;
};

struct Header {
  int version = FORMAT_VERSION;
  std::string build;            // BuildId() of the build that recorded it
  uint64_t seed = 0;
  int64_t clock = 0;            // the wall clock (Unix seconds) at the start of the run
  int screenWidth = 720, screenHeight = 1280;
  std::string play = "{}";      // the play options as one line of JSON (level, level data, ads, ...)
  bool deviceAudio = false;     // songs were timed by a sound device, not by the frames
  int deviceRate = 0;           // that device's output rate (frames a second) and buffer (frames)
  int deviceBuffer = 0;
  bool online = false;          // the run could reach a server (its answers are in the frames)
  bool dataFolder = true;       // false: the run kept its preferences in memory only
  int watchFrom = 0;            // a window replay plays at the recorded pace from this frame on
  std::vector<DataFile> files;  // the data folder's starting state
};

// The state after a frame, by part: scene objects' poses, the level's state, the game's
// (cash, level position, session state).
struct StateHash {
  uint64_t poses = 0, level = 0, app = 0;
  // The 16-bit digests kept for every frame.
  uint16_t Short(int part) const;
  bool ShortEquals(const StateHash& o) const;
};

// Kept once a second: the full hashes and what they stand for, so a difference can be told.
struct Check {
  StateHash hash;
  int64_t cash = 0;
  uint32_t objects = 0;
  std::string level;  // the level running ("" on the home screen)
  // The objects near the top of the scenes, (path key, 32-bit subtree hash), so a replay can
  // name the objects that differ. In a file only the changes since the previous check are kept
  // (hash 0: the object is gone).
  std::vector<std::pair<uint32_t, uint32_t>> objectHashes;
};

// What the HTTP client did in a frame: a request sent, a download moved on, an answer delivered.
// Requests are numbered from 0 in the order the run sent them. No request header is kept (the
// secret "Corvane-Token" among them), and a request's body only as its size and digest.
struct HttpEvent {
  enum Kind : uint8_t { SENT = 0, PROGRESS = 1, DONE = 2 };
  Kind kind = SENT;
  uint32_t request = 0;
  // SENT
  std::string method, url;
  uint64_t bodySize = 0, bodyDigest = 0;
  // PROGRESS and DONE: received bytes and the announced length (-1 unknown)
  int64_t downloaded = 0, expected = -1;
  // DONE
  long status = 0;
  bool networkError = false, httpError = false;
  std::string error;
  bool bodyKept = true;        // false: only answerSize and answerDigest are known
  std::string body;
  uint64_t answerSize = 0, answerDigest = 0;
};

struct Frame {
  float seconds = 0;  // the real seconds the frame was given
  std::vector<Platform::PointerAction> actions;
  bool back = false;
  struct Lifecycle {
    bool focus = false;  // false: a pause change
    bool value = false;
  };
  std::vector<Lifecycle> lifecycle;
  std::vector<std::string> console;  // debug console lines run before the frame
  int screenWidth = 0, screenHeight = 0;  // non-zero: the screen changed to this size
  uint16_t hash[3] = {0, 0, 0};           // StateHash::Short of each part after the frame
  std::optional<Check> check;
  std::vector<std::string> results;       // level result lines (JSON) reported in the frame
  std::vector<double> clock;              // the audio clock's readings in the frame (a sound device)
  uint64_t deviceFrames = 0;              // output frames the sound device took since the last frame began
  std::vector<HttpEvent> http;            // what the HTTP client did in the frame
};

// 64-bit FNV-1a of bytes (request and answer bodies that are not kept).
constexpr uint64_t DIGEST_START = 1469598103934665603ull;
uint64_t Digest(const char* bytes, size_t size, uint64_t from = DIGEST_START);
inline uint64_t Digest(const std::string& bytes) { return Digest(bytes.data(), bytes.size()); }

// Appends frames to a byte stream; the previous frame time is kept to delta-code the next.
class FrameWriter {
 public:
  void Write(const Frame& frame, std::string& out);

 private:
  uint32_t lastSecondsBits = 0;
  uint64_t lastClockBits = 0;
};

// Reads frames from the stream after the header.
class FrameReader {
 public:
  // `version` is the header's: files of format 1 have one flags byte and no clock or HTTP.
  FrameReader(const std::string& bytes, size_t offset, std::string fileName, int formatVersion = FORMAT_VERSION)
      : data(bytes), at(offset), file(std::move(fileName)), version(formatVersion) {}
  // The next frame; nullopt at the end. A record cut short (a run that crashed while writing)
  // ends the stream and sets truncated; other damage throws FormatError.
  std::optional<Frame> Next();
  bool truncated = false;
  size_t framesRead = 0;

 private:
  const std::string& data;
  size_t at;
  std::string file;
  int version;
  uint32_t lastSecondsBits = 0;
  uint64_t lastClockBits = 0;
};

// Writes the header in the current format version.
std::string WriteHeader(const Header& h);
// Reads the header; `framesAt` is set to the offset of the first frame record.
Header ReadHeader(const std::string& bytes, const std::string& fileName, size_t& framesAt);

// A whole file in memory.
struct File {
  Header header;
  std::vector<Frame> frames;
  bool truncated = false;
};
File ReadFile(const std::string& path);

// The build's identity: version, build number and the source revision it was built from.
std::string BuildId();

bool ValidDataFileName(const std::string& name);

}  // namespace Replay
