// The build's publisher settings: the shipped asset with the build's settings applied.
#include <gtest/gtest.h>

#include "platform/crypto/Crypto.h"
#include "platform/storage/Files.h"
#include "sdk/gameinfo/GameInfo.h"
#include "tests/support/TestSupport.h"

using namespace Corvane;
using namespace Corvane::SDK;

namespace {

TEST(GameInfo, TheShippedAssetTakesTheServerAndTokenFromTheBuildSettings) {
  TestSupport::TestEngine t;
  // These settings are shared, so they must be filled in before LoadGameInfo, which applies them
  // to the shipped asset.
  auto& settings = BuildSettings::Current();
  settings.serverAddress = "https://publisher.example/api/";
  settings.corvaneToken = "tok-123";
  GameInfo info = LoadGameInfo(t->GetResources());
  // The address is held as Base64. Url decodes it and appends the path, so the slash at the end of
  // the address is what separates the two.
  EXPECT_EQ(info.apiURL, Platform::Base64Encode("https://publisher.example/api/"));
  EXPECT_EQ(info.Url(info.playerAuthAPI), "https://publisher.example/api/player/auth");
  EXPECT_EQ(info.corvaneToken, "tok-123");
  EXPECT_FALSE(info.buildNumber.empty());
  EXPECT_FALSE(info.buildVersion.empty());
  EXPECT_FALSE(info.remoteConfigAPI.empty());
  EXPECT_FALSE(info.trackingEventAPI.empty());
}

TEST(GameInfo, ASettingsFileIsReadStrictlyAndNeverQuotesItsValues) {
  TestSupport::TestEngine t;
  TestSupport::TempDir dir;
  std::string path = dir.Path() + "/settings.json";
  BuildSettings s;
  ASSERT_TRUE(Platform::WriteFileAtomically(path, R"({"serverAddress":"http://h/","corvaneToken":"abc","proxyURL":"http://h/game/proxy"})"));
  s.ReadFile(path);
  EXPECT_EQ(s.serverAddress, "http://h/");
  EXPECT_EQ(s.proxyURL, "http://h/game/proxy");
  // The settings remember which file they were read from.
  EXPECT_EQ(s.source, path);

  struct Case {
    std::string text, message;
  };
  // A misspelled key is refused, not skipped, so a typing error cannot leave a setting silently
  // empty. Each message must start with the path of the file.
  for (const Case& c : {Case{R"({"corvaneTokn":"abc"})", ": unknown key \"corvaneTokn\""},
                        Case{R"({"corvaneToken":12345})", ": key \"corvaneToken\": expected a string"},
                        Case{R"({"corvaneToken":"abc)", ": not valid JSON at byte"}, Case{"[]", ": expected a JSON object"}}) {
    SCOPED_TRACE(c.text);
    ASSERT_TRUE(Platform::WriteFileAtomically(path, c.text));
    try {
      s.ReadFile(path);
      FAIL();
    } catch (const std::runtime_error& e) {
      std::string what = e.what();
      EXPECT_EQ(what.rfind(path, 0), 0u) << what;
      EXPECT_NE(what.find(c.message), std::string::npos) << what;
      // The token in the second case has the wrong type, and the message may name its key but not
      // show its value.
      EXPECT_EQ(what.find("12345"), std::string::npos) << what;
    }
  }
}

TEST(GameInfo, AnAddressThatIsNotBase64IsAnError) {
  GameInfo info;
  info.apiURL = "not base64!";
  // The address is decoded only when Url is called, so the bad value is accepted on assignment and
  // the error comes from here.
  EXPECT_THROW(info.Url("x"), std::invalid_argument);
}

}  // namespace
