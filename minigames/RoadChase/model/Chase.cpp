/*
 * Converts a level between its text and a LevelText, and estimates when a chaser first shows
 * behind the player. Loading goes from LoadLevelText through ReadPlayableLevel to ReadLevel, and
 * FormatLevelText writes the same three tokens in the same order, so reader and writer must change
 * together. FirstChaserInViewSeconds steps a small simulation that takes its side road from
 * FindTurnRoad, which tests each one with CanSpawn.
 */
#include "minigames/RoadChase/model/Chase.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace RoadChase::Model {

LevelText ReadLevel(LevelData::Reader& r) {
  LevelText l;
  l.attackable = r.Int("attackable flag") != 0;
  l.numHitTargets = r.PositiveCount("number of chasers to wreck", MAX_HIT_TARGETS);
  l.chaseAngryTime = static_cast<float>(r.Decimal("angry time in seconds", MIN_ANGRY_TIME, MAX_ANGRY_TIME));
  r.End();
  return l;
}

LevelText ReadPlayableLevel(LevelData::Reader& r) {
  // Every bound a level needs is one of its reads: a text that reads is a level that plays.
  return ReadLevel(r);
}

LevelText LoadLevelText(std::string_view text, const std::string& source) {
  return LevelData::ReadText(text, source, ReadPlayableLevel);
}

std::string FormatLevelText(const LevelText& l) {
  std::ostringstream o;
  o.setf(std::ios::fixed);
  o.precision(2);
  o << (l.attackable ? 1 : 0) << " " << l.numHitTargets << " " << l.chaseAngryTime << "\n";
  return o.str();
}

bool CanSpawn(float turnZ, float playerZ) {
  const float behind = playerZ - turnZ;
  // Both ends are exclusive: for a turn point at 100, a player at 150 or 180 fails and one at 151
  // passes.
  return behind > MIN_SPAWN_Z && behind < MAX_SPAWN_Z;
}

int FindTurnRoad(const std::vector<TurnRoadFacts>& roads, float playerZ) {
  for (size_t i = 0; i < roads.size(); ++i)
    if (CanSpawn(roads[i].turnZ, playerZ)) return static_cast<int>(i);
  return -1;
}

float FirstChaserInViewSeconds(const SceneFacts& s, float limit) {
  // The level's own rules frame by frame, with straight-line driving: the chaser goes at its
  // top speed to the turn point and then along the road, braking as the level makes it brake.
  constexpr float DT = 1.0f / 60;
  constexpr float TURN_NEAR = 1;
  const float brake = s.chaseDistance, slow = s.chaseDistance + 10;
  float player = s.startZ;
  int road = -1;
  bool turning = true;
  float x = 0, z = 0, speed = 0;
  for (int frame = 0; frame * DT <= limit; ++frame) {
    const float t = frame * DT;
    // The search repeats each frame until a road fits; after that the choice is final.
    if (road < 0 && t >= s.activeTime) {
      road = FindTurnRoad(s.turnRoads, player);
      if (road >= 0) {
        x = s.turnRoads[static_cast<size_t>(road)].startX;
        z = s.turnRoads[static_cast<size_t>(road)].startZ;
        speed = s.chaserSpeed;
      }
    }
    if (road >= 0) {
      if (player - z <= VIEW_BEHIND) return t;
      const TurnRoadFacts& r = s.turnRoads[static_cast<size_t>(road)];
      if (turning) {
        // The division by d below is reached only when d exceeds TURN_NEAR, so it can't be zero.
        const float dx = r.turnX - x, dz = r.turnZ - z, d = std::sqrt(dx * dx + dz * dz);
        if (d <= TURN_NEAR) {
          turning = false;
        } else {
          const float step = std::min(d, speed * DT);
          x += dx / d * step;
          z += dz / d * step;
        }
      } else {
        const float a = player - z;
        // With player speed 20, chaser speed 30 and chase distance 15, a gap of 20 gives 25 and a
        // gap of 7.5 gives 10.
        float target = s.chaserSpeed;
        if (a <= brake) target = s.playerSpeed * std::clamp(a / std::max(brake, 1e-3f), 0.0f, 1.0f);
        else if (a <= slow) target = s.playerSpeed + (s.chaserSpeed - s.playerSpeed) * (a - brake) / (slow - brake);
        if (speed < target) speed = std::min(target, speed + s.chaserAccel * DT);
        else speed = std::max(target, speed - s.chaserDeaccel * DT);
        z += speed * DT;
      }
    }
    player += s.playerSpeed * DT;
  }
  return -1;
}

}  // namespace RoadChase::Model
