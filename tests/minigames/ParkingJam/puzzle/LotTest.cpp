/*
 * Checks the parking lot puzzle on plain data, from level text to swipes. ParseLotText turns text
 * into a Lot and throws a ParseError naming the token it can't read, while Validate takes a parsed
 * Lot and returns its problems as text, empty when there are none. LotState then plays swipes on a
 * parsed lot and keeps the cars' positions between them, so the order of the Apply calls matters.
 */
#include <gtest/gtest.h>

#include "minigames/ParkingJam/puzzle/Lot.h"

namespace ParkingJam::Puzzle {
namespace {

TEST(ParkingJamLot, FootprintsFollowTheHeadingFromTheRearLeftCell) {
  struct Case {
    int dir;
    // First and last column and row, both ends included. With width 2 and length 3, heading 0
    // covers columns 3..4 and rows 3..5; the width extends to the car's right, so heading 1
    // reaches down to row 2.
    Rect cells;
  } cases[] = {{0, {3, 3, 4, 5}}, {1, {3, 2, 5, 3}}, {2, {2, 1, 3, 3}}, {3, {1, 3, 3, 4}}};
  for (const Case& c : cases) EXPECT_EQ(Footprint(3, 3, c.dir, 2, 3), c.cells) << "dir " << c.dir;
}

TEST(ParkingJamLot, LevelTextReadsBackAsWrittenAndOtherKindsTakeFourTokens) {
  const char* text =
      "4 5 52.0\n2\n0 Decor/Lamp\n3 Decor/Bollard\n0 0 0 Car Car2\n2 2 1 Empty\n3 4 2 Car Car3\n1 3 0 Obstacle "
      "Obstacles/Cone\n";
  const Lot lot = ParseLotText(text);
  EXPECT_EQ(lot.width, 4);
  EXPECT_EQ(lot.height, 5);
  EXPECT_DOUBLE_EQ(lot.fov, 52.0);
  ASSERT_EQ(lot.corners.size(), 2u);
  EXPECT_EQ(lot.corners[1].path, "Decor/Bollard");
  ASSERT_EQ(lot.pieces.size(), 4u);
  EXPECT_EQ(lot.pieces[1].kind, Kind::Empty);
  EXPECT_EQ(lot.pieces[2].tokenIndex, 17);  // the Empty record ended after its kind word
  EXPECT_EQ(lot.pieces[2].height, 3);
  EXPECT_EQ(lot.Cars().size(), 2u);
  // Formatting must give back the exact text, including the decimal in 52.0 and the line breaks.
  EXPECT_EQ(FormatLot(lot), text);
  EXPECT_EQ(Validate(lot), "");
}

TEST(ParkingJamLot, MalformedTextNamesTheToken) {
  // Tokens count from 0, and a missing one is named by the place it would have had: eight tokens
  // read means token 8 is expected.
  struct Case {
    const char* text;
    const char* words;
  } cases[] = {
      {"4 five 50.0 0", "token 1 'five': expected an integer from 1 to 14 for lot height"},
      {"4 5 50.0 0 1 1 0 Car", "token 8: expected car group of record 0"},
      {"4 5 50.0 1 0", "token 5: expected template path of decoration 0"},
      {"4 5 wide 0", "token 2 'wide'"},
      // The sides are bounded as they are read, before anything is sized from them.
      {"50000 50000 50.0 0", "token 0 '50000': expected an integer from 1 to 14 for lot width"},
      {"4 0 50.0 0", "token 1 '0': expected an integer from 1 to 14 for lot height"},
      {"4 4 500.0 0", "token 2 '500.0': expected a decimal number from 1 to 179 for camera field of view"},
  };
  for (const Case& c : cases) {
    try {
      ParseLotText(c.text);
      ADD_FAILURE() << c.text;
    } catch (const ParseError& e) {
      EXPECT_NE(std::string(e.what()).find(c.words), std::string::npos) << e.what();
    }
  }
}

TEST(ParkingJamLot, ValidationNamesPiecesOutsideOverlappingOrUnknown) {
  struct Case {
    const char* records;
    const char* words;
  } cases[] = {
      {"3 0 1 Car Car2", "record 0 (token 4): lies outside the 4x4 lot (columns 3..4, rows 0..0)"},
      {"0 0 0 Car Car2 0 1 0 Car Car3", "record 1 (token 9): overlaps record 0 at cell (0, 1)"},
      {"0 0 0 Car Bus", "unknown car group 'Bus'"},
      {"0 0 0 Obstacle Obstacles/Tree", "unknown obstacle template 'Obstacles/Tree'"},
      {"0 0 4 Car Car2", "direction 4 is not 0, 1, 2 or 3"},
      {"0 0 -1 Car Car2", "direction -1 is not 0, 1, 2 or 3"},
      {"2147483647 0 1 Car Car2", "record 0 (token 4): lies outside the 4x4 lot (its corner cell is (2147483647, 0))"},
      // Only a leaving car wins, so a lot without one would never end.
      {"1 1 0 Obstacle Obstacles/Cone 2 2 0 Empty", "the lot has no car"},
  };
  for (const Case& c : cases) {
    // The four header tokens put record 0 at token 4, and a five-token record before it puts
    // record 1 at token 9.
    const std::string problems = Validate(ParseLotText(std::string("4 4 50.0 0 ") + c.records));
    EXPECT_NE(problems.find(c.words), std::string::npos) << problems;
  }
  // Built by hand, this lot never met the parser's limits, so Validate has to check the sides
  // itself.
  Lot wide;
  wide.width = 15;
  EXPECT_NE(Validate(wide).find("must be 1 to 14"), std::string::npos);
}

TEST(ParkingJamLot, ASwipeIsRefusedStopsAtABumpOrLeavesTheLot) {
  // 5x1: a west-facing car at columns 3-4 and a cone at column 0.
  LotState lot(ParseLotText("5 1 50.0 0 4 0 3 Car Car2 0 0 0 Obstacle Obstacles/Cone"));
  EXPECT_EQ(lot.Apply({0, true}), SwipeOutcome::Stopped);  // two cells west, nose on the cone
  // The car now covers columns 1 and 2. A refused swipe must leave this position as it is.
  EXPECT_EQ(lot.AxisPosition(0), 1);
  EXPECT_EQ(lot.Apply({0, true}), SwipeOutcome::Refused);
  EXPECT_EQ(lot.AxisPosition(0), 1);
  // Backwards is east for this car, where nothing stands in its way.
  EXPECT_EQ(lot.Apply({0, false}), SwipeOutcome::Left);
  EXPECT_TRUE(lot.AllGone());
  // A car that has left keeps its index, and swiping it is refused.
  EXPECT_EQ(lot.Apply({0, false}), SwipeOutcome::Refused);
}

}  // namespace
}  // namespace ParkingJam::Puzzle
