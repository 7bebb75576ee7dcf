#include "minigames/DrivePark/model/Park.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace DrivePark::Park {

int LevelText::GapOf(int carId) const {
  if (parkGaps.empty()) return 1;
  return parkGaps[static_cast<size_t>(std::clamp(carId, 0, static_cast<int>(parkGaps.size()) - 1))];
}

LevelText ReadLevel(LevelData::Reader& r) {
  LevelText l;
  l.numCars = r.PositiveCount("cars to park", MAX_CARS);
  l.parkGaps.clear();
  for (int i = 0; i < l.numCars; ++i) l.parkGaps.push_back(r.PositiveCount("gap size in cells of car " + std::to_string(i), MAX_GAP));
  r.End();
  return l;
}

LevelText ReadPlayableLevel(LevelData::Reader& r) { return ReadLevel(r); }

LevelText LoadLevelText(std::string_view text, const std::string& source) {
  return LevelData::ReadText(text, source, ReadPlayableLevel);
}

std::string FormatLevelText(const LevelText& l) {
  std::ostringstream o;
  o << l.numCars;
  for (int g : l.parkGaps) o << " " << g;
  o << "\n";
  return o.str();
}

float CellCenter(const Street& s, int index) { return s.cellOffset + (static_cast<float>(index) + 0.5f) * s.cellLength; }

float ParkingCarX(const Street& s, int side) { return (side ? 0.5f : -0.5f) * (s.width - s.parkingCarSideDistance); }

namespace {
struct Box2 {
  float x, z, halfX, halfZ, yaw;  // yaw in radians about the up axis
};

// Separating-axis test of two boxes on the ground plane.
bool Overlap(const Box2& a, const Box2& b) {
  auto axes = [](const Box2& k, float out[2][2]) {
    float c = std::cos(k.yaw), s = std::sin(k.yaw);
    out[0][0] = c, out[0][1] = -s;  // the box's local x in world (x, z)
    out[1][0] = s, out[1][1] = c;   // its local z
  };
  float aa[2][2], ba[2][2];
  axes(a, aa);
  axes(b, ba);
  auto radius = [](const Box2& k, const float ax[2][2], const float* n) {
    return k.halfX * std::fabs(ax[0][0] * n[0] + ax[0][1] * n[1]) + k.halfZ * std::fabs(ax[1][0] * n[0] + ax[1][1] * n[1]);
  };
  const float* all[4] = {aa[0], aa[1], ba[0], ba[1]};
  for (const float* n : all) {
    float d = std::fabs((b.x - a.x) * n[0] + (b.z - a.z) * n[1]);
    if (d >= radius(a, aa, n) + radius(b, ba, n)) return false;
  }
  return true;
}
}  // namespace

bool ParksClean(const Street& s, int gap, float pressOffset) {
  // Coordinates along the street from the gap's middle, the gap on the right (the street is
  // mirror-alike).
  const float cl = s.cellLength;
  const float gapStart = -0.5f * static_cast<float>(gap) * cl;
  const float rowX = ParkingCarX(s, 1);
  const float tx = s.driftOffsetX, tz = pressOffset + s.driftOffsetZ;
  // The slide: a straight line to the target while the car spins half a turn at a steady rate.
  constexpr int STEPS = 48;
  for (int i = 0; i <= STEPS; ++i) {
    const float t = static_cast<float>(i) / STEPS;
    Box2 car{tx * t, pressOffset + (tz - pressOffset) * t, 0.5f * s.carWidth, 0.5f * s.carLength,
             3.14159265f * t};
    for (int k : {-2, -1, gap, gap + 1}) {
      Box2 parked{rowX, gapStart + (static_cast<float>(k) + 0.5f) * cl, 0.5f * s.parkedWidth, 0.5f * s.parkedLength, 0};
      if (Overlap(car, parked)) return false;
    }
  }
  // The stop: clear of every no-parking detector (the cells beside the gap) on that side.
  const float carLo = tz - 0.5f * s.carLength, carHi = tz + 0.5f * s.carLength;
  const bool acrossRow = tx + 0.5f * s.carWidth > 0.5f * s.width - 0.5f * s.cellDepth;
  // The detectors stop short of the gap by the inset; reaching into it counts as touching, so
  // the measure stays on the safe side of the physics' contact margins.
  if (acrossRow && (carLo < gapStart || carHi > gapStart + static_cast<float>(gap) * cl)) return false;
  return true;
}

Window PressWindow(const Street& s, int gap) {
  const float best = -s.driftOffsetZ;
  constexpr float STEP = 0.1f, REACH = 8, PRECISION = 0.002f;
  Window w;
  if (!ParksClean(s, gap, best)) return w;
  // Out in coarse steps to the first press that fails, then halving back to the edge.
  auto edge = [&](float direction) {
    float ok = best, bad = best;
    while (std::fabs(ok - best) < REACH) {
      bad = ok + direction * STEP;
      if (!ParksClean(s, gap, bad)) break;
      ok = bad;
    }
    if (std::fabs(ok - best) >= REACH) return ok;
    while (std::fabs(bad - ok) > PRECISION) {
      const float mid = 0.5f * (ok + bad);
      (ParksClean(s, gap, mid) ? ok : bad) = mid;
    }
    return ok;
  };
  w.lo = edge(-1);
  w.hi = edge(1);
  return w;
}

float PressWindowSeconds(const Street& s, int gap) {
  return s.maxSpeed > 0 ? PressWindow(s, gap).Length() / s.maxSpeed : 0;
}

float FirstPressSeconds(const Street& s, int gap) {
  const int g = std::clamp(gap, 1, s.numCellPerSide);
  const float middle = s.blockStart + s.cellOffset + (static_cast<float>(s.numCellPerSide) - 0.5f * static_cast<float>(g)) * s.cellLength;
  return s.maxSpeed > 0 ? (middle - s.driftOffsetZ - s.carStartZ) / s.maxSpeed : -1;
}

}  // namespace DrivePark::Park
