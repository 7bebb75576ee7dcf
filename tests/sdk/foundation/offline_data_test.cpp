/*
 * Checks the typed key-value calls of OfflineData: how booleans map to integers, what an empty key
 * does, and that values outlive the engine. The calls are static, so each test creates an
 * SdkEngine before using them.
 */
#include <gtest/gtest.h>

#include "sdk/foundation/OfflineData.h"
#include "tests/sdk/foundation/SdkTestSupport.h"

using Corvane::OfflineData;
using Corvane::SDK::SaveString;
using Platform::LogLevel;

TEST(OfflineData, GetBoolIsTrueOnlyForAStoredOne) {
  struct Case {
    int stored;
    bool expected;
  };
  // Only exactly 1 reads as true. The default passed below is true, so 0, 2 and -1 also show that
  // a default does not replace a value that is present.
  for (Case c : {Case{1, true}, Case{0, false}, Case{2, false}, Case{-1, false}}) {
    SCOPED_TRACE(c.stored);
    SdkTest::SdkEngine e;
    OfflineData::SetInt("FLAG", c.stored);
    EXPECT_EQ(OfflineData::GetBool("FLAG", true), c.expected);
  }
  SdkTest::SdkEngine e;
  EXPECT_TRUE(OfflineData::GetBool("MISSING", true));
  EXPECT_FALSE(OfflineData::GetBool("MISSING"));
  OfflineData::SetBool("FLAG", true);
  EXPECT_EQ(OfflineData::GetInt("FLAG"), 1);
  OfflineData::SetBool("FLAG", false);
  // The stored 0 wins over the default 5, so setting false writes a value and does not drop the
  // key.
  EXPECT_EQ(OfflineData::GetInt("FLAG", 5), 0);
}

TEST(OfflineData, EmptyKeysAreRefusedWithAnErrorAndReadAsTheDefault) {
  SdkTest::SdkEngine e;
  OfflineData::SetString("", "x");
  OfflineData::SetFloat("", 1.5f);
  OfflineData::SetInt("", 3);
  OfflineData::SetBool("", true);
  EXPECT_FALSE(OfflineData::ContainsKey(""));
  EXPECT_TRUE(e.Logged(LogLevel::ERROR, "[Corvane]CorvaneOfflineData - SetString: Key can't null"));
  EXPECT_TRUE(e.Logged(LogLevel::ERROR, "[Corvane]CorvaneOfflineData - SetFloat: Key can't null"));
  // Four refused writes give four errors, so ContainsKey with an empty key logged nothing.
  ASSERT_EQ(e.log.size(), 4u);
  for (auto& entry : e.log) {
    EXPECT_EQ(entry.level, LogLevel::ERROR);
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(entry.text.rfind("[Corvane]CorvaneOfflineData - Set", 0), 0u) << entry.text;
  }
  EXPECT_EQ(OfflineData::GetString("", "d"), "d");
  EXPECT_EQ(OfflineData::GetInt("", 9), 9);
  EXPECT_EQ(OfflineData::GetFloat("", 0.5f), 0.5f);
  EXPECT_TRUE(OfflineData::GetBool("", true));
}

TEST(OfflineData, ValuesSurviveARestartAndClearKeyRemovesThem) {
  TestSupport::TempDir dir;
  {
    // This engine is gone before the second one opens the same folder, so the values read below
    // must have been kept there.
    SdkTest::SdkEngine e(dir.Path());
    OfflineData::SetString(SaveString::CVUID, "u-7");
    OfflineData::SetInt(SaveString::BUILD_NUMBER, 12);
    OfflineData::SetFloat("VOLUME", 0.25f);
    OfflineData::SetBool(SaveString::PLAY_APART, true);
  }
  SdkTest::SdkEngine e(dir.Path());
  EXPECT_EQ(OfflineData::GetString(SaveString::CVUID), "u-7");
  EXPECT_EQ(OfflineData::GetInt(SaveString::BUILD_NUMBER), 12);
  EXPECT_EQ(OfflineData::GetFloat("VOLUME"), 0.25f);
  EXPECT_TRUE(OfflineData::GetBool(SaveString::PLAY_APART));
  EXPECT_TRUE(OfflineData::ContainsKey(SaveString::CVUID));
  OfflineData::ClearKey(SaveString::CVUID);
  EXPECT_FALSE(OfflineData::ContainsKey(SaveString::CVUID));
  EXPECT_EQ(OfflineData::GetString(SaveString::CVUID, "none"), "none");
}
