/*
 * Checks the text and level that Logger hands to the engine's log, and that logging never throws
 * back at its caller. Each test builds an SdkEngine, calls the static Logger and then reads the
 * captured entries in e.log. The user-id source is installed through a static call too, so a test
 * that sets one takes it away again before it ends.
 */
#include <gtest/gtest.h>

#include "sdk/foundation/Logger.h"
#include "tests/sdk/foundation/SdkTestSupport.h"

using Corvane::Logger;
using Platform::LogLevel;

namespace {
// Installs a user-id source for one test and removes it afterwards.
struct UserId {
  explicit UserId(std::string id) { Logger::SetUserIdSource([id] { return id; }); }
  ~UserId() { Logger::SetUserIdSource({}); }
};
}  // namespace

TEST(Logger, ErrorAndImportantCarryTheUserIdOnceKnown) {
  struct Case {
    const char* id;  // null: no identity installed
    const char* tag;
    const char* expected;
  };
  const Case cases[] = {
      {"u-42", Logger::TAG, "[Corvane][u-42]Config failed"},
      {nullptr, Logger::TAG, "[Corvane]Config failed"},
      {"", Logger::TAG, "[Corvane]Config failed"},
      {"u-42", "[Boot]", "[Boot][u-42]Config failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    SdkTest::SdkEngine e;
    // Only a null id leaves the source uninstalled. An empty id installs a source that returns
    // nothing useful, and both must give the plain tag with no empty brackets after it. Declared
    // after e, so the source is removed while the engine still exists.
    std::unique_ptr<UserId> id = c.id ? std::make_unique<UserId>(c.id) : nullptr;
    Logger::Error("Config failed", c.tag);
    Logger::Important("Config failed", c.tag);
    ASSERT_EQ(e.log.size(), 2u);
    EXPECT_EQ(e.log[0].level, LogLevel::ERROR);
    EXPECT_EQ(e.log[0].text, c.expected);
    EXPECT_EQ(e.log[1].level, LogLevel::INFO);
    EXPECT_EQ(e.log[1].text, c.expected);
  }
}

TEST(Logger, LoggingNeverFailsItsCaller) {
  SdkTest::SdkEngine e;
  // A throwing source costs only the id: the message is still written, with its tag alone.
  Logger::SetUserIdSource([]() -> std::string { throw std::runtime_error("no identity"); });
  Logger::Error("still here");
  Logger::SetUserIdSource({});
  ASSERT_EQ(e.log.size(), 1u);
  EXPECT_EQ(e.log[0].text, "[Corvane]still here");
  e->GetLog().SetSink([](LogLevel, const std::string&) { throw std::runtime_error("sink down"); });
  EXPECT_NO_THROW(Logger::Error("lost"));
  EXPECT_NO_THROW(Logger::Important("lost"));
}

TEST(Logger, InfoAndWarningAreSilentUntilDebugIsOnForThatEngine) {
  {
    SdkTest::SdkEngine e;
    EXPECT_FALSE(Logger::isDebug());
    Logger::Info("quiet");
    Logger::Warning("quiet");
    EXPECT_TRUE(e.log.empty());
    Logger::SetDebug(true);
    Logger::Info("loud", "[SoundSystem]");
    Logger::Warning("careful");
    ASSERT_EQ(e.log.size(), 2u);
    EXPECT_EQ(e.log[0].text, "[SoundSystem]loud");
    EXPECT_EQ(e.log[0].level, LogLevel::INFO);
    EXPECT_EQ(e.log[1].text, "[Corvane]careful");
    EXPECT_EQ(e.log[1].level, LogLevel::WARNING);
  }
  // Debug was switched on in the block above, yet a new engine starts with it off.
  SdkTest::SdkEngine next;
  EXPECT_FALSE(Logger::isDebug());
}

TEST(Logger, PrintableMessageObjectsAreWrittenAsText) {
  SdkTest::SdkEngine e;
  Logger::Error(404);
  Logger::Important(2.5);
  ASSERT_EQ(e.log.size(), 2u);
  EXPECT_EQ(e.log[0].text, "[Corvane]404");
  EXPECT_EQ(e.log[1].text, "[Corvane]2.5");
}
