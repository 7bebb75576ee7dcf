/*
 * Reads and writes the two-token level text, holds the fixed table of ramps and simulates the
 * longest jump off one of them. Loading runs through ReadPlayableLevel into ReadLevel, which
 * bounds both values and refuses further tokens. The flight needs only a layout and two numbers,
 * so tools can call it without a scene.
 */
#include "minigames/CarRamp/model/Ramp.h"

#include <cmath>
#include <sstream>

namespace CarRamp::Ramp {

LevelText ReadLevel(LevelData::Reader& r) {
  LevelText l;
  l.targetDistance = r.Int("target distance in metres", 1, MAX_TARGET_DISTANCE);
  l.boostSeconds = static_cast<float>(r.Decimal("boost seconds", 0, MAX_BOOST_SECONDS));
  r.End();
  return l;
}

LevelText ReadPlayableLevel(LevelData::Reader& r) { return ReadLevel(r); }

LevelText LoadLevelText(std::string_view text, const std::string& source) {
  return LevelData::ReadText(text, source, ReadPlayableLevel);
}

std::string FormatLevelText(const LevelText& l) {
  std::ostringstream o;
  o.setf(std::ios::fixed);
  o.precision(1);
  o << l.targetDistance << " " << l.boostSeconds << "\n";
  return o.str();
}

const std::vector<Layout>& Layouts() {
  static const std::vector<Layout> layouts{
      {"CarRamp", 16, 2.2f, 0, 45},
      {"CarRampDesert", 22, 3.4f, -3, 48},
      {"CarRampHarbour", 28, 4.6f, -2, 52},
  };
  return layouts;
}

const Layout* FindLayout(const std::string& scene) {
  for (const Layout& l : Layouts())
    if (l.scene == scene) return &l;
  return nullptr;
}

// Steps the flight by 1 ms, speed before position. Without boost the 16 degree ramp launches at
// about 6.2 m/s up and 21.6 m/s forward, and the car lands after 1.55 s, about 33.6 m out.
float BestFlight(const Layout& layout, float boostForce, float boostSeconds) {
  const double a = layout.angle * 3.14159265358979 / 180;
  const double dirY = std::sin(a), dirZ = std::cos(a);
  double y = layout.lipHeight, z = 0, vy = LAUNCH_SPEED * dirY, vz = LAUNCH_SPEED * dirZ;
  const double dt = 0.001, g = 9.81;
  for (double t = 0; t < 60; t += dt) {
    const double thrust = t < boostSeconds ? boostForce : 0;
    vy += (thrust * dirY - g) * dt;
    vz += thrust * dirZ * dt;
    y += vy * dt;
    z += vz * dt;
    // Only a falling car can land; otherwise ground set higher than the lip would end the jump at
    // its first step.
    if (vy < 0 && y <= layout.landingHeight) break;
  }
  return static_cast<float>(z);
}

}  // namespace CarRamp::Ramp
