// The car wash's level text, coverage grid and reachable cells, without the engine.
#include <gtest/gtest.h>

#include <set>

#include "minigames/CarWash/model/LevelSet.h"
#include "minigames/CarWash/model/Wash.h"

using namespace CarWash::Wash;
using Platform::Vector2;

TEST(CarWashLevel, TheReaderTakesATargetAndACarNameAndNamesWhatIsWrong) {
  const LevelText l = LoadLevelText("60 Classic", "Levels/CarWash/X");
  EXPECT_EQ(l.maxScore, 60);
  EXPECT_EQ(l.carName, "Classic");
  EXPECT_EQ(FormatLevelText(l), "60 Classic\n");
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"", "Levels/CarWash/X: token 0: expected target cells, but the data ends here"},
      {"0 Classic", "Levels/CarWash/X: token 0 '0': expected an integer from 1 to 100 for target cells"},
      {"101 Classic", "Levels/CarWash/X: token 0 '101': expected an integer from 1 to 100 for target cells"},
      {"ten Classic", "Levels/CarWash/X: token 0 'ten'"},
      {"10", "Levels/CarWash/X: token 1: expected car template name, but the data ends here"},
      {"10 ../Classic", "Levels/CarWash/X: token 1 '../Classic': a car template name"},
      {"10 Classic extra", "Levels/CarWash/X: token 2 'extra': expected the data to end here"},
  };
  for (const Case& c : cases) {
    try {
      LoadLevelText(c.text, "Levels/CarWash/X");
      ADD_FAILURE() << "read: " << c.text;
    } catch (const LevelData::ParseError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.text << " -> " << e.what();
    }
  }
}

TEST(CarWashLevel, AStampMarksTheCellUnderItsCentreClampedToTheGrid) {
  struct Case {
    Vector2 uv;
    int column, row;
  } cases[] = {{{0.999f, 1.0f}, 9, 9}, {{-0.01f, 0.5f}, 0, 5}, {{0.0f, 0.0f}, 0, 0}, {{0.1f, 0.19f}, 1, 1},
               {{5.0f, -3.0f}, 9, 0}, {{0.55f, 0.95f}, 5, 9}};
  for (const Case& c : cases)
    EXPECT_EQ(CellOf(c.uv), c.column + c.row * MAXUV_NUMBER) << c.uv.x << "," << c.uv.y;
}

TEST(CarWashLevel, ReachableCellsAreThoseTheTrianglesCoverWithSomeArea) {
  // A triangle over the lower left half of the square reaches the cells on and below the
  // diagonal (the cells it only touches at a corner are no place to aim at).
  const std::vector<Vector2> half{{0, 0}, {1, 0}, {0, 1}};
  const Cells c = ReachableCells(half, {0, 1, 2});
  EXPECT_EQ(CountCells(c), 55);
  EXPECT_TRUE(c[0]);
  EXPECT_TRUE(c[9]);
  EXPECT_FALSE(c[99]);
  // A sliver along an edge and a thin strip: the strip inside one row reaches its ten cells.
  const std::vector<Vector2> strip{{0, 0.42f}, {1, 0.42f}, {1, 0.45f}, {0, 0.45f}};
  EXPECT_EQ(CountCells(ReachableCells(strip, {0, 1, 2, 0, 2, 3})), 10);
  // Indices past the corners are left out rather than read.
  EXPECT_EQ(CountCells(ReachableCells(half, {0, 1, 7})), 0);
  EXPECT_EQ(TargetProblem({10, "Car"}, 10), "");
  EXPECT_NE(TargetProblem({11, "Car"}, 10).find("cover only 10 of the 100 cells"), std::string::npos);
}

TEST(CarWashLevel, TheShippedSetRisesThroughThreeBaysAndFourCars) {
  const auto& table = ShippedTable();
  ASSERT_GE(table.size(), 20u);
  std::set<std::string> carNames;
  std::set<int> scenes;
  for (std::size_t i = 0; i < table.size(); ++i) {
    carNames.insert(table[i].car);
    scenes.insert(table[i].scene);
    if (i > 0) {
      EXPECT_GE(table[i].maxScore, table[i - 1].maxScore) << i;
      EXPECT_GE(table[i].scene, table[i - 1].scene) << i;
    }
  }
  EXPECT_EQ(carNames.size(), 4u);
  EXPECT_EQ(scenes.size(), SceneNames().size());
}
