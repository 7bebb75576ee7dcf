// RoadTurn's level text and turn maths without the engine.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "minigames/RoadTurn/model/Junction.h"
#include "minigames/RoadTurn/model/LevelSet.h"
#include "tests/support/ContentFiles.h"

using namespace RoadTurn::Model;

TEST(RoadTurnModel, ReadsTheLaneCountAndEachQueue) {
  const LevelText l = LoadLevelText("3 2 0 5\n", "Levels/RoadTurn/x");
  EXPECT_EQ(l.carCounts, (std::vector<int>{2, 0, 5}));
  EXPECT_EQ(l.TotalTurn(), 7);
  EXPECT_EQ(FormatLevelText(l), "3 2 0 5\n");
}

TEST(RoadTurnModel, RefusesABadTextAtItsToken) {
  struct Case {
    const char* text;
    int token;
    const char* what;
  } cases[] = {
      {"", 0, "number of turn lanes"},
      {"0 1", 0, "number of turn lanes"},
      {"17", 0, "number of turn lanes"},
      {"x 1", 0, "number of turn lanes"},
      {"2 3", 2, "cars waiting in turn lane 1"},
      {"1 41", 1, "cars waiting in turn lane 0"},
      {"1 -1", 1, "cars waiting in turn lane 0"},
      {"1 2.5", 1, "cars waiting in turn lane 0"},
      {"1 2 2", 2, ""},
  };
  for (const Case& c : cases) {
    try {
      LoadLevelText(c.text, "Levels/RoadTurn/x");
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const LevelData::ParseError& e) {
      EXPECT_EQ(e.File(), "Levels/RoadTurn/x") << c.text;
      EXPECT_EQ(e.TokenIndex(), c.token) << c.text << ": " << e.what();
      EXPECT_NE(e.What().find(c.what), std::string::npos) << c.text << ": " << e.what();
    }
  }
}

// The scene's turn lanes are indexed by the text's lane count: naming more is refused at token 0.
TEST(RoadTurnModel, MoreTurnLanesThanTheSceneHasAreRefusedAtTheCount) {
  const LevelText l = LoadLevelText("3 1 1 1", "Levels/RoadTurn/x");
  EXPECT_NO_THROW(CheckLaneCount(l, 3));
  try {
    CheckLaneCount(l, 2);
    ADD_FAILURE() << "three lanes accepted in a scene of two";
  } catch (const LevelData::ParseError& e) {
    EXPECT_EQ(e.TokenIndex(), 0);
    EXPECT_EQ(e.Token(), "3");
    EXPECT_STREQ(e.what(), "Levels/RoadTurn/x: token 0 '3': at most 2 turn lanes, as many as the scene has");
  }
}

// Whichever side the queue is on and whichever way the lane drives, the turn starts where the
// car stands and ends in the middle of the road lane, facing along it.
TEST(RoadTurnModel, TheTurnEndsInTheMiddleOfTheRoadLaneFacingAlongIt) {
  const float L = 2.2f, laneWidth = 3, roadWidth = 3;
  for (int ld : {-1, 1})
    for (int sd : {-1, 1})
      for (float offset : {1.6f, 4.6f}) {
        const Vector3 turnPoint{10, 0, 20};
        // The queue runs away from the turn point along ld; the front car faces the road.
        const Vector3 start = turnPoint + Vector3{static_cast<float>(ld) * offset, 0, 0};
        const float yaw = ld > 0 ? -90.0f : 90.0f;
        const Turn t = MakeTurn(start, yaw, SetupTurn(L, laneWidth, roadWidth, offset), 120, ld, sd);
        EXPECT_FLOAT_EQ(t.moveTime, 0.75f);
        Vector3 p;
        float y = 0;
        TurnPose(t, 0, p, y);
        EXPECT_NEAR(Vector3::Distance(p, start), 0, 1e-3f) << ld << " " << sd;
        TurnPose(t, t.moveTime, p, y);
        EXPECT_NEAR(p.x, turnPoint.x - static_cast<float>(ld) * roadWidth / 2, 1e-3f) << ld << " " << sd;
        EXPECT_NEAR(std::cos(y * Platform::DEG2RAD), static_cast<float>(sd), 1e-3f) << ld << " " << sd;
        EXPECT_NEAR((p.z - start.z) * static_cast<float>(sd), L / 2 + laneWidth / 2 + L / 2, 1e-3f);
      }
}

// The shipped files are the generator's output (`levels generate --game RoadTurn --write-set`),
// spread over the three scenes, each level with a car to send from the start.
TEST(RoadTurnModel, TheShippedLevelsAreTheGeneratorsInThreeScenes) {
  ASSERT_GE(ShippedLevelCount(), 20);
  const std::filesystem::path content = TestSupport::ShippedContentDir();
  std::vector<std::string> names, scenes;
  for (int i = 0; i < ShippedLevelCount(); ++i) {
    names.push_back(LevelCheck::LevelName("RoadTurn", i + 1));
    const LevelCheck::MadeLevel made = MakeLevel(ShippedLevel(i));
    ASSERT_TRUE(made.ok) << names.back() << ": " << made.error;
    EXPECT_EQ(TestSupport::ReadWholeFile(content / "Levels/RoadTurn" / (names.back() + ".txt")), made.text) << names.back();
    EXPECT_GT(ShippedLevel(i).carCounts.front(), 0) << names.back();
    scenes.push_back(ShippedScene(i));
  }
  EXPECT_EQ(std::set<std::string>(scenes.begin(), scenes.end()).size(), 3u);
  EXPECT_EQ(TestSupport::ReadWholeFile(content / "RoadTurnLevels.json"), LevelCheck::LevelListJson("RoadTurn", names, scenes));
}
