// CarRamp's level text and ramp layouts without the engine.
#include <gtest/gtest.h>

#include <set>

#include "minigames/CarRamp/model/LevelSet.h"
#include "minigames/CarRamp/model/Ramp.h"
#include "tests/support/ContentFiles.h"

namespace Ramp = CarRamp::Ramp;

TEST(CarRampModel, TheReaderNamesTheFileTheTokenAndWhatWasExpected) {
  const Ramp::LevelText l = Ramp::LoadLevelText("40 2.5\n", "Levels/CarRamp/X");
  EXPECT_EQ(l.targetDistance, 40);
  EXPECT_FLOAT_EQ(l.boostSeconds, 2.5f);
  struct Case {
    const char* text;
    const char* message;
  };
  // Tokens count from 0, and the message names the first one that fails: "40 2 7" gives two good
  // values and stops at token 2. A token that is there is quoted, a missing one is not. 0 and 1001
  // lie one step outside the integer range, -1 and 31 one step outside the decimal one.
  const Case cases[] = {
      {"", "Levels/CarRamp/X: token 0: expected target distance in metres, but the data ends here"},
      {"40", "Levels/CarRamp/X: token 1: expected boost seconds, but the data ends here"},
      {"40 2 7", "Levels/CarRamp/X: token 2 '7': expected the data to end here"},
      {"0 2", "Levels/CarRamp/X: token 0 '0': expected an integer from 1 to 1000 for target distance in metres"},
      {"1001 2", "Levels/CarRamp/X: token 0 '1001': expected an integer from 1 to 1000 for target distance in metres"},
      {"40 -1", "Levels/CarRamp/X: token 1 '-1': expected a decimal number from 0 to 30 for boost seconds"},
      {"40 31", "Levels/CarRamp/X: token 1 '31': expected a decimal number from 0 to 30 for boost seconds"},
      {"forty 2", "Levels/CarRamp/X: token 0 'forty': expected an integer from 1 to 1000 for target distance in metres"},
  };
  for (const Case& c : cases) {
    try {
      Ramp::LoadLevelText(c.text, "Levels/CarRamp/X");
      // Reached only when the reader returns instead of throwing. It does not end the test, so the
      // remaining cases still run.
      ADD_FAILURE() << c.text;
    } catch (const LevelData::ParseError& e) {
      EXPECT_EQ(std::string(e.what()), c.message) << c.text;
    }
  }
}

TEST(CarRampModel, BoostAndASteeperHigherRampCarryTheJumpFurther) {
  const Ramp::Layout& meadow = Ramp::Layouts()[0];
  const float still = Ramp::BestFlight(meadow, 8, 0);
  // No thrust: the ballistic range from the lip's height down to the landing ground.
  EXPECT_NEAR(still, 33, 1.5);
  // Only the last argument differs from the flight above, so the extra 8 can come from nothing but
  // the boost.
  EXPECT_GT(Ramp::BestFlight(meadow, 8, 2), still + 8);
  EXPECT_GT(Ramp::BestFlight(Ramp::Layouts()[2], 8, 0), still + 10);
}

TEST(CarRampModel, TheShippedSetMovesThroughEveryLayoutWithRisingTargetsAndEachSceneShrinksTheBoost) {
  float lastShare = 0;
  int lastTarget = 0;
  float lastBoost = 1e9f;
  std::set<std::string> scenes;
  for (int i = 0; i < Ramp::SHIPPED_LEVEL_COUNT; ++i) {
    const Ramp::Layout& layout = Ramp::ShippedLayout(i);
    const Ramp::LevelText l = Ramp::ShippedLevel(i);
    scenes.insert(layout.scene);
    const float share = Ramp::TargetShare(layout, l);
    EXPECT_GE(share, lastShare) << i;
    EXPECT_LE(share, 1) << i;
    EXPECT_GE(l.targetDistance, lastTarget) << i;
    // Integer division cuts the set into three equal runs. With 24 levels, say, 0, 8 and 16 skip
    // the comparison, so the boost may jump up where a scene starts; they still set lastBoost for
    // the level after them.
    if (i % (Ramp::SHIPPED_LEVEL_COUNT / 3) != 0) {
      EXPECT_LE(l.boostSeconds, lastBoost) << i;  // within a scene
    }
    lastShare = share;
    lastTarget = l.targetDistance;
    lastBoost = l.boostSeconds;
    EXPECT_TRUE(Ramp::MakeLevel(layout, l).ok) << i;
  }
  EXPECT_EQ(scenes.size(), 3u);
}

// The shipped files are what the generator makes: each level's text and its scene in the list.
TEST(CarRampModel, TheShippedLevelsAreTheGeneratorsInTheirScenes) {
  std::vector<std::string> names, scenes;
  for (int i = 0; i < Ramp::SHIPPED_LEVEL_COUNT; ++i) {
    // Levels count from 0 in the code and from 1 in their names.
    const std::string name = LevelCheck::LevelName("CarRamp", i + 1);
    names.push_back(name);
    scenes.push_back(Ramp::ShippedLayout(i).scene);
    EXPECT_EQ(TestSupport::ReadWholeFile(TestSupport::ShippedContentDir() / "Levels" / "CarRamp" / (name + ".txt")),
              Ramp::FormatLevelText(Ramp::ShippedLevel(i)))
        << name;
  }
  // Names and scenes are filled in the same pass, so entry i of both belongs to the same level.
  EXPECT_EQ(TestSupport::ReadWholeFile(TestSupport::ShippedContentDir() / "CarRampLevels.json"),
            LevelCheck::LevelListJson("CarRamp", names, scenes));
}
