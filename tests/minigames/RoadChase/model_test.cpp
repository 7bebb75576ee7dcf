// RoadChase's level data and spawn rule, without the engine.
#include <gtest/gtest.h>

#include "minigames/RoadChase/RoadChase.h"
#include "minigames/RoadChase/model/Chase.h"
#include "minigames/RoadChase/model/LevelSet.h"

using namespace RoadChase::Model;

TEST(RoadChaseModel, ReadsThreeTokens) {
  LevelText l = LoadLevelText("1 4 2.5", "f");
  EXPECT_TRUE(l.attackable);
  EXPECT_EQ(l.numHitTargets, 4);
  EXPECT_FLOAT_EQ(l.chaseAngryTime, 2.5f);
}
