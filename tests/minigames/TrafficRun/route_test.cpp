// TrafficRun's route model without the engine: the level text's reader, route lengths and
// progress, curve points, lane crossings and the bounded pre-spawn schedule.
#include <gtest/gtest.h>

#include <cmath>

#include "minigames/TrafficRun/route/LevelSet.h"
#include "minigames/TrafficRun/route/Route.h"
#include "tests/support/ContentFiles.h"

using namespace TrafficRun::Route;
using Platform::Vector3;

namespace {
// A car lane at z 9 drives towards +x at speed 5 with gaps of 16 to 28, and a train lane at z 14
// drives the other way at speed 12 with gaps of 60 to 90. The train has one more number, its delay
// of 2.
const std::string GOOD =
    "none start 0 0 route 3 point 0 4 point 0 20 point 0 26 finish 0 20 lanes 2 car 9 1 5 16 28 train 14 -1 12 60 90 2";

// Gives back the reader's message for a refused text. Only ParseError is caught, so an exception
// of another type escapes and fails the test. The name passed in stands at the front of each
// message, as the first case below spells out.
std::string Refusal(const std::string& text) {
  try {
    LoadLevelText(text, "Levels/TrafficRun/T");
  } catch (const LevelData::ParseError& e) {
    return e.what();
  }
  return "";
}
}  // namespace

TEST(TrafficRunRoute, TheReaderReadsStartRouteFinishAndLanes) {
  const LevelText l = LoadLevelText(GOOD, "T");
  EXPECT_EQ(l.tutorial, "none");
  ASSERT_EQ(l.waypoints.size(), 3u);
  EXPECT_EQ(l.waypoints[1], (Vector3{0, 0, 20}));
  EXPECT_EQ(l.finishZ, 20);
  ASSERT_EQ(l.lanes.size(), 2u);
  EXPECT_EQ(l.lanes[1].kind, LaneKind::TRAIN);
  EXPECT_EQ(l.lanes[1].dir, -1);
  EXPECT_FLOAT_EQ(l.lanes[1].delay, 2);
  // A lane starts at the end its traffic drives away from: with direction -1 that is the positive
  // x end.
  EXPECT_EQ(l.lanes[1].StartPos(), (Vector3{LANE_HALF_LENGTH, 0, 14}));
  // Written back, it reads the same.
  EXPECT_EQ(FormatLevelText(LoadLevelText(FormatLevelText(l), "T")), FormatLevelText(l));
}

TEST(TrafficRunRoute, ABadTextIsRefusedAtItsTokenWithWhatWasExpected) {
  // A valid lane, tokens 18 to 25 after the route below. It also ends the last two cases, so that
  // only their route is at fault: in the first of them the route is 1 long and its end stretch,
  // from z 20 to z 5, is 15.
  const std::string lane = " lanes 1 car 9 1 5 16 28";
  // This prefix is tokens 0 to 17. The word "lanes" is therefore token 18, the lane count 19, and
  // the first lane's kind, z, direction, speed and two gaps are 20 to 25, which gives the indices
  // expected below.
  const std::string route = "none start 0 0 route 3 point 0 4 point 0 20 point 0 26 finish 0 20";
  struct Case {
    std::string text, fault;
  } cases[] = {
      {"none begin 0 0", "Levels/TrafficRun/T: token 1 'begin': expected \"start\""},
      {"none start 0 0 route 0", "token 5 '0': expected an integer from 1 to 64 for route parts"},
      {"none start 0 0 route 65", "token 5 '65': expected an integer from 1 to 64 for route parts"},
      {"none start 0 0 route 1 curve 0 4", "token 6 'curve': expected \"point\" or \"arc\""},
      {"none start 0 0 route 1 arc 0 0 5 0 90 65", "token 12 '65': expected an integer from 1 to 64 for arc points"},
      {"none start 5000 0", "token 2 '5000': expected a decimal number from -1000 to 1000 for start x"},
      {route + " lanes 25", "token 19 '25': expected an integer from 0 to 24 for lanes"},
      {route + " lanes 1 bus 9 1 5 16 28", "token 20 'bus': expected \"car\" or \"train\""},
      {route + " lanes 1 car 9 0 5 16 28", "token 22 '0': expected a lane direction of 1 or -1"},
      {route + " lanes 1 car 9 1 0 16 28", "token 23 '0': expected a decimal number from 0.1 to 100 for lane speed"},
      {route + " lanes 1 car 9 1 5 0 0", "token 24 '0': a lane's minimum and maximum gap are both 0"},
      {route + " lanes 1 car 9 1 5 28 16", "token 24 '28': a lane's minimum gap is above its maximum gap"},
      {route + " lanes 1 train 9 1 5 16 28", "token 26: expected train delay, but the data ends here"},
      {route + lane + " 7", "token 26 '7': expected the data to end here"},
      {route + " lanes 1 car 200 1 5 16 28", "lane 1 does not cross the route within its length"},
      // The progress is measured over the route without its end stretch, which must be longer than 0.
      {"none start 0 0 route 2 point 0 4 point 0 5 finish 0 20" + lane, "must be longer than its end stretch"},
      {"none start 0 0 route 1 point 0 4 finish 0 9" + lane, "must be longer than its end stretch"},
  };
  // The fault only has to occur somewhere in the message, so most cases leave out the file name in
  // front.
  for (const Case& c : cases) EXPECT_NE(Refusal(c.text).find(c.fault), std::string::npos) << c.text << "\n  " << Refusal(c.text);
}

TEST(TrafficRunRoute, LengthsAndProgressLeaveOutTheEndStretchAndStopAtOne) {
  // The first leg is 6 long and the second 10 (8 across, 6 ahead), 16 in all. The finish lies 4
  // before the last waypoint, so progress is measured over 16 - 4 = 12.
  const std::vector<Vector3> w{{0, 0, 4}, {0, 0, 10}, {8, 0, 16}};
  const Lengths l = MeasureRoute(w, {8, 0, 12});
  ASSERT_EQ(l.accumLengths.size(), 3u);
  EXPECT_FLOAT_EQ(l.accumLengths[0], 0);
  EXPECT_FLOAT_EQ(l.accumLengths[2], 16);
  EXPECT_FLOAT_EQ(l.totalLength, 16);
  EXPECT_FLOAT_EQ(l.endLength, 4);
  EXPECT_FLOAT_EQ(Progress(l, w, 0, 0, 2), 0);  // before the first waypoint
  EXPECT_FLOAT_EQ(Progress(l, w, 1, 0, 7), 3.0f / 12);
  // Halfway along the second leg: 6 + 5 = 11 of the 12.
  EXPECT_FLOAT_EQ(Progress(l, w, 2, 4, 13), 11.0f / 12);
  EXPECT_FLOAT_EQ(Progress(l, w, 2, 8, 16), 1);  // past the finish: at most 1
  EXPECT_TRUE(ProgressProblem(l).empty());
  // A single waypoint gives a length of 0 against an end stretch of 5, which leaves nothing to
  // divide the progress by.
  EXPECT_FALSE(ProgressProblem(MeasureRoute({{0, 0, 4}}, {0, 0, 9})).empty());
}

TEST(TrafficRunRoute, ACurveGroupHasAtLeastTwoPointsOnItsArc) {
  // Three points over 90 degrees stand at 0, 45 and 90 degrees round the centre (1, 2). With
  // radius 5 the first has x 1 + 5 = 6 and the last z 2 + 5 = 7.
  const auto p = ArcPoints({1, 0, 2}, 5, 0, 90, 3);
  ASSERT_EQ(p.size(), 3u);
  EXPECT_NEAR(p[0].x, 6, 1e-5);
  EXPECT_NEAR(p[1].x, 1 + 5 * std::cos(0.785398f), 1e-4);
  EXPECT_NEAR(p[2].z, 7, 1e-5);
  // The reader accepts a count of 1, so the function itself has to raise it to 2.
  EXPECT_EQ(ArcPoints({}, 5, 0, 90, 1).size(), 2u);
}

TEST(TrafficRunRoute, PreSpawningFillsALaneFromItsEndAndIsBoundedWhateverTheGaps) {
  // Length 90 at speed 9: T = 10 s; gaps of 30 are 10/3 s apart.
  const auto offsets = PreSpawnOffsets(90, 9, [] { return 30.0f; });
  // An offset is the time a car has already driven: 10, 6.67 and 3.33 seconds. The next would come
  // out at about 0, the lane's start, and isn't placed.
  ASSERT_EQ(offsets.size(), 3u);
  EXPECT_FLOAT_EQ(offsets[0], 10);  // the first stands at the lane's end
  EXPECT_NEAR(offsets[1], 10 - 10.0f / 3, 1e-4);
  // Tiny gaps would place millions of cars; the schedule stops at its bound.
  ASSERT_EQ(PreSpawnOffsets(90, 9, [] { return 1e-6f; }).size(), static_cast<size_t>(MAX_PRESPAWN));
  // With a gap of 0 the schedule never moves back from the lane's end, so only the bound ends it.
  EXPECT_EQ(PreSpawnOffsets(90, 9, [] { return 0.0f; }).size(), static_cast<size_t>(MAX_PRESPAWN));
}

TEST(TrafficRunRoute, TheShippedSetRisesInDensityAndEveryLevelReads) {
  double last = 0;
  for (int i = 0; i < SHIPPED_LEVEL_COUNT; ++i) {
    const LevelText l = ShippedLevel(i);
    // Each level must be at least as dense as the one before; equal density is allowed.
    EXPECT_GE(TrafficDensity(l), last) << i;
    last = TrafficDensity(l);
    EXPECT_NO_THROW(LoadLevelText(FormatLevelText(l), ShippedNames()[static_cast<size_t>(i)]));
    // The shipped text is the generator's (levels generate --write-set content makes it again).
    const auto file = TestSupport::ShippedContentDir() / "Levels" / "TrafficRun" / (ShippedNames()[static_cast<size_t>(i)] + ".txt");
    // The whole file is compared, so a change to the levels or to the way they are written needs
    // the shipped files generated again.
    EXPECT_EQ(TestSupport::ReadWholeFile(file), FormatLevelText(l)) << file;
    Crossing c;
    EXPECT_TRUE(FirstCrossing(l, l.lanes.front().z, c));
    // The distance is divided by 10, taken as the car's speed, to compare it with a limit in
    // seconds.
    EXPECT_LT(c.distance / 10, MAX_FIRST_CROSSING_SECONDS);
  }
}
