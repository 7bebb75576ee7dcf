/*
 * Checks how GameApplication works out the current level from an ordered list of names and the set
 * of finished-level hashes. The tests go through a fixture that starts a test engine and then
 * initialises the application singleton. They hand it names with GenerateLevelList, move on with
 * BeginLevel and NextLevel, and read position, name, number and index back. Rebuilding the list in
 * mid-run matters most here, because the position has to follow the level and not the old offset.
 */
#include <gtest/gtest.h>

#include "core/application/GameApplication.h"
#include "tests/support/TestSupport.h"

namespace {
// Members are built in declaration order, so the engine exists before the singleton is fetched and
// initialised.
struct AppFixture {
  TestSupport::TestEngine t;
  GameApplication& app = GameApplication::Instance();
  AppFixture() { app.Init(); }
  // Writes the hashes straight into the saved set, without playing. Call it before
  // GenerateLevelList, which filters against that set.
  void Finish(std::initializer_list<const char*> names) {
    for (auto* n : names) app.savedLevelHashes.insert(LevelHash::Of(n));
  }
};
}  // namespace

TEST(Application, TheListIsFilteredAndNumberedAgainstFinishedLevels) {
  AppFixture f;
  f.Finish({"B", "D"});
  f.app.GenerateLevelList({"A", "B", "C", "D"});
  // B and D are finished, so offsets 0 (A) and 2 (C) of the full list remain; two finished levels
  // make the numbering start at 3.
  EXPECT_EQ(f.app.levelIndices, (std::vector<int>{0, 2}));
  EXPECT_EQ(f.app.numPlayedLevels, 2);
  EXPECT_EQ(f.app.startLevelNumber, 3);
  // The index is one-based in the full list, so C gives 3, while its number is start 3 plus
  // position 1, which is 4. Position 2 is past both open levels and falls back to the last name,
  // D, with the number held at 4.
  struct Pos {
    int pos;
    const char* name;
    int number, index;
  } cases[] = {{0, "A", 3, 1}, {1, "C", 4, 3}, {2, "D", 4, 4}, {-1, "", -1 + 3, -1}};
  for (auto& c : cases) {
    f.app.levelIndexPos = c.pos;
    EXPECT_EQ(f.app.GetLevelName(), c.name) << c.pos;
    EXPECT_EQ(f.app.GetLevelIndex(), c.index) << c.pos;
    if (c.pos >= 0) {
      EXPECT_EQ(f.app.GetLevelNumber(), c.number) << c.pos;
    }
  }
}

TEST(Application, FinishingTheLastLevelStopsThereAndRegistersPushOnce) {
  AppFixture f;
  int raised = 0;
  f.app.InitPushEvent.push_back([&] { ++raised; });
  f.app.PushNotificationMinLevel = 1;
  f.app.GenerateLevelList({"A", "B"});
  f.app.BeginLevel();
  EXPECT_TRUE(f.app.NextLevel());
  EXPECT_FALSE(f.app.NextLevel());
  EXPECT_EQ(f.app.GetLevelName(), "B");
  EXPECT_EQ(f.app.GetLevelNumber(), 2);
  EXPECT_EQ(f.app.savedLevelHashes.size(), 2u);
  EXPECT_FALSE(f.app.NextLevel());
  // The position rests at 2, one past the end, and a further NextLevel does not move it.
  EXPECT_EQ(f.app.levelIndexPos, 2);
  EXPECT_EQ(raised, 1);
}

TEST(Application, ARebuiltListKeepsTheCurrentLevelByName) {
  AppFixture f;
  f.app.GenerateLevelList({"A", "B", "C", "D"});
  f.app.BeginLevel();
  f.app.NextLevel();
  f.app.NextLevel();  // A and B finished, C is current (position 2)
  ASSERT_EQ(f.app.GetLevelName(), "C");
  f.app.GenerateLevelList({"A", "B", "C", "D"});  // a configuration delivery
  // With A and B finished the open levels are C and D, so C moves from position 2 to 0.
  EXPECT_EQ(f.app.levelIndexPos, 0);
  EXPECT_EQ(f.app.GetLevelName(), "C");
  f.app.NextLevel();
  EXPECT_TRUE(f.app.savedLevelHashes.count(LevelHash::Of("C")));
  EXPECT_FALSE(f.app.savedLevelHashes.count(LevelHash::Of("D")));
  f.app.GenerateLevelList({"X", "A"});  // D is gone: start of the unfinished list
  EXPECT_EQ(f.app.GetLevelName(), "X");
  // A position of -1, before any level has begun, must survive a rebuild.
  f.app.levelIndexPos = -1;
  f.app.GenerateLevelList({"A", "Y"});
  EXPECT_EQ(f.app.levelIndexPos, -1);
}

TEST(Application, ACreditedLevelStaysCurrentWhenTheListIsRebuilt) {
  AppFixture f;
  f.app.GenerateLevelList({"A", "B", "C"});
  f.app.BeginLevel();
  f.app.CreditLevelCash(100);  // the result screen of A: cash and finish saved together
  EXPECT_TRUE(f.app.savedLevelHashes.count(LevelHash::Of("A")));
  f.app.GenerateLevelList({"A", "B", "C"});  // a configuration arrives on the result screen
  // A is already in the finished set, yet the rebuild must not filter it out while it is current;
  // otherwise the next NextLevel would finish B unplayed.
  EXPECT_EQ(f.app.GetLevelName(), "A");
  EXPECT_TRUE(f.app.savedLevelHashes.count(LevelHash::Of("A")));
  f.app.NextLevel();
  EXPECT_EQ(f.app.GetLevelName(), "B");
  EXPECT_FALSE(f.app.savedLevelHashes.count(LevelHash::Of("B")));
  EXPECT_EQ(f.app.GetCashAmount(), 100);
}

TEST(Application, WithoutAListThePositionQueriesAnswerNothing) {
  AppFixture f;
  EXPECT_EQ(f.app.GetLevelName(), "");
  EXPECT_EQ(f.app.GetLevelIndex(), -1);
  EXPECT_FALSE(f.app.HasUnplayedLevel());
  f.app.GenerateLevelList({});
  EXPECT_EQ(f.app.GetLevelName(), "");
  EXPECT_EQ(f.app.GetLevelIndex(), -1);
  EXPECT_FALSE(f.app.NextLevel());
}

TEST(Application, LevelCollectionMapsNamesAndUnknownNamesAreScenes) {
  AppFixture f;
  std::string scene;
  Platform::TextRef data;
  f.app.GetLevelData("Sample_01", scene, data);
  EXPECT_EQ(scene, "Sample");
  ASSERT_TRUE(data);
  EXPECT_NE(data.asset->text.find("win"), std::string::npos);
  // The same variables are passed again, so this also shows that data left by the previous lookup
  // is cleared.
  f.app.GetLevelData("SomeScene", scene, data);
  EXPECT_EQ(scene, "SomeScene");
  EXPECT_FALSE(data);
  EXPECT_EQ(f.app.levelCollection->GetItem(""), nullptr);
}
