#pragma once
// The rhythm levels' latency calibration: a click track plays, the player taps along, and the
// median lateness of the taps against the clicks, on the clock the rhythm levels keep, is the
// output offset they subtract from their track time. No engine: the settings view feeds it.
#include <optional>
#include <vector>

namespace Settings {

class LatencyCalibration {
 public:
  static constexpr double CLICK_PERIOD = 0.5;  // seconds between clicks (120 per minute)
  static constexpr int LEAD_CLICKS = 4;        // heard first, to find the beat; taps on them do not count
  static constexpr int CLICKS = 16;            // in the whole track
  static constexpr int MIN_TAPS = 6;           // taps on counted clicks needed for a result
  static constexpr double EARLY = 0.1;         // a tap up to this much before a click belongs to it (s)

  // A tap at time t (seconds on the track's clock: 0 is the first click as the rhythm levels
  // count track time). Taps on lead clicks, far from any click, or on a click already tapped
  // are not counted.
  void Tap(double t);
  // True once the last click and its tapping window have passed.
  static bool IsOver(double t) { return t > CLICK_PERIOD * (CLICKS - 1) + CLICK_PERIOD - EARLY; }
  // Which click is sounding at t (-1 before the first), for a beat marker.
  static int ClickAt(double t);
  // The offset in whole milliseconds: the median lateness, none with fewer than MIN_TAPS taps.
  std::optional<int> OffsetMs() const;
  int CountedTaps() const { return static_cast<int>(lateness.size()); }
  void Reset();

 private:
  std::vector<double> lateness;  // seconds, one per counted click
  std::vector<int> tapped;       // click indices already counted
};

// The click track: CLICKS short clicks CLICK_PERIOD apart, the first at sample 0, every fourth
// one higher (the bar's first beat), mono samples at that rate.
std::vector<float> ClickTrack(int sampleRate);

}  // namespace Settings
