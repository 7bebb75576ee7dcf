// RoadChase's level data, the swing of the held peel and the spawn rule, without the engine.
#include <gtest/gtest.h>

#include <set>

#include "minigames/RoadChase/RoadChase.h"
#include "minigames/RoadChase/model/Chase.h"
#include "minigames/RoadChase/model/LevelSet.h"

using namespace RoadChase::Model;

TEST(RoadChaseModel, ReadsTheThreeTokens) {
  struct Case {
    const char* text;
    bool attackable;
    int targets;
    float angry;
  } cases[] = {{"1 4 2.5", true, 4, 2.5f}, {"0 1 0.1", false, 1, 0.1f}, {"-3 99 60", true, 99, 60}, {"+0 7 3.0\n", false, 7, 3}};
  for (const Case& c : cases) {
    LevelText l = LoadLevelText(c.text, "f");
    EXPECT_EQ(l.attackable, c.attackable) << c.text;
    EXPECT_EQ(l.numHitTargets, c.targets) << c.text;
    EXPECT_FLOAT_EQ(l.chaseAngryTime, c.angry) << c.text;
    EXPECT_EQ(FormatLevelText(LoadLevelText(FormatLevelText(l), "f")), FormatLevelText(l)) << c.text;
  }
}

TEST(RoadChaseModel, RefusesABadTextNamingTheFileTokenAndWhatWasExpected) {
  struct Case {
    const char* text;
    int token;
    const char* what;
  } cases[] = {
      {"", 0, "expected attackable flag, but the data ends here"},
      {"yes 4 2.5", 0, "expected an integer for attackable flag"},
      {"1 4", 2, "expected angry time in seconds, but the data ends here"},
      {"1 0 2.5", 1, "expected an integer from 1 to 99 for number of chasers to wreck"},
      {"1 100 2.5", 1, "expected an integer from 1 to 99 for number of chasers to wreck"},
      {"1 4 0", 2, "expected a decimal number from 0.1 to 60 for angry time in seconds"},
      {"1 4 1e3", 2, "expected a decimal number from 0.1 to 60 for angry time in seconds"},
      {"1 4 2,5", 2, "expected a decimal number from 0.1 to 60 for angry time in seconds"},
      {"1 4 2.5 7", 3, "expected the data to end here"},
  };
  for (const Case& c : cases) {
    try {
      LoadLevelText(c.text, "Levels/RoadChase/x");
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const LevelData::ParseError& e) {
      EXPECT_EQ(e.File(), "Levels/RoadChase/x") << c.text;
      EXPECT_EQ(e.TokenIndex(), c.token) << c.text;
      EXPECT_EQ(e.What(), c.what) << c.text;
    }
  }
}

TEST(RoadChaseModel, TheHeldPeelSwingsWithinItsRangeAndBouncesOffItsBounds) {
  struct Case {
    float x;
    int direction;
    float seconds;
    float expectedX;
    int expectedDirection;
  } cases[] = {
      {0, 1, 0.25f, 0.5f, 1},     // 2 units a second, no bound passed
      {0.8f, 1, 0.2f, 0.8f, -1},  // passes +1 by 0.2 and comes back as far
      {-0.9f, -1, 0.1f, -0.9f, 1},
      {0, 1, 1.75f, -0.5f, 1},    // a very long frame: passes +1, then -1, and is on its way up again
      {0, -1, 2.0f, 0, -1},       // two whole crossings: back where it began
  };
  for (const Case& c : cases) {
    int direction = c.direction;
    const float x = RoadChase::SwingStep(c.x, direction, 1, 2, c.seconds);
    EXPECT_NEAR(x, c.expectedX, 1e-4) << c.x << " for " << c.seconds << " s";
    EXPECT_EQ(direction, c.expectedDirection) << c.x << " for " << c.seconds << " s";
    EXPECT_LE(std::fabs(x), 1 + 1e-5f);
  }
  int direction = 1;
  EXPECT_EQ(RoadChase::SwingStep(0.3f, direction, 0, 2, 0.1f), 0) << "no range: the peel stays in the middle";
}

TEST(RoadChaseModel, ASideRoadSendsAChaserOnlyWhileThePlayerIsBetween50And80PastIt) {
  for (auto [player, can] : std::vector<std::pair<float, bool>>{{60, false}, {60.01f, true}, {89.99f, true}, {90, false}})
    EXPECT_EQ(CanSpawn(10, player), can) << player;
  // The level takes the first road of its search order that may send one.
  std::vector<TurnRoadFacts> roads{{0, 0, 0, 100}, {0, 0, 0, 60}, {0, 0, 0, 40}};
  EXPECT_EQ(FindTurnRoad(roads, 120), 1);
  EXPECT_EQ(FindTurnRoad(roads, 155), 0);
  EXPECT_EQ(FindTurnRoad(roads, 85), -1);
}

TEST(RoadChaseModel, TheFirstChaserComesIntoViewAfterTheLevelTurnsActive) {
  SceneFacts s;
  s.playerSpeed = 10;
  s.chaserSpeed = 30;
  s.chaserAccel = s.chaserDeaccel = 40;
  s.chaseDistance = 8;
  s.startZ = 61;
  s.turnRoads = {{10, 0, 0, 10}};  // 51 behind the start: a chaser may come at once
  const float soon = FirstChaserInViewSeconds(s);
  // 14.1 to the turn point (0.47 s), by when the player is 55.7 ahead; it closes at 20 a second
  // until it is 20 behind (1.79 s).
  EXPECT_NEAR(soon, 2.26f, 0.05f);
  s.activeTime = 1;  // the player has moved on 10 by then: still in reach of the side road
  EXPECT_NEAR(FirstChaserInViewSeconds(s), soon + 1 + 10.0f / 20, 0.1f);
  s.activeTime = 3;  // by then the road lies 81 behind: no chaser comes from it
  EXPECT_EQ(FirstChaserInViewSeconds(s), -1);
}

TEST(RoadChaseModel, TheShippedSetRisesInWrecksAndSpreadsOverThreeScenes) {
  std::set<std::string> scenes;
  int previous = 0;
  for (int i = 0; i < SHIPPED_LEVEL_COUNT; ++i) {
    LevelCheck::MadeLevel made = MakeLevel(ShippedLevel(i));
    ASSERT_TRUE(made.ok) << i << ": " << made.error;
    EXPECT_GE(ShippedLevel(i).numHitTargets, previous) << i;
    previous = ShippedLevel(i).numHitTargets;
    scenes.insert(ShippedScene(i));
  }
  EXPECT_EQ(scenes.size(), SceneNames().size());
  EXPECT_FALSE(ShippedLevel(0).attackable);  // the first level only teaches the peel
  EXPECT_TRUE(ShippedLevel(SHIPPED_LEVEL_COUNT - 1).attackable);
  EXPECT_LT(ShippedLevel(SHIPPED_LEVEL_COUNT - 1).chaseAngryTime, ShippedLevel(0).chaseAngryTime);
}
