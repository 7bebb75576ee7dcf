/*
 * Pins down the maze text format and the two stages that check it. ParseMazeText throws a
 * ParseError carrying the index of the first bad token, while text that parses can still describe
 * an unusable maze, which Validate reports as a list of messages. FormatMaze must write text that
 * parses back to the same maze.
 */
#include <gtest/gtest.h>

#include "minigames/Amaze/puzzle/Maze.h"

namespace Amaze::Puzzle {
namespace {

TEST(AmazeMaze, ParsesRowsFromTheTopDownAndWritesTheSameText) {
  const Maze m = ParseMazeText("3 2 47.5\n1\n2 Decor/Tree\n2 0 3\n01x\n000\n");
  EXPECT_EQ(m.width, 3);
  EXPECT_EQ(m.height, 2);
  EXPECT_DOUBLE_EQ(m.fov, 47.5);
  ASSERT_EQ(m.corners.size(), 1u);
  EXPECT_EQ(m.corners[0].path, "Decor/Tree");
  EXPECT_TRUE(m.IsWall(1, 1));    // top row, "1"
  EXPECT_FALSE(m.IsWall(2, 1));   // any other character is floor
  EXPECT_TRUE(m.IsWall(-1, 0));   // outside counts as wall
  EXPECT_EQ(m.FloorCount(), 5);
  // The distance counts the cells entered before a wall: going west from (2, 0) the car passes (1,
  // 0) and stops at (0, 0), giving 2.
  EXPECT_EQ(m.SlideDistance(2, 0, 3), 2);
  EXPECT_EQ(m.SlideDistance(0, 0, 0), 1);
  EXPECT_EQ(m.SlideDistance(0, 1, 1), 0);
  EXPECT_TRUE(Validate(m).empty());
  const Maze again = ParseMazeText(FormatMaze(m));
  EXPECT_EQ(again.walls, m.walls);
  EXPECT_EQ(FormatMaze(again), FormatMaze(m));
  EXPECT_EQ(FormatMaze(m), "3 2 47.5\n1\n2 Decor/Tree\n2 0 3\n010\n000\n");
}

TEST(AmazeMaze, MalformedTextNamesTheToken) {
  struct Case {
    const char* text;
    int token;
    const char* words;
  } cases[] = {
      {"three 2 50 0 0 0 0 000 000", 0, "inner width"},
      {"3 0 50 0 0 0 0", 1, "expected an integer from 1 to 64 for inner height"},
      {"65 2 50 0 0 0 0", 0, "expected an integer from 1 to 64 for inner width"},
      {"3 2 50 17 0", 3, "expected an integer from 0 to 16 for number of decorations"},
      {"3 2 fifty 0 0 0 0 000 000", 2, "field of view"},
      {"3 2 50 1 0", 5, "data ends"},
      {"3 2 50 0 0 0 east 000 000", 6, "start direction"},
      {"3 2 50 0 0 0 0 000 00", 8, "2 cells, the maze is 3 wide"},
      {"3 2 50 0 0 0 0 000", 8, "row 1"},
      {"3 2 50 0 0 0 0 000 000 000", 9, "expected the data to end here"},
  };
  for (const Case& c : cases) {
    try {
      ParseMazeText(c.text);
      ADD_FAILURE() << c.text;
    } catch (const ParseError& e) {
      EXPECT_EQ(e.TokenIndex(), c.token) << c.text << ": " << e.what();
      EXPECT_NE(std::string(e.what()).find(c.words), std::string::npos) << e.what();
    }
  }
}

// A row that is too long gets through the parser and is caught here, whereas a short one already
// throws. Row 0 in the message is the top row of the text, though its y is height - 1.
TEST(AmazeMaze, ValidationFindsStartsOffTheFloorAndOverlongRows) {
  struct Case {
    const char* text;
    const char* words;
  } cases[] = {{"2 2 50 0 2 0 0 00 00", "outside the 2x2 maze"},
               {"2 2 50 0 0 1 0 10 00", "stands on a wall"},
               {"2 2 50 0 0 0 4 00 00", "direction 4"},
               {"2 2 50 0 0 0 0 000 00", "row 0 (token 7): 3 cells"}};
  for (const Case& c : cases) {
    const auto problems = Validate(ParseMazeText(c.text));
    ASSERT_EQ(problems.size(), 1u) << c.text;
    EXPECT_NE(problems[0].find(c.words), std::string::npos) << problems[0];
  }
}

}  // namespace
}  // namespace Amaze::Puzzle
