// Runs that took answers from outside their input: a server's answers and a sound device's
// clock. Both are in the recording, so the replay needs neither the server nor the device.
#include <gtest/gtest.h>

#include <sstream>

#include "app/Play.h"
#include "app/ReplayTool.h"
#include "core/replay/Format.h"
#include "core/replay/Recorder.h"
#include "platform/audio/AudioSystem.h"
#include "platform/storage/Files.h"
#include "sdk/gameinfo/GameInfo.h"
#include "tests/support/TestSupport.h"
#include "tests/app/Run.h"
#include "tools/devserver/DevServer.h"

namespace {

// Given to both the server and the build settings, then searched for in the raw recording, so it
// has to be a string that nothing else in the file would contain.
const char* TOKEN = "replay-dev-token";

using TestSupport::Outcome;
using TestSupport::Play;

// The fixtures lie beside the content folder: /a/content gives /a/tools/devserver/fixtures. The
// content path must not end in a slash, since parent_path() would then strip only the slash.
std::string Fixtures() {
  return (std::filesystem::path(MINICARS_CONTENT_DIR).parent_path() / "tools" / "devserver" / "fixtures").string();
}

// The file again with its frames as `edit` leaves them.
void Rewrite(const std::string& from, const std::string& to, const std::function<void(Replay::File&)>& edit) {
  Replay::File f = Replay::ReadFile(from);
  edit(f);
  // Serialized after the edit, so changes to the header reach the new file as well as changes to
  // the frames.
  std::string bytes = Replay::WriteHeader(f.header);
  Replay::FrameWriter w;
  for (auto& frame : f.frames) w.Write(frame, bytes);
  // A failed ASSERT returns from this function only; the calling test is marked failed but goes
  // on.
  ASSERT_TRUE(Platform::WriteFileAtomically(to, bytes));
}

// The first HTTP event of a kind in the recording.
Replay::HttpEvent* FirstEvent(Replay::File& f, Replay::HttpEvent::Kind kind) {
  // The pointer leads into `f`, so it holds only until the frames or their event lists are
  // resized. A DONE event counts only with status 200, which passes over failed answers; other
  // kinds match on the kind alone. Null when nothing matches.
  for (auto& frame : f.frames)
    for (auto& e : frame.http)
      if (e.kind == kind && (kind != Replay::HttpEvent::DONE || e.status == 200)) return &e;
  return nullptr;
}

TEST(ReplayOnline, ARunAgainstTheDevelopmentServerReplaysWithTheServerStopped) {
  TestSupport::TempDir dir;
  std::string file = Platform::JoinPath(dir.Path(), "online.mcreplay");
  {
    DevServer::Settings s;
    s.token = TOKEN;
    s.seed = 5;
    s.fixturesDir = Fixtures();
    s.dbPath = dir.Path() + "/requests.db";
    // Declared before the session, so it is destroyed after it: the run never outlives its server,
    // and both are gone before the replay begins.
    DevServer::Server server(s);
    server.Start();
    App::PlayOptions o;
    o.headless = true;
    o.autoplay = true;
    o.bonus = false;
    o.seed = 4;
    o.frames = 1500;
    o.dataDir = dir.Path() + "/data";
    o.server = server.BaseUrl();
    o.record = file;
    App::PlaySession session(o);
    session.GetEngine().GetLog().SetSink([](Platform::LogLevel, const std::string&) {});
    Corvane::SDK::BuildSettings::Current().corvaneToken = TOKEN;
    std::ostringstream out;
    ASSERT_EQ(session.Run(out), 0) << session.Error();
  }
  Replay::File f = Replay::ReadFile(file);
  EXPECT_TRUE(f.header.online);
  // Fatal, because the digest case below dereferences the result of this same lookup.
  ASSERT_NE(FirstEvent(f, Replay::HttpEvent::DONE), nullptr) << "the server's answers are in the recording";
  std::string bytes = *Platform::ReadFile(file);
  // The search covers the raw bytes, not the parsed fields, so a token in a header line, URL or
  // body would be found alike.
  EXPECT_EQ(bytes.find(TOKEN), std::string::npos) << "the token is never written";
  EXPECT_EQ(bytes.find("\"debugCode\":\"dev\""), std::string::npos) << "the debug code is sealed";

  // The server is gone: the answers come from the file.
  Outcome rep = Play({"--replay", file});
  EXPECT_EQ(rep.code, 0) << rep.err;
  EXPECT_NE(rep.out.find("every state hash and result as recorded"), std::string::npos) << rep.out;
  EXPECT_EQ(rep.err.find("warning"), std::string::npos) << rep.err;

  struct Case {
    const char* name;
    std::function<void(Replay::File&)> edit;
    const char* report;
  };
  std::vector<Case> cases = {
      {"another request",
       [](Replay::File& g) { FirstEvent(g, Replay::HttpEvent::SENT)->url += "?other"; },
       "request 1 differs: recorded"},
      {"an answer kept as its digest",
       [](Replay::File& g) {
         Replay::HttpEvent* e = FirstEvent(g, Replay::HttpEvent::DONE);
         // The size has to be taken while the body is still there; after clear() it would be 0.
         e->bodyKept = false;
         e->answerSize = e->body.size();
         e->body.clear();
       },
       "the recording has only its digest"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string edited = Platform::JoinPath(dir.Path(), "edited.mcreplay");
    // Each case starts from the untouched recording, so the edits do not add up.
    Rewrite(file, edited, c.edit);
    Outcome r = Play({"--replay", edited});
    EXPECT_EQ(r.code, 3) << r.out << r.err;
    EXPECT_NE(r.err.find(c.report), std::string::npos) << r.err;
  }
}

// A sound device whose clock runs 3% ahead of the frames, in whole buffers.
class DriftingDevice : public Platform::AudioDevice {
 public:
  // One buffer lasts 1024 / 48000 s, about 21 ms, longer than a frame at 60 per second, so some
  // frames get no buffer at all.
  static constexpr int RATE = 48000, BUFFER = 1024;
  const char* Name() const override { return "drifting"; }
  int SampleRate() const override { return RATE; }
  // With false here, the test's own loop has to pull the sound from the mixer.
  bool DrivenByFrames() const override { return false; }
  int BufferFrames() const override { return BUFFER; }
};

TEST(ReplayOnline, ARhythmLevelTimedByADriftingDeviceReplaysToTheSameHashes) {
  TestSupport::TempDir dir;
  std::string file = Platform::JoinPath(dir.Path(), "song.mcreplay");
  {
    App::PlayOptions o;
    o.headless = true;
    o.autoplay = true;
    o.seed = 6;
    o.level = "DriveGame";
    o.record = file;
    App::PlaySession session(o);
    Platform::AudioSystem& audio = Platform::Audio(session.GetEngine());
    audio.SetDevice(std::make_unique<DriftingDevice>());
    ASSERT_TRUE(session.Start()) << session.Error();
    // Two floats per sample frame, one for each stereo channel.
    std::vector<float> buffer(2 * DriftingDevice::BUFFER);
    double owed = 0;
    for (int i = 0; i < 60 * 120 && session.Frame(); ++i) {
      // At 1/60 s a frame adds 800 * 1.03 = 824 samples. The first frame renders nothing, the
      // second reaches 1648 and renders one buffer, and the 624 left over carry on, so no drift is
      // lost to rounding.
      owed += session.GetEngine().GetTime().unscaledDeltaTime * 1.03 * DriftingDevice::RATE;
      for (; owed >= DriftingDevice::BUFFER; owed -= DriftingDevice::BUFFER)
        audio.GetMixer().Render(buffer.data(), DriftingDevice::BUFFER, DriftingDevice::RATE);
    }
    std::string why;
    // The loop steps the session by hand, so the recording is saved explicitly while the session
    // and its recorder still exist.
    ASSERT_TRUE(session.GetRecorder()->Save(file, 0, &why)) << why;
  }
  Replay::File f = Replay::ReadFile(file);
  EXPECT_TRUE(f.header.deviceAudio);
  EXPECT_EQ(f.header.deviceRate, DriftingDevice::RATE);
  EXPECT_EQ(f.header.deviceBuffer, DriftingDevice::BUFFER);
  size_t readings = 0;
  for (auto& frame : f.frames) readings += frame.clock.size();
  // A frame may hold several readings or none, so this compares totals: 3000 frames need more than
  // 1500 readings.
  EXPECT_GT(readings, f.frames.size() / 2) << "the level reads the device clock as it plays";

  Outcome rep = Play({"--replay", file});
  EXPECT_EQ(rep.code, 0) << rep.err;
  EXPECT_EQ(rep.err.find("warning"), std::string::npos) << rep.err;

  // Without the readings the song runs on the frames' clock, and the replay parts from it.
  std::string stripped = Platform::JoinPath(dir.Path(), "stripped.mcreplay");
  Rewrite(file, stripped, [](Replay::File& g) {
    // The flag and the readings go together, so the header does not announce a device clock that
    // the frames lack.
    g.header.deviceAudio = false;
    for (auto& frame : g.frames) frame.clock.clear();
  });
  Outcome bad = Play({"--replay", stripped});
  EXPECT_EQ(bad.code, 3) << bad.out << bad.err;
}

// The window fixture was written in the first format (one flags byte, no answers or clock);
// it is still read and replays to the same hashes.
TEST(ReplayOnline, AFileOfTheFirstFormatStillReplays) {
  std::string file = Platform::JoinPath(TestSupport::ContentDir(), "../tests/fixtures/replay/window_GetOut_05.mcreplay");
  // Guards the purpose of the test: a fixture made again in a later format would stop here instead
  // of passing without exercising the old reader.
  ASSERT_EQ(Replay::ReadFile(file).header.version, 1);
  Outcome rep = Play({"--replay", file});
  EXPECT_EQ(rep.code, 0) << rep.err;
  EXPECT_NE(rep.out.find("every state hash and result as recorded"), std::string::npos) << rep.out;
}

}  // namespace
