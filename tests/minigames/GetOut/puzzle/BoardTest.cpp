/*
 * Checks the puzzle board's text format and its rules: text is parsed into a Board, written back,
 * validated, and tested for a free path to the exit. Parsing stops at a bad token by throwing
 * ParseError, while Validate takes a parsed Board and returns a list of problems, so a fault such
 * as two overlapping cars shows up only in the second step. Both name a fault by token index,
 * counted from 0 over the whole text. Small builders make 6x6 boards from car records, then alter
 * fields in ways the parser would not allow.
 */
#include <gtest/gtest.h>

#include "minigames/GetOut/puzzle/Board.h"

namespace GetOut::Puzzle {
namespace {

// Tokens count from 0 across lines: 0 is the tutorial, 1 to 3 are width, height and field of view,
// 4 is the decoration count, 5 to 8 hold two tokens per decoration, 9 and 10 the target's column
// and row, and each car takes four from 11 on. The text is also in the exact layout FormatBoard
// writes, down to the last newline, so an edit here must keep to that layout.
const char* const SAMPLE =
    "GetOut_1\n"
    "6 5 52.5\n"
    "2\n"
    "0 Decor/Tree\n"
    "3 Decor/Lamp\n"
    "1 2\n"
    "4 0 0 Car3\n"
    "0 4 3 Car2\n";

TEST(BoardParse, ReadsEveryField) {
  const Board board = ParseBoardText(SAMPLE);
  EXPECT_EQ(board.tutorial, "GetOut_1");
  EXPECT_EQ(board.width, 6);
  EXPECT_EQ(board.height, 5);
  EXPECT_DOUBLE_EQ(board.fov, 52.5);
  // ASSERT ends the test on a wrong count, since the lines below index into the vector.
  ASSERT_EQ(board.corners.size(), 2u);
  EXPECT_EQ(board.corners[1].id, 3);
  EXPECT_EQ(board.corners[1].path, "Decor/Lamp");
  EXPECT_EQ(board.target.x, 1);
  EXPECT_EQ(board.target.y, 2);
  // The text holds no direction for the target: the parser sets dir 1, and takes the exit row from
  // the target's own row.
  EXPECT_EQ(board.target.dir, 1);
  EXPECT_EQ(board.target.tokenIndex, 9);
  EXPECT_EQ(board.exitRow, 2);
  ASSERT_EQ(board.cars.size(), 2u);
  // Vertical Car3 at (4, 0): one column, three rows; horizontal Car2 at (0, 4): two columns.
  EXPECT_EQ(board.cars[0].tokenIndex, 11);
  EXPECT_EQ(board.cars[0].W(), 1);
  EXPECT_EQ(board.cars[0].H(), 3);
  EXPECT_EQ(board.cars[1].tokenIndex, 15);
  EXPECT_EQ(board.cars[1].W(), 2);
  EXPECT_EQ(board.cars[1].H(), 1);
  EXPECT_TRUE(Validate(board).empty()) << DescribeProblems(Validate(board));
}

TEST(BoardParse, SignedNumbersAndDecimalsWithoutFraction) {
  const Board board = ParseBoardText("none +5 5 +50 0 0 2 -1 0 0 Car2");
  EXPECT_EQ(board.width, 5);
  EXPECT_DOUBLE_EQ(board.fov, 50.0);
  // Column -1 lies off the grid and still parses, because car positions are left to Validate. at()
  // throws if no car was read, where [] would be undefined behaviour.
  EXPECT_EQ(board.cars.at(0).x, -1);
}

TEST(BoardFormat, WritesOneCarRecordPerLineAndReadsBack) {
  const Board board = ParseBoardText(SAMPLE);
  EXPECT_EQ(FormatBoard(board), SAMPLE);
  Board whole = board;
  whole.fov = 60;
  EXPECT_NE(FormatBoard(whole).find("6 5 60.0\n"), std::string::npos);
  // Fixed notation of a huge value is written whole (no fixed-size buffer to overflow).
  whole.fov = 1e64;
  const std::string text = FormatBoard(whole);
  // Skips the tutorial line, so header starts at the width and its first newline comes right after
  // the field of view.
  const std::string header = text.substr(text.find('\n') + 1);
  EXPECT_EQ(header.substr(0, 5), "6 5 1");
  // The leading 4 counts the characters of "6 5 ", which puts the newline at index 71.
  EXPECT_EQ(header.find('\n'), 4 + 65 + 2u) << header;  // 65 digits, then ".0"
}

struct ParseErrorCase {
  const char* name;
  const char* text;
  int tokenIndex;
  const char* message;  // the whole what() text
};

// Test names and failure messages show the case name.
void PrintTo(const ParseErrorCase& c, std::ostream* out) {
  *out << c.name;
}

class BoardParseErrorTest : public testing::TestWithParam<ParseErrorCase> {};

// Only ParseError is caught; another exception type escapes the body and gtest reports the test as
// failed.
TEST_P(BoardParseErrorTest, NamesTheToken) {
  const ParseErrorCase& c = GetParam();
  try {
    ParseBoardText(c.text);
    FAIL() << "parsed without error";
  } catch (const ParseError& error) {
    EXPECT_EQ(error.TokenIndex(), c.tokenIndex);
    EXPECT_EQ(std::string(error.what()), c.message);
  }
}

// When the data runs out, the index is one past the last token and no token is quoted: "none 6 6
// 55.0 0 0" has tokens 0 to 5, so the missing target row is token 6. An integer too big to hold
// gets the same message as one out of range. Case names become part of the test names, so they
// must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Texts, BoardParseErrorTest,
    testing::Values(
        ParseErrorCase{"Empty", "", 0, "token 0: expected tutorial name or 'none', but the data ends here"},
        ParseErrorCase{"TargetColumnNotANumber", "none 6 6 55.0 1 0 Decor/Tree x 2", 7,
                       "token 7 'x': expected an integer for target car column"},
        ParseErrorCase{"WidthWithFraction", "none 6.5 6 55.0 0 0 2", 1, "token 1 '6.5': expected an integer from 1 to 32 for width"},
        ParseErrorCase{"DoubleSign", "none +-6 6 55.0 0 0 2", 1, "token 1 '+-6': expected an integer from 1 to 32 for width"},
        ParseErrorCase{"ZeroHeight", "none 6 +0 55.0 0 0 2", 2, "token 2 '+0': expected an integer from 1 to 32 for height"},
        ParseErrorCase{"CommaDecimal", "none 6 6 55,5 0 0 2", 3,
                       "token 3 '55,5': expected a decimal number from 1 to 179 for camera field of view"},
        ParseErrorCase{"DecimalDoubleSign", "none 6 6 +-55 0 0 2", 3,
                       "token 3 '+-55': expected a decimal number from 1 to 179 for camera field of view"},
        ParseErrorCase{"NegativeCornerCount", "none 6 6 55.0 -1 0 2", 4,
                       "token 4 '-1': expected an integer from 0 to 16 for corner decorations"},
        ParseErrorCase{"MissingCornerPath", "none 6 6 55.0 1 0", 6,
                       "token 6: expected template path of decoration 0, but the data ends here"},
        ParseErrorCase{"MissingTargetRow", "none 6 6 55.0 0 0", 6,
                       "token 6: expected target car row, but the data ends here"},
        ParseErrorCase{"CarDirNotANumber", "none 6 6 55.0 0 0 2 3 0 up Car2", 9,
                       "token 9 'up': expected an integer for dir of car 0"},
        ParseErrorCase{"IncompleteCarRecord", "none 6 6 55.0 0 0 2 3 0 0 Car2 4 4 0", 14,
                       "token 14: expected group name of car 1, but the data ends here"},
        ParseErrorCase{"IntegerOverflow", "none 99999999999 6 55.0 0 0 2", 1,
                       "token 1 '99999999999': expected an integer from 1 to 32 for width"},
        ParseErrorCase{"InfiniteFov", "none 6 6 inf 0 0 2", 3,
                       "token 3 'inf': expected a decimal number from 1 to 179 for camera field of view"},
        ParseErrorCase{"HugeGrid", "none 20000 20000 55.0 0 0 2", 1,
                       "token 1 '20000': expected an integer from 1 to 32 for width"},
        ParseErrorCase{"GridOneTooTall", "none 6 33 55.0 0 0 2", 2, "token 2 '33': expected an integer from 1 to 32 for height"},
        ParseErrorCase{"HugeFov", "none 6 6 1e64 0 0 2", 3,
                       "token 3 '1e64': expected a decimal number from 1 to 179 for camera field of view"},
        ParseErrorCase{"ZeroFov", "none 6 6 0.0 0 0 2", 3,
                       "token 3 '0.0': expected a decimal number from 1 to 179 for camera field of view"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(BoardParse, QuotesBadTokensShortAndRefusesNulInResourcePaths) {
  try {
    // The explicit length carries the text past the NUL. Built from the pointer alone, the string
    // would end at "Deco" and the error would be a missing target column.
    ParseBoardText(std::string("none 5 5 50.0 1 0 Deco\0r 0 2", 29));
    FAIL() << "parsed";
  } catch (const ParseError& error) {
    EXPECT_EQ(std::string(error.what()), "token 6 'Deco\\x00r': expected template path of decoration 0 without a NUL byte");
  }
  EXPECT_THROW(ParseBoardText(std::string("tu\0t 5 5 50.0 0 0 2", 20)), ParseError);
  try {
    // The ESC byte does not separate tokens, so it joins the nines in one token of 5,000,001
    // bytes. The message has to shorten that token and keep the raw control byte out.
    ParseBoardText("none " + std::string(5'000'000, '9') + "\x1B 5 50.0 0 0 2");
    FAIL() << "parsed";
  } catch (const ParseError& error) {
    const std::string message = error.what();
    EXPECT_LT(message.size(), 200u);
    EXPECT_EQ(message.find('\x1B'), std::string::npos);
    EXPECT_EQ(error.Token().size(), 5'000'001u);  // the token itself stays whole for callers
  }
}

// Header of 7 tokens (no decorations), so car record i starts at token 7 + 4 i.
Board SixBySix(const std::string& cars, const std::string& target = "0 2") {
  // The target is given as "x y" and takes tokens 5 and 6. With no cars the text ends in a space,
  // which adds no token.
  return ParseBoardText("none 6 6 55.0 0 " + target + " " + cars);
}

// carIndex is -1 when the problem concerns the target or the board as a whole; tokenIndex is -1 as
// well for the grid size and the field of view.
struct ValidateCase {
  const char* name;
  Board board;
  int carIndex;
  int tokenIndex;
  const char* message;
};

// Test names and failure messages show the case name.
void PrintTo(const ValidateCase& c, std::ostream* out) {
  *out << c.name;
}

// Changes the target after parsing, which leaves exitRow as the parser set it; in the text, a new
// target row would take the exit row along. The board comes by value, so the caller's copy keeps
// its fields.
Board WithTarget(Board board, int y, int dir) {
  board.target.y = y;
  board.target.dir = dir;
  return board;
}

// ParseBoardText refuses more than 32 cells on a side, so a larger size has to be set afterwards
// to reach Validate's own check.
Board WithSize(Board board, int width, int height) {
  board.width = width;
  board.height = height;
  return board;
}

// Set after parsing for the same reason: the parser takes only 1 to 179 here.
Board WithFov(Board board, double fov) {
  board.fov = fov;
  return board;
}

class BoardValidateTest : public testing::TestWithParam<ValidateCase> {};

TEST_P(BoardValidateTest, ReportsTheCarAndItsToken) {
  const ValidateCase& c = GetParam();
  const std::vector<Problem> problems = Validate(c.board);
  // One fault must give exactly one problem, without follow-up messages. The ASSERT also guards
  // the problems[0] reads below.
  ASSERT_EQ(problems.size(), 1u) << DescribeProblems(problems);
  EXPECT_EQ(problems[0].carIndex, c.carIndex);
  EXPECT_EQ(problems[0].tokenIndex, c.tokenIndex);
  EXPECT_EQ(problems[0].message, c.message);
}

// A car's x and y are its lowest column and row in all four directions; dirs 0 and 2 extend it
// over rows, 1 and 3 over columns. In CarsOverlap, car 0 fills (3, 0) to (3, 2) and car 1 fills
// (2, 1) to (4, 1), so they meet at (3, 1). In CarOverlapsTarget, the target fills (0, 2) and (1,
// 2).
INSTANTIATE_TEST_SUITE_P(
    Boards, BoardValidateTest,
    testing::Values(ValidateCase{"CarsOverlap", SixBySix("3 0 0 Car3 2 1 1 Car3"), 1, 11,
                                 "car 1 (token 11): overlaps car 0 at cell (3, 1)"},
                    ValidateCase{"CarOverlapsTarget", SixBySix("4 5 1 Car2 1 1 0 Car2"), 1, 11,
                                 "car 1 (token 11): overlaps the target car at cell (1, 2)"},
                    ValidateCase{"CarPastRightEdge", SixBySix("4 0 1 Car3"), 0, 7,
                                 "car 0 (token 7): lies outside the 6x6 grid (columns 4..6, rows 0..0)"},
                    ValidateCase{"CarBelowGrid", SixBySix("2 -1 2 Car2"), 0, 7,
                                 "car 0 (token 7): lies outside the 6x6 grid (columns 2..2, rows -1..0)"},
                    ValidateCase{"UnknownGroup", SixBySix("3 0 0 Car4"), 0, 7,
                                 "car 0 (token 7): unknown group 'Car4', expected Car2 or Car3"},
                    ValidateCase{"DirOutOfRange", SixBySix("3 0 4 Car2"), 0, 7,
                                 "car 0 (token 7): dir 4 is not 0, 1, 2 or 3"},
                    ValidateCase{"TargetOffGrid", SixBySix("", "5 2"), -1, 5,
                                 "target car (token 5): lies outside the grid (columns 5..6, rows 2..2)"},
                    ValidateCase{"TargetOffExitRow", WithTarget(SixBySix(""), 3, 1), -1, 5,
                                 "target car (token 5): stands on row 3, but the exit row is 2"},
                    ValidateCase{"GridTooLarge", WithSize(SixBySix(""), 46341, 46341), -1, -1,
                                 "grid 46341x46341 is larger than 32 cells on a side"},
                    ValidateCase{"FovOutOfRange", WithFov(SixBySix(""), 1e64), -1, -1,
                                 "field of view 1e+64 lies outside 1..179 degrees"},
                    ValidateCase{"TargetFacingAway", WithTarget(SixBySix(""), 2, 3), -1, 5,
                                 "target car (token 5): faces dir 3, but it must face dir 1 towards the exit"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(BoardValidate, AcceptsAPackedBoardAndReportsEveryProblem) {
  // Cars touching each other and every edge are fine.
  EXPECT_TRUE(Validate(SixBySix("0 0 1 Car3 3 0 3 Car3 2 1 0 Car3 0 3 1 Car2 5 3 2 Car3")).empty());
  // Each car has its own fault: Car9 is unknown, car 1 fills columns 4..6 where the grid ends at
  // 5, and car 2 fills rows 3..5 of column 4. Car 1 still counts for overlaps although it sticks
  // out of the grid.
  const std::vector<Problem> problems = Validate(SixBySix("0 0 0 Car9 4 5 1 Car3 4 3 2 Car3"));
  ASSERT_EQ(problems.size(), 3u) << DescribeProblems(problems);
  EXPECT_EQ(problems[0].tokenIndex, 7);
  EXPECT_EQ(problems[1].tokenIndex, 11);
  EXPECT_EQ(problems[2].message, "car 2 (token 15): overlaps car 1 at cell (4, 5)");
}

TEST(BoardExit, ClearOnlyWhenNoCarCoversThePathInFrontOfTheTarget) {
  EXPECT_TRUE(IsExitClear(SixBySix("")));
  // Cars behind the target, above and below the exit row leave it clear.
  EXPECT_TRUE(IsExitClear(SixBySix("0 2 1 Car2 2 3 0 Car3 5 0 0 Car2", "2 2")));
  // The target fills columns 0 and 1, so the path is columns 2 to 5 of row 2. This car covers the
  // path's last cell, (5, 2), and the next one its first, (2, 2).
  EXPECT_FALSE(IsExitClear(SixBySix("5 1 0 Car2")));
  EXPECT_FALSE(IsExitClear(SixBySix("2 0 0 Car3")));
}

}  // namespace
}  // namespace GetOut::Puzzle
