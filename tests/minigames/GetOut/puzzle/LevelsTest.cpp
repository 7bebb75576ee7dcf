/*
 * Checks the level files in the content directory against the code that makes and solves them. The
 * list file gives the play order and the path of each level's text, which is parsed, validated and
 * solved, and the solution is replayed by a separate checker. The list and the small levels must
 * also match the generator's output byte for byte. The disabled test rewrites the files; the
 * others only read them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "Replay.h"
#include "minigames/GetOut/puzzle/LevelSet.h"
#include "minigames/GetOut/puzzle/Solver.h"

namespace GetOut::Puzzle {
namespace {

// A non-empty environment variable wins; unset or empty falls back to the macro of the same name,
// fixed at build time.
std::filesystem::path ContentDir() {
  const char* fromEnvironment = std::getenv("MINICARS_CONTENT_DIR");
  return fromEnvironment != nullptr && *fromEnvironment != '\0' ? fromEnvironment : MINICARS_CONTENT_DIR;
}

// Binary mode keeps line endings as stored, which the byte comparisons rely on. A file that cannot
// be opened gives an empty string, which the JSON and board parsers then reject by throwing.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

struct ShippedLevel {
  std::string name;
  std::string text;
};

// The levels in the order of the level list.
std::vector<ShippedLevel> LoadShippedLevels() {
  // at() returns a reference into a temporary document, so list has to be its own copy.
  const nlohmann::json list = nlohmann::json::parse(ReadFile(ContentDir() / "GetOutLevels.json")).at("items");
  std::vector<ShippedLevel> levels;
  for (const nlohmann::json& entry : list) {
    const std::string data = entry.at("data").get<std::string>();
    levels.push_back({entry.at("name").get<std::string>(), ReadFile(ContentDir() / (data + ".txt"))});
  }
  return levels;
}

TEST(ShippedLevels, ListNamesEveryLevelInPlayOrder) {
  const nlohmann::json list = nlohmann::json::parse(ReadFile(ContentDir() / "GetOutLevels.json")).at("items");
  ASSERT_GE(list.size(), 40u);
  for (std::size_t i = 0; i < list.size(); ++i) {
    char name[32];
    // Numbers start at 1 and are padded to two digits: index 0 gives GetOut_01.
    std::snprintf(name, sizeof name, "GetOut_%02zu", i + 1);
    EXPECT_EQ(list[i].at("name"), name);
    EXPECT_EQ(list[i].at("scene"), "GetOut");
    EXPECT_EQ(list[i].at("data"), std::string("Levels/GetOut/") + name);
    EXPECT_TRUE(std::filesystem::is_regular_file(ContentDir() / "Levels" / "GetOut" / (std::string(name) + ".txt")));
  }
  std::vector<std::string> names;
  for (const LevelSpec& spec : ShippedLevelSpecs()) names.push_back(spec.name);
  EXPECT_EQ(ReadFile(ContentDir() / "GetOutLevels.json"), LevelCheck::LevelListJson("GetOut", names));
}

TEST(ShippedLevels, EveryLevelIsValidSolvableAndHarderThanTheLast) {
  const std::vector<ShippedLevel> levels = LoadShippedLevels();
  ASSERT_GE(levels.size(), 40u);
  std::set<std::pair<int, int>> sizes;
  int previous = 0;
  int hardest = 0;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    SCOPED_TRACE(levels[i].name);
    const Board board = ParseBoardText(levels[i].text);
    // Solve throws on an invalid board, so the problems are listed here first.
    ASSERT_TRUE(Validate(board).empty()) << DescribeProblems(Validate(board));
    // Tutorial names are not padded: level GetOut_01 has tutorial GetOut_1.
    EXPECT_EQ(board.tutorial, i < 2 ? "GetOut_" + std::to_string(i + 1) : "none");
    EXPECT_EQ(board.corners.size(), 4u);
    EXPECT_GT(board.fov, 0.0);
    const SolveResult result = Solve(board);
    ASSERT_TRUE(result.solvable);
    EXPECT_EQ(Testing::CheckSolution(board, result.solution), "");
    EXPECT_GE(result.moves, 1);
    // Equal move counts pass; only a drop from one level to the next fails.
    EXPECT_GE(result.moves, previous) << "levels should get harder in play order";
    previous = result.moves;
    hardest = std::max(hardest, result.moves);
    sizes.insert({board.width, board.height});
  }
  EXPECT_EQ(Solve(ParseBoardText(levels.front().text)).moves, 1);
  EXPECT_GE(hardest, 40);
  EXPECT_TRUE(sizes.contains({5, 5}) && sizes.contains({6, 6}) && sizes.contains({7, 7}));
  EXPECT_TRUE(std::any_of(sizes.begin(), sizes.end(), [](const auto& size) { return size.first != size.second; }));
}

// The shipped files are the generator's output; a change to the generator or the level table
// must come with regenerated files. Only the quick-to-generate levels are rebuilt here.
TEST(ShippedLevels, MatchTheGeneratorForTheQuickLevels) {
  const std::vector<ShippedLevel> levels = LoadShippedLevels();
  const std::vector<LevelSpec>& specs = ShippedLevelSpecs();
  ASSERT_EQ(levels.size(), specs.size());
  for (std::size_t i = 0; i < specs.size(); ++i) {
    // A 5x6 grid has 30 cells and is rebuilt; 6x6 has 36 and is skipped.
    if (specs[i].options.width * specs[i].options.height <= 30) {
      EXPECT_EQ(levels[i].text, GenerateLevelText(specs[i])) << specs[i].name;
    }
  }
}

// Rewrites the shipped level files and list; run by hand with --gtest_also_run_disabled_tests.
TEST(ShippedLevels, DISABLED_Regenerate) {
  std::ostringstream log;
  // The target is ContentDir(), so the environment variable also decides which directory is
  // written.
  EXPECT_TRUE(LevelCheck::WriteLevelSet("GetOut", ShippedLevels(), ContentDir(), log)) << log.str();
  std::cout << log.str();
}

}  // namespace
}  // namespace GetOut::Puzzle
