#include "tests/support/Levels.h"

#include <gtest/gtest.h>

#include <sstream>

#include "app/Play.h"
#include "app/Registry.h"
#include "core/levelcheck/LevelCheck.h"
#include "platform/engine/Resources.h"
#include "platform/storage/Files.h"
#include "tests/support/TestSupport.h"

namespace TestSupport {

void ExpectBotWins(const std::vector<std::string>& levels, int maxFrames, uint64_t seed) {
  for (const std::string& name : levels) {
    App::PlayOptions o;
    o.headless = true;
    o.level = name;
    o.autoplay = true;
    o.seed = seed;
    o.frames = maxFrames;
    App::PlaySession session(o);
    session.GetEngine().GetLog().SetSink([](Platform::LogLevel, const std::string&) {});
    std::ostringstream out;
    if (session.Run(out) != 0) {
      ADD_FAILURE() << name << ": " << session.Error();
      continue;
    }
    if (session.Results().size() != 1u) {
      ADD_FAILURE() << name << ": not finished within " << maxFrames << " frames";
      continue;
    }
    EXPECT_TRUE(session.Results()[0].won) << name << " is lost by its bot";
  }
}

namespace {
// The file both messages name.
const std::string& LevelFile() {
  static TempDir dir;
  static const std::string file = Platform::JoinPath(dir.Path(), "level.txt");
  return file;
}

// The error the game stops with on the text ("" when it loads).
std::string LoadError(const std::string& scene, const std::string& text) {
  Platform::WriteFileAtomically(LevelFile(), text);
  App::PlayOptions o;
  o.headless = true;
  o.levelDataScene = scene;
  o.levelDataFile = LevelFile();
  App::PlaySession session(o);
  session.GetEngine().GetLog().SetSink([](Platform::LogLevel, const std::string&) {});
  if (!session.Start()) return session.Error();
  for (int i = 0; i < 60 && session.Frame() && session.Error().empty(); ++i) {
  }
  return session.Error();
}

// What `levels check` says of the text ("" when it passes).
std::string CheckError(const std::string& scene, const std::string& text) {
  App::RegisterAllComponents();
  const LevelCheck::Game* game = LevelCheck::GameForScene(scene);
  if (!game || !game->checkLevel) return "no checker for the scene " + scene;
  Platform::Resources resources(ContentDir());
  LevelCheck::Result r = game->checkLevel(resources, LevelFile(), text);
  return r.ok ? "" : r.error;
}
}  // namespace

void ExpectRefusedAlike(const std::string& scene, const std::vector<Refusal>& refusals) {
  for (const Refusal& r : refusals) {
    const std::string checked = CheckError(scene, r.text);
    EXPECT_NE(checked.find(LevelFile() + ": "), std::string::npos) << r.text << "\n" << checked;
    EXPECT_NE(checked.find(r.fault), std::string::npos) << r.text << "\n" << checked;
    EXPECT_EQ(LoadError(scene, r.text), "level \"" + LevelFile() + "\" cannot be loaded: " + checked) << r.text;
  }
}

}  // namespace TestSupport
