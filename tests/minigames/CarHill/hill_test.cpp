// CarHill's level text, the car's speed rules, the distance curve and the terrain measure,
// without the engine.
#include <gtest/gtest.h>

#include "minigames/CarHill/model/Hill.h"
#include "minigames/CarHill/model/LevelSet.h"
#include "tests/support/Near.h"

using namespace CarHill::Hill;

using TestSupport::ExpectNear;

TEST(CarHillText, ReadsTheTutorialAndTheTargetAndWritesThemBack) {
  const LevelText l = LoadLevelText("CarHill_1 412.5\n", "Levels/CarHill/CarHill_01");
  EXPECT_EQ(l.tutorial, "CarHill_1");
  EXPECT_FLOAT_EQ(l.targetDistance, 412.5f);
  EXPECT_EQ(FormatLevelText(l), "CarHill_1 412.5\n");
  EXPECT_EQ(LoadLevelText(FormatLevelText(l)).targetDistance, l.targetDistance);
}

TEST(CarHillText, AFaultNamesTheFileTheTokenAndWhatWasExpected) {
  struct Case {
    const char* text;
    int token;
    const char* what;
  } cases[] = {
      {"", 0, "token 0: expected a tutorial name or \"none\", but the data ends here"},
      {"none", 1, "token 1: expected the target distance, but the data ends here"},
      {"none far", 1, "token 1 'far': expected a decimal number from 1 to 100000 for the target distance"},
      {"none 0", 1, "token 1 '0': expected a decimal number from 1 to 100000 for the target distance"},
      {"none 100000.5", 1, "token 1 '100000.5': expected a decimal number from 1 to 100000 for the target distance"},
      {"none -5", 1, "token 1 '-5': expected a decimal number from 1 to 100000 for the target distance"},
      {"none 300 7", 2, "token 2 '7': expected the data to end here"},
  };
  for (const Case& c : cases) {
    try {
      LoadLevelText(c.text, "Levels/CarHill/X");
      ADD_FAILURE() << c.text << " was read";
    } catch (const LevelData::ParseError& e) {
      EXPECT_EQ(e.TokenIndex(), c.token) << c.text;
      EXPECT_EQ(e.File(), "Levels/CarHill/X");
      EXPECT_NE(std::string(e.what()).find(c.what), std::string::npos) << e.what();
    }
  }
}

// A car at rest has no direction of its own: it must set off along its facing rather than keep
// a velocity of zero for ever (and so never finish the level).
TEST(CarHillRules, TheGroundVelocityFollowsTheMotionAndACarAtRestSetsOffForward) {
  ExpectNear(GroundVelocity({0, 3, 4}, {0, 0, 1}, 10), {0, 6, 8});
  ExpectNear(GroundVelocity({0, 0, 0}, {0, 0, 1}, 12), {0, 0, 12});
  ExpectNear(GroundVelocity({0, -0.1f, 0}, {0, 0, 1}, 12), {0, 0, 12});  // what a stopped car keeps
  ExpectNear(GroundVelocity({0, 0, 0}, {1, 0, 0}, 5), {5, 0, 0});
}

TEST(CarHillRules, AFallFasterThanTheLimitIsClampedWithTheForwardSpeedScaledAlike) {
  Vector3 v{2, -150, 30};
  EXPECT_TRUE(ClampFall(v));
  ExpectNear(v, {2, -100, 20});  // scaled by 2/3, the sideways speed kept
  Vector3 slow{0, -99, 30};
  EXPECT_FALSE(ClampFall(slow));
  ExpectNear(slow, {0, -99, 30});
}

TEST(CarHillRules, TheRunSpeedGrowsWhilePressingAndDecaysToTheMinimumOtherwise) {
  EXPECT_FLOAT_EQ(RunSpeedOnGround(10, true, 4, 0.5f, 8, 0.5f), 12);
  EXPECT_FLOAT_EQ(RunSpeedOnGround(20, false, 4, 0.5f, 8, 0.5f), 15);
  EXPECT_FLOAT_EQ(RunSpeedOnGround(9, false, 4, 0.5f, 8, 0.5f), 8);
}

TEST(CarHillRules, ALandingChangesTheRunSpeedByItsZoneAndThePress) {
  constexpr float RUN = 20, MIN = 10, BOOST = 5;
  struct Case {
    float flyVelY;
    bool pressing, boost, drag;
    float expected;
  } cases[] = {
      {-8, true, true, false, RUN},    // soft: nothing changes, whatever the zone
      {-8, false, false, false, RUN},
      {-8, true, false, true, RUN},
      {-30, true, true, false, RUN + BOOST},  // pressing on a boost zone
      {-30, true, false, false, RUN},         // pressing elsewhere keeps the speed
      {-30, false, false, false, MIN},        // not pressing resets it
      {-30, false, true, false, MIN},
      {-30, true, false, true, MIN},          // pressing on a drag zone resets it
      {-30, false, false, true, RUN},         // not pressing there keeps it
      {-30, true, true, true, MIN},           // a drag zone wins over a boost zone
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(RunSpeedAfterLanding(RUN, MIN, BOOST, {c.flyVelY, c.pressing, c.boost, c.drag}), c.expected)
        << c.flyVelY << " pressing " << c.pressing << " boost " << c.boost << " drag " << c.drag;
}

TEST(CarHillRules, TheDistanceCurveIsLinearBetweenKeysAndFlatBeyond) {
  const std::vector<Vector2> keys{{0, 1}, {4, 1.2f}, {12, 2}};
  EXPECT_FLOAT_EQ(EvaluateCurve(keys, -5), 1);
  EXPECT_FLOAT_EQ(EvaluateCurve(keys, 2), 1.1f);
  EXPECT_FLOAT_EQ(EvaluateCurve(keys, 8), 1.6f);
  EXPECT_FLOAT_EQ(EvaluateCurve(keys, 40), 2);
  EXPECT_FLOAT_EQ(EvaluateCurve({}, 3), 1);
}

TEST(CarHillTerrain, APatchIsMeasuredByItsSteepestTriangleAndItsFirstRise) {
  // Level from z 0 to 10, then a 45-degree ramp from 10 to 12.
  const std::vector<Vector3> p{{-1, 0, 0}, {1, 0, 0}, {-1, 0, 10}, {1, 0, 10}, {-1, 2, 12}, {1, 2, 12}};
  const std::vector<uint32_t> i{0, 2, 3, 0, 3, 1, 2, 4, 5, 2, 5, 3, 9, 9, 9};  // the last one is out of range
  const PatchShape s = MeasurePatch(p, i);
  EXPECT_NEAR(s.steepness, 45, 1e-3);
  EXPECT_TRUE(s.rises);
  EXPECT_FLOAT_EQ(s.firstRiseZ, 10);
  EXPECT_FALSE(MeasurePatch({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 2}).rises);
}

TEST(CarHillLevelSet, TheShippedSetRisesInDistanceThroughThreeScenes) {
  float last = 0;
  std::vector<std::string> scenes;
  for (int i = 0; i < SHIPPED_LEVEL_COUNT; ++i) {
    const LevelCheck::MadeLevel made = MakeLevel(ShippedLevel(i));
    ASSERT_TRUE(made.ok) << i << ": " << made.error;
    const float target = LoadLevelText(made.text).targetDistance;
    EXPECT_GT(target, last) << i;
    last = target;
    if (scenes.empty() || scenes.back() != ShippedScene(i)) scenes.push_back(ShippedScene(i));
  }
  EXPECT_EQ(scenes, SceneNames());
  EXPECT_EQ(ShippedLevel(0).tutorial, "CarHill_1");
  EXPECT_FALSE(MakeLevel({"none", 0}).ok);
}
