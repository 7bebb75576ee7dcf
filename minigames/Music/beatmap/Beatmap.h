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

// Reads a beatmap. Events of kind i move earlier by startOffsets[i] beats and
// startAbsoluteOffsets[i] seconds. Throws BeatmapError ("file:line: what") for a line it cannot
// read, hits out of order, a beat length that is not above 0, an interpolation other than 0 or
// 1, or a file without tempo points. A beatmap without hits is valid (the song just ends).
Beatmap ParseBeatmap(const std::string& text, const std::string& file, const std::vector<double>& startOffsets = {},
                     const std::vector<double>& startAbsoluteOffsets = {});

// Beat length (ms per beat) at a time, from tempo points sorted by time.
double GetBeatLength(const std::vector<BeatData>& beats, int32_t time);
// The same measured against the point at `upper` (the first point after the time); step or
// linear from its predecessor.
double BeatLengthAgainst(const std::vector<BeatData>& beats, size_t upper, int32_t time);

}  // namespace Music
