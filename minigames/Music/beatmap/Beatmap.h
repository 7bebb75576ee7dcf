#pragma once
// The rhythm levels' beatmap text: [General] (LeadInTime), [Beats] tempo points, [Hits] note
// times and [Events] timed events, with "//" comment lines. No engine: the level, the level
// checker, the song script's tests and the benchmarks read it the same way.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace Music {

// A beatmap that cannot be played; the message names the file and line.
class BeatmapError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class DataSection : int32_t { None = 0, General = 1, Beats = 2, Hits = 3, Events = 4 };

// One tempo point.
struct BeatData {
  int32_t Time = 0;           // ms of track time
  int32_t TimeSignature = 4;  // beats per bar (kept, not used)
  double BeatLength = 500;    // ms per beat, > 0
  int32_t Interpolation = 0;  // 0 step, 1 linear ramp from the previous point
  int line = 0;               // line in the file
};

struct HitData {
  int32_t Time = 0;  // ms of track time
  int line = 0;
};

struct EventRecord {
  int32_t Time = 0;         // ms, already moved earlier by the kind's start offsets
  int32_t WrittenTime = 0;  // ms as written
  int32_t Index = 0;        // event kind
  int LinkHit = -1;         // index of the hit at WrittenTime, -1 when none
  std::string Parameters;   // the third field, empty when absent
  int line = 0;
};

struct Beatmap {
  std::string file;
  int32_t leadInTime = 0;  // ms of silence before the music
  std::vector<BeatData> beats;
  std::vector<HitData> hits;
  std::vector<EventRecord> events;  // sorted by Time
};

// What a song may hold, for the level and the level checker alike: a beatmap that passes these
// rules plays to its end in a few minutes at any frame rate.
inline constexpr double MIN_BEAT_MS = 150;      // 400 beats per minute
inline constexpr double MAX_BEAT_MS = 2000;     // 30 beats per minute
inline constexpr int32_t MIN_NOTE_GAP_MS = 100;  // at most ten notes a second, each its own time
inline constexpr size_t MAX_NOTES = 1000;        // so a song pays at most MAX_NOTES x cashPerNote
inline constexpr size_t MAX_EVENTS = 1000;
inline constexpr size_t MAX_TEMPO_POINTS = 1000;
inline constexpr int32_t MAX_LEAD_IN_MS = 10000;
inline constexpr int32_t MAX_SONG_MS = 20 * 60 * 1000;  // the longest song, with or without a clip

struct BeatmapRules {
  double songLengthMs = -1;  // length of the music clip; below 0 when the song runs without one
  size_t eventKinds = 0;     // event kinds 0 .. eventKinds - 1 mean something to the level
};

// Reads a beatmap. Events of kind i move earlier by startOffsets[i] beats and
// startAbsoluteOffsets[i] seconds. Throws BeatmapError ("file:line: what") for a line it cannot
// read, hits out of order, a beat length that is not above 0, an interpolation other than 0 or
// 1, more notes, events or tempo points than the rules take, or a file without tempo points.
// A file without hits reads (CheckBeatmap refuses it).
Beatmap ParseBeatmap(const std::string& text, const std::string& file, const std::vector<double>& startOffsets = {},
                     const std::vector<double>& startAbsoluteOffsets = {});

// Applies the rules to a beatmap read by ParseBeatmap: tempo within MIN_BEAT_MS .. MAX_BEAT_MS
// with rising times and a time signature of 1 .. 16; 1 .. MAX_NOTES notes from 0 ms, at least
// MIN_NOTE_GAP_MS apart and none past the song's end; a lead-in of 0 .. MAX_LEAD_IN_MS that ends
// before the song does; events of known kinds inside the song. Throws BeatmapError ("file:line:
// what") for the first rule broken.
void CheckBeatmap(const Beatmap& m, const BeatmapRules& rules);

// Beat length (ms per beat) at a time, from tempo points sorted by time.
double GetBeatLength(const std::vector<BeatData>& beats, int32_t time);
// The same measured against the point at `upper` (the first point after the time); step or
// linear from its predecessor.
double BeatLengthAgainst(const std::vector<BeatData>& beats, size_t upper, int32_t time);

}  // namespace Music
