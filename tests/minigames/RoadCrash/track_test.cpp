// RoadCrash's waypoint loop and level data, without the engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "minigames/RoadCrash/track/Generators.h"
#include "minigames/RoadCrash/track/LevelSet.h"
#include "minigames/RoadCrash/track/Track.h"

using namespace RoadCrash::Track;
using Platform::Vector3;

namespace {
// A 20 x 10 box driven clockwise seen from above: north, east, south, west.
Loop Box() { return BuildLoop({{0, 0, 0}, {0, 0, 20}, {10, 1, 20}, {10, 0, 0}}, "Scenes/Box"); }
}  // namespace

TEST(RoadCrashTrack, TheLoopHasDistancesDirectionsAndRightsAcrossTheGround) {
  Loop l = Box();
  ASSERT_EQ(l.Count(), 4);
  EXPECT_FLOAT_EQ(l.totalDistance, 60);
  const float distances[] = {20, 10, 20, 10}, accum[] = {0, 20, 30, 50};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(l.distances[i], distances[i]) << i;  // the climb to waypoint 2 does not count
    EXPECT_FLOAT_EQ(l.accumDistances[i], accum[i]) << i;
    EXPECT_FLOAT_EQ(l.forwards[i].y, 0) << i;
    EXPECT_FLOAT_EQ(l.rights[i].x, l.forwards[i].z) << i;
    EXPECT_FLOAT_EQ(l.rights[i].z, -l.forwards[i].x) << i;
  }
  const Vector3 p = PositionOf(l, 0, 5, 2);  // 5 along the first side, 2 to its right (east)
  EXPECT_FLOAT_EQ(p.x, 2);
  EXPECT_FLOAT_EQ(p.z, 5);
  EXPECT_FLOAT_EQ(PathDistance(l, 2, 4), 34);
}

// Two waypoints in one place give a direction of length 0; the track is refused, naming the
// scene and the waypoint, instead of spreading NaN through every car on it.
TEST(RoadCrashTrack, CoincidentWaypointsAreAContentErrorNamingTheSceneAndTheWaypoint) {
  struct Case {
    std::vector<Vector3> points;
    const char* message;
  } cases[] = {
      {{{0, 0, 0}, {0, 0, 20}, {0, 3, 20}, {10, 0, 0}}, "Scenes/Bad: waypoint 1 lies on waypoint 2 (a direction of length 0)"},
      {{{0, 0, 0}, {0, 0, 20}, {10, 0, 0}, {0, 0, 0}}, "Scenes/Bad: waypoint 3 lies on waypoint 0 (a direction of length 0)"},
      {{{0, 0, 0}, {0, 0, 20}}, "Scenes/Bad: a track needs 3 to 4096 waypoints, it has 2"},
      {{{0, 0, 0}, {0, NAN, 20}, {10, 0, 0}}, "Scenes/Bad: waypoint 1 has no finite position"},
  };
  for (const Case& c : cases) {
    try {
      BuildLoop(c.points, "Scenes/Bad");
      ADD_FAILURE() << "accepted: " << c.message;
    } catch (const TrackError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

TEST(RoadCrashTrack, PathPositionsWrapRoundTheLoopBothWays) {
  Loop l = Box();
  struct Case {
    int id;
    float forward;
    int expectedId;
    float expectedForward;
  } cases[] = {{0, 5, 0, 5}, {0, 25, 1, 5}, {3, 12, 0, 2}, {0, -3, 3, 7}, {1, -25, 3, 5}, {2, 60, 2, 0}, {0, -60, 0, 0},
               {-1, 0, 3, 0}, {5, 0, 1, 0}};
  for (const Case& c : cases) {
    int id = c.id;
    float forward = c.forward;
    Correct(l, id, forward);
    EXPECT_EQ(id, c.expectedId) << c.id << " " << c.forward;
    EXPECT_NEAR(forward, c.expectedForward, 1e-3) << c.id << " " << c.forward;
  }
}

// A target thrown many laps along the loop is corrected in at most a lap of steps, not one step a
// waypoint a lap, so a bad distance cannot hang the game.
TEST(RoadCrashTrack, WaypointWalksAreBoundedByTheNumberOfWaypoints) {
  Loop l = Box();
  for (float forward : {60.0f * 100000 + 25, -60.0f * 100000 - 3}) {
    int id = 0, steps = -1;
    float f = forward;
    Correct(l, id, f, &steps);
    EXPECT_LE(steps, l.Count()) << forward;
    EXPECT_EQ(id, forward > 0 ? 1 : 3) << forward;
    EXPECT_NEAR(f, forward > 0 ? 5 : 7, 0.1) << forward;
  }
  int id = 0, steps = -1;
  float f = INFINITY;
  Correct(l, id, f, &steps);
  EXPECT_EQ(f, 0);
  const PathPosition far = Locate(l, {1e6f, 0, -3e6f}, 2, &steps);
  EXPECT_LE(steps, l.Count());
  EXPECT_GE(far.id, 0);
  EXPECT_LT(far.id, l.Count());
}

TEST(RoadCrashTrack, APointIsLocatedOnTheSegmentThatHoldsIt) {
  Loop l = Box();
  struct Case {
    Vector3 p;
    int start, id;
    float forward, right;
  } cases[] = {
      {{1, 0, 5}, 0, 0, 5, 1},      // on the first side, 1 right of it
      {{5, 0, 21}, 0, 1, 5, -1},    // searched forwards from waypoint 0
      {{5, 0, -1}, 0, 3, 5, -1},    // searched backwards round the start
      {{-2, 0, 22}, 1, 1, -2, -2},  // in the gap outside a corner: the search stops there
  };
  for (const Case& c : cases) {
    const PathPosition at = Locate(l, c.p, c.start);
    EXPECT_EQ(at.id, c.id) << c.p.x << "," << c.p.z;
    EXPECT_NEAR(at.forward, c.forward, 1e-3) << c.p.x << "," << c.p.z;
    EXPECT_NEAR(at.right, c.right, 1e-3) << c.p.x << "," << c.p.z;
  }
}

TEST(RoadCrashTrack, GapsAreMeasuredTheShortWayRound) {
  EXPECT_FLOAT_EQ(WrappedGap(10, 30, 100), 20);
  EXPECT_FLOAT_EQ(WrappedGap(95, 5, 100), 10);    // just ahead across the start
  EXPECT_FLOAT_EQ(WrappedGap(5, 95, 100), -10);   // just behind across the start
  EXPECT_FLOAT_EQ(WrappedGap(0, 50, 100), 50);    // half a lap counts as ahead
  EXPECT_FLOAT_EQ(WrappedGap(50, 0, 100), 50);
}

TEST(RoadCrashLevelText, TheReaderNamesTheFileTheTokenAndWhatWasExpected) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"", "lvl: token 0: expected a game mode (CHASE, HIT or TIME_ATTACK), but the data ends here"},
      {"RACE 3", "lvl: token 0 'RACE': expected a game mode (CHASE, HIT or TIME_ATTACK)"},
      {"CHASE", "lvl: token 1: expected the number of rivals, but the data ends here"},
      {"HIT 0", "lvl: token 1 '0': expected an integer from 1 to 40 for the number of obstacles"},
      {"TIME_ATTACK 21", "lvl: token 1 '21': expected an integer from 1 to 20 for the number of laps"},
      {"CHASE 2 2", "lvl: token 2 '2': expected the data to end here"},
      {"chase 2", "lvl: token 0 'chase': expected a game mode (CHASE, HIT or TIME_ATTACK)"},
  };
  for (const Case& c : cases) {
    try {
      LoadLevelText(c.text, "lvl");
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const LevelData::ParseError& e) {
      EXPECT_EQ(std::string(e.what()), c.message) << c.text;
    }
  }
  const LevelText l = LoadLevelText("TIME_ATTACK 3\n", "lvl");
  EXPECT_EQ(l.mode, GameMode::TIME_ATTACK);
  EXPECT_EQ(l.count, 3);
  EXPECT_EQ(FormatLevelText(l), "TIME_ATTACK 3\n");
}

TEST(RoadCrashLevelSet, TheShippedSetSpreadsEveryModeOverThreeTracks) {
  const auto& levels = ShippedLevels();
  ASSERT_GE(levels.size(), 20u);
  int modes[3] = {0, 0, 0};
  std::set<std::string> scenes;
  for (const ShippedEntry& e : levels) {
    ++modes[static_cast<int>(e.level.mode)];
    scenes.insert(e.scene);
    EXPECT_NE(std::find(SceneNames().begin(), SceneNames().end(), e.scene), SceneNames().end()) << e.scene;
  }
  EXPECT_EQ(scenes.size(), 3u);
  for (int m : modes) EXPECT_GE(m, 2);
}

TEST(RoadCrashTrack, GeneratorsLayWaypointsAlongArcsAndLines) {
  const auto circle = CirclePoints(10, {5, 0, 5}, 0, 90, 0, 2, 3);
  ASSERT_EQ(circle.size(), 3u);
  const Vector3 expected[] = {{5, 0, 15}, {5 + 10 * std::sqrt(0.5f), 1, 5 + 10 * std::sqrt(0.5f)}, {15, 2, 5}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(circle[i].x, expected[i].x, 1e-4) << i;
    EXPECT_NEAR(circle[i].y, expected[i].y, 1e-4) << i;
    EXPECT_NEAR(circle[i].z, expected[i].z, 1e-4) << i;
  }
  const auto ellipse = EllipsePoints(20, 10, {}, 90, 180, 0, 0, 2);
  EXPECT_NEAR(ellipse[0].x, 20, 1e-4);
  EXPECT_NEAR(ellipse[1].z, -10, 1e-4);
  const auto line = StraightPoints({0, 0, 0}, {0, 0, 30}, 4);
  ASSERT_EQ(line.size(), 4u);
  EXPECT_FLOAT_EQ(line[2].z, 20);
  EXPECT_EQ(StraightPoints({1, 2, 3}, {4, 5, 6}, 0).size(), 1u);  // at least one point
  EXPECT_EQ(CirclePoints(1, {}, 0, 360, 0, 0, 1 << 30).size(), static_cast<size_t>(MAX_WAYPOINTS));
  // A whole circle laid out by the generator makes a loop the game builds.
  auto ring = CirclePoints(20, {}, 0, 350, 0, 0, 36);
  const Loop l = BuildLoop(ring, "Scenes/Ring");
  EXPECT_NEAR(l.totalDistance, 2 * Platform::PI * 20, 1.0f);
}
