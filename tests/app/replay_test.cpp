#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <sys/wait.h>

#include "app/Play.h"
#include "app/ReplayTool.h"
#include "core/debug/Terminal.h"
#include "core/game/Game.h"
#include "core/replay/Format.h"
#include "core/replay/Recorder.h"
#include "platform/console/DebugConsole.h"
#include "platform/storage/Files.h"
#include "tests/support/TestSupport.h"
#include "tests/app/Run.h"

namespace {

using TestSupport::Outcome;
using TestSupport::Play;

Outcome Info(const std::string& file) { return TestSupport::Run(App::RunReplay, {"info", file}); }

std::string Path(const TestSupport::TempDir& dir, const std::string& name) { return Platform::JoinPath(dir.Path(), name); }

// The file again with its frames as `edit` leaves them.
void Rewrite(const std::string& from, const std::string& to, const std::function<void(Replay::File&)>& edit) {
  Replay::File f = Replay::ReadFile(from);
  edit(f);
  std::string bytes = Replay::WriteHeader(f.header);
  Replay::FrameWriter w;
  for (auto& frame : f.frames) w.Write(frame, bytes);
  ASSERT_TRUE(Platform::WriteFileAtomically(to, bytes));
}

// Counts the pause changes its engine delivers, with the frame of each.
class PauseProbe : public Platform::Component {
 public:
  void OnApplicationPause(bool paused) override { seen.push_back({GetGameObject()->GetEngine().GetTime().frameCount, paused}); }
  std::vector<std::pair<int, bool>> seen;
};

PauseProbe* AddProbe(Platform::Engine& engine) {
  Platform::GameObject* o = engine.CreateGameObject("PauseProbe");
  engine.DontDestroyOnLoad(o);
  return o->AddComponent<PauseProbe>();
}

std::string Fixture(const std::string& name) {
  return Platform::JoinPath(TestSupport::ContentDir(), "../tests/fixtures/replay/" + name);
}

}  // namespace

// One level of every kind, played by its bot, recorded and replayed headless.
class EveryKind : public ::testing::TestWithParam<const char*> {};

TEST_P(EveryKind, ABotsPlayReplaysToTheSameHashesAndResult) {
  TestSupport::TempDir dir;
  std::string file = Path(dir, "run.mcreplay");
  Outcome rec = Play({"--level", GetParam(), "--autoplay", "--seed", "7", "--json", "--record", file});
  ASSERT_EQ(rec.code, 0) << rec.err;
  Outcome rep = Play({"--replay", file, "--json"});
  ASSERT_EQ(rep.code, 0) << rep.err << rep.out;
  EXPECT_NE(rep.out.find("every state hash and result as recorded"), std::string::npos) << rep.out;
  // The replay reports the same result line as the recorded run.
  EXPECT_EQ(rep.out.substr(0, rep.out.find('\n')), rec.out.substr(0, rec.out.find('\n')));
}

INSTANTIATE_TEST_SUITE_P(Replay, EveryKind,
                         ::testing::Values("Sample_01", "GetOut_05", "Amaze_03", "RoadBuild_03", "RoadFill_03",
                                           "ParkingJam_03", "Overtake_05", "DriveGame"));

TEST(Replay, TheLevelSequenceReplaysFromTheDataFolderItStartedWith) {
  TestSupport::TempDir dir;
  std::string data = Path(dir, "data"), file = Path(dir, "run.mcreplay");
  // A first run leaves progress behind; the recorded run starts from it.
  ASSERT_EQ(Play({"--autoplay", "--no-bonus", "--data-dir", data, "--frames", "900"}).code, 0);
  auto saveBefore = Platform::ReadFile(Platform::JoinPath(data, "game.bin"));
  ASSERT_TRUE(saveBefore);
  Outcome rec = Play({"--autoplay", "--no-bonus", "--data-dir", data, "--frames", "900", "--record", file});
  ASSERT_EQ(rec.code, 0) << rec.err;
  Replay::File f = Replay::ReadFile(file);
  bool hasSave = false;
  for (auto& df : f.header.files) hasSave = hasSave || (df.name == "game.bin" && df.bytes == *saveBefore);
  EXPECT_TRUE(hasSave) << "the save as the run found it is in the recording";
  auto saveAfter = Platform::ReadFile(Platform::JoinPath(data, "game.bin"));
  Outcome rep = Play({"--replay", file});
  ASSERT_EQ(rep.code, 0) << rep.err << rep.out;
  // The replay played in a folder of its own: the player's save is as the recorded run left it.
  EXPECT_EQ(Platform::ReadFile(Platform::JoinPath(data, "game.bin")), saveAfter);
  // A folder named for the replay must be empty, so no progress is overwritten.
  Outcome refused = Play({"--replay", file, "--data-dir", data});
  EXPECT_EQ(refused.code, 1);
  EXPECT_NE(refused.err.find("is not empty"), std::string::npos) << refused.err;
}

TEST(Replay, AChangeIsReportedAtTheFrameItFirstShowsIn) {
  TestSupport::TempDir dir;
  std::string file = Path(dir, "run.mcreplay"), changed = Path(dir, "changed.mcreplay");
  ASSERT_EQ(Play({"--level", "Overtake_05", "--autoplay", "--seed", "7", "--record", file}).code, 0);
  struct Case {
    const char* what;
    std::function<void(Replay::File&)> edit;
    const char* differs;
  };
  const size_t at = 400;  // 0-based: reported as frame 401
  std::vector<Case> cases = {
      // A frame given other seconds moves game time and the cars on.
      {"frame time", [&](Replay::File& f) { f.frames[at].seconds *= 2; }, "game state (cash, level position, game time)"},
      // A recorded hash that the run does not reach.
      {"recorded hash", [&](Replay::File& f) { f.frames[at].hash[0] ^= 1; }, "scene object poses"},
      {"recorded level hash", [&](Replay::File& f) { f.frames[at].hash[1] ^= 1; }, "level state"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rewrite(file, changed, c.edit);
    Outcome rep = Play({"--replay", changed});
    EXPECT_EQ(rep.code, 3);
    EXPECT_NE(rep.err.find("frame 401 in Overtake_05"), std::string::npos) << rep.err;
    EXPECT_NE(rep.err.find(c.differs), std::string::npos) << rep.err;
    EXPECT_NE(rep.err.find("recorded "), std::string::npos) << rep.err;
    EXPECT_NE(rep.err.find("replayed "), std::string::npos) << rep.err;
  }
  // The next check names the objects that moved differently.
  Rewrite(file, changed, [&](Replay::File& f) { f.frames[at].seconds *= 2; });
  Outcome moved = Play({"--replay", changed});
  EXPECT_NE(moved.err.find("these objects differ: Overtake/"), std::string::npos) << moved.err;
  // A recording that goes on after the replayed run ended.
  Rewrite(file, changed, [](Replay::File& f) { f.frames.push_back(f.frames.back()); });
  Outcome longer = Play({"--replay", changed});
  EXPECT_EQ(longer.code, 3);
  EXPECT_NE(longer.err.find("the replayed run ended"), std::string::npos) << longer.err;
}

// What acts on the game besides the pointer: the app going to the background and back, and a
// line typed into the debug console. The replay plays them at their frames; without them it
// parts from the recording.
TEST(Replay, FocusChangesAndConsoleLinesArePlayedBackAtTheirFrames) {
  TestSupport::TempDir dir;
  std::string file = Path(dir, "run.mcreplay"), changed = Path(dir, "changed.mcreplay");
  int typedAt = -1;
  {
    App::PlayOptions o;
    o.autoplay = true;
    o.bonus = false;
    o.dataDir = Path(dir, "data");
    o.record = file;
    App::PlaySession session(o);
    ASSERT_TRUE(session.Start()) << session.Error();
    Platform::Engine& engine = session.GetEngine();
    AddProbe(engine);
    Platform::DebugConsole& console = Platform::DebugConsole::Install(engine);
    Debug::RegisterCommands(console);
    for (int i = 0; i < 1500 && session.Frame(); ++i) {
      if (i == 700) {
        engine.SetApplicationFocus(false);
        engine.SetApplicationPause(true);
      }
      if (i == 760) {
        engine.SetApplicationPause(false);
        engine.SetApplicationFocus(true);
      }
      // "next" acts only while a level runs (it waits through a load or a result), so it is
      // typed at the first running frame from 900 on.
      if (i >= 900 && typedAt < 0 && Game::Instance() && Game::Instance()->IsRunning()) {
        console.Execute("next");
        typedAt = i;
      }
    }
    ASSERT_GE(typedAt, 900) << "no level ran after frame 900";
    std::string why;
    ASSERT_TRUE(session.GetRecorder()->Save(file, 0, &why)) << why;
  }
  Replay::File f = Replay::ReadFile(file);
  size_t focusFrame = 0, consoleFrame = 0;
  for (size_t i = 0; i < f.frames.size(); ++i) {
    if (!f.frames[i].lifecycle.empty() && !focusFrame) focusFrame = i;
    if (!f.frames[i].console.empty()) consoleFrame = i;
  }
  ASSERT_EQ(focusFrame, 701u);
  ASSERT_EQ(consoleFrame, size_t(typedAt + 1));
  EXPECT_EQ(f.frames[consoleFrame].console, std::vector<std::string>{"next"});
  // The recorded run had the debug commands (as debug mode gives them) and the probe; so has
  // its replay. The replay's own focus changes are dropped.
  std::vector<std::pair<int, bool>> pauses;
  auto replay = [&](const std::string& path) -> std::string {
    App::PlayOptions o;
    std::ostringstream err;
    EXPECT_EQ(App::PrepareReplay(path, o, err), 0) << err.str();
    std::string report;
    {
      App::PlaySession session(o);
      EXPECT_TRUE(session.Start()) << session.Error();
      PauseProbe* probe = AddProbe(session.GetEngine());
      Debug::RegisterCommands(Platform::DebugConsole::Install(session.GetEngine()));
      for (int i = 0; session.Frame(); ++i)
        if (i == 300) session.GetEngine().SetApplicationPause(true);
      session.GetPlayer()->NoteEnded();
      if (auto& m = session.GetPlayer()->FirstMismatch()) report = m->report;
      pauses = probe->seen;
    }
    std::error_code ec;
    std::filesystem::remove_all(o.dataDir, ec);
    return report;
  };
  EXPECT_EQ(replay(file), "");
  EXPECT_EQ(pauses, (std::vector<std::pair<int, bool>>{{701, true}, {761, false}}));
  Rewrite(file, changed, [&](Replay::File& g) { g.frames[consoleFrame].console.clear(); });
  EXPECT_EQ(replay(changed).rfind("frame " + std::to_string(typedAt + 2) + " ", 0), 0u);
}

TEST(Replay, ARecordingOfAnotherBuildPlaysWithAWarning) {
  TestSupport::TempDir dir;
  std::string file = Path(dir, "run.mcreplay"), other = Path(dir, "other.mcreplay");
  ASSERT_EQ(Play({"--level", "GetOut_05", "--autoplay", "--record", file}).code, 0);
  Rewrite(file, other, [](Replay::File& f) { f.header.build = "0.0.9 (7) 0123456789ab"; });
  Outcome rep = Play({"--replay", other});
  EXPECT_EQ(rep.code, 0) << rep.err;
  EXPECT_NE(rep.err.find("warning: recorded by build 0.0.9 (7) 0123456789ab"), std::string::npos) << rep.err;
  EXPECT_NE(Info(other).out.find("another build: plays with a warning"), std::string::npos);
}

TEST(Replay, InfoPrintsTheHeaderLevelsFramesAndResults) {
  TestSupport::TempDir dir;
  std::string file = Path(dir, "run.mcreplay");
  ASSERT_EQ(Play({"--level", "Amaze_03", "--autoplay", "--seed", "3", "--record", file}).code, 0);
  Outcome info = Info(file);
  ASSERT_EQ(info.code, 0) << info.err;
  for (const char* line : {"format: 2\n", "seed: 3\n", "screen: 720x1280\n", "\"level\":\"Amaze_03\"", "levels played: Amaze_03",
                           "frames: ", "\"result\":\"win\""})
    EXPECT_NE(info.out.find(line), std::string::npos) << line << "\n" << info.out;
}

TEST(Replay, DamagedFilesAreRefusedNamingThePlace) {
  TestSupport::TempDir dir;
  std::string good = Path(dir, "good.mcreplay");
  ASSERT_EQ(Play({"--level", "GetOut_05", "--autoplay", "--record", good}).code, 0);
  std::string bytes = *Platform::ReadFile(good);
  size_t framesAt = bytes.find("\nframes\n") + 8;
  struct Case {
    const char* name;
    std::string bytes;
    const char* message;
  };
  std::string badAction = bytes.substr(0, framesAt) + std::string("\x02\x01\x0b", 3) + std::string(8, '\0');
  std::vector<Case> cases = {
      {"not a replay", "hello\n", "line 1: not a minicars replay"},
      {"a later version", "minicars replay 3\nframes\n", "line 1: format version 3"},
      {"a path as a file name", "minicars replay 1\nfile ../game.bin 1\nx\nframes\n", "line 2: the data file name \"../game.bin\""},
      {"a file larger than allowed", "minicars replay 1\nfile game.bin 99999999\n", "line 2: the file size"},
      {"no frames line", "minicars replay 1\nseed 1\n", "line 3: the header ends"},
      {"an unknown pointer action", badAction, "frame 1 (byte"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string file = Path(dir, "bad.mcreplay");
    ASSERT_TRUE(Platform::WriteFileAtomically(file, c.bytes));
    Outcome info = Info(file);
    EXPECT_EQ(info.code, 2);
    EXPECT_NE(info.err.find(file + ": " + c.message), std::string::npos) << info.err;
    Outcome rep = Play({"--replay", file});
    EXPECT_EQ(rep.code, 2);
  }
  // A file cut inside a frame (a run that stopped while writing) holds the frames before it.
  std::string cut = Path(dir, "cut.mcreplay");
  ASSERT_TRUE(Platform::WriteFileAtomically(cut, bytes.substr(0, bytes.size() - 3)));
  Outcome info = Info(cut);
  EXPECT_EQ(info.code, 0) << info.err;
  EXPECT_NE(info.out.find("cut short"), std::string::npos) << info.out;
}

TEST(Replay, RecordAndReplayRefuseOptionsThatActOutsideTheInput) {
  for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
           {"--record", "x.mcreplay", "--console", "next"},
           {"--record", "x.mcreplay", "--level-data", "GetOut=x.txt"},
           {"--replay", "x.mcreplay", "--autoplay"},
           {"--replay", "x.mcreplay", "--seed", "3"},
       }) {
    Outcome r = Play(args);
    EXPECT_EQ(r.code, 1) << args[2];
    EXPECT_FALSE(r.err.empty());
  }
}

// Made in a real window under a virtual display (scripts/make_replay_fixture.sh): the frame
// times are the window's own, uneven, and a headless replay reaches the same end.
TEST(Replay, AWindowRecordingAtUnevenFrameTimesReplaysHeadless) {
  std::string file = Fixture("window_GetOut_05.mcreplay");
  Replay::File f = Replay::ReadFile(file);
  float lo = 1, hi = 0;
  for (auto& frame : f.frames) {
    lo = std::min(lo, frame.seconds);
    hi = std::max(hi, frame.seconds);
  }
  EXPECT_GT(hi - lo, 0.002f) << "the fixture's frame times are not a window's";
  EXPECT_NE(f.header.screenWidth, 720) << "the fixture's screen is not a window's fitted one";
  Outcome rep = Play({"--replay", file, "--json"});
  EXPECT_EQ(rep.code, 0) << rep.err << rep.out
                         << "\n(after a change to the GetOut level or the game's objects, make the fixture again "
                            "with scripts/make_replay_fixture.sh)";
  EXPECT_NE(rep.out.find("\"result\":\"win\""), std::string::npos) << rep.out;
}

// save_replay writes the kept play to the data folder, marking its last five minutes.
TEST(Replay, SaveReplayWritesTheKeptPlayToTheDataFolder) {
  TestSupport::TestEngine t;
  Replay::Header h;
  h.clock = 1767225600;  // 2026-01-01 00:00:00 UTC
  std::string folder = Platform::JoinPath(t.dir.Path(), "replays");
  {
    Replay::Recorder recorder(*t.engine, h);
    recorder.KeepFor(folder);
    Platform::DebugConsole& console = Platform::DebugConsole::Install(*t.engine);
    Debug::RegisterCommands(console);
    const int frames = 60 * 60 * 6;  // six minutes
    t.engine->StepFrames(frames);
    console.Execute("save_replay");
    std::string said;
    for (auto& e : console.Entries()) said += e.message + "\n";
    EXPECT_NE(said.find("save_replay: written to " + folder + "/replay-20260101-000600.mcreplay"), std::string::npos)
        << said;
    Replay::File f = Replay::ReadFile(folder + "/replay-20260101-000600.mcreplay");
    EXPECT_EQ(f.frames.size(), static_cast<size_t>(frames));
    // Watched from five minutes before the end, to the second.
    EXPECT_NEAR(f.header.watchFrom, frames - 5 * 60 * 60, 60);
  }
  // Without a kept recording the command says why.
  Platform::DebugConsole& console = Platform::DebugConsole::Install(*t.engine);
  console.Execute("save_replay");
  EXPECT_NE(console.Entries().back().message.find("keeps no replay"), std::string::npos);
}

// The child keeps a recording, plays a little and crashes.
TEST(Replay, DISABLED_CrashingRunWritesItsPlay) {
  const char* folder = std::getenv("MINICARS_TEST_REPLAY_FOLDER");
  ASSERT_NE(folder, nullptr);
  TestSupport::TestEngine t;
  Replay::Header h;
  h.clock = 1767225600;
  static Replay::Recorder* recorder = new Replay::Recorder(*t.engine, h);
  recorder->KeepFor(folder);
  t.engine->StepFrames(30);
  std::raise(SIGSEGV);
}

TEST(Replay, ACrashWritesThePlayUpToIt) {
  TestSupport::TempDir dir;
  std::string folder = Platform::JoinPath(dir.Path(), "replays");
  int status = TestSupport::RunTestInChild("Replay.DISABLED_CrashingRunWritesItsPlay", "MINICARS_TEST_REPLAY_FOLDER=" + folder);
  // The handler that was there before reports the crash: the default one dies of the signal,
  // a sanitizer's exits with an error.
  ASSERT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) != 0)) << status;
  Replay::File f = Replay::ReadFile(folder + "/crash-20260101-000000.mcreplay");
  EXPECT_EQ(f.frames.size(), 30u);
}
