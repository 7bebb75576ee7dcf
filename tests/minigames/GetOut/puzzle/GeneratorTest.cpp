/*
 * Runs the board generator with fixed seeds and judges its boards by other means: Validate for the
 * rules, Solve for the number of moves and the parser for the text form. The later tests call the
 * command's entry point directly, with string streams in place of the console, and check the exit
 * code, the output and the error text. The level goes to one stream and remarks about it to the
 * other, so the output can be parsed as it stands.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <sstream>

#include "minigames/GetOut/puzzle/GenerateCommand.h"
#include "minigames/GetOut/puzzle/Generator.h"
#include "minigames/GetOut/puzzle/Solver.h"

namespace GetOut::Puzzle {

// Names a generator setting in test output (found by gtest through the type's namespace).
void PrintTo(const GenerateOptions& o, std::ostream* out) {
  *out << o.width << 'x' << o.height << " exit row " << o.exitRow << " target column " << o.targetColumn << ", "
       << o.cars << " cars, moves " << o.minMoves << ".." << o.maxMoves << ", seed " << o.seed;
}

namespace {

// Fields without a parameter here, such as maxBoards, keep their defaults.
GenerateOptions Options(int width, int height, int exitRow, int targetColumn, int cars, int minMoves, int maxMoves,
                        std::uint32_t seed) {
  GenerateOptions o;
  o.width = width;
  o.height = height;
  o.exitRow = exitRow;
  o.targetColumn = targetColumn;
  o.cars = cars;
  o.minMoves = minMoves;
  o.maxMoves = maxMoves;
  o.seed = seed;
  return o;
}

class GeneratorTest : public testing::TestWithParam<GenerateOptions> {};

TEST_P(GeneratorTest, MakesAValidBoardNeedingTheRequestedMoves) {
  const GenerateOptions& o = GetParam();
  const GenerateResult result = Generate(o);
  // Stops on failure, because the checks below make sense only for a board that was found.
  ASSERT_TRUE(result.found) << result.message;
  const Board& board = result.board;
  EXPECT_TRUE(Validate(board).empty()) << DescribeProblems(Validate(board));
  EXPECT_EQ(board.width, o.width);
  EXPECT_EQ(board.height, o.height);
  EXPECT_EQ(board.exitRow, o.exitRow);
  EXPECT_EQ(board.target.x, o.targetColumn);
  // The requested number of cars is an upper limit; a board may have fewer.
  EXPECT_LE(static_cast<int>(board.cars.size()), o.cars);
  EXPECT_DOUBLE_EQ(board.fov, DefaultFov(o.width, o.height));
  // The generator measures distances outward from every clear position; the solver searches
  // forward from the start. Both must agree.
  const SolveResult solved = Solve(board);
  EXPECT_EQ(solved.moves, result.moves);
  EXPECT_GE(result.moves, o.minMoves);
  // A maxMoves of 0 means there is no upper limit, so only minMoves is checked then.
  if (o.maxMoves > 0) {
    EXPECT_LE(result.moves, o.maxMoves);
  }
  std::set<int> ids;
  std::set<std::string> paths;
  for (const Corner& corner : board.corners) {
    ids.insert(corner.id);
    paths.insert(corner.path);
  }
  // Sets ignore the order, so the decorations may be spread over the corners in any way. With four
  // corners, a repeated id or path would leave another one missing and fail the comparison.
  EXPECT_EQ(ids, (std::set<int>{0, 1, 2, 3}));
  EXPECT_EQ(paths, (std::set<std::string>{"Decor/Bush", "Decor/Cone", "Decor/Lamp", "Decor/Tree"}));
  // Reading the written text back gives the same board.
  EXPECT_EQ(FormatBoard(ParseBoardText(FormatBoard(board))), FormatBoard(board));
}

// The arguments are width, height, exit row, target column, cars, least moves, most moves and
// seed. Equal move limits ask for an exact count, as with 5 and 5 in the second setting. Exit row
// 0 of the 7x6 grid and row 6 of the 7x7 grid cover the top and bottom edges.
INSTANTIATE_TEST_SUITE_P(Settings, GeneratorTest,
                         testing::Values(Options(5, 5, 2, 0, 1, 1, 1, 1), Options(5, 5, 2, 0, 5, 5, 5, 3),
                                         Options(5, 6, 3, 1, 8, 6, 6, 9), Options(6, 6, 2, 0, 10, 12, 0, 2),
                                         Options(7, 6, 0, 0, 12, 10, 10, 5), Options(7, 7, 6, 2, 16, 14, 0, 4)));

TEST(Generator, SameSeedSameLevelOtherSeedOtherLevel) {
  const GenerateOptions a = Options(6, 6, 2, 0, 9, 8, 8, 11);
  GenerateOptions b = a;
  b.seed = 12;
  EXPECT_EQ(FormatBoard(Generate(a).board), FormatBoard(Generate(a).board));
  EXPECT_NE(FormatBoard(Generate(a).board), FormatBoard(Generate(b).board));
}

// One car can never make a 5x5 board need 4 moves. An upright Car2 on the exit row leaves it in
// one slide, while an upright Car3 covers row 2 from each of its possible start rows 0 to 2 and
// cannot clear it. The search therefore uses up its 20 boards and still reports the best one.
TEST(Generator, ReportsTheBestBoardWhenTheTargetIsOutOfReach) {
  GenerateOptions o = Options(5, 5, 2, 0, 1, 4, 0, 1);
  o.maxBoards = 20;
  const GenerateResult result = Generate(o);
  EXPECT_FALSE(result.found);
  EXPECT_EQ(result.moves, 1);
  EXPECT_EQ(result.boardsTried, 20);
  EXPECT_EQ(result.message, "no board needing at least 4 moves found in 20 boards; the best needs 1");
}

TEST(Generator, UniformIntCoversItsRangeOnly) {
  std::mt19937 rng(5);
  std::set<int> seen;
  // Both ends of the range are included, so six values must appear. The fixed seed makes the 400
  // draws the same on each run.
  for (int i = 0; i < 400; ++i) {
    seen.insert(UniformInt(rng, -2, 3));
  }
  EXPECT_EQ(seen, (std::set<int>{-2, -1, 0, 1, 2, 3}));
}

struct CommandRun {
  int code;
  std::string out;
  std::string err;
};

CommandRun RunCommand(const std::vector<std::string>& args) {
  std::ostringstream out;
  std::ostringstream err;
  const int code = RunGenerateCommand(args, out, err);
  return {code, out.str(), err.str()};
}

TEST(GenerateCommand, PrintsALevelDataText) {
  const CommandRun run = RunCommand({"--game", "GetOut", "--width", "6", "--height", "5", "--exit-row", "1",
                                     "--min-moves", "4", "--seed", "8", "--cars", "6", "--tutorial", "GetOut_9"});
  // On failure there is no level text, and parsing the empty output would throw and hide the error
  // text shown here.
  ASSERT_EQ(run.code, 0) << run.err;
  const Board board = ParseBoardText(run.out);
  EXPECT_EQ(board.tutorial, "GetOut_9");
  EXPECT_EQ(board.width, 6);
  EXPECT_EQ(board.height, 5);
  EXPECT_EQ(board.exitRow, 1);
  EXPECT_TRUE(Validate(board).empty());
  EXPECT_GE(Solve(board).moves, 4);
  EXPECT_NE(run.err.find("6x5 board"), std::string::npos) << run.err;
}

struct BadArguments {
  const char* name;
  std::vector<std::string> args;
  // 2 for arguments that are refused, 1 when the arguments are fine but no fitting board was
  // found.
  int code;
  const char* error;  // expected start of err
};

// Test names and failure messages show the case name.
void PrintTo(const BadArguments& c, std::ostream* out) {
  *out << c.name;
}

class GenerateCommandErrorTest : public testing::TestWithParam<BadArguments> {};

TEST_P(GenerateCommandErrorTest, ExplainsTheProblem) {
  const CommandRun run = RunCommand(GetParam().args);
  EXPECT_EQ(run.code, GetParam().code);
  EXPECT_EQ(run.out, "");
  // Compares only the start, since the OutOfReach message goes on with a move count that the case
  // leaves open.
  EXPECT_EQ(run.err.substr(0, std::strlen(GetParam().error)), GetParam().error);
}

// ExitRowOutside uses the first row past the end: a height of 5 has rows 0 to 4.
INSTANTIATE_TEST_SUITE_P(
    Arguments, GenerateCommandErrorTest,
    testing::Values(
        BadArguments{"NotANumber", {"--width", "six"}, 2, "GetOut: --width expects an integer, got 'six'"},
        BadArguments{"UnknownOption", {"--colour", "red"}, 2, "GetOut: unknown option '--colour'"},
        BadArguments{"MissingValue", {"--seed"}, 2, "GetOut: --seed needs a value"},
        BadArguments{
            "OtherGame", {"--game", "ParkingJam"}, 2, "GetOut: this generator makes GetOut levels, not 'ParkingJam'"},
        BadArguments{
            "ExitRowOutside", {"--height", "5", "--exit-row", "5"}, 2, "GetOut: exit row must lie inside the grid"},
        BadArguments{"OutOfReach",
                     {"--width", "5", "--height", "5", "--cars", "1", "--min-moves", "3", "--max-boards", "10"},
                     1,
                     "GetOut: no board needing at least 3 moves found in 10 boards; the best needs "}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace GetOut::Puzzle
