#include <gtest/gtest.h>

#include "minigames/RoadFill/puzzle/Grid.h"

namespace RoadFill::Puzzle {
namespace {

// 3x3 with one empty cell in the middle row; the start is bottom left, the end top left.
//   2 1 1     y = 2
//   0 0 1     y = 1
//   1 1 1     y = 0
const char* RING = "3 3 45.0\n1\n5 Decor/TreesTop\n0 0\n211\n001\n111\n";

TEST(RoadFillGrid, ParsesRowsTopFirstAndTheLastEndCell) {
  Grid g = ParseGridText(RING);
  EXPECT_EQ(g.width, 3);
  EXPECT_EQ(g.height, 3);
  EXPECT_DOUBLE_EQ(g.fov, 45.0);
  ASSERT_EQ(g.decorations.size(), 1u);
  EXPECT_EQ(g.decorations[0].anchor, 5);
  EXPECT_EQ(g.decorations[0].name, "Decor/TreesTop");
  EXPECT_EQ(g.start, (Cell{0, 0}));
  EXPECT_EQ(g.end, (Cell{0, 2}));
  EXPECT_EQ(g.At({0, 1}), EMPTY_CELL);
  EXPECT_EQ(g.At({2, 1}), ROAD_CELL);
  EXPECT_EQ(g.RoadCount(), 7);
  EXPECT_EQ(ParseGridText(FormatGrid(g)).cells, g.cells);
  EXPECT_EQ(FormatGrid(ParseGridText(FormatGrid(g))), FormatGrid(g));
  // Two end cells: the last one read (the bottom row is read last) is the end.
  EXPECT_EQ(ParseGridText("3 2 45 0 0 0 112 112").end, (Cell{2, 0}));
}

// Level data the game used to trust: each is refused, naming the token.
TEST(RoadFillGrid, MalformedDataNamesTheToken) {
  struct Case {
    const char* text;
    int token;
    const char* words;
  } cases[] = {
      {"3 3 45 0 0 0 211 001", 8, "data ends here"},                 // a row missing
      {"3 3 45 0 0 0 211 001 111 111", 9, "expected the data to end here"},       // an extra row
      {"3 3 45 0 0 0 211 0011 111", 7, "has 4 cells, expected 3"},   // a long row would write past the grid
      {"3 3 45 0 0 0 211 01 111", 7, "has 2 cells, expected 3"},
      {"3 3 45 0 0 0 211 0x1 111", 7, "unknown cell character 'x' at x = 1"},
      {"3 3 45 0 0 0 211 031 111", 7, "unknown cell character '3'"},
      {"3 3 45 0 3 0 211 001 111", 4, "outside the 3x3 grid"},
      {"3 3 45 0 0 -1 211 001 111", 4, "outside"},
      {"3 3 45 0 0 1 211 001 111", 4, "is a '0' cell"},
      {"3 3 45 0 0 2 211 001 111", 4, "is a '2' cell"},
      {"0 3 45 0 0 0", 0, "expected an integer from 1 to 16 for width"},
      // One sign at most: "+-1" is no number, in any integer field.
      {"+-3 3 45 0 0 0 211 001 111", 0, "expected an integer from 1 to 16 for width"},
      {"3 3 45 0 +-1 0 211 001 111", 4, "expected an integer for start cell x"},
      {"3 3 45.0 +-1 0 0 211 001 111", 3, "for number of decorations"},
      {"3 3 +-45 0 0 0 211 001 111", 2, "expected a decimal number"},
      // Sides past the limit are refused before anything is sized (10 GB from a 27-byte header).
      {"100000 100000 45 0 0 0 1", 0, "expected an integer from 1 to 16 for width"},
      {"16 46341 45 0 0 0 1", 1, "expected an integer from 1 to 16 for height"},
      {"3 3 45 17 0 0 211 001 111", 3, "from 0 to 16 for number of decorations"},
      {"3 3 wide 0 0 0 211 001 111", 2, "decimal number"},
      {"3 3 45 -1 0 0 211 001 111", 3, "from 0 to 16 for number of decorations"},
      {"3 3 45 2 5 Decor/TreesTop 0 0 211 001 111", 11, "data ends here"},  // one decoration short
  };
  for (const Case& c : cases) {
    try {
      ParseGridText(c.text);
      ADD_FAILURE() << c.text << ": parsed";
    } catch (const ParseError& e) {
      EXPECT_EQ(e.TokenIndex(), c.token) << c.text << ": " << e.what();
      EXPECT_NE(std::string(e.what()).find(c.words), std::string::npos) << c.text << ": " << e.what();
      EXPECT_EQ(std::string(e.what()).rfind("token " + std::to_string(c.token), 0), 0u) << e.what();
    }
  }
}

TEST(RoadFillGrid, OnlyARoadOverEveryRoadCellEndingOnTheEndCellWins) {
  Grid g = ParseGridText(RING);
  const std::vector<Cell> full{{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}};
  EXPECT_TRUE(IsWinning(g, full));
  std::vector<Cell> skipsOne = full;
  skipsOne.erase(skipsOne.begin() + 5);  // (2, 2) -> (0, 2) is no step
  EXPECT_FALSE(IsDrawable(g, skipsOne));
  EXPECT_FALSE(IsWinning(g, skipsOne));
  std::vector<Cell> short_ = full;
  short_.pop_back();  // all but the end cell
  EXPECT_TRUE(IsDrawable(g, short_));
  EXPECT_FALSE(IsWinning(g, short_));
  EXPECT_FALSE(IsDrawable(g, {{1, 0}, {2, 0}}));          // not from the start
  EXPECT_FALSE(IsDrawable(g, {{0, 0}, {1, 0}, {1, 1}}));  // over an empty cell
  EXPECT_FALSE(IsDrawable(g, {{0, 0}, {1, 0}, {0, 0}}));  // back over itself
  EXPECT_EQ(DirectionBetween({1, 1}, {1, 2}), 0);
  EXPECT_EQ(DirectionBetween({1, 1}, {2, 1}), 1);
  EXPECT_EQ(DirectionBetween({1, 1}, {1, 0}), 2);
  EXPECT_EQ(DirectionBetween({1, 1}, {0, 1}), 3);
  EXPECT_EQ(DirectionBetween({1, 1}, {2, 2}), -1);
}

}  // namespace
}  // namespace RoadFill::Puzzle
