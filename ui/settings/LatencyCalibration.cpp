#include "ui/settings/LatencyCalibration.h"

#include <algorithm>
#include <cmath>

namespace Settings {

void LatencyCalibration::Tap(double t) {
  int k = static_cast<int>(std::floor((t + EARLY) / CLICK_PERIOD));
  if (k < LEAD_CLICKS || k >= CLICKS) return;
  if (std::find(tapped.begin(), tapped.end(), k) != tapped.end()) return;
  tapped.push_back(k);
  lateness.push_back(t - k * CLICK_PERIOD);
}

int LatencyCalibration::ClickAt(double t) {
  if (t < 0) return -1;
  return std::min(CLICKS - 1, static_cast<int>(std::floor(t / CLICK_PERIOD)));
}

std::optional<int> LatencyCalibration::OffsetMs() const {
  if (static_cast<int>(lateness.size()) < MIN_TAPS) return std::nullopt;
  std::vector<double> v = lateness;
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  double median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  // Early taps mean the player anticipates; the output cannot run ahead of the clock.
  return static_cast<int>(std::lround(std::max(0.0, median) * 1000));
}

void LatencyCalibration::Reset() {
  lateness.clear();
  tapped.clear();
}

std::vector<float> ClickTrack(int sampleRate) {
  const double length = LatencyCalibration::CLICK_PERIOD * LatencyCalibration::CLICKS + 0.2;
  std::vector<float> out(static_cast<size_t>(length * sampleRate), 0.0f);
  const double PI = 3.14159265358979;
  for (int k = 0; k < LatencyCalibration::CLICKS; ++k) {
    double freq = k % 4 == 0 ? 1760 : 1320;
    size_t start = static_cast<size_t>(k * LatencyCalibration::CLICK_PERIOD * sampleRate);
    size_t count = static_cast<size_t>(0.04 * sampleRate);
    for (size_t i = 0; i < count && start + i < out.size(); ++i) {
      double t = static_cast<double>(i) / sampleRate;
      // A sharp attack at the click's own sample, so the heard onset is where the clock says.
      out[start + i] = static_cast<float>(0.6 * std::sin(2 * PI * freq * t) * std::exp(-t * 90));
    }
  }
  return out;
}

}  // namespace Settings
