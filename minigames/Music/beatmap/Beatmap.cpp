/*
 * Turns beatmap text into tempo points, notes and events, and rejects bad content with an error
 * naming the file and, where known, the line. ParseBeatmap reads line by line under the current
 * section and checks syntax, order and list sizes; CheckBeatmap then holds the finished result
 * against playing limits and the song's length. Events are resolved while being read, against the
 * tempo points and notes gathered so far, so those sections must stand above the events in the
 * file. The beat length functions serve both this step and the running level.
 */
#include "minigames/Music/beatmap/Beatmap.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>

#include "platform/text/Quote.h"

namespace Music {

namespace {

// Text of nothing but white space becomes empty. Trimming also removes the CR that getline leaves
// on CR LF lines.
std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r\n\f\v"), b = s.find_last_not_of(" \t\r\n\f\v");
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

std::string Lower(std::string s) {
  // The cast matters: tolower is undefined for negative values, which a plain char can hold for
  // non-ASCII bytes.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Returns at most maxParts fields, the last one keeping any further commas: "a,b,c,d" with 3 gives
// "a", "b" and "c,d". Empty text gives one empty field, so f[0] always exists.
std::vector<std::string> Split(const std::string& s, size_t maxParts) {
  std::vector<std::string> out;
  size_t at = 0;
  while (out.size() + 1 < maxParts) {
    size_t c = s.find(',', at);
    if (c == std::string::npos) break;
    out.push_back(Trim(s.substr(at, c - at)));
    at = c + 1;
  }
  out.push_back(Trim(s.substr(at)));
  return out;
}

struct Reader {
  // A reference, so the file name must outlive the reader.
  const std::string& file;
  int line = 0;
  [[noreturn]] void Fail(const std::string& what) const {
    throw BeatmapError(file + ":" + std::to_string(line) + ": " + what);
  }
  int32_t Int(const std::string& field, const char* what) const {
    int32_t v = 0;
    // from_chars skips no spaces and takes no plus sign, and the pointer check demands that the
    // whole field is used: "12ms" and "+5" both fail, as does a value beyond 32 bits.
    auto r = std::from_chars(field.data(), field.data() + field.size(), v);
    if (field.empty() || r.ec != std::errc() || r.ptr != field.data() + field.size())
      Fail(std::string(what) + " \"" + Platform::QuoteInput(field) + "\" is not a whole number");
    return v;
  }
  double Number(const std::string& field, const char* what) const {
    double v = 0;
    // from_chars accepts "inf" and "nan", hence the extra isfinite test.
    auto r = std::from_chars(field.data(), field.data() + field.size(), v);
    if (field.empty() || r.ec != std::errc() || r.ptr != field.data() + field.size() || !std::isfinite(v))
      Fail(std::string(what) + " \"" + Platform::QuoteInput(field) + "\" is not a number");
    return v;
  }
};

// Section names match in any letter case; an unknown one gives None, which the caller treats as no
// change.
DataSection SectionNamed(const std::string& name) {
  std::string n = Lower(name);
  if (n == "general") return DataSection::General;
  if (n == "beats") return DataSection::Beats;
  if (n == "hits") return DataSection::Hits;
  if (n == "events") return DataSection::Events;
  return DataSection::None;
}

}  // namespace

// upper is the index of the tempo point that closes the interval holding time; indexes at either
// end take the nearest point's length.
double BeatLengthAgainst(const std::vector<BeatData>& beats, size_t upper, int32_t time) {
  if (beats.empty()) return 0;
  if (upper == 0) return beats.front().BeatLength;
  if (upper >= beats.size()) return beats.back().BeatLength;
  const BeatData& hi = beats[upper];
  const BeatData& lo = beats[upper - 1];
  if (hi.Interpolation == 0) return hi.BeatLength;
  // Widened to double before subtracting, so times far apart cannot overflow 32 bits.
  double span = static_cast<double>(hi.Time) - lo.Time;
  if (span <= 0) return hi.BeatLength;
  // Linear case: from 500 ms at time 1000 to 400 ms at time 3000, time 1500 gives f = 0.25 and a
  // length of 475 ms.
  double f = std::clamp((static_cast<double>(time) - lo.Time) / span, 0.0, 1.0);
  return lo.BeatLength + (hi.BeatLength - lo.BeatLength) * f;
}

// Needs beats in time order. Times outside the list take the first or last point's length.
double GetBeatLength(const std::vector<BeatData>& beats, int32_t time) {
  if (beats.empty()) return 0;
  if (time <= beats.front().Time) return beats.front().BeatLength;
  if (time >= beats.back().Time) return beats.back().BeatLength;
  // The early returns above leave time strictly inside the list, so upper is at least 1 and below
  // size(), and both neighbours exist.
  auto it = std::upper_bound(beats.begin(), beats.end(), time, [](int32_t t, const BeatData& b) { return t < b.Time; });
  size_t upper = static_cast<size_t>(it - beats.begin());
  // upper_bound steps past a point at exactly this time, so that point's own length is returned
  // here.
  if (beats[upper - 1].Time == time) return beats[upper - 1].BeatLength;
  return BeatLengthAgainst(beats, upper, time);
}

Beatmap ParseBeatmap(const std::string& text, const std::string& file, const std::vector<double>& startOffsets,
                     const std::vector<double>& startAbsoluteOffsets) {
  Beatmap m;
  m.file = file;
  Reader r{file};
  DataSection section = DataSection::None;
  std::istringstream in(text);
  std::string raw;
  while (std::getline(in, raw)) {
    // Counted before blank and comment lines are skipped, so errors name the line as an editor
    // shows it.
    ++r.line;
    std::string line = Trim(raw);
    if (line.empty() || line.rfind("//", 0) == 0) continue;
    if (line.front() == '[' && line.back() == ']') {
      DataSection s = SectionNamed(line.substr(1, line.size() - 2));
      if (s != DataSection::None) section = s;  // an unknown header leaves the section as it is
      continue;
    }
    switch (section) {
      case DataSection::None:
        break;  // lines before the first section are ignored
      case DataSection::General: {
        // Every line here needs an equals sign, but keys other than LeadInTime are ignored. The
        // key is case-sensitive, unlike section names.
        size_t eq = line.find('=');
        if (eq == std::string::npos) r.Fail("expected key = value, found \"" + Platform::QuoteInput(line) + "\"");
        if (Trim(line.substr(0, eq)) == "LeadInTime") {
          m.leadInTime = r.Int(Trim(line.substr(eq + 1)), "LeadInTime");
          if (m.leadInTime < 0) r.Fail("LeadInTime must not be negative");
        }
        break;
      }
      case DataSection::Beats: {
        // Split allows one part more than the format has, so a surplus field shows up in the count
        // and is refused.
        auto f = Split(line, 5);
        if (f.size() < 3 || f.size() > 4) r.Fail("expected time, beatLength, timeSignature[, interpolation]");
        BeatData b;
        b.Time = r.Int(f[0], "time");
        b.BeatLength = r.Number(f[1], "beat length");
        b.TimeSignature = r.Int(f[2], "time signature");
        b.Interpolation = f.size() > 3 ? r.Int(f[3], "interpolation") : 0;
        b.line = r.line;
        // A tempo of 0 ms per beat would divide the beat phase by zero; other values mean nothing.
        if (!(b.BeatLength > 0)) r.Fail("beat length " + Platform::QuoteInput(f[1]) + " must be above 0 ms");
        if (b.Interpolation != 0 && b.Interpolation != 1)
          r.Fail("interpolation " + std::to_string(b.Interpolation) + " must be 0 (step) or 1 (linear)");
        // Equal times pass here; CheckBeatmap later demands strictly rising ones.
        if (!m.beats.empty() && b.Time < m.beats.back().Time)
          r.Fail("tempo point at " + std::to_string(b.Time) + " ms comes before the one above it");
        if (m.beats.size() >= MAX_TEMPO_POINTS) r.Fail("more than " + std::to_string(MAX_TEMPO_POINTS) + " tempo points");
        m.beats.push_back(b);
        break;
      }
      case DataSection::Hits: {
        // The time is the second field; the first and anything after the time are not examined.
        auto f = Split(line, 3);
        if (f.size() < 2) r.Fail("expected first, time[, ...]");
        HitData h{r.Int(f[1], "hit time"), r.line};
        // The event lookup below does a binary search on this order, and the level walks its notes
        // in the same order.
        if (!m.hits.empty() && h.Time < m.hits.back().Time)
          r.Fail("hit at " + std::to_string(h.Time) + " ms comes before the hit above it at " +
                 std::to_string(m.hits.back().Time) + " ms");
        if (m.hits.size() >= MAX_NOTES) r.Fail("more than " + std::to_string(MAX_NOTES) + " notes");
        m.hits.push_back(h);
        break;
      }
      case DataSection::Events: {
        auto f = Split(line, 4);
        if (f.size() < 2) r.Fail("expected index, time[, parameters]");
        if (m.events.size() >= MAX_EVENTS) r.Fail("more than " + std::to_string(MAX_EVENTS) + " events");
        EventRecord e;
        e.Index = r.Int(f[0], "event index");
        e.WrittenTime = r.Int(f[1], "event time");
        // Text after a third comma is not kept; a parameter is a short word, cut like an echo.
        e.Parameters = f.size() > 2 ? f[2].substr(0, Platform::QUOTE_MAX_BYTES) : "";
        e.line = r.line;
        // Links the event to a note at exactly its written time: with notes at 1500, 2000 and
        // 2500, an event at 2000 gets 1 and one at 2010 gets -1. Among notes sharing a time the
        // first is taken.
        auto hit = std::lower_bound(m.hits.begin(), m.hits.end(), e.WrittenTime,
                                    [](const HitData& h, int32_t t) { return h.Time < t; });
        e.LinkHit = hit != m.hits.end() && hit->Time == e.WrittenTime ? static_cast<int>(hit - m.hits.begin()) : -1;
        double t = e.WrittenTime;
        if (e.Index >= 0 && static_cast<size_t>(e.Index) < startOffsets.size()) {
          double abs = static_cast<size_t>(e.Index) < startAbsoluteOffsets.size() ? startAbsoluteOffsets[static_cast<size_t>(e.Index)] : 0;
          // Starts the event early by beats and by seconds: written at 4000 with 500 ms beats, an
          // offset of 2 beats and 0.1 s gives 4000 - 1000 - 100 = 2900.
          t = t - GetBeatLength(m.beats, e.WrittenTime) * startOffsets[static_cast<size_t>(e.Index)] - 1000 * abs;
        }
        // Offsets are authored numbers: a wild one clamps instead of overflowing the time.
        e.Time = static_cast<int32_t>(std::clamp(t, -2147483648.0, 2147483647.0));
        m.events.push_back(e);
        break;
      }
    }
  }
  if (m.beats.empty()) {
    r.line = 0;
    throw BeatmapError(file + ": no tempo points ([Beats] time, beatLength, timeSignature)");
  }
  // Offsets differ by kind and can reorder events, while the level's cursor needs rising times.
  // The stable sort keeps file order among equal times.
  std::stable_sort(m.events.begin(), m.events.end(), [](const EventRecord& a, const EventRecord& b) { return a.Time < b.Time; });
  return m;
}

// Throws at the first broken rule; a line of 0 leaves the line number out of the message.
void CheckBeatmap(const Beatmap& m, const BeatmapRules& rules) {
  auto fail = [&](int line, const std::string& what) {
    throw BeatmapError(m.file + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": " + what);
  };
  const bool hasClip = rules.songLengthMs >= 0;
  // A clip longer than MAX_SONG_MS is cut to that limit; a negative length means no clip, and the
  // limit stands alone.
  const double end = hasClip ? std::min(rules.songLengthMs, static_cast<double>(MAX_SONG_MS)) : MAX_SONG_MS;
  const std::string endText = hasClip ? "the end of the music (" + std::to_string(static_cast<int64_t>(end)) + " ms)"
                                      : "the longest song (" + std::to_string(MAX_SONG_MS) + " ms)";
  if (m.beats.empty()) fail(0, "no tempo points ([Beats] time, beatLength, timeSignature)");
  for (size_t i = 0; i < m.beats.size(); ++i) {
    const BeatData& b = m.beats[i];
    if (b.BeatLength < MIN_BEAT_MS || b.BeatLength > MAX_BEAT_MS)
      fail(b.line, "beat length " + std::to_string(b.BeatLength) + " ms is outside 150 .. 2000 ms");
    if (b.TimeSignature < 1 || b.TimeSignature > 16)
      fail(b.line, "time signature " + std::to_string(b.TimeSignature) + " is outside 1 .. 16");
    if (i > 0 && b.Time <= m.beats[i - 1].Time) fail(b.line, "tempo point times must rise");
  }
  if (m.leadInTime < 0 || m.leadInTime > MAX_LEAD_IN_MS)
    fail(0, "LeadInTime " + std::to_string(m.leadInTime) + " ms is outside 0 .. " + std::to_string(MAX_LEAD_IN_MS) + " ms");
  if (m.leadInTime >= end) fail(0, "LeadInTime " + std::to_string(m.leadInTime) + " ms lies past " + endText);
  if (m.hits.empty()) fail(0, "no notes in [Hits]");
  for (size_t i = 0; i < m.hits.size(); ++i) {
    const HitData& h = m.hits[i];
    if (h.Time < 0) fail(h.line, "note at " + std::to_string(h.Time) + " ms lies before the music starts");
    if (h.Time > end) fail(h.line, "note at " + std::to_string(h.Time) + " ms lies after " + endText);
    // Both times have already passed the check against 0, so the subtraction cannot overflow.
    if (i > 0 && h.Time - m.hits[i - 1].Time < MIN_NOTE_GAP_MS)
      fail(h.line, "note at " + std::to_string(h.Time) + " ms follows the one above it by less than " +
                       std::to_string(MIN_NOTE_GAP_MS) + " ms");
  }
  for (const EventRecord& e : m.events) {
    // The negative test must come first, because the cast would turn -1 into a huge index.
    if (e.Index < 0 || static_cast<size_t>(e.Index) >= rules.eventKinds)
      fail(e.line, "event kind " + std::to_string(e.Index) + " means nothing here (" +
                       (rules.eventKinds == 0 ? std::string("this level has no events")
                                              : "kinds are 0 .. " + std::to_string(rules.eventKinds - 1)) + ")");
    // Judges the time as written, not the shifted one, so an offset may move an event to before 0.
    if (e.WrittenTime < 0 || e.WrittenTime > end)
      fail(e.line, "event at " + std::to_string(e.WrittenTime) + " ms lies outside the song (0 .. " +
                       std::to_string(static_cast<int64_t>(end)) + " ms)");
  }
}

}  // namespace Music
