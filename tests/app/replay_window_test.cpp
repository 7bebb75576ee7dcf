// Recordings made in a real window (under a virtual display when there is none): the frame
// times are the window's own clock, uneven, and a headless replay must reach the same hashes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "app/Play.h"
#include "core/replay/Format.h"
#include "core/replay/Recorder.h"
#include "platform/storage/Files.h"
#include "platform/window/Window.h"
#include "tests/support/TestSupport.h"
#include "tests/app/Run.h"

namespace {

bool NoDisplay() { return std::getenv("MINICARS_NO_DISPLAY") != nullptr || !Platform::DisplayAvailable(); }

using TestSupport::Outcome;

Outcome Play(const std::vector<std::string>& args) { return TestSupport::Run(App::RunPlay, args); }

}  // namespace

class WindowKind : public ::testing::TestWithParam<const char*> {};

// Two seconds of each kind in the window, played by its bot, then replayed headless.
TEST_P(WindowKind, AWindowRecordingReplaysHeadlessToTheSameHashes) {
  if (NoDisplay()) GTEST_SKIP() << "no display and no xvfb-run: the window is not tested";
  TestSupport::TempDir dir;
  std::string file = Platform::JoinPath(dir.Path(), "window.mcreplay");
  Outcome rec = Play({"--level", GetParam(), "--autoplay", "--seed", "11", "--frames", "90", "--record", file});
  ASSERT_EQ(rec.code, 0) << rec.err;
  Outcome rep = Play({"--replay", file, "--headless"});
  EXPECT_EQ(rep.code, 0) << rep.err << rep.out;
  EXPECT_NE(rep.out.find(" frames played, every state hash and result as recorded"), std::string::npos) << rep.out;
}

INSTANTIATE_TEST_SUITE_P(Replay, WindowKind,
                         ::testing::Values("Sample_01", "GetOut_05", "Amaze_03", "RoadBuild_03", "RoadFill_03",
                                           "ParkingJam_03", "Overtake_05", "DriveGame"));

// A rhythm level in the window with a sound device whose own thread takes the buffers (SDL's
// "dummy" driver, present everywhere): the songs keep the device's time, and the headless replay,
// with no device, gives the level the same clock.
TEST(ReplayWindow, ARhythmLevelTimedByTheSoundDeviceReplaysHeadless) {
  if (NoDisplay()) GTEST_SKIP() << "no display and no xvfb-run: the window is not tested";
  TestSupport::TempDir dir;
  std::string file = Platform::JoinPath(dir.Path(), "song.mcreplay");
  const char* before = std::getenv("SDL_AUDIODRIVER");
  std::string saved = before ? before : "";
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  Outcome rec = Play({"--level", "DriveGame", "--autoplay", "--seed", "5", "--frames", "420", "--record", file});
  if (before) setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
  else unsetenv("SDL_AUDIODRIVER");
  ASSERT_EQ(rec.code, 0) << rec.err;
  Replay::File f = Replay::ReadFile(file);
  ASSERT_TRUE(f.header.deviceAudio) << "the window opened no sound device";
  size_t readings = 0;
  for (auto& frame : f.frames) readings += frame.clock.size();
  EXPECT_GT(readings, 0u);
  Outcome rep = Play({"--replay", file, "--headless"});
  EXPECT_EQ(rep.code, 0) << rep.err << rep.out;
  EXPECT_EQ(rep.err.find("warning"), std::string::npos) << rep.err;
}

// A window run keeps its play from the start (boot, home screen, levels); save_replay's file,
// with the data folder the run started from, replays headless. The run is offline so the test
// reaches for no network (the online replay tests record a server's answers).
TEST(ReplayWindow, TheKeptPlayOfAWindowRunReplaysHeadless) {
  if (NoDisplay()) GTEST_SKIP() << "no display and no xvfb-run: the window is not tested";
  TestSupport::TempDir dir;
  std::string data = Platform::JoinPath(dir.Path(), "data");
  ASSERT_EQ(Play({"--headless", "--autoplay", "--no-bonus", "--data-dir", data, "--frames", "600"}).code, 0);
  std::string path;
  {
    App::PlayOptions o;
    o.window = true;
    o.autoplay = true;
    o.bonus = false;
    o.dataDir = data;
    o.offline = true;
    App::PlaySession session(o);
    ASSERT_TRUE(session.Start()) << session.Error();
    for (int i = 0; i < 400 && session.Frame(); ++i) {
    }
    ASSERT_NE(Replay::KeptRecorder(session.GetEngine()), nullptr);
    std::string why;
    path = Replay::SaveKeptReplay(session.GetEngine(), &why);
    ASSERT_FALSE(path.empty()) << why;
  }
  EXPECT_EQ(path.rfind(Platform::JoinPath(data, "replays/replay-"), 0), 0u) << path;
  Outcome rep = Play({"--replay", path, "--headless"});
  EXPECT_EQ(rep.code, 0) << rep.err << rep.out;
}
