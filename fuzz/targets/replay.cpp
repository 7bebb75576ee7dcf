// A replay file, damaged in any way: what is read must encode and read back the same.
#include <cstdlib>

#include "core/replay/Format.h"
#include "fuzz/targets/FuzzSupport.h"

namespace {
// Seconds and the three hash values must match exactly. Actions are compared by kind and
// pointerId, lifecycle by its length and check by its presence.
bool Same(const Replay::Frame& a, const Replay::Frame& b) {
  if (a.actions.size() != b.actions.size()) return false;
  for (size_t i = 0; i < a.actions.size(); ++i)
    if (a.actions[i].kind != b.actions[i].kind || a.actions[i].pointerId != b.actions[i].pointerId) return false;
  return a.seconds == b.seconds && a.back == b.back && a.console == b.console && a.results == b.results &&
         a.lifecycle.size() == b.lifecycle.size() && a.screenWidth == b.screenWidth && a.hash[0] == b.hash[0] &&
         a.hash[1] == b.hash[1] && a.hash[2] == b.hash[2] && a.check.has_value() == b.check.has_value();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes = Fuzz::Bytes(data, size);
  std::vector<Replay::Frame> frames;
  Replay::Header header;
  try {
    size_t at = 0;
    header = Replay::ReadHeader(bytes, "input", at);
    Replay::FrameReader r(bytes, at, "input");
    while (auto f = r.Next()) frames.push_back(std::move(*f));
  } catch (const Replay::FormatError&) {
    return 0;
  }
  // The header goes first because the reader starts its frames at the offset ReadHeader leaves in
  // at. This second pass sits outside the try, so a FormatError on bytes just encoded ends the run
  // instead of counting as a refusal.
  std::string again = Replay::WriteHeader(header);
  Replay::FrameWriter w;
  for (auto& f : frames) w.Write(f, again);
  size_t at = 0;
  Replay::Header h2 = Replay::ReadHeader(again, "again", at);
  Replay::FrameReader r2(again, at, "again");
  for (auto& f : frames) {
    auto g = r2.Next();
    if (!g || !Same(f, *g)) std::abort();
  }
  // One more Next must yield nothing, which catches a surplus frame that the loop above would not
  // notice.
  if (r2.Next() || h2.files.size() != header.files.size() || h2.seed != header.seed) std::abort();
  return 0;
}
