// The testers' console commands against a running level, headless.
#include <gtest/gtest.h>

#include "app/Play.h"
#include "core/application/GameApplication.h"
#include "core/debug/Terminal.h"
#include "core/game/Game.h"
#include "tests/support/TestSupport.h"

namespace {

// Boots a headless play session straight into a named level with a fixed seed and a silenced log,
// then steps frames until the level runs. A session that fails to start is reported here, but a
// level that never gets running is not, so a test must check Running() for null first.
struct RunningLevel {
  std::unique_ptr<App::PlaySession> session;
  explicit RunningLevel(const std::string& level) {
    App::PlayOptions o;
    o.headless = true;
    o.level = level;
    o.seed = 5;
    session = std::make_unique<App::PlaySession>(o);
    session->GetEngine().GetLog().SetSink([](Platform::LogLevel, const std::string&) {});
    EXPECT_TRUE(session->Start()) << session->Error();
    for (int i = 0; i < 60 && !Running(); ++i) session->Frame();
  }
  // Null until the game exists and is running, and again once it leaves that state, so a changed
  // result shows that the level ended.
  Base::Level* Running() {
    Game* g = session->GetGame();
    return g && g->IsRunning() ? g->GetLevel() : nullptr;
  }
};

}  // namespace

TEST(DebugGoto, OnlyALevelOfTheCollectionEndsTheRunningLevelAndAnyOtherNameIsRefusedWithAReason) {
  RunningLevel run("GetOut_02");
  Base::Level* level = run.Running();
  ASSERT_NE(level, nullptr);
  GameApplication::Instance().EnableDebugMode();
  struct Case {
    std::string name, reason;
  } cases[] = {
      {"Boot", "goto: \"Boot\" is a scene, not a level of the collection"},
      {"Game", "goto: \"Game\" is a scene, not a level of the collection"},
      {"Shop", "goto: \"Shop\" is a scene, not a level of the collection"},
      {"GetOut_9999", "goto: no level named \"GetOut_9999\""},
      {std::string(300, 'x'), "bytes)\""},
  };
  for (auto& c : cases) {
    Debug::GotoLevel(c.name, -1);
    const Platform::ConsoleEntry& answer = Debug::Console().Entries().back();
    EXPECT_EQ(answer.kind, Platform::ConsoleEntryKind::WARNING) << c.name;
    EXPECT_NE(answer.message.find(c.reason), std::string::npos) << answer.message;
    // The 300-character name could not fit in under 200, so the answer has to shorten it; its case
    // therefore matches only the closing text.
    EXPECT_LT(answer.message.size(), 200u);
    // A few frames give a level change that was wrongly accepted time to show.
    for (int i = 0; i < 5; ++i) run.session->Frame();
    EXPECT_EQ(run.Running(), level) << c.name << ": the level kept running";
    EXPECT_FALSE(GameApplication::Instance().IsAtTestLevel()) << c.name;
  }
  Debug::GotoLevel("GetOut_05", 5);
  EXPECT_NE(Debug::Console().Entries().back().kind, Platform::ConsoleEntryKind::WARNING);
  // No frame is stepped after the accepted goto: the running level must end within the call
  // itself.
  EXPECT_EQ(run.session->GetGame()->state, Game::State::RESULT);
}
