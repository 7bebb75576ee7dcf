#include <gtest/gtest.h>

#include "platform/crypto/Crypto.h"
#include "platform/storage/Files.h"
#include "platform/storage/Preferences.h"
#include "tests/support/TestSupport.h"

using namespace Platform;

TEST(Storage, PreferencesSurviveARestartAndKeepTheirKinds) {
  TestSupport::TempDir dir;
  std::string path = JoinPath(dir.Path(), "prefs.json");
  {
    Preferences p(path);
    p.SetString("LANGUAGE", "vi");
    p.SetInt("PLAY_APART", 1);
    p.SetFloat("VOLUME", 0.5f);
  }
  Preferences p(path);
  EXPECT_EQ(p.GetString("LANGUAGE"), "vi");
  EXPECT_EQ(p.GetInt("PLAY_APART"), 1);
  EXPECT_FLOAT_EQ(p.GetFloat("VOLUME"), 0.5f);
  EXPECT_EQ(p.GetInt("LANGUAGE", 7), 7);  // another kind reads as the default
  EXPECT_FALSE(FileExists(path + ".tmp"));
}

TEST(Storage, ADamagedPreferenceFileIsReportedKeptAndReplaced) {
  TestSupport::TempDir dir;
  std::string path = JoinPath(dir.Path(), "prefs.json");
  ASSERT_TRUE(WriteFileAtomically(path, "{\"LANGUAGE\": [1,"));
  std::string error;
  Preferences p(path, [&](const std::string& e) { error = e; });
  EXPECT_NE(error.find(path), std::string::npos);
  EXPECT_FALSE(p.HasKey("LANGUAGE"));
  EXPECT_TRUE(FileExists(path + ".bad"));
  p.SetInt("X", 1);
  EXPECT_EQ(Preferences(path).GetInt("X"), 1);
}

TEST(Storage, Md5AndBase64) {
  auto d = Md5("");
  EXPECT_EQ(ToHex(d.data(), d.size()), "d41d8cd98f00b204e9800998ecf8427e");
  for (std::string s : {"", "a", "ab", "abc", "level_7"}) EXPECT_EQ(*Base64Decode(Base64Encode(s)), s);
  EXPECT_EQ(Base64Encode("ab"), "YWI=");
  EXPECT_FALSE(Base64Decode("YW$=").has_value());
  EXPECT_FALSE(Base64Decode("YWI").has_value());
}
