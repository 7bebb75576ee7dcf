#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <map>
#include <set>
#include <sstream>

#include "minigames/RoadBuild/puzzle/Board.h"
#include "minigames/RoadBuild/puzzle/Generator.h"
#include "minigames/RoadBuild/puzzle/LevelSet.h"
#include "minigames/RoadBuild/puzzle/Solver.h"
#include "tests/support/TestSupport.h"

using namespace RoadBuild::Puzzle;

namespace {
// 4x2: the red road runs east from the source, bends north at (2,0), east again at (2,1) into
// the sink entered from the west. The straight needs one tap, the first curve two, the second one.
//   row 1:  .             .         Curve     Sink (west)
//   row 0:  Source (east) Straight  Curve     .
const char* SMALL =
    "none 4 2 50 0\n"
    "0 0 1 Source 0\n"
    "1 0 0 Straight\n"
    "2 0 0 Curve\n"
    "2 1 3 Curve\n"
    "3 1 3 Sink 0\n";

Board Small() { return ParseBoardText(SMALL); }
}  // namespace

TEST(RoadBuildPuzzle, BlockKindsTurnAndRepeatAfterTheirPeriod) {
  EXPECT_EQ(RotateMask(0b0101, 1), 0b1010);
  EXPECT_EQ(RotateMask(0b1001, 1), 0b0011);
  struct Case {
    const char* name;
    int period;
  } cases[] = {{"Straight", 2}, {"Curve", 4}, {"Cross", 1}, {"T", 4}, {"DoubleCurve", 2}};
  for (auto& c : cases) {
    ASSERT_NE(FindKind(c.name), nullptr) << c.name;
    EXPECT_EQ(FindKind(c.name)->period, c.period) << c.name;
  }
  EXPECT_EQ(FindKind("Bridge"), nullptr);
}

TEST(RoadBuildPuzzle, TheKindsMatchTheBlockTemplates) {
  for (const BlockKind& kind : Kinds()) {
    std::ifstream in(TestSupport::ContentDir() + "/Prefabs/RoadBuild/" + std::string(kind.name) + ".json");
    ASSERT_TRUE(in) << kind.name;
    auto j = nlohmann::json::parse(in);
    const auto& c = j["components"][0];
    EXPECT_EQ(c["neighbourMask"].get<int>(), kind.neighbourMask) << kind.name;
    ASSERT_EQ(c["links"].size(), kind.links.size()) << kind.name;
    for (size_t i = 0; i < kind.links.size(); ++i) {
      const auto& l = c["links"][i];
      EXPECT_EQ(l["start"].get<int>(), kind.links[i].start) << kind.name << " link " << i;
      EXPECT_EQ(l["end"].get<int>(), kind.links[i].end) << kind.name << " link " << i;
      EXPECT_EQ(l["pathId"].get<int>(), kind.links[i].pathId) << kind.name << " link " << i;
      EXPECT_EQ(l["reverse"].get<bool>(), kind.links[i].reverse) << kind.name << " link " << i;
    }
  }
}

TEST(RoadBuildPuzzle, ParsingAndFormattingRoundTrip) {
  Board b = Small();
  EXPECT_EQ(b.width, 4);
  ASSERT_EQ(b.blocks.size(), 5u);
  EXPECT_EQ(b.blocks[0].color, 0);
  EXPECT_EQ(b.blocks[1].color, -1);
  EXPECT_EQ(b.blocks[4].tokenIndex, 22);
  Board again = ParseBoardText(FormatBoard(b));
  EXPECT_EQ(FormatBoard(again), FormatBoard(b));
}

TEST(RoadBuildPuzzle, MalformedDataNamesTheToken) {
  struct Case {
    const char* text;
    const char* words;
  } cases[] = {
      {"none 4 two 50 0", "token 2 'two'"},
      {"none 4 4 50 0 1 1 0", "template name of block 0"},
      {"none 4 4 50 0 0 0 1 Source", "colour id of block 0"},
      {"none 4 4 50 0 0 0 x Straight", "token 7 'x'"},
      // Sides past the limit are refused before the board is sized: 65536 x 65537 cells wrap an int.
      {"none 65536 65537 50 0", "token 1 '65536': expected an integer from 1 to 16 for width"},
      {"none 16 1000 50 0", "token 2 '1000': expected an integer from 1 to 16 for height"},
      {"none 0 4 50 0", "token 1 '0': expected an integer from 1 to 16 for width"},
      {"none 4 4 50 17", "token 4 '17': expected an integer from 0 to 16 for number of decorations"},
  };
  for (auto& c : cases) {
    try {
      ParseBoardText(c.text);
      ADD_FAILURE() << c.text;
    } catch (const ParseError& e) {
      EXPECT_NE(std::string(e.what()).find(c.words), std::string::npos) << e.what();
    }
  }
}

TEST(RoadBuildPuzzle, ValidationNamesEveryBadRecord) {
  struct Case {
    const char* text;
    const char* words;
  } cases[] = {
      {"none 4 4 50 0 4 0 0 Straight 0 0 0 Sink 0", "block 0 (token 5): cell (4, 0) lies outside the 4x4 board"},
      {"none 4 4 50 0 0 -1 0 Straight 0 0 0 Sink 0", "lies outside"},
      {"none 4 4 50 0 1 1 0 Sink 4", "block 0 (token 5): colour id 4 lies outside the colour table"},
      {"none 4 4 50 0 1 1 0 Sink -1", "colour id -1"},
      {"none 4 4 50 0 1 1 5 Straight 0 0 0 Sink 0", "block 0 (token 5): direction 5 is not 0, 1, 2 or 3"},
      {"none 4 4 50 0 1 1 -1 Curve 0 0 0 Sink 0", "block 0 (token 5): direction -1 is not 0, 1, 2 or 3"},
      {"none 4 4 50 0 1 1 0 Bridge 0 0 0 Sink 0", "unknown block template 'Bridge'"},
      {"none 4 4 50 0 1 1 0 Straight 1 1 1 Curve 0 0 0 Sink 0", "block 1 (token 9): overlaps block 0 at cell (1, 1)"},
      {"none 4 4 50 0 1 1 0 Straight", "no sink"},
  };
  for (auto& c : cases) {
    auto problems = Validate(ParseBoardText(c.text));
    EXPECT_NE(DescribeProblems(problems).find(c.words), std::string::npos) << c.text << "\n" << DescribeProblems(problems);
  }
  EXPECT_TRUE(Validate(Small()).empty());
}

TEST(RoadBuildPuzzle, TheReachSearchFollowsLinksAndColours) {
  Board b = Small();
  ReachResult start = Reach(b);
  EXPECT_EQ(start.numCars, 1);
  EXPECT_FALSE(start.Solved());
  // The source paints its own cell; the straight across the road stops the red road at once.
  EXPECT_EQ(start.roadColor[0], 0);
  EXPECT_EQ(start.roadColor[1], -1);
  // The solver's taps solve the board; the route runs from the source's cell to the sink's.
  SolveResult s = Solve(b);
  ASSERT_TRUE(s.solvable);
  Board solved = ApplyTaps(b, s.solution);
  ReachResult end = Reach(solved);
  EXPECT_TRUE(end.Solved());
  ASSERT_EQ(end.routes.size(), 1u);
  EXPECT_EQ(end.routes[0].front(), (std::array<int, 2>{0, 0}));
  EXPECT_EQ(end.routes[0].back(), (std::array<int, 2>{3, 1}));
}

TEST(RoadBuildPuzzle, ASinkCountsOnlyItsOwnColourAndTheFirstColourKeepsALane) {
  // Red (0) and blue (1) sources both lead into one straight column towards a red sink.
  //   row 2: Sink red (entered from the south)
  //   row 1: Straight N-S
  //   row 0: Source red (north)
  const char* own = "none 1 3 50 0 0 0 0 Source 0 0 1 0 Straight 0 2 2 Sink 0";
  EXPECT_TRUE(Reach(ParseBoardText(own)).Solved());
  const char* other = "none 1 3 50 0 0 0 0 Source 1 0 1 0 Straight 0 2 2 Sink 0";
  ReachResult r = Reach(ParseBoardText(other));
  EXPECT_EQ(r.found, 0);
  EXPECT_EQ(r.roadColor[1], 1);  // painted blue, but the red sink does not take it
  EXPECT_FALSE(Solve(ParseBoardText(other)).solvable);
  // Red and blue sources meet on a T whose branch leads north to a red sink. The search runs
  // depth first from the last source pushed, so blue claims the lane into the sink first and
  // red is shut out; with the sources listed the other way round red gets there.
  //   row 1: .               Sink red (south)  .
  //   row 0: Source red (E)  T                 Source blue (W)
  ReachResult blueFirst = Reach(ParseBoardText("none 3 2 50 0 0 0 1 Source 0 2 0 3 Source 1 1 0 2 T 1 1 2 Sink 0"));
  EXPECT_EQ(blueFirst.found, 0);
  EXPECT_EQ(blueFirst.roadColor[1], 1);
  ReachResult redFirst = Reach(ParseBoardText("none 3 2 50 0 2 0 3 Source 1 0 0 1 Source 0 1 0 2 T 1 1 2 Sink 0"));
  EXPECT_TRUE(redFirst.Solved());
  EXPECT_EQ(redFirst.roadColor[1], 0);
}

TEST(RoadBuildPuzzle, TheSolverFindsTheFewestTaps) {
  SolveResult s = Solve(Small());
  ASSERT_TRUE(s.solvable);
  EXPECT_EQ(s.moves, 4);
  EXPECT_EQ(s.moves, static_cast<int>(s.solution.size()));
  EXPECT_GT(s.positionsVisited, 0u);
  // No smaller tap count solves it: try every combination of fewer taps.
  Board b = Small();
  int best = 99;
  for (int a = 0; a < 4; ++a)
    for (int c = 0; c < 4; ++c)
      for (int d = 0; d < 4; ++d)
        if (Reach(b, {0, a, c, d, 0}).Solved()) best = std::min(best, a % 2 + c + d);
  EXPECT_EQ(s.moves, best);
  // A solved board needs no taps; a board whose sink has no road in reach cannot be solved.
  Board done = ApplyTaps(b, s.solution);
  EXPECT_EQ(Solve(done).moves, 0);
  EXPECT_FALSE(Solve(ParseBoardText("none 3 1 50 0 0 0 1 Source 0 2 0 0 Sink 0")).solvable);
}

TEST(RoadBuildPuzzle, TheSolverStopsAtItsPositionBudget) {
  GenerateOptions o;
  o.width = 6;
  o.height = 6;
  o.colors = 2;
  o.minMoves = 8;
  o.seed = 5;
  GenerateResult g = Generate(o);
  ASSERT_TRUE(g.found) << g.message;
  SolveResult s = Solve(g.board, 10);
  EXPECT_TRUE(s.budgetExceeded);
  EXPECT_FALSE(s.solvable);
}

TEST(RoadBuildPuzzle, TheGeneratorIsDeterministicAndMeetsItsTarget) {
  GenerateOptions o;
  o.width = 5;
  o.height = 5;
  o.colors = 2;
  o.minMoves = 5;
  o.maxMoves = 6;
  o.seed = 11;
  GenerateResult a = Generate(o), b = Generate(o);
  ASSERT_TRUE(a.found) << a.message;
  EXPECT_EQ(FormatBoard(a.board), FormatBoard(b.board));
  EXPECT_TRUE(Validate(a.board).empty());
  SolveResult s = Solve(a.board);
  EXPECT_GE(s.moves, 5);
  EXPECT_LE(s.moves, 6);
  EXPECT_TRUE(Reach(ApplyTaps(a.board, s.solution)).Solved());
  GenerateOptions narrow;
  narrow.width = 1;
  EXPECT_THROW(Generate(narrow), std::invalid_argument);
  GenerateOptions unknown;
  unknown.requiredKinds = {"Bridge"};
  EXPECT_THROW(Generate(unknown), std::invalid_argument);
}

TEST(RoadBuildPuzzle, TheTutorialScriptWaitsForEachTap) {
  Board b = Small();
  SolveResult s = Solve(b);
  std::string script = TutorialScript(b, s);
  std::istringstream in(script);
  std::string line;
  int waits = 0;
  while (std::getline(in, line))
    if (line.rfind("Wait Block ", 0) == 0) ++waits;
  EXPECT_EQ(waits, s.moves);
  EXPECT_EQ(script.rfind("ShowHandTap ", 0), 0u);
}

TEST(RoadBuildPuzzle, TheShippedLevelsAreTheGeneratorsOutput) {
  const auto& specs = ShippedLevelSpecs();
  ASSERT_GE(specs.size(), 20u);
  for (size_t i : {size_t{0}, specs.size() / 2}) {
    std::ifstream in(TestSupport::ContentDir() + "/Levels/RoadBuild/" + specs[i].name + ".txt");
    ASSERT_TRUE(in) << specs[i].name;
    std::stringstream text;
    text << in.rdbuf();
    GenerateResult g = Generate(specs[i].options);
    ASSERT_TRUE(g.found) << specs[i].name;
    EXPECT_EQ(text.str(), FormatBoard(g.board)) << specs[i].name;
  }
}

// Every road block kind is met in at least three levels, and each level needs one tap more than
// the level before it.
TEST(RoadBuildPuzzle, TheShippedSetShowsEveryKindAndRisesInTaps) {
  std::map<std::string, int> levelsWith;
  int lastTaps = 0;
  for (const LevelSpec& spec : ShippedLevelSpecs()) {
    std::ifstream in(TestSupport::ContentDir() + "/Levels/RoadBuild/" + spec.name + ".txt");
    std::stringstream text;
    text << in.rdbuf();
    const Board b = ParseBoardText(text.str());
    std::set<std::string> kinds;
    for (const Block& k : b.blocks) kinds.insert(k.name);
    for (const std::string& k : kinds) ++levelsWith[k];
    const SolveResult r = Solve(b);
    ASSERT_TRUE(r.solvable) << spec.name;
    EXPECT_GT(r.moves, lastTaps) << spec.name;
    lastTaps = r.moves;
  }
  for (const BlockKind& kind : Kinds())
    if (kind.type == BlockType::ROAD) {
      EXPECT_GE(levelsWith[std::string(kind.name)], 3) << kind.name;
    }
}
