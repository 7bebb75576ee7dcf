// DrivePark's level data, drift geometry and shipped set, without the engine.
#include <gtest/gtest.h>

#include <set>

#include "minigames/DrivePark/model/LevelSet.h"
#include "minigames/DrivePark/model/Park.h"

using namespace DrivePark::Park;

// Token indexes count from zero, with the car count as token 0 and car n's gap as token n + 1.
// When the data stops early, the index is one past the last token: "2 3" has tokens 0 and 1, so
// car 1's missing gap is reported at 2.
TEST(DriveParkModel, TheReaderNamesTheFileTheTokenAndWhatWasExpected) {
  struct Case {
    const char* text;
    int token;
    const char* what;
  } cases[] = {
      // Zero cars would leave no gap to look up for the first car: a content error.
      {"0", 0, "expected an integer from 1 to 50 for cars to park"},
      {"51 1", 0, "expected an integer from 1 to 50 for cars to park"},
      {"2 3", 2, "expected gap size in cells of car 1, but the data ends here"},
      {"2 3 3 4", 3, "expected the data to end here"},
      {"1 17", 1, "expected an integer from 1 to 16 for gap size in cells of car 0"},
      {"2 3 x", 2, "expected an integer from 1 to 16 for gap size in cells of car 1"},
      {"", 0, "expected cars to park, but the data ends here"},
  };
  for (const Case& c : cases) {
    try {
      LoadLevelText(c.text, "Levels/DrivePark/x");
      // Reached only when the reader threw nothing, so a text accepted by mistake fails here
      // instead of passing silently.
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const LevelData::ParseError& e) {
      EXPECT_EQ(e.File(), "Levels/DrivePark/x") << c.text;
      EXPECT_EQ(e.TokenIndex(), c.token) << c.text;
      // A substring match, so the rest of the message can change without breaking the table.
      EXPECT_NE(std::string(e.what()).find(c.what), std::string::npos) << c.text << ": " << e.what();
    }
  }
  const LevelText l = LoadLevelText("3 3 2 1\n");
  EXPECT_EQ(l.numCars, 3);
  EXPECT_EQ(l.parkGaps, (std::vector<int>{3, 2, 1}));
  EXPECT_EQ(FormatLevelText(l), "3 3 2 1\n");
}

// An index outside the list is clamped to its nearest end: with gaps 3 and 1, car -1 gets 3 and
// car 5 gets 1.
TEST(DriveParkModel, ACarBeyondTheListTakesTheLastGap) {
  const LevelText l = LoadLevelText("2 3 1");
  EXPECT_EQ(l.GapOf(-1), 3);
  EXPECT_EQ(l.GapOf(0), 3);
  EXPECT_EQ(l.GapOf(1), 1);
  EXPECT_EQ(l.GapOf(5), 1);
}

TEST(DriveParkModel, NarrowerGapsLeaveShorterPressWindowsAroundTheDriftsEnd) {
  const Street s = SceneStreet("DrivePark");
  float previous = 1e9f;
  for (int g = 1; g <= 3; ++g) {
    const Window w = PressWindow(s, g);
    ASSERT_GT(w.Length(), 0) << g;
    // Pressing in the window ends the drift in the gap; just outside it, it does not.
    EXPECT_TRUE(ParksClean(s, g, 0.5f * (w.lo + w.hi))) << g;
    EXPECT_FALSE(ParksClean(s, g, w.lo - 0.05f)) << g;
    EXPECT_FALSE(ParksClean(s, g, w.hi + 0.05f)) << g;
    // A one-cell gap has no narrower one to compare with; from two cells on, the window must be
    // strictly longer in seconds than the last.
    if (g > 1) {
      EXPECT_GT(PressWindowSeconds(s, g), previous) << g;
    }
    previous = PressWindowSeconds(s, g);
  }
  // A car longer than the cell has no clean stop in a one-cell gap.
  Street tight = s;
  tight.carLength = s.cellLength + 0.1f;
  // The window collapses to exactly zero length, not a negative one.
  EXPECT_EQ(PressWindow(tight, 1).Length(), 0);
}

TEST(DriveParkModel, TheShippedSetRisesOverThreeStreetsAndStartsWithinThreeSeconds) {
  const auto& set = ShippedLevels();
  ASSERT_GE(set.size(), 20u);
  std::set<std::string> scenes;
  std::vector<Street> streets;
  for (const std::string& n : SceneNames()) streets.push_back(SceneStreet(n));
  double highest = 0;
  for (const ShippedEntry& e : set) {
    scenes.insert(e.scene);
    const double d = Difficulty(e.level, streets);
    // Equal difficulty may follow in the set's order, but a drop may not.
    EXPECT_GE(d, highest) << FormatLevelText(e.level);
    highest = std::max(highest, d);
    // The first gap is checked on every street, not just the entry's own scene.
    for (const Street& s : streets) EXPECT_LE(FirstPressSeconds(s, e.level.GapOf(0)), 3.0f);
  }
  EXPECT_EQ(scenes.size(), 3u);
}
