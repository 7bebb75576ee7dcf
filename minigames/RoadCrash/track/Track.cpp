/*
 * Turns a list of waypoints into a measured loop and converts between world points and path
 * coordinates on it. BuildLoop comes first: the walks take indices modulo its count and step by
 * its segment lengths, so they rely on the non-empty loop and non-zero lengths it enforces.
 * Correct works on path coordinates alone, while Locate projects a world point onto one segment
 * after another. Separately, the level functions read and write a mode and count as text.
 */
#include "minigames/RoadCrash/track/Track.h"

#include <cmath>
#include <sstream>

namespace RoadCrash::Track {

namespace {
bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
// The remainder of a negative number is negative in C++, hence the added n: Wrap(-1, 5) goes from
// -1 to 4 and stays 4.
int Wrap(int id, int n) { return ((id % n) + n) % n; }
}  // namespace

Loop BuildLoop(const std::vector<Vector3>& positions, const std::string& scene) {
  const int n = static_cast<int>(positions.size());
  if (n < 3 || n > MAX_WAYPOINTS) {
    std::ostringstream what;
    what << scene << ": a track needs 3 to " << MAX_WAYPOINTS << " waypoints, it has " << n;
    throw TrackError(what.str());
  }
  Loop loop;
  loop.positions = positions;
  loop.accumDistances.resize(static_cast<size_t>(n));
  loop.distances.resize(static_cast<size_t>(n));
  loop.forwards.resize(static_cast<size_t>(n));
  loop.rights.resize(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const size_t k = static_cast<size_t>(i);
    const Vector3 here = positions[k], next = positions[static_cast<size_t>((i + 1) % n)];
    if (!Finite(here)) throw TrackError(scene + ": waypoint " + std::to_string(i) + " has no finite position");
    Vector3 d = next - here;
    // Height is dropped, so lengths and directions are measured on the ground, and two waypoints
    // one above the other count as being in one place.
    d.y = 0;
    const float length = d.Magnitude();
    // Two waypoints in one place give no direction; dividing by the zero length would spread
    // NaN through every car that drives there.
    if (!(length >= MIN_WAYPOINT_GAP))
      throw TrackError(scene + ": waypoint " + std::to_string(i) + " lies on waypoint " + std::to_string((i + 1) % n) +
                       " (a direction of length 0)");
    // Stored before this segment is added: lengths 10, 20 and 30 give 0, 10 and 30, with a total
    // of 60. The total includes the closing segment back to waypoint 0.
    loop.accumDistances[k] = loop.totalDistance;
    loop.distances[k] = length;
    loop.totalDistance += length;
    loop.forwards[k] = d / length;
    // A quarter turn in the ground plane: forward (0, 0, 1) gives right (1, 0, 0).
    loop.rights[k] = {loop.forwards[k].z, 0, -loop.forwards[k].x};
  }
  return loop;
}

Vector3 PositionOf(const Loop& loop, int id, float forward, float right) {
  const size_t k = static_cast<size_t>(Wrap(id, loop.Count()));
  return loop.positions[k] + loop.forwards[k] * forward + loop.rights[k] * right;
}

float PathDistance(const Loop& loop, int id, float forward) {
  return loop.accumDistances[static_cast<size_t>(Wrap(id, loop.Count()))] + forward;
}

void Correct(const Loop& loop, int& id, float& forward, int* steps) {
  const int n = loop.Count();
  id = Wrap(id, n);
  if (!std::isfinite(forward)) forward = 0;
  // Whole laps first: a target thrown far along the loop costs no more than one lap of steps.
  if (std::fabs(forward) >= loop.totalDistance) forward = std::fmod(forward, loop.totalDistance);
  int walked = 0;
  const int limit = 2 * n;  // one lap each way, whatever rounding leaves
  // Stepping back adds the length of the segment being entered. With lengths 10, 20 and 30,
  // waypoint 0 at -5 becomes waypoint 2 at 25.
  while (forward < 0 && walked < limit) {
    id = Wrap(id - 1, n);
    forward += loop.distances[static_cast<size_t>(id)];
    ++walked;
  }
  // Stepping on subtracts the length of the segment being left: with the same lengths, waypoint 0
  // at 35 becomes waypoint 1 at 25, then waypoint 2 at 5. A forward equal to the length belongs to
  // the next waypoint, at 0.
  while (forward >= loop.distances[static_cast<size_t>(id)] && walked < limit) {
    forward -= loop.distances[static_cast<size_t>(id)];
    id = Wrap(id + 1, n);
    ++walked;
  }
  // Keeps forward within the segment even if the step limit ended the walk early.
  forward = Platform::Clamp(forward, 0.0f, loop.distances[static_cast<size_t>(id)]);
  if (steps) *steps = walked;
}

// Sideways distance plays no part in the choice: the search accepts the first segment whose length
// spans the point, even if another runs nearer. Where the track passes close to itself, the result
// therefore depends on the starting id.
PathPosition Locate(const Loop& loop, Vector3 position, int id, int* steps) {
  const int n = loop.Count();
  id = Wrap(id, n);
  int walked = 0;
  PathPosition at;
  for (;;) {
    const size_t k = static_cast<size_t>(id);
    const Vector3 d = position - loop.positions[k];
    at = {id, Vector3::Dot(d, loop.forwards[k]), Vector3::Dot(d, loop.rights[k])};
    // A point far off the track can send the search round and round: one lap is enough.
    if (walked >= n) break;
    if (at.forward < 0) {
      const int p = Wrap(id - 1, n);
      const size_t pk = static_cast<size_t>(p);
      const float along = Vector3::Dot(position - loop.positions[pk], loop.forwards[pk]);
      // The point is before this segment yet past the end of the previous one. Stepping back would
      // only send the search forward again, to and fro until the limit, so it stays here and
      // returns a negative forward.
      if (along >= loop.distances[pk]) break;  // in the gap at the outside of a corner
      id = p;
      ++walked;
      continue;
    }
    if (at.forward >= loop.distances[k]) {
      id = Wrap(id + 1, n);
      ++walked;
      continue;
    }
    break;  // on this segment (or a position that is not a number)
  }
  if (steps) *steps = walked;
  return at;
}

// On a loop of 100, going from 90 to 10 gives -80, then 20; from 10 to 90 gives -20. A gap of
// exactly half a lap comes out positive. At most one lap is added or removed, so the two distances
// must be less than a lap and a half apart.
float WrappedGap(float from, float to, float totalDistance) {
  float b = to - from;
  if (b > totalDistance / 2) b -= totalDistance;
  else if (b <= -totalDistance / 2) b += totalDistance;
  return b;
}

// ---- level data ----

const char* ModeName(GameMode mode) {
  switch (mode) {
    case GameMode::CHASE: return "CHASE";
    case GameMode::HIT: return "HIT";
    case GameMode::TIME_ATTACK: return "TIME_ATTACK";
  }
  return "CHASE";
}

LevelText ReadLevel(LevelData::Reader& reader) {
  LevelText l;
  // Taken before the word is read, so that a failure points at the mode token itself.
  const int at = reader.Index();
  const std::string& word = reader.Word("a game mode (CHASE, HIT or TIME_ATTACK)");
  if (word == "CHASE") l.mode = GameMode::CHASE;
  else if (word == "HIT") l.mode = GameMode::HIT;
  else if (word == "TIME_ATTACK") l.mode = GameMode::TIME_ATTACK;
  else reader.Fail(at, "expected a game mode (CHASE, HIT or TIME_ATTACK)");
  if (l.mode == GameMode::CHASE) l.count = reader.Int("the number of rivals", 1, MAX_TARGETS);
  else if (l.mode == GameMode::HIT) l.count = reader.Int("the number of obstacles", 1, MAX_TARGETS);
  else l.count = reader.Int("the number of laps", 1, MAX_LAPS);
  reader.End();
  return l;
}

LevelText ReadPlayableLevel(LevelData::Reader& reader) { return ReadLevel(reader); }

LevelText LoadLevelText(std::string_view text, const std::string& source) {
  return LevelData::ReadText(text, source, ReadPlayableLevel);
}

std::string FormatLevelText(const LevelText& level) {
  return std::string(ModeName(level.mode)) + " " + std::to_string(level.count) + "\n";
}

}  // namespace RoadCrash::Track
