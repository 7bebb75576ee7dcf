#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include "minigames/ParkingJam/puzzle/LevelSet.h"
#include "minigames/ParkingJam/puzzle/Solver.h"
#include "platform/storage/Files.h"
#include "tests/support/TestSupport.h"

namespace ParkingJam::Puzzle {
namespace {

// Car 1 (north, column 3) must first drive up against the cone at (3, 6) to let car 0 (east, row 3)
// out; then car 3 and car 2 leave, and car 1 last, southwards: five swipes for four cars.
const char* MAKE_ROOM =
    "5 7 50.0 0\n1 3 1 Car Car2\n3 3 0 Car Car2\n3 2 3 Car Car2\n1 1 0 Car Car2\n"
    "0 3 0 Obstacle Obstacles/Cone\n3 6 0 Obstacle Obstacles/Cone\n4 2 0 Obstacle Obstacles/Cone\n"
    "1 0 0 Obstacle Obstacles/Cone\n";

// Plays the swipes on the lot; true when it ends empty and every swipe moved a car.
bool Replay(const Lot& lot, const std::vector<Swipe>& swipes) {
  LotState state(lot);
  for (const Swipe& s : swipes)
    if (state.Apply(s) == SwipeOutcome::Refused) return false;
  return state.AllGone();
}

TEST(ParkingJamSolver, FindsTheFewestSwipesIncludingMovesThatOnlyMakeRoom) {
  const Lot lot = ParseLotText(MAKE_ROOM);
  const SolveResult r = Solve(lot);
  ASSERT_TRUE(r.solvable);
  EXPECT_EQ(r.moves, 5);
  ASSERT_EQ(r.solution.size(), 5u);
  EXPECT_EQ(r.solution[0], (Swipe{1, true}));
  EXPECT_TRUE(Replay(lot, r.solution));
}

TEST(ParkingJamSolver, EmptyAndHopelessLots) {
  // A lot without a car is no level (the game would never end), not one solved in no swipes.
  EXPECT_THROW(Solve(ParseLotText("3 3 50.0 0 1 1 0 Obstacle Obstacles/Cone")), std::invalid_argument);
  // A car boxed in between two cones can only shuffle.
  const SolveResult boxed = Solve(ParseLotText(
      "3 5 50.0 0 1 1 0 Car Car2 1 0 0 Obstacle Obstacles/Cone 1 4 0 Obstacle Obstacles/Cone 0 2 0 Car Car2"));
  EXPECT_FALSE(boxed.solvable);
  EXPECT_EQ(boxed.moves, -1);
  EXPECT_THROW(Solve(ParseLotText("3 3 50.0 0 2 0 1 Car Car2")), std::invalid_argument);
}

TEST(ParkingJamSolver, ASearchCutShortSaysItGaveUp) {
  const Lot lot = ParseLotText(MAKE_ROOM);
  const SolveResult cut = Solve(lot, 3);
  EXPECT_FALSE(cut.solvable);
  EXPECT_TRUE(cut.gaveUp);
  EXPECT_EQ(cut.moves, -1);
  EXPECT_FALSE(Solve(lot).gaveUp);
}

TEST(ParkingJamGenerator, IsDeterministicAndMeetsItsTarget) {
  GenerateOptions o;
  o.width = 5;
  o.height = 5;
  o.cars = 6;
  o.obstacles = 2;
  o.minMoves = o.maxMoves = 6;
  o.seed = 9;
  const GenerateResult a = Generate(o), b = Generate(o);
  ASSERT_TRUE(a.found) << a.message;
  EXPECT_EQ(FormatLot(a.lot), FormatLot(b.lot));
  EXPECT_EQ(Validate(a.lot), "");
  EXPECT_EQ(Solve(a.lot).moves, 6);
  o.seed = 10;
  EXPECT_NE(FormatLot(Generate(o).lot), FormatLot(a.lot));
  o.width = 1;
  EXPECT_THROW(Generate(o), std::invalid_argument);
}

TEST(ParkingJamGenerator, MakesLotsThatNeedSwipesToMakeRoom) {
  GenerateOptions o;
  o.width = 7;
  o.height = 8;
  o.cars = 8;
  o.obstacles = 8;
  o.minMoves = o.maxMoves = 11;
  o.minExtra = 3;
  o.seed = 4;
  const GenerateResult r = Generate(o);
  ASSERT_TRUE(r.found) << r.message;
  const SolveResult s = Solve(r.lot);
  EXPECT_EQ(s.moves, 11);
  EXPECT_EQ(r.lot.Cars().size(), 8u);
  // Driving out whichever car can leave, round after round, never empties it.
  LotState greedy(r.lot);
  for (bool left = true; left;) {
    left = false;
    for (int car = 0; car < greedy.CarCount(); ++car)
      for (bool forward : {true, false}) {
        LotState probe = greedy;
        if (!greedy.IsGone(car) && probe.Apply({car, forward}) == SwipeOutcome::Left) {
          greedy = probe;
          left = true;
        }
      }
  }
  EXPECT_FALSE(greedy.AllGone());
}

std::filesystem::path ContentDir() { return TestSupport::ContentDir(); }

std::string ReadFile(const std::filesystem::path& path) { return Platform::ReadFile(path.string()).value_or(""); }

TEST(ParkingJamShippedLevels, AreTheGeneratedSetInOrderOfDifficulty) {
  const std::filesystem::path dir = ContentDir();
  const auto& specs = ShippedLevelSpecs();
  std::vector<std::string> names;
  for (const LevelSpec& spec : specs) names.push_back(spec.name);
  EXPECT_EQ(ReadFile(dir / "ParkingJamLevels.json"), LevelCheck::LevelListJson("ParkingJam", names));
  ASSERT_GE(specs.size(), 20u);
  int previous = 0, previousMoves = 0, lateLevels = 0, lateRoomMaking = 0;
  for (std::size_t i = 0; i < specs.size(); ++i) {
    const LevelSpec& spec = specs[i];
    const Lot lot = ParseLotText(ReadFile(dir / "Levels" / "ParkingJam" / (spec.name + ".txt")));
    EXPECT_EQ(Validate(lot), "") << spec.name;
    const SolveResult r = Solve(lot);
    EXPECT_TRUE(r.solvable) << spec.name;
    EXPECT_EQ(r.moves, spec.options.minMoves) << spec.name;
    EXPECT_EQ(lot.width, spec.options.width) << spec.name;
    EXPECT_GE(static_cast<int>(lot.Cars().size()), previous - 1) << spec.name;
    previous = static_cast<int>(lot.Cars().size());
    // Each level needs more swipes than the one before, so the last are the hardest.
    EXPECT_GT(r.moves, previousMoves) << spec.name;
    previousMoves = r.moves;
    // From level 8 on, at least half the lots need two or more swipes that only make room.
    if (i >= 7) {
      ++lateLevels;
      lateRoomMaking += r.moves - previous >= 2 ? 1 : 0;
    }
  }
  EXPECT_GE(2 * lateRoomMaking, lateLevels);
}

TEST(ParkingJamShippedLevels, TheGeneratorRemakesTheShippedLots) {
  // The first, a middle and the last level; `--write-set` remakes them all the same way.
  const auto& specs = ShippedLevelSpecs();
  for (std::size_t i : {std::size_t{0}, specs.size() / 2, specs.size() - 1}) {
    const LevelCheck::MadeLevel made = MakeLevel(specs[i].options);
    ASSERT_TRUE(made.ok) << specs[i].name << ": " << made.error;
    EXPECT_EQ(made.text, ReadFile(ContentDir() / "Levels" / "ParkingJam" / (specs[i].name + ".txt"))) << specs[i].name;
  }
}

}  // namespace
}  // namespace ParkingJam::Puzzle
