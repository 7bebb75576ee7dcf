/*
 * Checks the helpers in Utils: building web requests, encoding text, saving and loading records,
 * timed and file-reading routines, dates, midpoints and removing child objects. Pure helpers are
 * called directly, while those that touch files, the log, objects or time need an SdkEngine first.
 * Routines are started on an Owner component and move on only as the test steps frames, so each
 * check depends on how many frames came before it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/device/Device.h"
#include "sdk/foundation/Utils.h"
#include "tests/sdk/foundation/SdkTestSupport.h"

using Corvane::Utils;
using Platform::LogLevel;

namespace {
struct Cached {
  std::string name;
  int count = 0;
  std::vector<int64_t> stamps;
  template <class F>
  static void Describe(F& f) {
    f("name", &Cached::name)("count", &Cached::count)("stamps", &Cached::stamps);
  }
};
// Shares no field with Cached, so a file holding this record is foreign to a Cached reader.
struct Other {
  float volume = 1;
  template <class F>
  static void Describe(F& f) {
    f("volume", &Other::volume);
  }
};
// Owns routines in tests.
struct Owner : Platform::Component {};

std::string ReadAll(const std::string& path) {
  // Binary mode keeps the bytes unchanged, so the length can be compared with what was written.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
}  // namespace

TEST(Utils, GetRequestAddsTokenAndJsonBodyOnlyWhenGiven) {
  struct Case {
    std::optional<std::string> token;
    std::string body;
    bool tokenHeader, contentType;
  };
  // The token is left out by having no value, the body by being empty, and the two headers depend
  // on them separately.
  const Case cases[] = {
      {"secret", "{\"a\":1}", true, true},
      {std::nullopt, "{\"a\":1}", false, true},
      {"secret", "", true, false},
      {std::nullopt, "", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body + (c.token ? " with token" : " without token"));
    auto r = Utils::GetRequest("https://api.example.test/player/auth", "POST", c.token, c.body);
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.url, "https://api.example.test/player/auth");
    EXPECT_EQ(r.timeoutSeconds, 5);
    EXPECT_TRUE(r.bufferResponse);
    EXPECT_EQ(r.body, c.body);
    EXPECT_EQ(r.HasHeader("Corvane-Token"), c.tokenHeader);
    if (c.tokenHeader) {
      EXPECT_EQ(*r.FindHeader("Corvane-Token"), "secret");
    }
    EXPECT_EQ(r.HasHeader("Content-Type"), c.contentType);
    if (c.contentType) {
      EXPECT_EQ(*r.FindHeader("Content-Type"), "application/json");
    }
    // The flags add up to the exact number of headers, 0 to 2, so an unexpected extra header fails
    // too.
    EXPECT_EQ(r.headers.size(), static_cast<size_t>(c.tokenHeader) + static_cast<size_t>(c.contentType));
  }
  // The last argument replaces the default timeout of 5 seconds checked above.
  EXPECT_EQ(Utils::GetRequest("u", "GET", std::nullopt, {}, 12).timeoutSeconds, 12);
}

TEST(Utils, RequestBodyIsTheRecordAsCompactJson) {
  Cached c{"n", 2, {1, 2}};
  EXPECT_EQ(Utils::GetBodyRawFromSerializeClass(c), "{\"name\":\"n\",\"count\":2,\"stamps\":[1,2]}");
}

TEST(Utils, DecodeBase64GivesTextAndRefusesOtherInput) {
  EXPECT_EQ(Utils::DecodeBase64("aHR0cHM6Ly9hcGkuZXhhbXBsZS50ZXN0Lw=="), "https://api.example.test/");
  // The space and the exclamation mark are outside the Base64 alphabet, so the input is refused as
  // a whole.
  EXPECT_THROW(Utils::DecodeBase64("not base64!"), std::invalid_argument);
}

TEST(Utils, PercentEncodeLeavesOnlyUnreservedCharactersPlain) {
  EXPECT_EQ(Utils::PercentEncode("https://a.b/c?x=1&y=2#f"), "https%3A%2F%2Fa.b%2Fc%3Fx%3D1%26y%3D2%23f");
  EXPECT_EQ(Utils::PercentEncode("A-z_0.9~"), "A-z_0.9~");
  // Encoding works on bytes: the two UTF-8 bytes of one accented letter give two escapes, and a
  // space becomes %20, not a plus sign.
  EXPECT_EQ(Utils::PercentEncode("\xc3\xa9 "), "%C3%A9%20");
}

TEST(Utils, SaveFileAndLoadFileRoundTripAndReplaceTheFile) {
  TestSupport::TempDir dir;
  {
    SdkTest::SdkEngine e(dir.Path());
    EXPECT_FALSE(Utils::IsSaveFileExist("save.bin"));
    ASSERT_TRUE(Utils::SaveFile(Cached{"first", 1, {}}, "save.bin"));
    // Writes go through a background writer, so the later save must still win, and it must be on
    // disk once this engine has ended.
    ASSERT_TRUE(Utils::SaveFile(Cached{"second", 2, {1700000000000}}, "save.bin"));
    EXPECT_TRUE(e.log.empty());
  }
  SdkTest::SdkEngine e(dir.Path());
  EXPECT_TRUE(Utils::IsSaveFileExist("save.bin"));
  // No temporary file may stay beside the finished one.
  EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/save.bin.tmp"));
  auto c = Utils::LoadFile<Cached>("save.bin");
  EXPECT_EQ(c.name, "second");
  EXPECT_EQ(c.count, 2);
  EXPECT_EQ(c.stamps, std::vector<int64_t>{1700000000000});
  EXPECT_TRUE(Utils::DeleteSaveFile("save.bin"));
  EXPECT_FALSE(Utils::IsSaveFileExist("save.bin"));
  // A second delete finds no file and returns false, whereas loading a file that is absent throws.
  EXPECT_FALSE(Utils::DeleteSaveFile("save.bin"));
  EXPECT_THROW(Utils::LoadFile<Cached>("save.bin"), Corvane::Records::RecordError);
}

TEST(Utils, DamagedOversizedOrForeignFilesAreErrorsAndTheFileIsKept) {
  SdkTest::SdkEngine e;
  const std::string path = e->DataFolder() + "/tracking.bin";
  struct Case {
    std::string bytes;
    const char* message;
  };
  // The binary case passes its length, 4, because its first byte is zero and a plain C string
  // would end there. The last case is one byte over the size limit.
  const Case cases[] = {
      {"{\"name\":\"cut", "not valid JSON"},
      {std::string("\x00\x01\x02\xff", 4), "not valid JSON"},
      {"{\"name\":\"n\",\"count\":\"2\"}", "count: expected an integer"},
      {"{\"volume\":0.5}", "unknown field \"volume\""},
      {std::string(Corvane::Records::MAX_BYTES + 1, ' '), "more than the limit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // The stream is a temporary, so the file is closed at the end of this statement and complete
    // before the load. Opening it also cuts off the bytes of the case before.
    std::ofstream(path, std::ios::binary) << c.bytes;
    try {
      Utils::LoadFile<Cached>("tracking.bin");
      ADD_FAILURE() << "no error";
    } catch (const Corvane::Records::RecordError& err) {
      std::string what = err.what();
      EXPECT_NE(what.find("tracking.bin"), std::string::npos) << what;
      EXPECT_NE(what.find(c.message), std::string::npos) << what;
    }
    // A failed load must leave the file as it was, neither deleted nor rewritten.
    EXPECT_EQ(ReadAll(path).size(), c.bytes.size());
  }
  ASSERT_TRUE(Utils::SaveFile(Other{0.5f}, "other.bin"));
  EXPECT_EQ(Utils::LoadFile<Other>("other.bin").volume, 0.5f);
}

TEST(Utils, SaveFileFailuresAreReportedWithAnError) {
  // The false argument gives an engine without a data folder, so the save fails at once and
  // returns false.
  SdkTest::SdkEngine noFolder("", false);
  EXPECT_FALSE(Utils::SaveFile(Cached{}, "save.bin"));
  ASSERT_EQ(noFolder.log.size(), 1u);
  EXPECT_EQ(noFolder.log[0].level, LogLevel::ERROR);
  EXPECT_EQ(noFolder.log[0].text.rfind("[Exception Catched]", 0), 0u);

  // Handed to the background writer, a write that fails is logged when the saves are flushed.
  SdkTest::SdkEngine e;
  std::filesystem::create_directories(e->DataFolder() + "/save.bin/inside");  // a folder in the way
  // True means only that the write was handed over. The folder in the way is not empty, so no file
  // can take its place, and the failure shows up in the log after FlushSaves.
  EXPECT_TRUE(Utils::SaveFile(Cached{}, "save.bin"));
  e->FlushSaves();
  ASSERT_FALSE(e.log.empty());
  EXPECT_NE(e.log.back().text.find("save.bin"), std::string::npos) << e.log.back().text;
  EXPECT_TRUE(std::filesystem::is_directory(e->DataFolder() + "/save.bin"));
}

TEST(Utils, DelayRunCountsRealSecondsWhileTheGameIsPaused) {
  SdkTest::SdkEngine e;
  auto* owner = e->CreateGameObject("owner")->AddComponent<Owner>();
  // Stops game time, which still reads 0 at the end, so a delay measured in game time would not
  // finish.
  e->GetTime().timeScale = 0;
  int calls = 0;
  owner->StartRoutine(Utils::DelayRun(1.0f, [&] { ++calls; }));
  owner->StartRoutine(Utils::DelayRun(0.5f, {}));  // no callback: just ends
  // The two steps bracket the delay of one second: at sixty frames a second, 50 frames are 0.83 s
  // and 65 frames are 1.08 s.
  e->StepFrames(50);
  EXPECT_EQ(calls, 0);
  e->StepFrames(15);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(e->GetTime().time, 0);
  // Many more frames show that the callback ran just once, and that the routine without a callback
  // ended as well.
  e->StepFrames(120);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(e->RoutineCount(), 0);
}

TEST(Utils, ShippedDataReachesTheCallbackInALaterFrame) {
  SdkTest::SdkEngine e;
  auto* owner = e->CreateGameObject("owner")->AddComponent<Owner>();
  // The start value differs from an empty string, so an absent file, which is delivered as empty,
  // can be told from a callback that did not run.
  std::string text = "unset", missing = "unset";
  owner->StartRoutine(Utils::GetStreamingAssetText("Config/notes.txt", [&](const std::string& t) { text = t; }));
  owner->StartRoutine(Utils::GetStreamingAssetData("Config/none.bin", [&](const std::string& b) { missing = b; }));
  // The exception must end up in the log and not disturb the other two routines.
  owner->StartRoutine(Utils::GetStreamingAssetText("Config/notes.txt", [](const std::string&) { throw std::runtime_error("bad callback"); }));
  // Starting a routine delivers nothing yet, so a caller can finish its own setup before the
  // callback comes.
  EXPECT_EQ(text, "unset");
  e->StepFrames(2);
  EXPECT_EQ(text, "hello shipped data\n");
  EXPECT_EQ(missing, "");
  EXPECT_TRUE(e.Logged(LogLevel::ERROR, "[Corvane]bad callback"));
}

TEST(Utils, TypedShippedDataDropsTheCallbackOnAnyFailure) {
  SdkTest::SdkEngine e;
  auto* owner = e->CreateGameObject("owner")->AddComponent<Owner>();
  // The typed reader is given a full path here, while the untyped calls above take one relative to
  // the shipped data.
  std::string base = Utils::StreamingAssetsPath() + "/Config/";
  Cached got;
  int calls = 0;
  auto keep = [&](const Cached& c) {
    got = c;
    ++calls;
  };
  owner->StartRoutine(Utils::GetStreamingAssetData<Cached>(base + "data.bin", keep));
  owner->StartRoutine(Utils::GetStreamingAssetData<Cached>(base + "damaged.bin", keep));
  owner->StartRoutine(Utils::GetStreamingAssetData<Cached>(base + "missing.bin", keep));
  e->StepFrames(2);
  // Three reads give one callback. Unlike the untyped read, an absent file does not deliver an
  // empty value; the damaged and the absent file each log one error instead.
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(got.name, "default");
  EXPECT_EQ(got.count, 3);
  int errors = 0;
  // The comparison yields 0 or 1, so the sum counts the error entries that start with the tag.
  for (auto& entry : e.log) errors += entry.level == LogLevel::ERROR && entry.text.rfind("[Corvane]", 0) == 0;
  EXPECT_EQ(errors, 2);
}

TEST(Utils, TimeStringsAndDates) {
  struct Case {
    double seconds;
    const char* text;
  };
  // 3725 is 1 hour, 2 minutes and 5 seconds. Hours appear only from 3600 on, the leading unit is
  // not padded, and fractions are cut off, not rounded: 59.9 gives 0:59.
  for (Case c : {Case{3725, "1:02:05"}, Case{125, "2:05"}, Case{0, "0:00"}, Case{59.9, "0:59"}, Case{3600, "1:00:00"},
                 Case{36000 + 61, "10:01:01"}}) {
    EXPECT_EQ(Utils::GetTimeString(c.seconds), c.text) << c.seconds;
  }
  auto t = Utils::ConvertTimestampToDateTime(1700000000);  // 2023-11-14 22:13:20 UTC
  EXPECT_EQ(Utils::ConvertDateTimeToString(t), "11/14/2023 22:13:20");
  EXPECT_EQ(Utils::ConvertDateTimeToShortDateString(t), "11/14/2023");
  EXPECT_EQ(Utils::TryParseDateTimeExact("11/14/2023 22:13:20"), t);
  // 2024 is a leap year, so this day exists, while the same day in 2023 is refused below. A date
  // without a time means midnight.
  auto day = Utils::TryParseShortDateString("02/29/2024");
  ASSERT_TRUE(day);
  EXPECT_EQ(Utils::ConvertDateTimeToString(*day), "02/29/2024 00:00:00");
  // In order: a day and a month that do not exist, a month with one digit, hour 24, a letter
  // between date and time, empty text, and a date with no time.
  for (const char* bad : {"02/30/2024 00:00:00", "13/01/2024 00:00:00", "1/14/2023 22:13:20", "11/14/2023 24:00:00",
                          "11/14/2023T22:13:20", "", "11/14/2023"}) {
    EXPECT_FALSE(Utils::TryParseDateTimeExact(bad)) << bad;
  }
  EXPECT_FALSE(Utils::TryParseShortDateString("02/29/2023"));
}

TEST(Utils, TimeStampComesFromTheDeviceClock) {
  SdkTest::SdkEngine e;
  Platform::Device::Current().fixedUnixTime = 1700000000;
  EXPECT_EQ(Utils::GetTimeStamp(), 1700000000);
  // With the fixed value gone the real clock is read, which is past that moment in November 2023.
  Platform::Device::Current().fixedUnixTime.reset();
  EXPECT_GT(Utils::GetTimeStamp(), 1700000000);
}

TEST(Utils, MiddlePointWithLengthHalvesTowardsTheStart) {
  Platform::Vector3 a{0, 0, 0}, b{8, 0, 0};
  EXPECT_EQ(Utils::getMiddlePoint(a, b).x, 4);
  // The midpoint is halved towards a until it lies within the given length of a: 4, 2, 1 for
  // length 1, and 4 at once for length 5. A distance equal to the length is near enough.
  EXPECT_EQ(Utils::getMiddlePointWithLengh(a, b, 1).x, 1);
  EXPECT_EQ(Utils::getMiddlePointWithLengh(a, b, 5).x, 4);
  EXPECT_EQ(Utils::getMiddlePointWithLengh(a, b, -1).x, 0);  // ends even when no midpoint is near enough
}

TEST(Utils, DestroyChildrenRemovesEveryChildAndKeepsTheParent) {
  for (bool now : {false, true}) {
    SCOPED_TRACE(now ? "immediate" : "end of frame");
    SdkTest::SdkEngine e;
    auto* parent = e->CreateGameObject("parent");
    for (int i = 0; i < 3; ++i) e->CreateGameObject("child", parent)->AddComponent<Owner>();
    // A handle turns false once its object is destroyed, so both variants must mark the children
    // before the call returns, even the one that finishes at the end of the frame.
    Platform::Handle<Platform::GameObject> last = parent->GetChildren().back().get();
    if (now) Utils::DestroyChildrenImmediate(parent);
    else Utils::DestroyChildren(parent);
    EXPECT_FALSE(last);
    e->StepFrames(1);
    EXPECT_TRUE(parent->GetChildren().empty());
    EXPECT_FALSE(parent->IsDestroyed());
    // A null parent is accepted and does nothing.
    Utils::DestroyChildren(nullptr);
  }
}
