/*
 * Turns replay data into bytes and back: a text header, then one binary record per frame.
 * WriteHeader and ReadHeader handle the text part, FrameWriter::Write and FrameReader::Next the
 * records, and ReadFile joins the two reading steps into a whole file in memory. The writing and
 * reading halves must list the same fields in the same order, because a record carries no field
 * names or lengths. Frame times and clock readings are stored as differences, so a writer or
 * reader has to start at the first frame and go through in order. Damage raises FormatError, while
 * a record that merely stops early ends the stream quietly.
 */
#include "core/replay/Format.h"

#include <cstring>
#include <filesystem>
#include <limits>
#include <sstream>

#include "platform/storage/Files.h"

#ifndef MINICARS_SOURCE_REVISION
// Stands in when the build passes no revision. It has to be a string literal, since BuildId joins
// it to its neighbours at compile time.
#define MINICARS_SOURCE_REVISION "unknown"
#endif

namespace Replay {

namespace {

// Bits of the flags that open a record. Apart from HAS_BACK, which is its own value, a set bit
// means that a payload follows. The values are stored in files, so renumbering one would make
// existing recordings unreadable. Payloads follow in the order of the code in Write, not in bit
// order.
enum : uint32_t {
  HAS_SECONDS = 0x01,
  HAS_ACTIONS = 0x02,
  HAS_BACK = 0x04,
  HAS_LIFECYCLE = 0x08,
  HAS_CONSOLE = 0x10,
  HAS_SCREEN = 0x20,
  HAS_CHECK = 0x40,
  HAS_RESULTS = 0x80,
  // Format 2 on: the flags are a varint.
  HAS_CLOCK = 0x100,
  HAS_HTTP = 0x200,
  HAS_DEVICE_FRAMES = 0x400,
};
constexpr uint8_t TOUCH_ID = 0x04;  // action byte: a finger id follows (else the mouse)

// Floats travel as their bit patterns, so a replay gets exactly the recorded value with no
// rounding through text. memcpy is the well-defined way to view the bits.
uint32_t Bits(float f) {
  uint32_t b;
  std::memcpy(&b, &f, 4);
  return b;
}
float FromBits(uint32_t b) {
  float f;
  std::memcpy(&f, &b, 4);
  return f;
}

uint64_t DoubleBits(double d) {
  uint64_t b;
  std::memcpy(&b, &d, 8);
  return b;
}
double FromDoubleBits(uint64_t b) {
  double d;
  std::memcpy(&d, &b, 8);
  return d;
}

// Writes seven bits per byte, lowest first, with the top bit set on every byte but the last. 300
// becomes AC 02: the low seven bits 2C with 80 added, then 300 >> 7 = 2. Values under 128 take one
// byte.
void PutVarint(std::string& out, uint64_t v) {
  while (v >= 0x80) {
    out.push_back(static_cast<char>((v & 0x7F) | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<char>(v));
}
// Moves the sign into the lowest bit so that small negative numbers stay short too: 0, -1, 1, -2
// become 0, 1, 2, 3. A plain cast of -1 would take ten bytes.
void PutZigzag(std::string& out, int64_t v) {
  PutVarint(out, (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63));
}
// Lowest byte first, taken by shifting, so the file is the same whatever the byte order of the
// machine.
void PutFixed(std::string& out, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
// Cuts the text at MAX_TEXT bytes, because Cursor::Text rejects a longer one and the whole
// recording would then fail to load. The cut counts bytes, so it can fall inside a multi-byte
// character.
void PutText(std::string& out, const std::string& s) {
  size_t n = std::min(s.size(), MAX_TEXT);
  PutVarint(out, n);
  out.append(s, 0, n);
}

// Thrown inside the reader when a record runs past the end of the data.
struct CutShort {};

// Reads the primitives that the Put functions write. It holds a reference to the caller's offset
// and moves it directly, so after a throw the offset stands in the middle of a record and the
// caller must restore it. Running out of data throws CutShort; a value that breaks a rule goes
// through Fail.
class Cursor {
 public:
  Cursor(const std::string& d, size_t& a, const std::string& f, size_t frame) : data(d), at(a), file(f), frameNo(frame) {}
  uint8_t Byte() {
    if (at >= data.size()) throw CutShort{};
    return static_cast<uint8_t>(data[at++]);
  }
  uint64_t Varint() {
    uint64_t v = 0;
    // The shifts 0, 7, ... 63 allow ten bytes, enough for 64 bits. If the tenth still announces
    // another byte, the loop ends and the number is refused.
    for (int shift = 0; shift < 64; shift += 7) {
      uint8_t b = Byte();
      v |= static_cast<uint64_t>(b & 0x7F) << shift;
      if (!(b & 0x80)) return v;
    }
    Fail("a number is longer than 64 bits");
  }
  // Undoes PutZigzag: 3 gives 1 ^ -1 = -2, and 4 gives 2 ^ 0 = 2.
  int64_t Zigzag() {
    uint64_t v = Varint();
    return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1);
  }
  uint64_t Fixed(int bytes) {
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(Byte()) << (8 * i);
    return v;
  }
  // Checks a length while it is still 64 bits wide, before it is narrowed or used to size a loop
  // or a copy. Without the limit a few damaged bytes could ask for a huge allocation.
  size_t Count(size_t max, const char* what) {
    uint64_t n = Varint();
    if (n > max) Fail(std::string("more ") + what + " than the " + std::to_string(max) + " allowed");
    return static_cast<size_t>(n);
  }
  std::string Text() { return Bytes(Count(MAX_TEXT, "text bytes")); }
  std::string Bytes(size_t n) {
    // The offset never passes the end of the data, so this subtraction cannot wrap, whereas at + n
    // could for a large n.
    if (data.size() - at < n) throw CutShort{};
    std::string s = data.substr(at, n);
    at += n;
    return s;
  }
  // Frames are counted from 1 in messages, although frameNo starts at 0. The byte offset is where
  // reading had got to, usually just past the offending value.
  [[noreturn]] void Fail(const std::string& what) const {
    throw FormatError(file + ": frame " + std::to_string(frameNo + 1) + " (byte " + std::to_string(at) + "): " + what);
  }

 private:
  const std::string& data;
  size_t& at;
  const std::string& file;
  size_t frameNo;
};

constexpr uint8_t HTTP_NETWORK_ERROR = 0x01, HTTP_ERROR = 0x02, HTTP_BODY_KEPT = 0x04;

// The kind decides how far an event goes: SENT stops after the request's digest, PROGRESS after
// the two byte counts, and DONE carries the rest. ReadHttp must return at the same points.
void WriteHttp(const HttpEvent& e, std::string& out) {
  out.push_back(static_cast<char>(e.kind));
  PutVarint(out, e.request);
  if (e.kind == HttpEvent::SENT) {
    PutText(out, e.method);
    PutText(out, e.url);
    PutVarint(out, e.bodySize);
    PutFixed(out, e.bodyDigest, 8);
    return;
  }
  PutZigzag(out, e.downloaded);
  // Signed, since -1 stands for an unknown length.
  PutZigzag(out, e.expected);
  if (e.kind == HttpEvent::PROGRESS) return;
  PutVarint(out, static_cast<uint64_t>(e.status));
  // A body over the limit is stored as if it had not been kept, so the flag written below can
  // differ from the event's own bodyKept.
  bool kept = e.bodyKept && e.body.size() <= MAX_HTTP_BODY;
  out.push_back(static_cast<char>((e.networkError ? HTTP_NETWORK_ERROR : 0) | (e.httpError ? HTTP_ERROR : 0) |
                                  (kept ? HTTP_BODY_KEPT : 0)));
  PutText(out, e.error);
  if (kept) {
    PutVarint(out, e.body.size());
    out += e.body;
  } else {
    // Two cases end here. A body that was too long is measured and digested now; one that was
    // never kept already has its size and digest in the event.
    PutVarint(out, e.bodyKept ? e.body.size() : e.answerSize);
    PutFixed(out, e.bodyKept ? Digest(e.body) : e.answerDigest, 8);
  }
}

HttpEvent ReadHttp(Cursor& c) {
  HttpEvent e;
  uint8_t kind = c.Byte();
  // Checked before the cast, so that the enum holds only SENT, PROGRESS or DONE.
  if (kind > HttpEvent::DONE) c.Fail("an unknown HTTP event " + std::to_string(kind));
  e.kind = static_cast<HttpEvent::Kind>(kind);
  uint64_t request = c.Varint();
  if (request > 0xFFFFFFFFu) c.Fail("an HTTP request number out of range");
  e.request = static_cast<uint32_t>(request);
  if (e.kind == HttpEvent::SENT) {
    e.method = c.Text();
    e.url = c.Text();
    e.bodySize = c.Varint();
    e.bodyDigest = c.Fixed(8);
    return e;
  }
  e.downloaded = c.Zigzag();
  e.expected = c.Zigzag();
  if (e.kind == HttpEvent::PROGRESS) return e;
  uint64_t status = c.Varint();
  if (status > 999) c.Fail("an HTTP status out of range");
  e.status = static_cast<long>(status);
  uint8_t flags = c.Byte();
  // 0x07 covers the three answer flags. A new flag needs this mask widened as well.
  if (flags & ~0x07) c.Fail("unknown HTTP answer flags");
  e.networkError = flags & HTTP_NETWORK_ERROR;
  e.httpError = flags & HTTP_ERROR;
  e.bodyKept = flags & HTTP_BODY_KEPT;
  e.error = c.Text();
  if (e.bodyKept) {
    e.body = c.Bytes(c.Count(MAX_HTTP_BODY, "answer body bytes"));
    // The size is not stored separately for a kept body, so it is filled in here. answerDigest
    // stays 0 in this case.
    e.answerSize = e.body.size();
  } else {
    e.answerSize = c.Varint();
    e.answerDigest = c.Fixed(8);
  }
  return e;
}

}  // namespace

// For each byte, xor first and then multiply, wrapping at 64 bits. Passing an earlier result as h
// continues that digest, so data can be hashed in pieces; no bytes return h unchanged. The
// unsigned cast keeps bytes from 0x80 up from being sign-extended over the upper bits.
uint64_t Digest(const char* bytes, size_t size, uint64_t h) {
  for (size_t i = 0; i < size; ++i) {
    h ^= static_cast<unsigned char>(bytes[i]);
    h *= 1099511628211ull;
  }
  return h;
}

// Xors the four 16-bit quarters together, so each bit of the full hash counts: 0x0001000200030004
// gives 1 ^ 2 ^ 3 ^ 4 = 4. Part 0 is poses, 1 is level, and any other number is app.
uint16_t StateHash::Short(int part) const {
  uint64_t v = part == 0 ? poses : part == 1 ? level : app;
  return static_cast<uint16_t>(v ^ (v >> 16) ^ (v >> 32) ^ (v >> 48));
}

// Equal short hashes do not prove equal states, since different 64-bit values can fold to the same
// 16 bits.
bool StateHash::ShortEquals(const StateHash& o) const {
  for (int i = 0; i < 3; ++i)
    if (Short(i) != o.Short(i)) return false;
  return true;
}

// Appends one record: flags, the payloads they announce, then the short hashes. Use one
// FrameWriter per stream from its first frame, because the time and clock differences build on the
// values written before.
void FrameWriter::Write(const Frame& f, std::string& out) {
  uint32_t bits = Bits(f.seconds);
  uint32_t flags = 0;
  // Compares bit patterns, not floats, so even 0 and -0 count as a change. A frame with the same
  // time as the one before stores no time at all; the first is compared with the pattern 0.
  if (bits != lastSecondsBits) flags |= HAS_SECONDS;
  if (!f.actions.empty()) flags |= HAS_ACTIONS;
  if (f.back) flags |= HAS_BACK;
  if (!f.lifecycle.empty()) flags |= HAS_LIFECYCLE;
  if (!f.console.empty()) flags |= HAS_CONSOLE;
  if (f.screenWidth > 0) flags |= HAS_SCREEN;
  if (f.check) flags |= HAS_CHECK;
  if (!f.results.empty()) flags |= HAS_RESULTS;
  if (!f.clock.empty()) flags |= HAS_CLOCK;
  if (!f.http.empty()) flags |= HAS_HTTP;
  if (f.deviceFrames > 0) flags |= HAS_DEVICE_FRAMES;
  PutVarint(out, flags);
  // From 1.0f to the next larger float the pattern grows by 1, which zigzag turns into 2 and
  // stores in one byte. Both sides are widened to 64 bits because the difference of two 32-bit
  // patterns may not fit in 32.
  if (flags & HAS_SECONDS) {
    // Frame times of one run are close to each other, so their bit patterns' difference is short.
    PutZigzag(out, static_cast<int64_t>(bits) - static_cast<int64_t>(lastSecondsBits));
    lastSecondsBits = bits;
  }
  if (flags & HAS_ACTIONS) {
    // Actions past the limit are dropped, as the reader would refuse the whole file for a larger
    // count. The same is done for clock readings and HTTP events below.
    size_t n = std::min(f.actions.size(), MAX_ACTIONS);
    PutVarint(out, n);
    for (size_t i = 0; i < n; ++i) {
      const Platform::PointerAction& a = f.actions[i];
      bool touch = a.pointerId != Platform::MOUSE_POINTER_ID;
      // The kind sits in the low two bits and TOUCH_ID above it. For the mouse no id is written,
      // and the reader then leaves pointerId at its default.
      out.push_back(static_cast<char>(static_cast<uint8_t>(a.kind) | (touch ? TOUCH_ID : 0)));
      if (touch) PutZigzag(out, a.pointerId);
      PutFixed(out, Bits(a.position.x), 4);
      PutFixed(out, Bits(a.position.y), 4);
    }
  }
  if (flags & HAS_LIFECYCLE) {
    PutVarint(out, f.lifecycle.size());
    // Bit 2 tells focus from pause and bit 1 is the new value: 3 is focus gained, 2 focus lost, 1
    // paused, 0 resumed.
    for (auto& l : f.lifecycle) out.push_back(static_cast<char>((l.focus ? 2 : 0) | (l.value ? 1 : 0)));
  }
  if (flags & HAS_CONSOLE) {
    PutVarint(out, f.console.size());
    for (auto& line : f.console) PutText(out, line);
  }
  if (flags & HAS_SCREEN) {
    PutVarint(out, static_cast<uint64_t>(f.screenWidth));
    PutVarint(out, static_cast<uint64_t>(f.screenHeight));
  }
  if (flags & HAS_CHECK) {
    const Check& c = *f.check;
    PutFixed(out, c.hash.poses, 8);
    PutFixed(out, c.hash.level, 8);
    PutFixed(out, c.hash.app, 8);
    PutZigzag(out, c.cash);
    PutVarint(out, c.objects);
    PutText(out, c.level);
    PutVarint(out, c.objectHashes.size());
    // Hash values spread over all 32 bits, where a varint would often need five bytes, so both are
    // stored in a fixed four.
    for (auto& [key, hash] : c.objectHashes) {
      PutFixed(out, key, 4);
      PutFixed(out, hash, 4);
    }
  }
  if (flags & HAS_RESULTS) {
    PutVarint(out, f.results.size());
    for (auto& r : f.results) PutText(out, r);
  }
  if (flags & HAS_CLOCK) {
    size_t n = std::min(f.clock.size(), MAX_CLOCK_READINGS);
    PutVarint(out, n);
    for (size_t i = 0; i < n; ++i) {
      // Readings move on by a fraction of a second, so their bit patterns' difference is short.
      uint64_t b = DoubleBits(f.clock[i]);
      // The subtraction is unsigned and wraps, and the reader's addition wraps back, so any pair
      // of readings is restored exactly. The previous reading carries over from frame to frame.
      PutZigzag(out, static_cast<int64_t>(b - lastClockBits));
      lastClockBits = b;
    }
  }
  if (flags & HAS_HTTP) {
    size_t n = std::min(f.http.size(), MAX_HTTP_EVENTS);
    PutVarint(out, n);
    for (size_t i = 0; i < n; ++i) WriteHttp(f.http[i], out);
  }
  if (flags & HAS_DEVICE_FRAMES) PutVarint(out, f.deviceFrames);
  // Written without a flag, six bytes in each record. A frame with nothing else to tell is thus
  // seven bytes long: one for the flags and these.
  for (uint16_t h : f.hash) PutFixed(out, h, 2);
}

// Reads one record into local values and commits the running time and clock only once it is
// complete. After a cut the reader therefore stands as it did before the record, and further calls
// return nullopt.
std::optional<Frame> FrameReader::Next() {
  if (truncated || at >= data.size()) return std::nullopt;
  if (framesRead >= MAX_FRAMES)
    throw FormatError(file + ": more than " + std::to_string(MAX_FRAMES) + " frames");
  size_t start = at;
  Cursor c(data, at, file, framesRead);
  Frame f;
  try {
    // Format 1 has a plain byte here. Its top bit is HAS_RESULTS, which a varint would take for a
    // sign that another byte follows.
    uint64_t flags = version >= 2 ? c.Varint() : c.Byte();
    // 0x7FF is the eleven known flags. An unknown one might announce a payload of unknown length,
    // after which nothing could be located, so reading stops with an error.
    if (flags & ~uint64_t{0x7FF}) c.Fail("unknown frame flags");
    uint32_t bits = lastSecondsBits;
    if (flags & HAS_SECONDS) {
      // The change is checked before it is added, so a damaged file's huge step cannot overflow.
      int64_t d = c.Zigzag();
      // The limits are what keeps bits + d within 0 and the largest 32-bit value: with bits at 10,
      // d may go down to -10 but not to -11.
      if (d < -static_cast<int64_t>(bits) || d > static_cast<int64_t>(std::numeric_limits<uint32_t>::max() - bits))
        c.Fail("the frame time is out of range");
      bits = static_cast<uint32_t>(static_cast<int64_t>(bits) + d);
    }
    f.seconds = FromBits(bits);
    // Written as a negated range so that NaN, for which both comparisons are false, is refused
    // too.
    if (!(f.seconds >= 0 && f.seconds < 3600)) c.Fail("the frame time is not a number of seconds from 0 to 3600");
    if (flags & HAS_ACTIONS) {
      size_t n = c.Count(MAX_ACTIONS, "pointer actions");
      for (size_t i = 0; i < n; ++i) {
        uint8_t k = c.Byte();
        // Kind 3 does not exist, and bits above TOUCH_ID have no meaning.
        if ((k & 0x03) > 2 || (k & ~0x07)) c.Fail("an unknown pointer action " + std::to_string(k));
        Platform::PointerAction a;
        a.kind = static_cast<Platform::PointerAction::Kind>(k & 0x03);
        if (k & TOUCH_ID) {
          int64_t id = c.Zigzag();
          if (id < 0 || id > 255) c.Fail("a finger id out of range");
          a.pointerId = static_cast<int>(id);
        }
        a.position.x = FromBits(static_cast<uint32_t>(c.Fixed(4)));
        a.position.y = FromBits(static_cast<uint32_t>(c.Fixed(4)));
        f.actions.push_back(a);
      }
    }
    f.back = flags & HAS_BACK;
    if (flags & HAS_LIFECYCLE) {
      size_t n = c.Count(64, "focus changes");
      for (size_t i = 0; i < n; ++i) {
        uint8_t b = c.Byte();
        if (b > 3) c.Fail("an unknown focus change " + std::to_string(b));
        f.lifecycle.push_back({(b & 2) != 0, (b & 1) != 0});
      }
    }
    if (flags & HAS_CONSOLE) {
      size_t n = c.Count(64, "console lines");
      for (size_t i = 0; i < n; ++i) f.console.push_back(c.Text());
    }
    if (flags & HAS_SCREEN) {
      uint64_t w = c.Varint(), h = c.Varint();
      if (w == 0 || h == 0 || w > 16384 || h > 16384) c.Fail("a screen size out of range");
      f.screenWidth = static_cast<int>(w);
      f.screenHeight = static_cast<int>(h);
    }
    if (flags & HAS_CHECK) {
      Check k;
      k.hash.poses = c.Fixed(8);
      k.hash.level = c.Fixed(8);
      k.hash.app = c.Fixed(8);
      k.cash = c.Zigzag();
      uint64_t objects = c.Varint();
      if (objects > 10'000'000) c.Fail("an object count out of range");
      k.objects = static_cast<uint32_t>(objects);
      k.level = c.Text();
      size_t named = c.Count(4096, "named objects");
      for (size_t i = 0; i < named; ++i) {
        uint32_t key = static_cast<uint32_t>(c.Fixed(4));
        k.objectHashes.emplace_back(key, static_cast<uint32_t>(c.Fixed(4)));
      }
      f.check = k;
    }
    if (flags & HAS_RESULTS) {
      size_t n = c.Count(64, "results");
      for (size_t i = 0; i < n; ++i) f.results.push_back(c.Text());
    }
    uint64_t clockBits = lastClockBits;
    if (flags & HAS_CLOCK) {
      size_t n = c.Count(MAX_CLOCK_READINGS, "audio clock readings");
      for (size_t i = 0; i < n; ++i) {
        // Wraps on purpose, matching the unsigned difference in Write. The range check below works
        // on the resulting double and refuses NaN as well.
        clockBits += static_cast<uint64_t>(c.Zigzag());
        double t = FromDoubleBits(clockBits);
        if (!(t >= 0 && t < 1e9)) c.Fail("an audio clock reading out of range");
        f.clock.push_back(t);
      }
    }
    if (flags & HAS_HTTP) {
      size_t n = c.Count(MAX_HTTP_EVENTS, "HTTP events");
      for (size_t i = 0; i < n; ++i) f.http.push_back(ReadHttp(c));
    }
    if (flags & HAS_DEVICE_FRAMES) {
      f.deviceFrames = c.Varint();
      // 48,000,000 frames are 1000 s at 48,000 a second. Player::BeforeFrame loops over this
      // number in buffer-sized steps, so the limit also bounds that work.
      if (f.deviceFrames > 48'000'000) c.Fail("more sound device frames than 1000 s of output");
    }
    for (uint16_t& h : f.hash) h = static_cast<uint16_t>(c.Fixed(2));
    // Only now is the record whole, so the next one can build on these values.
    lastSecondsBits = bits;
    lastClockBits = clockBits;
  } catch (const CutShort&) {
    // Goes back to the start of the unfinished record. Frames returned earlier stay valid, so a
    // recording that broke off can be replayed up to this point.
    at = start;
    truncated = true;
    return std::nullopt;
  }
  ++framesRead;
  return f;
}

// Accepts "NAME" or "FOLDER/NAME". Since no part may begin with a dot, "." and ".." are refused
// and the name cannot climb out of its folder. "a/b/c" fails for its second slash, "/a" and "a/"
// for an empty part.
bool ValidDataFileName(const std::string& name) {
  // One folder level at most ("CrossPromoData/data.bin"), each part a plain name.
  if (name.empty() || name.size() > 128) return false;
  size_t slash = name.find('/');
  if (slash != std::string::npos && name.find('/', slash + 1) != std::string::npos) return false;
  auto plain = [](const std::string& part) {
    if (part.empty() || part[0] == '.') return false;
    for (char ch : part)
      if (!(std::isalnum(static_cast<unsigned char>(ch)) || ch == '.' || ch == '_' || ch == '-')) return false;
    return true;
  };
  if (slash == std::string::npos) return plain(name);
  return plain(name.substr(0, slash)) && plain(name.substr(slash + 1));
}

// Writes FORMAT_VERSION whatever h.version says, because the frames that follow are in the current
// format. Values are not escaped, so build and play must not contain a newline. File contents may,
// as their size is given ahead of them.
std::string WriteHeader(const Header& h) {
  std::ostringstream o;
  o << "minicars replay " << FORMAT_VERSION << "\n";
  o << "build " << h.build << "\n";
  o << "seed " << h.seed << "\n";
  o << "clock " << h.clock << "\n";
  o << "screen " << h.screenWidth << " " << h.screenHeight << "\n";
  o << "play " << h.play << "\n";
  if (h.deviceAudio)
    o << "audio device " << h.deviceRate << " " << h.deviceBuffer << "\n";
  else
    o << "audio frames\n";
  o << "network " << (h.online ? "online" : "offline") << "\n";
  o << "watch " << h.watchFrom << "\n";
  o << "data " << (h.dataFolder ? "folder" : "none") << "\n";
  for (auto& f : h.files) o << "file " << f.name << " " << f.bytes.size() << "\n" << f.bytes << "\n";
  o << "frames\n";
  return o.str();
}

// The version line must come first; the other keys may stand in any order up to "frames". A
// missing key keeps the default from Header, and a repeated one overwrites the earlier value,
// except "file", which adds another. framesAt is set only on success.
Header ReadHeader(const std::string& bytes, const std::string& file, size_t& framesAt) {
  Header h;
  size_t at = 0;
  int lineNo = 0;
  auto fail = [&](const std::string& what) -> FormatError {
    return FormatError(file + ": line " + std::to_string(lineNo) + ": " + what);
  };
  // Returns the next line without its newline and moves past it. A header without a closing
  // "frames" line ends up here with no newline left to find.
  auto line = [&]() -> std::string {
    ++lineNo;
    size_t end = bytes.find('\n', at);
    if (end == std::string::npos || end - at > MAX_HEADER_LINE)
      throw fail(end == std::string::npos ? "the header ends before its \"frames\" line" : "a header line is too long");
    std::string s = bytes.substr(at, end - at);
    at = end + 1;
    return s;
  };
  // The whole text has to be a number: for "12x" stoll uses 2 of 3 characters, which is refused.
  // Empty or overflowing text makes stoll throw, and that is turned into the same error.
  auto number = [&](const std::string& text, int64_t lo, int64_t hi, const char* what) -> int64_t {
    size_t used = 0;
    int64_t v = 0;
    try {
      v = std::stoll(text, &used);
    } catch (const std::exception&) {
      used = 0;
    }
    if (used == 0 || used != text.size() || v < lo || v > hi) throw fail(std::string(what) + " is not a number in range");
    return v;
  };
  std::string first = line();
  const std::string magic = "minicars replay ";
  if (first.rfind(magic, 0) != 0) throw fail("not a minicars replay (it starts with \"minicars replay N\")");
  h.version = static_cast<int>(number(first.substr(magic.size()), 1, 1000000, "the format version"));
  if (h.version < OLDEST_FORMAT_VERSION || h.version > FORMAT_VERSION)
    throw fail("format version " + std::to_string(h.version) + "; this build reads versions " +
               std::to_string(OLDEST_FORMAT_VERSION) + " to " + std::to_string(FORMAT_VERSION));
  size_t total = 0;
  for (;;) {
    std::string l = line();
    if (l == "frames") break;
    size_t space = l.find(' ');
    std::string key = l.substr(0, space), value = space == std::string::npos ? "" : l.substr(space + 1);
    if (key == "build") {
      h.build = value;
    } else if (key == "seed") {
      size_t used = 0;
      try {
        h.seed = std::stoull(value, &used);
      } catch (const std::exception&) {
        used = 0;
      }
      // stoull takes "-1" and wraps it to the largest value, hence the test for the minus sign.
      // The seed may use all 64 bits, so number(), which is signed, would not do.
      if (used == 0 || used != value.size() || value[0] == '-') throw fail("the seed is not a number");
    } else if (key == "clock") {
      h.clock = number(value, 0, int64_t{1} << 40, "the clock");
    } else if (key == "screen") {
      size_t sp = value.find(' ');
      if (sp == std::string::npos) throw fail("screen takes WIDTH HEIGHT");
      h.screenWidth = static_cast<int>(number(value.substr(0, sp), 1, 16384, "the screen width"));
      h.screenHeight = static_cast<int>(number(value.substr(sp + 1), 1, 16384, "the screen height"));
    } else if (key == "play") {
      h.play = value;
    } else if (key == "audio") {
      // "device RATE BUFFER" from format 2 on; format 1 wrote "device" alone.
      size_t sp = value.find(' ');
      std::string kind = value.substr(0, sp);
      if (kind != "device" && kind != "frames") throw fail("audio is \"device\" or \"frames\"");
      h.deviceAudio = kind == "device";
      // A bare "device" leaves the rate and buffer at 0, and Player then installs no recorded
      // device.
      if (h.deviceAudio && sp != std::string::npos) {
        std::string rest = value.substr(sp + 1);
        size_t sp2 = rest.find(' ');
        if (sp2 == std::string::npos) throw fail("audio device takes RATE BUFFER");
        h.deviceRate = static_cast<int>(number(rest.substr(0, sp2), 0, 1'000'000, "the device rate"));
        h.deviceBuffer = static_cast<int>(number(rest.substr(sp2 + 1), 0, 1'000'000, "the device buffer"));
      }
    } else if (key == "network") {
      if (value != "online" && value != "offline") throw fail("network is \"online\" or \"offline\"");
      h.online = value == "online";
    } else if (key == "watch") {
      h.watchFrom = static_cast<int>(number(value, 0, static_cast<int64_t>(MAX_FRAMES), "the watch frame"));
    } else if (key == "data") {
      if (value != "folder" && value != "none") throw fail("data is \"folder\" or \"none\"");
      h.dataFolder = value == "folder";
    } else if (key == "file") {
      size_t sp = value.rfind(' ');
      if (sp == std::string::npos) throw fail("file takes NAME SIZE");
      DataFile f;
      f.name = value.substr(0, sp);
      if (!ValidDataFileName(f.name)) throw fail("the data file name \"" + f.name + "\" is not a plain file name");
      size_t size = static_cast<size_t>(number(value.substr(sp + 1), 0, static_cast<int64_t>(MAX_DATA_FILE), "the file size"));
      // Each size is limited by number() and the total is checked in the next step, before any
      // content is copied, so the sum cannot overflow.
      total += size;
      if (h.files.size() >= MAX_DATA_FILES || total > MAX_DATA_TOTAL) throw fail("the data files are larger than allowed");
      // One byte more than the size is needed for the newline that closes the content. Finding it
      // there also shows that the stated size matches the data.
      if (bytes.size() - at < size + 1 || bytes[at + size] != '\n') throw fail("the file " + f.name + " is cut short");
      f.bytes = bytes.substr(at, size);
      at += size + 1;
      for (char ch : f.bytes) lineNo += ch == '\n';
      h.files.push_back(std::move(f));
    } else {
      // Later versions may add keys; this one reads what it knows.
      continue;
    }
  }
  framesAt = at;
  return h;
}

// Looks at the size first so that an oversized file is refused without being loaded. If the size
// cannot be told, the read itself decides. A cut-off last record is no error: the complete frames
// are returned with truncated set.
File ReadFile(const std::string& path) {
  std::error_code ec;
  auto size = std::filesystem::file_size(path, ec);
  if (!ec && size > MAX_FILE_BYTES)
    throw FormatError(path + ": " + std::to_string(size) + " bytes, more than a replay may have (" +
                      std::to_string(MAX_FILE_BYTES) + ")");
  auto bytes = Platform::ReadFile(path);
  if (!bytes) throw FormatError(path + ": cannot read the file");
  File f;
  size_t at = 0;
  f.header = ReadHeader(*bytes, path, at);
  // The reader keeps a reference to these bytes, so they must outlive it. It takes its own copy of
  // the offset and needs the header's version to read the flags.
  FrameReader r(*bytes, at, path, f.header.version);
  while (auto frame = r.Next()) f.frames.push_back(std::move(*frame));
  f.truncated = r.truncated;
  return f;
}

std::string BuildId() { return MINICARS_BUILD_VERSION " (" MINICARS_BUILD_NUMBER ") " MINICARS_SOURCE_REVISION; }

}  // namespace Replay
