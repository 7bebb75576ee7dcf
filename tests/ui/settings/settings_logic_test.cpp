#include <gtest/gtest.h>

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

TEST(MorseEntryTest, WrongLettersAndLongSignalsClear) {
  MorseEntry m;
  m.Append('0');  // e
  m.Update(0.5f, "go");
  EXPECT_EQ(m.label, "");
  EXPECT_EQ(m.currentCheatWord, "");
  for (int i = 0; i < 5; ++i) m.Append('0');
  EXPECT_EQ(m.currentCheatSignal, "00000");
  m.Append('0');  // the sixth press clears the entry
  EXPECT_EQ(m.currentCheatSignal, "");
  // An empty configured code never accepts anything.
  m.Append('1');
  m.Append('1');
  m.Append('0');
  EXPECT_FALSE(m.Update(0.5f, ""));
  EXPECT_EQ(m.currentCheatWord, "");
}

TEST(MorseEntryTest, PartialWordShowsAgainAfterTheResetTime) {
  MorseEntry m;
  m.Append('1');
  m.Append('1');
  m.Append('0');
  m.Update(0.5f, "gg");
  m.label = "";
  m.Update(2.9f, "gg");
  EXPECT_EQ(m.label, "");
  m.Update(0.2f, "gg");
  EXPECT_EQ(m.label, "g");
  EXPECT_EQ(m.currentCheatWord, "g");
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
