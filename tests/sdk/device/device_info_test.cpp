// The device identity: the facts collected at start and the CV UID exchange with the
// development server.
#include <gtest/gtest.h>

#include "platform/storage/Files.h"
#include "sdk/foundation/OfflineData.h"
#include "tests/sdk/support/ServicesTest.h"

using namespace Corvane;
using namespace Corvane::SDK;

namespace {

// Raises the flag only once the wrapped routine has ended, whether or not its own callback ran.
// The flag is written through a bare pointer, so it has to outlive the routine.
Platform::Routine Track(Platform::Routine r, bool* done) {
  co_await r;
  *done = true;
}

struct DeviceInfoTest : ServicesTest::ServiceFixture {
  DeviceInfo& Device() { return DeviceInfo::Instance(); }
  // Init, then frames until its callback ran.
  void InitDevice() {
    bool ready = false;
    // The callback may run inside Init or in a later frame; FramesUntil checks the condition
    // before its first frame, so both cases pass.
    Device().Init([&] { ready = true; });
    ASSERT_TRUE(FramesUntil([&] { return ready; }, 5));
  }
  // Waits for the routine to end rather than for its callback, and keeps each id it hands over. A
  // missing callback thus shows as an empty list and a repeated one as a longer list.
  std::vector<std::string> RequestId() {
    std::vector<std::string> got;
    bool done = false;
    host->StartRoutine(Track(Device().RequestingCVUID(gameInfo, [&](const std::string& id) { got.push_back(id); }), &done));
    EXPECT_TRUE(FramesUntil([&] { return done; }));
    return got;
  }
};

TEST_F(DeviceInfoTest, InitCollectsTheDeviceOnceAndAnswersTheAdvertisingIdInALaterFrame) {
  // Set before Init, which works out the country during the call: "de_DE.UTF-8" already reads as
  // "DE" before any frame has run.
  Platform::Device::Current().locale = "de_DE.UTF-8";
  int calls = 0;
  Device().Init([&] { ++calls; });
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(Device().Country(), "DE");
  EXPECT_FALSE(Device().Platform().empty());
  EXPECT_FALSE(Device().OsVersion().empty());
  EXPECT_FALSE(Device().DeviceModel().empty());
  Frame();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(Device().AdvertisingID().size(), 36u);
  EXPECT_EQ(Device().LimitedAdTrackingInteger(), 0);
  EXPECT_TRUE(Logged("[DeviceInfo]Start Getting Country"));
  EXPECT_TRUE(Logged("[DeviceInfo]Getting Country: DE"));

  // A second Init in the same engine run drops its callback, so the count stays at 1.
  Device().Init([&] { ++calls; });
  Frames(2);
  EXPECT_EQ(calls, 1);

  // The ids are the device's own: the same after a restart.
  std::string advertising = Device().AdvertisingID(), developer = Device().DeveloperDeviceID();
  StartEngine();
  InitDevice();
  EXPECT_EQ(Device().AdvertisingID(), advertising);
  EXPECT_EQ(Device().DeveloperDeviceID(), developer);
}

TEST_F(DeviceInfoTest, WithoutAdvertisingIdSupportTheCallbackRunsBeforeInitReturns) {
  DesktopDevice::Current().advertisingSupported = false;
  bool called = false;
  Device().Init([&] { called = true; });
  EXPECT_TRUE(called);
  // A placeholder takes the id's place, and tracking counts as limited although limitAdTracking
  // was never set.
  EXPECT_EQ(Device().AdvertisingID(), "UNKNOWN");
  EXPECT_EQ(Device().LimitedAdTrackingInteger(), 1);
}

TEST_F(DeviceInfoTest, TheServerHandsOutTheIdWhichIsStoredAndTagsTheLog) {
  Platform::Device::Current().locale = "fr_FR.UTF-8";
  InitDevice();
  auto got = RequestId();
  ASSERT_EQ(got.size(), 1u);
  ASSERT_FALSE(got[0].empty());
  EXPECT_EQ(Device().CVUID(), got[0]);
  EXPECT_EQ(OfflineData::GetString(SaveString::CVUID), got[0]);

  auto posts = Requests("/player/auth");
  ASSERT_EQ(posts.size(), 1u);
  auto& d = Device();
  // The comparison is on the dumped text, so the order of members matters; ordered_json keeps them
  // as listed, where plain json would sort them. cvUid is empty because no id was stored before
  // this first request.
  nlohmann::ordered_json expected = {{"advertisingId", d.AdvertisingID()}, {"developerDeviceId", d.DeveloperDeviceID()},
                                     {"bundleId", "co.corvane.minicars.test"}, {"platform", d.Platform()},
                                     {"country", "FR"}, {"device", d.DeviceModel()}, {"osVersion", d.OsVersion()},
                                     {"cvUid", ""}, {"facebookId", ""}};
  EXPECT_EQ(posts[0].body, expected.dump());
  EXPECT_EQ(posts[0].status, 200);

  Logger::Error("something", Logger::TAG);
  EXPECT_TRUE(Logged("[Corvane][" + got[0] + "]something"));
  ExpectNeverLogged(ServicesTest::TOKEN);

  // A restart knows the id without asking.
  StartEngine();
  // Neither Init nor a request has run since the restart, so the id can only come from the data
  // folder.
  EXPECT_EQ(Device().CVUID(), got[0]);
}

TEST_F(DeviceInfoTest, TheIdIsTheCvuidMemberOfTheAnswerWhateverElseItHolds) {
  struct Case {
    std::string body;
    std::string expected;  // "old": the id stays as it was
  };
  // The member name matches in lower or upper case. Whole numbers become decimal text, even
  // 18446744073709551615, the largest unsigned 64-bit value, which a signed type could not hold. A
  // fraction, an empty string, a missing member or a body that is not JSON leaves "old".
  for (const Case& c : {Case{R"({"cvuid":"abc123"})", "abc123"}, Case{R"({"CVUID":"abc123"})", "abc123"},
                        Case{R"({ "cvuid" : "abc123" })", "abc123"}, Case{R"({"status":"ok","cvuid":"abc123","n":1})", "abc123"},
                        Case{R"({"status":"ok"})", "old"}, Case{R"({"cvuid":""})", "old"}, Case{R"({"cvuid":42})", "42"},
                        Case{R"({"cvuid":18446744073709551615})", "18446744073709551615"}, Case{R"({"cvuid":4.5})", "old"},
                        Case{"abc123", "old"}, Case{"", "old"}}) {
    SCOPED_TRACE(c.body);
    StartEngine();
    // The data folder outlives the engine, so an id stored by the previous case has to be
    // overwritten first.
    OfflineData::SetString(SaveString::CVUID, "old");
    DeviceInfo::Instance();  // made after the id is stored: it reads it
    InitDevice();
    // The last argument makes the server send the body as given even when it is empty, as in the
    // last case.
    Script("/player/auth", 200, c.body, true);
    auto got = RequestId();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], c.expected);
    EXPECT_EQ(Device().CVUID(), c.expected);
    EXPECT_EQ(OfflineData::GetString(SaveString::CVUID), c.expected);
  }
}

TEST_F(DeviceInfoTest, AFailedRequestKeepsTheIdAndStillCallsBack) {
  for (int status : {500, 204}) {
    SCOPED_TRACE(status);
    StartEngine();
    // The log outlives the engine too; without this the 204 pass would find the message left by
    // the 500 pass.
    log.clear();
    InitDevice();
    Script("/player/auth", status, "", true);
    auto got = RequestId();
    ASSERT_EQ(got.size(), 1u);
    // Nothing was stored earlier in this test, so the id that is kept is the empty one.
    EXPECT_EQ(got[0], "");
    EXPECT_EQ(Logged("500 - Authen Error with message: "), status == 500);
    EXPECT_EQ(LoggedAsError("500 - Authen Error with message: "), status == 500);
    // If the flag stayed up after a failure, later requests would be dropped as duplicates,
    // including the offline one below.
    EXPECT_FALSE(Device().IsRequestingCVUID());
  }
  SetOnline(false);
  auto got = RequestId();
  ASSERT_EQ(got.size(), 1u);
  // No server in reach is news for the log, not an error.
  EXPECT_TRUE(Logged("0 - Authen Error with message: "));
  EXPECT_FALSE(LoggedAsError("0 - Authen Error with message: "));
}

TEST_F(DeviceInfoTest, ASuccessfulLoginIsNewsNotAnError) {
  InitDevice();
  Script("/player/auth", 200, R"({"cvuid":"abc123"})", true);
  ASSERT_EQ(RequestId().size(), 1u);
  EXPECT_TRUE(Logged("200Authen response - Message: "));
  EXPECT_FALSE(LoggedAsError("Authen response"));
}

TEST_F(DeviceInfoTest, LimitedAdTrackingSendsAndKeepsAnEmptyAdvertisingId) {
  DesktopDevice::Current().limitAdTracking = true;
  InitDevice();
  EXPECT_EQ(Device().LimitedAdTrackingInteger(), 1);
  // Init still collects an id; the request is what blanks it, so this check has to come before
  // RequestId.
  EXPECT_FALSE(Device().AdvertisingID().empty());
  RequestId();
  auto posts = Requests("/player/auth");
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(nlohmann::json::parse(posts[0].body)["advertisingId"], "");
  EXPECT_EQ(Device().AdvertisingID(), "");
}

TEST_F(DeviceInfoTest, ASecondRequestWhileOneRunsIsDropped) {
  InitDevice();
  int calls = 0;
  bool first = false, second = false;
  // Both routines start with no frame between them, so the first is still unanswered when the
  // second begins. The dropped one ends as well, which lets the wait below finish, but only one
  // callback runs.
  host->StartRoutine(Track(Device().RequestingCVUID(gameInfo, [&](const std::string&) { ++calls; }), &first));
  host->StartRoutine(Track(Device().RequestingCVUID(gameInfo, [&](const std::string&) { ++calls; }), &second));
  ASSERT_TRUE(FramesUntil([&] { return first && second; }));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(Requests("/player/auth").size(), 1u);
}

TEST_F(DeviceInfoTest, AStoredIdNotYetHandedOverIsKnownAsSuch) {
  OfflineData::SetString(SaveString::CVUID, "stored-id");
  // The id is stored before the restart because DeviceInfo reads it when it is made.
  StartEngine(false);
  EXPECT_EQ(Device().CVUID(), "stored-id");
  EXPECT_FALSE(Device().IsCVUIDHandedOver());  // an offline boot hands nothing over
  // Knowing an id and having handed it over are separate states: CVUID() already returned
  // "stored-id" while the flag was still down.
  Device().NoteCVUIDHandedOver("stored-id");
  EXPECT_TRUE(Device().IsCVUIDHandedOver());
}

}  // namespace
