#include <gtest/gtest.h>

#include "ui/settings/LatencyCalibration.h"
#include "ui/settings/SettingsLogic.h"

using namespace Settings;

TEST(MorseEntryTest, DashDashDotIsG) {
  MorseEntry m;
  m.Append('1');
  m.Append('1');
  m.Append('0');
  EXPECT_FALSE(m.Update(0.49f, "go"));
  EXPECT_EQ(m.label, "");
  EXPECT_FALSE(m.Update(0.02f, "go"));
  EXPECT_EQ(m.label, "g");
  EXPECT_EQ(m.currentCheatWord, "g");
  // The second letter completes the code.
  m.Append('1');
  m.Append('1');
  m.Append('1');
  EXPECT_TRUE(m.Update(0.5f, "go"));
  EXPECT_EQ(m.label, "DONE!");
}

TEST(MorseEntryTest, AWrongWordClearsAfterAPauseOrPastItsLength) {
  MorseEntry m;
  m.Append('0');  // e: not the code, but only recognition tells, so it stays until a pause
  EXPECT_FALSE(m.Update(0.5f, "go"));
  EXPECT_EQ(m.label, "e");
  m.Update(2.9f, "go");
  EXPECT_EQ(m.currentCheatWord, "e");
  m.Update(0.2f, "go");
  EXPECT_EQ(m.currentCheatWord, "");
  EXPECT_EQ(m.label, "");
  // After the pause the code is entered afresh.
  for (char c : std::string("110")) m.Append(c);
  m.Update(0.5f, "go");
  for (char c : std::string("111")) m.Append(c);
  EXPECT_TRUE(m.Update(0.5f, "go"));
  // A word past the longest code clears.
  for (size_t i = 0; i + 1 < MorseEntry::MAX_WORD_LETTERS; ++i) {
    m.Append('0');
    m.Update(0.5f, "go");
  }
  EXPECT_EQ(m.currentCheatWord.size(), MorseEntry::MAX_WORD_LETTERS - 1);
  m.Append('0');
  m.Update(0.5f, "go");
  EXPECT_EQ(m.currentCheatWord, "");
  // Six symbols are no letter: the entry clears at once.
  for (int i = 0; i < 5; ++i) m.Append('0');
  EXPECT_EQ(m.currentCheatSignal, "00000");
  m.Append('0');
  EXPECT_EQ(m.currentCheatSignal, "");
  // An empty configured code never accepts anything.
  for (char c : std::string("110")) m.Append(c);
  EXPECT_FALSE(m.Update(0.5f, ""));
}

TEST(MorseEntryTest, ARecognizerDecidesWithoutTheCodeInClear) {
  MorseEntry m;
  std::vector<std::string> asked;
  auto isCode = [&](const std::string& word) {
    asked.push_back(word);
    return word == "te";
  };
  m.Append('1');
  EXPECT_FALSE(m.Update(0.5f, isCode));
  m.Append('0');
  EXPECT_TRUE(m.Update(0.5f, isCode));
  EXPECT_EQ(asked, (std::vector<std::string>{"t", "te"}));
  EXPECT_EQ(m.label, "DONE!");
}

TEST(MorseEntryTest, TableCoversLettersAndDigits) {
  EXPECT_EQ(MorseCodeMap().size(), 36u);
  EXPECT_EQ(MorseCodeMap().at("1000"), 'b');
  EXPECT_EQ(MorseCodeMap().at("01111"), '1');
  EXPECT_EQ(MorseCodeMap().at("11111"), '0');
}

TEST(SupportMailTest, SpacesAreEncodedAsPercent20) {
  MailInfo info{"Minicars", "1.2", "abc", "Linux", "PC", "Debian 12"};
  std::string uri = MailUri("help@example.com", SupportSubject(info), SupportBody(info));
  EXPECT_EQ(uri.rfind("mailto:help@example.com?subject=%5BCorvane%20Customer%20Support%5D%20Minicars&body=", 0), 0u)
      << uri;
  EXPECT_EQ(uri.find('+'), std::string::npos);
  EXPECT_NE(uri.find("Version%3A%201.2%0D%0A"), std::string::npos);
  EXPECT_EQ(EscapeURL("a+b c&d"), "a%2Bb%20c%26d");
}

TEST(LatencyCalibration, TheMedianLatenessOfTheCountedTapsIsTheOffset) {
  using Settings::LatencyCalibration;
  const double P = LatencyCalibration::CLICK_PERIOD;
  struct Case {
    std::vector<double> taps;  // seconds on the track's clock
    std::optional<int> offset;
  } cases[] = {
      // Every counted click 80 ms late, and one stray tap far late that the median ignores.
      {{4 * P + 0.08, 5 * P + 0.08, 6 * P + 0.08, 7 * P + 0.08, 8 * P + 0.08, 9 * P + 0.30}, 80},
      // Taps on the lead clicks and a second tap on one click do not count: too few remain.
      {{0.08, P + 0.08, 2 * P + 0.08, 3 * P + 0.08, 4 * P + 0.08, 4 * P + 0.09, 5 * P + 0.08}, std::nullopt},
      // Slightly early taps belong to the click they anticipate; a player ahead of the beat gives 0.
      {{4 * P - 0.05, 5 * P - 0.04, 6 * P - 0.05, 7 * P - 0.06, 8 * P - 0.05, 9 * P - 0.05}, 0},
      {{4 * P + 0.39, 5 * P + 0.38, 6 * P + 0.39, 7 * P + 0.39, 8 * P + 0.38, 9 * P + 0.39}, 390},
  };
  for (auto& c : cases) {
    LatencyCalibration cal;
    for (double t : c.taps) cal.Tap(t);
    EXPECT_EQ(cal.OffsetMs(), c.offset) << c.taps.size();
  }
  EXPECT_FALSE(LatencyCalibration::IsOver((LatencyCalibration::CLICKS - 1) * P + 0.3));
  EXPECT_TRUE(LatencyCalibration::IsOver(LatencyCalibration::CLICKS * P));
  // The track: a click's sound starts on its own sample, silence between clicks.
  std::vector<float> track = Settings::ClickTrack(1000);
  EXPECT_EQ(track[0], 0.0f);
  EXPECT_NE(track[1], 0.0f);
  EXPECT_EQ(track[static_cast<size_t>(P * 1000) - 1], 0.0f);
  EXPECT_NE(track[static_cast<size_t>(P * 1000) + 1], 0.0f);
}
