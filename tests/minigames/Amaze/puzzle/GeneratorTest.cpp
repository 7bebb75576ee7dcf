/*
 * Tests maze generation against the solver, which acts as the judge of how many swipes a maze
 * needs. Carved mazes must be paintable within the slides they were built from, a seed must give
 * the same maze again, and bad command options must end in exit code 2. The last test rebuilds
 * each shipped level from its spec and compares it with the text on disk, so a change to the
 * carving, the random draws or the text format also needs the content written again.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "tests/support/ContentFiles.h"
#include "minigames/Amaze/puzzle/LevelSet.h"
#include "minigames/Amaze/puzzle/Solver.h"

namespace Amaze::Puzzle {
namespace {

std::filesystem::path ContentDir() { return TestSupport::ShippedContentDir(); }
std::string ReadFile(const std::filesystem::path& path) { return TestSupport::ReadWholeFile(path); }

TEST(AmazeGenerator, EveryCarvedMazeCanBePaintedWithinItsSlides) {
  std::mt19937 rng(7);
  for (int i = 0; i < 60; ++i) {
    // Widths run from 4 to 9, heights from 4 to 8 and slides from 2 to 10: i = 59 gives a 9x8 maze
    // with 7 slides.
    GenerateOptions o;
    o.width = 4 + i % 6;
    o.height = 4 + i % 5;
    o.slides = 2 + i % 9;
    const Maze m = CarveMaze(o, rng);
    EXPECT_TRUE(Validate(m).empty()) << FormatMaze(m);
    const SolveResult r = Solve(m);
    ASSERT_TRUE(r.solvable) << FormatMaze(m);
    // The carving slides already paint the maze, so the fewest swipes may be lower but not higher.
    EXPECT_LE(r.moves, o.slides) << FormatMaze(m);
  }
}

TEST(AmazeGenerator, MeetsTheAskedSwipeCountTheSameWayForTheSameSeed) {
  GenerateOptions o;
  o.width = 7;
  o.height = 8;
  o.slides = 10;
  o.minMoves = 9;
  o.maxMoves = 9;
  o.seed = 3;
  const GenerateResult a = Generate(o), b = Generate(o);
  ASSERT_TRUE(a.found) << a.message;
  EXPECT_EQ(a.moves, 9);
  EXPECT_EQ(Solve(a.maze).moves, 9);
  EXPECT_EQ(FormatMaze(a.maze), FormatMaze(b.maze));
  o.minMoves = o.maxMoves = 40;  // more swipes than 10 slides can ever need
  o.maxMazes = 50;
  const GenerateResult none = Generate(o);
  EXPECT_FALSE(none.found);
  EXPECT_NE(none.message.find("no maze needing 40..40 swipes"), std::string::npos);
}

TEST(AmazeGenerator, TheCommandRejectsBadOptions) {
  const auto RunGenerateCommand = [](const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    return LevelCheck::RunGenerate("Amaze", MakeGenerator(), args, out, err);
  };
  std::ostringstream out, err;
  EXPECT_EQ(RunGenerateCommand({"--width", "six"}, out, err), 2);
  EXPECT_NE(err.str().find("--width expects an integer"), std::string::npos);
  EXPECT_EQ(RunGenerateCommand({"--game", "GetOut"}, out, err), 2);
  EXPECT_EQ(RunGenerateCommand({"--width", "0"}, out, err), 2);
  // A fresh stream keeps this output apart from the earlier runs, since the parser refuses tokens
  // after the last row.
  std::ostringstream text;
  EXPECT_EQ(RunGenerateCommand({"--width", "5", "--height", "5", "--slides", "4", "--min-moves", "3"}, text, err), 0);
  EXPECT_GE(Solve(ParseMazeText(text.str())).moves, 3);
}

TEST(AmazeShippedLevels, AreTheGeneratorsOutputInOrderOfGrowingDifficulty) {
  const std::vector<LevelSpec>& specs = ShippedLevelSpecs();
  ASSERT_GE(specs.size(), 20u);
  std::vector<std::string> names;
  for (const LevelSpec& spec : specs) names.push_back(spec.name);
  EXPECT_EQ(ReadFile(ContentDir() / "AmazeLevels.json"), LevelCheck::LevelListJson("Amaze", names));
  int lastMoves = 0, lastCells = 0;
  for (const LevelSpec& spec : specs) {
    const std::string text = ReadFile(ContentDir() / "Levels" / "Amaze" / (spec.name + ".txt"));
    const GenerateResult regenerated = Generate(spec.options);
    ASSERT_TRUE(regenerated.found) << spec.name;
    EXPECT_EQ(text, FormatMaze(regenerated.maze)) << spec.name << ": regenerate with --write-set content";
    const Maze m = ParseMazeText(text);
    const SolveResult r = Solve(m);
    ASSERT_TRUE(r.solvable) << spec.name;
    // Swipes must rise strictly from level to level, while the area may stay level: 5x6 may follow
    // 6x5.
    EXPECT_GT(r.moves, lastMoves) << spec.name;
    EXPECT_GE(m.width * m.height, lastCells) << spec.name;
    lastMoves = r.moves;
    lastCells = m.width * m.height;
  }
}

}  // namespace
}  // namespace Amaze::Puzzle
