// The remote configuration against the development server: lookups, downloads, the proxy, the
// cache and the shipped default, with the fallbacks of each failure.
#include <gtest/gtest.h>

#include "platform/crypto/Crypto.h"
#include "platform/storage/Files.h"
#include "platform/storage/SaveWriter.h"
#include "sdk/config/DefaultConfig.h"
#include "sdk/config/RemoteConfig.h"
#include "sdk/foundation/OfflineData.h"
#include "sdk/foundation/Records.h"
#include "sdk/foundation/Utils.h"
#include "tests/sdk/support/ServicesTest.h"

using namespace Corvane;
using namespace Corvane::SDK;

namespace {

// Awaits r to its end and only then sets the flag, so a routine that never finishes leaves it
// false. The caller's flag is written in a later frame and has to outlive the routine.
Platform::Routine Track(Platform::Routine r, bool* done) {
  co_await r;
  *done = true;
}

struct RemoteConfigTest : ServicesTest::ServiceFixture {
  // Copies of what the callback received, in order of delivery. Tests that run several passes
  // clear it themselves, so that a size of 1 always speaks of the current pass.
  std::vector<GameConfig> delivered;
  // The callback holds the fixture's this pointer, so a routine given it must not run on after the
  // test.
  RemoteConfig::ConfigCallback Collect() {
    return [this](const GameConfig& c) { delivered.push_back(c); };
  }
  RemoteConfig& Config() { return RemoteConfig::Instance(); }
  std::string ConfigUrl() { return server->BaseUrl() + "configs/default.json"; }

  // Drives a routine to completion by pumping frames until Track reports the end. A failed ASSERT
  // in here returns only from this helper, not from the test, which is one reason callers check
  // delivered.size() before they index into it.
  void Run(Platform::Routine r) {
    bool done = false;
    host->StartRoutine(Track(std::move(r), &done));
    ASSERT_TRUE(FramesUntil([&] { return done; }));
  }
  // A cache as an earlier run left it: "save.bin" from url, and the build of that run.
  void Cache(const std::string& cfgId, const std::string& url, const std::string& build) {
    GameConfig c;
    // Only cfgId is set and all else keeps its default, so a delivered "cached-1" can only have
    // come from this file, while "localConfig" marks a default.
    c.cfgId = cfgId;
    ASSERT_TRUE(Utils::SaveFile(c, RemoteConfig::CONFIG_FILE));
    OfflineData::SetString(SaveString::CONFIG_URL, url);
    OfflineData::SetString(SaveString::BUILD_NUMBER, build);
  }
  // Splits on any whitespace and keeps the order of the file. An unreadable file gives an empty
  // list rather than an error, which then shows up as a mismatch in the comparison.
  std::vector<std::string> ShippedLevels() {
    std::vector<std::string> names;
    std::istringstream s(Platform::ReadFile(TestSupport::ContentDir() + "/LevelList.txt").value_or(""));
    for (std::string n; s >> n;) names.push_back(n);
    return names;
  }
  std::string SavedCfgId() { return Utils::LoadFile<GameConfig>(RemoteConfig::CONFIG_FILE).cfgId; }
};

TEST_F(RemoteConfigTest, OfflineFirstRunDeliversAndCachesTheShippedDefault) {
  SetOnline(false);
  // The boot's offline path: the stored build number is "" on a first run, so the default is forced.
  bool force = OfflineData::GetString(SaveString::BUILD_NUMBER, "") != gameInfo.buildNumber;
  EXPECT_TRUE(force);
  Run(Config().LoadOfflineConfig(Collect(), force));
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(delivered[0].cfgId, "localConfig");
  EXPECT_EQ(delivered[0].levelsData, ShippedLevels());
  EXPECT_EQ(SavedCfgId(), "localConfig");
  EXPECT_TRUE(OfflineData::ContainsKey(SaveString::CONFIG_URL));
  // The "x" fallback tells a stored empty string from a missing key: a missing key would come back
  // as "x". Delivering the default has to store the empty address.
  EXPECT_EQ(OfflineData::GetString(SaveString::CONFIG_URL, "x"), "");
  EXPECT_TRUE(Requests("").empty());
}

TEST_F(RemoteConfigTest, OfflineLookupFallsBackAndAsksAgainLater) {
  SetOnline(false);
  Run(Config().StartLoadingConfig(gameInfo, Collect()));
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(delivered[0].cfgId, "localConfig");
  // The fallback must not count as an online answer, since this flag staying false is what lets
  // the later check ask the server. The request flag must be released on failure too, or that
  // check would be turned away as a second lookup.
  EXPECT_FALSE(Config().isOnlineConfigLoaded);
  EXPECT_FALSE(Config().isRequestingConfig);
  EXPECT_TRUE(Logged("[Corvane]Error: "));

  SetOnline(true);
  Run(Config().StartCheckingNewConfig(gameInfo, Collect()));
  ASSERT_EQ(delivered.size(), 2u);
  EXPECT_EQ(delivered[1].cfgId, "online-1");
}

TEST_F(RemoteConfigTest, OnlineRunDownloadsCachesAndStopsAsking) {
  Run(Config().StartLoadingConfig(gameInfo, Collect()));
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(delivered[0].cfgId, "online-1");
  // The order is the server's own, GetOut_02 before GetOut_01; sorting the list anywhere on the
  // way would break it.
  EXPECT_EQ(delivered[0].levelsData, (std::vector<std::string>{"GetOut_02", "GetOut_01"}));
  EXPECT_EQ(delivered[0].rateLevel, 4);
  EXPECT_EQ(delivered[0].playApartLevel, 10);  // absent: the default
  EXPECT_EQ(delivered[0].adsFrequencyDef.Interstitial, 90);
  EXPECT_TRUE(Config().isOnlineConfigLoaded);
  EXPECT_EQ(SavedCfgId(), "online-1");
  EXPECT_EQ(OfflineData::GetString(SaveString::CONFIG_URL), ConfigUrl());

  auto lookups = Requests("/config/lookup");
  ASSERT_EQ(lookups.size(), 1u);
  EXPECT_EQ(lookups[0].method, "POST");
  // The body is compared as text, so field names, their order and types are all fixed here. Empty
  // fields are sent rather than dropped, and the build number goes out as the number 7 although it
  // is stored locally as the string "7".
  EXPECT_EQ(lookups[0].body, R"({"bundleId":"co.corvane.minicars.test","cvUid":"","platform":"","buildNumber":7})");
  auto headers = nlohmann::json::parse(lookups[0].headers);
  EXPECT_EQ(headers["Content-Type"], "application/json");
  EXPECT_EQ(lookups[0].status, 200);  // the token was accepted
  ASSERT_EQ(Requests("/configs/default.json").size(), 1u);

  // Once a lookup has been answered, a further check ends without a request and without a
  // delivery, so both counts stay at 1.
  Run(Config().StartCheckingNewConfig(gameInfo, Collect()));
  EXPECT_EQ(delivered.size(), 1u);
  EXPECT_EQ(Requests("/config/lookup").size(), 1u);
  ExpectNeverLogged(ServicesTest::TOKEN);
}

TEST_F(RemoteConfigTest, TheCachedUrlNamedAgainIsNotDownloadedEvenOnANewBuild) {
  // The stored build is 6 and the running one 7, which would force the default if the lookup
  // failed. Here it succeeds and names the address already stored, so the cached file is delivered
  // as the current online configuration.
  Cache("cached-1", ConfigUrl(), "6");
  Run(Config().StartLoadingConfig(gameInfo, Collect()));
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(delivered[0].cfgId, "cached-1");
  EXPECT_TRUE(Config().isOnlineConfigLoaded);
  EXPECT_TRUE(Requests("/configs/default.json").empty());
}

TEST_F(RemoteConfigTest, AMessageWithoutHttpDeliversTheDefaultAndCountsAsAnswered) {
  // The matching build 7 would make this cache the fallback of a failed lookup. The default must
  // win all the same, because a 200 whose message holds no address is an answer, not a failure.
  Cache("cached-1", ConfigUrl(), "7");
  Script("/config/lookup", 200, R"({"message":"no configuration for you"})");
  Run(Config().StartLoadingConfig(gameInfo, Collect()));
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(delivered[0].cfgId, "localConfig");
  EXPECT_TRUE(Config().isOnlineConfigLoaded);
  // The old address must go along with the old cache. Were it kept, a server naming it again would
  // match it, and the default now in place would pass for the downloaded configuration.
  EXPECT_EQ(OfflineData::GetString(SaveString::CONFIG_URL, "x"), "");
  Run(Config().StartCheckingNewConfig(gameInfo, Collect()));
  EXPECT_EQ(Requests("/config/lookup").size(), 1u);
}

TEST_F(RemoteConfigTest, ALookupAnswerThatIsNotJsonNamesNoConfiguration) {
  // Status 200 decides that the server has answered; a body that can't be parsed then reads like a
  // message without an address. The outcome is the default and no further asking, not the cached
  // fallback of an error status.
  Script("/config/lookup", 200, "Service temporarily overloaded");
  Run(Config().StartLoadingConfig(gameInfo, Collect()));
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(delivered[0].cfgId, "localConfig");
  EXPECT_TRUE(Config().isOnlineConfigLoaded);
  EXPECT_TRUE(Logged("[RemoteConfig]configuration lookup answer: not valid JSON"));
}

TEST_F(RemoteConfigTest, StatusesOtherThan200FallBackByTheBuildRuleAndAskAgain) {
  struct Case {
    int status;
    std::string cachedBuild;
    std::string expected;
  };
  // The build rule: after a failed lookup the cache is used only if it was stored by the running
  // build, 7. Build "7" therefore gives "cached-1" and build "6" gives "localConfig", whichever of
  // the two statuses came back.
  for (const Case& c : {Case{204, "7", "cached-1"}, Case{204, "6", "localConfig"}, Case{500, "7", "cached-1"},
                        Case{500, "6", "localConfig"}}) {
    SCOPED_TRACE(std::to_string(c.status) + " build " + c.cachedBuild);
    // Each case needs a new engine, as the second lookup of the case before has changed the
    // loader's state. The deliveries and the server's request list are cleared separately, since
    // the counts below are per case.
    StartEngine();
    delivered.clear();
    server->Requests().Clear();
    Cache("cached-1", ConfigUrl(), c.cachedBuild);
    // The scripted status is meant for the first lookup only; the second one below needs the
    // server's normal answer.
    Script("/config/lookup", c.status, "", true, 1);
    Run(Config().StartLoadingConfig(gameInfo, Collect()));
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].cfgId, c.expected);
    EXPECT_FALSE(Config().isOnlineConfigLoaded);
    // Both statuses fall back, but only the 500 is reported as an error; a 204 passes without one.
    EXPECT_EQ(Logged("[Corvane]Error: "), c.status == 500);
    // The next focus regain asks again (and now the server names the cached URL).
    Run(Config().StartCheckingNewConfig(gameInfo, Collect()));
    EXPECT_EQ(Requests("/config/lookup").size(), 2u);
  }
}

TEST_F(RemoteConfigTest, ADownloadThatFailsIsRetriedThroughTheProxyWithTheLinkEscaped) {
  // Only the direct address fails. The proxy answers normally and supplies the same "online-1", so
  // the result counts as loaded online.
  Script("/configs/default.json", 503);
  Run(Config().StartLoadingConfig(gameInfo, Collect()));
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(delivered[0].cfgId, "online-1");
  EXPECT_TRUE(Config().isOnlineConfigLoaded);
  auto proxied = Requests("/game/proxy");
  ASSERT_EQ(proxied.size(), 1u);
  EXPECT_EQ(proxied[0].query, "link=" + Utils::PercentEncode(ConfigUrl()));
  // Checks the escaping without relying on PercentEncode, which the line above uses on both sides
  // in effect: a raw "://" would mean that the link went out unescaped.
  EXPECT_EQ(proxied[0].query.find("://"), std::string::npos);
  EXPECT_TRUE(Logged(" - url: " + ConfigUrl()));
}

TEST_F(RemoteConfigTest, TheProxySettingMayEndInItsLinkParameter) {
  auto& settings = BuildSettings::Current();
  const std::string link = "https://cdn.example/c.json?v=2";
  const std::string encoded = Utils::PercentEncode(link);
  // Covers the ways to attach the link: a setting ending in "link=" gets the value appended, one
  // with another query gets "&link=", and one without a query gets "?link=". An empty setting
  // yields an empty address, meaning no proxy. The link carries its own "?v=2", which must be
  // encoded to stay part of the value.
  for (auto [proxy, expected] : std::vector<std::pair<std::string, std::string>>{
           {"https://p.example/game/proxy", "https://p.example/game/proxy?link=" + encoded},
           {"https://p.example/game/proxy?link=", "https://p.example/game/proxy?link=" + encoded},
           {"https://p.example/game/proxy?k=1", "https://p.example/game/proxy?k=1&link=" + encoded},
           {"https://p.example/game/proxy?k=1&link=", "https://p.example/game/proxy?k=1&link=" + encoded},
           {"", ""}}) {
    settings.proxyURL = proxy;
    EXPECT_EQ(RemoteConfig::ProxyRequestUrl(link), expected) << proxy;
  }
}

TEST_F(RemoteConfigTest, ConfigurationAndProxyUnreachableDeliverTheFallback) {
  for (const std::string build : {"7", "6"}) {
    SCOPED_TRACE(build);
    StartEngine();
    delivered.clear();
    // The stored address differs from the one the server names, so a download is really attempted.
    // With ConfigUrl() here the cache would be accepted at once and neither failure below would be
    // reached.
    Cache("cached-1", "http://elsewhere/old.json", build);
    Script("/configs/default.json", 200, "", false, 0, true);  // the connection drops mid-answer
    Script("/game/proxy", 502);
    Run(Config().StartLoadingConfig(gameInfo, Collect()));
    ASSERT_EQ(delivered.size(), 1u);
    // Failed downloads follow the same build rule as failed lookups: build 7 keeps the cache,
    // build 6 gets the default.
    EXPECT_EQ(delivered[0].cfgId, build == "7" ? "cached-1" : "localConfig");
    EXPECT_FALSE(Config().isOnlineConfigLoaded);
    EXPECT_TRUE(Logged("[ProxyRetry-RemoteConfig]"));
  }
}

TEST_F(RemoteConfigTest, AConfigurationThatIsNotJsonIsLoggedAndReplaced) {
  Cache("cached-1", "http://elsewhere/old.json", "7");
  // The download itself succeeds and only its content is unusable, so this tests the parsing step
  // and not the transport.
  WriteFixture("default.json", "<html><body>Moved</body></html>");
  Run(Config().StartLoadingConfig(gameInfo, Collect()));
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(delivered[0].cfgId, "cached-1");
  EXPECT_FALSE(Config().isOnlineConfigLoaded);
  EXPECT_TRUE(Logged("[RemoteConfig]" + ConfigUrl() + ": not valid JSON"));
  // Address and cached file must stay a pair. Storing the new address beside the old file would
  // make the next run take "cached-1" for the configuration at that address and skip the download.
  EXPECT_EQ(OfflineData::GetString(SaveString::CONFIG_URL), "http://elsewhere/old.json");
  EXPECT_EQ(SavedCfgId(), "cached-1");
}

TEST_F(RemoteConfigTest, AMistypedFieldTakesItsDefaultAndTheRestApplies) {
  WriteFixture("default.json",
               R"({"cfgId":7,"debugCode":null,"rateLevel":"15","playApartLevel":3,"levelsData":["GetOut_02"],)"
               R"("adsFrequencyDef":{"Interstitial":"soon","RetryTime":4}})");
  Run(Config().StartLoadingConfig(gameInfo, Collect()));
  ASSERT_EQ(delivered.size(), 1u);
  const GameConfig& c = delivered[0];
  // This is the field's own default, not a sign that the shipped file was delivered:
  // playApartLevel 3 below shows that the downloaded configuration is in use.
  EXPECT_EQ(c.cfgId, "localConfig");
  EXPECT_EQ(c.debugCode, "");
  // The text "15" is converted to the number 15, yet the mismatch is still logged. "soon" can't be
  // converted, so Interstitial falls back to 90 while its neighbour RetryTime keeps the 4 it was
  // sent.
  EXPECT_EQ(c.rateLevel, 15);
  EXPECT_EQ(c.playApartLevel, 3);
  EXPECT_EQ(c.levelsData, (std::vector<std::string>{"GetOut_02"}));
  EXPECT_EQ(c.adsFrequencyDef.Interstitial, 90);
  EXPECT_EQ(c.adsFrequencyDef.RetryTime, 4);
  EXPECT_TRUE(Config().isOnlineConfigLoaded);
  for (const char* field : {"cfgId: expected a string, found 7", "debugCode: not a text", "rateLevel: expected an integer",
                            "adsFrequencyDef.Interstitial: expected an integer"})
    EXPECT_TRUE(Logged(field)) << field;
  EXPECT_EQ(Utils::LoadFile<GameConfig>(RemoteConfig::CONFIG_FILE).playApartLevel, 3);
}

TEST_F(RemoteConfigTest, AConfigurationWithoutLevelsKeepsTheCachedOrderAndIsNotCached) {
  GameConfig cached;
  cached.cfgId = "cached-1";
  // Written out here instead of through Cache(), which leaves the level list empty. The order
  // differs from both the server's and a sorted one, so its origin is recognisable.
  cached.levelsData = {"GetOut_03", "GetOut_01"};
  ASSERT_TRUE(Utils::SaveFile(cached, RemoteConfig::CONFIG_FILE));
  OfflineData::SetString(SaveString::CONFIG_URL, "http://elsewhere/old.json");
  OfflineData::SetString(SaveString::BUILD_NUMBER, "7");
  // A missing list and an empty one must be treated alike.
  for (const std::string text : {R"({"cfgId":"bare","rateLevel":6})", R"({"cfgId":"bare","rateLevel":6,"levelsData":[]})"}) {
    SCOPED_TRACE(text);
    StartEngine();
    delivered.clear();
    WriteFixture("default.json", text);
    Run(Config().StartLoadingConfig(gameInfo, Collect()));
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].rateLevel, 6);
    // The delivered configuration is a mix: rateLevel 6 comes from the download, the levels from
    // the cache. The mix isn't saved, and the old address stays, so a later run sees a different
    // address and downloads again.
    EXPECT_EQ(delivered[0].levelsData, cached.levelsData);
    EXPECT_EQ(SavedCfgId(), "cached-1");
    EXPECT_EQ(OfflineData::GetString(SaveString::CONFIG_URL), "http://elsewhere/old.json");
    EXPECT_TRUE(Logged("the configuration lists no levels"));
  }
}

TEST_F(RemoteConfigTest, ASecondLookupWhileOneRunsDeliversNothing) {
  bool first = false, second = false;
  host->StartRoutine(Track(Config().StartLoadingConfig(gameInfo, Collect()), &first));
  host->StartRoutine(Track(Config().StartLoadingConfig(gameInfo, Collect()), &second));
  // Checked before any frame is pumped, so the first routine must raise the flag while it is being
  // started. That is what the second one runs into: it ends normally, without calling its
  // callback.
  EXPECT_TRUE(Config().isRequestingConfig);
  ASSERT_TRUE(FramesUntil([&] { return first && second; }));
  EXPECT_EQ(delivered.size(), 1u);
  EXPECT_EQ(Requests("/config/lookup").size(), 1u);
  EXPECT_FALSE(Config().isRequestingConfig);
}

TEST_F(RemoteConfigTest, ADamagedCacheIsDeletedAndTheDefaultDelivered) {
  OfflineData::SetString(SaveString::BUILD_NUMBER, "7");
  // The JSON lacks its closing brace, as if the write had been cut off. Build "7" matches and
  // force is false, so the damage alone is what leads to the default.
  ASSERT_TRUE(Platform::WriteFileAtomically(data.Path() + "/save.bin", "{\"cfgId\": 12"));
  SetOnline(false);
  Run(Config().LoadOfflineConfig(Collect(), false));
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(delivered[0].cfgId, "localConfig");
  // The default has also taken the place of the damaged file, so the next load finds a readable
  // cache.
  EXPECT_EQ(SavedCfgId(), "localConfig");
  EXPECT_TRUE(Logged("save.bin: not valid JSON"));
}

TEST_F(RemoteConfigTest, TheDebugCodeNeverReachesTheLog) {
  const std::string code = "DBG-314159";
  // A configuration whose debug code has the wrong type, and one that is cut off inside it.
  for (const std::string text : {R"({"cfgId":"x","debugCode":314159})", R"({"cfgId":"x","debugCode":"DBG-314159)"}) {
    SCOPED_TRACE(text);
    StartEngine();
    WriteFixture("default.json", text);
    Run(Config().StartLoadingConfig(gameInfo, Collect()));
    // Proves that each text did produce a log entry; without it the check after the loop could
    // pass on an empty log.
    EXPECT_TRUE(Logged("[RemoteConfig]"));
  }
  // Searches for the digits alone, which covers both the number of the first text and the "DBG-"
  // string of the second.
  ExpectNeverLogged("314159");
  GameConfig c;
  c.debugCode = code;
  EXPECT_EQ(c.ForLog().find(code), std::string::npos);
  EXPECT_NE(c.ForLog().find(R"("debugCode":"***")"), std::string::npos);
}

TEST_F(RemoteConfigTest, TheDebugCodeIsCachedOnlyAsASaltedHash) {
  WriteFixture("default.json", R"({"cfgId":"x","debugCode":"DBG-314159","levelsData":["GetOut_01"]})");
  Run(Config().StartLoadingConfig(gameInfo, Collect()));
  ASSERT_EQ(delivered.size(), 1u);
  // The code is already hashed in the delivered object, not just in the file, so users of the
  // configuration must compare with MatchesSaltedHash and not with ==.
  EXPECT_TRUE(Platform::MatchesSaltedHash(delivered[0].debugCode, "DBG-314159"));
  auto cached = Platform::ReadFile(data.Path() + "/save.bin");
  ASSERT_TRUE(cached);
  EXPECT_EQ(cached->find("314159"), std::string::npos) << *cached;
  EXPECT_TRUE(Platform::MatchesSaltedHash(Utils::LoadFile<GameConfig>(RemoteConfig::CONFIG_FILE).debugCode, "DBG-314159"));

  // A cache an older build wrote in clear still reads, and is written again sealed.
  GameConfig old;
  old.cfgId = "old";
  old.debugCode = "OLD-777";
  old.levelsData = {"GetOut_01"};
  // Any save still pending from the first part has to reach the disk first; otherwise it could
  // overwrite the hand-written file below.
  ASSERT_TRUE(Platform::SaveWriter::Flush());
  ASSERT_TRUE(Platform::WriteFileAtomically(data.Path() + "/save.bin", Records::ToJson(old)));
  OfflineData::SetString(SaveString::BUILD_NUMBER, "7");
  delivered.clear();
  Run(Config().LoadOfflineConfig(Collect(), false));
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(delivered[0].cfgId, "old");
  EXPECT_TRUE(Platform::MatchesSaltedHash(delivered[0].debugCode, "OLD-777"));
  // Loading alone reseals the file: nothing was downloaded here, yet the clear text is gone from
  // disk.
  EXPECT_EQ(Platform::ReadFile(data.Path() + "/save.bin")->find("OLD-777"), std::string::npos);
}

// The server names an HTTPS address, as the publisher's does.
struct RemoteConfigHttpsTest : RemoteConfigTest {
  void Configure(DevServer::Settings& s) override {
    s.httpsPort = 0;
    s.certDir = files.Path() + "/certs";
    // The address is left as a placeholder for the server to fill in, because the HTTPS port isn't
    // fixed in these settings.
    s.lookupMessage = "{httpsBase}configs/default.json";
  }
};

TEST_F(RemoteConfigHttpsTest, TheConfigurationComesOverHttpsOnlyFromAVerifiedServer) {
  std::string url = server->HttpsBaseUrl() + "configs/default.json";
  // The server's certificate is not trusted: the direct download fails and the proxy serves it.
  Run(Config().StartLoadingConfig(gameInfo, Collect()));
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(delivered[0].cfgId, "online-1");
  EXPECT_TRUE(Logged(" - url: " + url));
  EXPECT_EQ(Requests("/game/proxy").size(), 1u);

  StartEngine();
  delivered.clear();
  // The first pass stored this very address. Left in place, it would match the one named by the
  // server, and the cache would be delivered without any HTTPS download to test.
  OfflineData::SetString(SaveString::CONFIG_URL, "");
  // Makes the client accept the server's own certificate. It belongs to the HTTP client of the
  // current engine, so it has to be set after StartEngine() and before the lookup.
  Platform::HttpClient::Of(*engine).settings.extraCaFile = server->CertificateFile();
  Run(Config().StartLoadingConfig(gameInfo, Collect()));
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(delivered[0].cfgId, "online-1");
  EXPECT_EQ(OfflineData::GetString(SaveString::CONFIG_URL), url);
  EXPECT_EQ(Requests("/game/proxy").size(), 1u);  // no second proxy request
}

TEST(DefaultConfig, TheShippedDefaultIsInStepWithItsSourceAndTheLevelList) {
  std::string dir = TestSupport::ContentDir();
  auto source = Platform::ReadFile(dir + "/Config/default_config.json");
  auto levels = Platform::ReadFile(dir + "/LevelList.txt");
  auto shipped = Platform::ReadFile(dir + "/StreamingAssets/Config/data.bin");
  ASSERT_TRUE(source && levels && shipped);
  // Compares the whole file, so any edit to default_config.json or LevelList.txt requires data.bin
  // to be built again.
  EXPECT_EQ(BuildDefaultConfig(*source, "default_config.json", *levels), *shipped);
  auto config = Records::FromJson<GameConfig>(*shipped, "data.bin");
  EXPECT_FALSE(config.levelsData.empty());
}

TEST(DefaultConfig, ASourceThatListsLevelsOrHasUnknownFieldsIsRefused) {
  // Levels may come only from the level list; a source that names its own is refused instead of
  // one list silently winning.
  EXPECT_THROW(BuildDefaultConfig(R"({"levelsData":["A"]})", "default_config.json", "A B"), std::runtime_error);
  // Caught by hand rather than with EXPECT_THROW because the message matters: it must name both
  // the file and the misspelt field. FAIL() covers the case where nothing is thrown.
  try {
    BuildDefaultConfig(R"({"rateLevl":3})", "default_config.json", "A B");
    FAIL();
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("default_config.json: unknown field \"rateLevl\""), std::string::npos) << e.what();
  }
  // An empty source is valid and leaves every field at its default. Runs of spaces and line breaks
  // count as one separator, so "A\nB  C\n" gives exactly A, B and C, with no empty name at the
  // end.
  EXPECT_EQ(BuildDefaultConfig("{}", "s", "A\nB  C\n"),
            Records::ToJson([] {
              GameConfig c;
              c.levelsData = {"A", "B", "C"};
              return c;
            }()));
}

}  // namespace
