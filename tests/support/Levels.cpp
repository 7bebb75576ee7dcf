/*
 * Builds play sessions for tests and drives them, turning problems into gtest failures or returned
 * messages. A data text reaches the game through a file: SessionOnText writes it, points the
 * options at it and leaves starting to the caller. The fixture constructors step frames until a
 * level runs, while ExpectBotWins leaves the stepping to Run. ExpectRefusedAlike gives checker and
 * game the same text under one path, so their messages can be compared word for word.
 */
#include "tests/support/Levels.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "app/Play.h"
#include "app/Registry.h"
#include "core/application/LevelHash.h"
#include "core/application/SaveFile.h"
#include "core/levelcheck/LevelCheck.h"
#include "platform/engine/Resources.h"
#include "platform/storage/Files.h"
#include "tests/support/TestSupport.h"

namespace TestSupport {

namespace {
// A quiet headless session with the given options.
std::unique_ptr<App::PlaySession> Headless(App::PlayOptions o) {
  o.headless = true;
  auto session = std::make_unique<App::PlaySession>(o);
  // Set before Start, so start-up messages go to the empty sink too.
  session->GetEngine().GetLog().SetSink([](Platform::LogLevel, const std::string&) {});
  return session;
}

}  // namespace

std::unique_ptr<App::PlaySession> SessionOnText(const std::string& scene, const std::string& file,
                                                const std::string& text, bool autoplay, uint64_t seed, int frames) {
  Platform::WriteFileAtomically(file, text);
  App::PlayOptions o;
  o.levelDataScene = scene;
  o.levelDataFile = file;
  o.autoplay = autoplay;
  o.seed = seed;
  o.frames = frames;
  return Headless(o);
}

std::vector<ShippedText> ShippedLevelTexts(const std::string& game) {
  std::vector<ShippedText> levels;
  const std::string dir = ContentDir();
  auto list = Platform::ReadFile(Platform::JoinPath(dir, game + "Levels.json"));
  if (!list) {
    ADD_FAILURE() << "no " << game << "Levels.json in " << dir;
    return levels;
  }
  const nlohmann::json parsed = nlohmann::json::parse(*list);
  for (const nlohmann::json& item : parsed.at("items")) {
    const std::string name = item.at("name").get<std::string>();
    auto text = Platform::ReadFile(Platform::JoinPath(dir, item.at("data").get<std::string>() + ".txt"));
    if (!text) ADD_FAILURE() << name << ": no data text";
    // A level without a data file still gets an entry, with empty text, so the result keeps the
    // list's order and length.
    levels.push_back({name, text.value_or("")});
  }
  return levels;
}

LevelTextSession::LevelTextSession(const std::string& scene, const std::string& text, bool autoplay, uint64_t seed) {
  // The header declares dir before session, so the folder exists here and is removed only after
  // the session is destroyed.
  session = SessionOnText(scene, Platform::JoinPath(dir.Path(), "level.txt"), text, autoplay, seed);
  EXPECT_TRUE(session->Start()) << session->Error();
  for (int i = 0; i < 30 && !RunningLevel<Base::Level>(); ++i) session->Frame();
}

WindowLevelSession::WindowLevelSession(const std::string& level, uint64_t seed) {
  App::PlayOptions o;
  o.level = level;
  o.window = true;
  o.windowWidth = 360;
  o.windowHeight = 640;
  o.steadyClock = true;
  o.dataDir = dir.Path();
  o.seed = seed;
  session = std::make_unique<App::PlaySession>(o);
  session->GetEngine().GetLog().SetSink([](Platform::LogLevel, const std::string&) {});
  EXPECT_TRUE(session->Start()) << session->Error();
  for (int i = 0; i < 60 && !RunningLevel<Base::Level>(); ++i) session->Frame();
}

void ExpectBotWins(const std::vector<std::string>& levels, int maxFrames, uint64_t seed) {
  for (const std::string& name : levels) {
    App::PlayOptions o;
    o.level = name;
    o.autoplay = true;
    o.seed = seed;
    o.frames = maxFrames;
    auto session = Headless(o);
    std::ostringstream out;
    // A nonzero Run reports the session's error, anything but one result counts as unfinished, and
    // only then is Results()[0] read for the win. Each failure moves on to the next level, so one
    // bad level doesn't hide the rest.
    if (session->Run(out) != 0) {
      ADD_FAILURE() << name << ": " << session->Error();
      continue;
    }
    if (session->Results().size() != 1u) {
      ADD_FAILURE() << name << ": not finished within " << maxFrames << " frames";
      continue;
    }
    EXPECT_TRUE(session->Results()[0].won) << name << " is lost by its bot";
  }
}

namespace {
// The file both messages name.
const std::string& LevelFile() {
  // Statics keep one folder and path for the whole run; file is built from dir, so dir has to come
  // first.
  static TempDir dir;
  static const std::string file = Platform::JoinPath(dir.Path(), "level.txt");
  return file;
}

// The error the game stops with on the text ("" when it loads).
std::string LoadError(const std::string& scene, const std::string& text) {
  auto session = SessionOnText(scene, LevelFile(), text, false, 1);
  if (!session->Start()) return session->Error();
  // Start may succeed before the error shows, so up to 60 frames are stepped, ending early on an
  // error or when Frame returns false.
  for (int i = 0; i < 60 && session->Frame() && session->Error().empty(); ++i) {
  }
  return session->Error();
}

// What `levels check` says of the text ("" when it passes).
std::string CheckError(const std::string& scene, const std::string& text) {
  App::RegisterAllComponents();
  const LevelCheck::Game* game = LevelCheck::GameForScene(scene);
  // This message lacks the file path, so ExpectRefusedAlike fails on it rather than taking it for
  // a refusal.
  if (!game || !game->check) return "no checker for the scene " + scene;
  Platform::Resources resources(ContentDir());
  LevelCheck::Result r = game->check(resources, LevelFile(), text);
  return r.ok ? "" : r.error;
}
}  // namespace

void ExpectRefusedAlike(const std::string& scene, const std::vector<Refusal>& refusals) {
  for (const Refusal& r : refusals) {
    const std::string checked = CheckError(scene, r.text);
    // An accepted text leaves checked empty, so this search fails. With path P and checked "P: bad
    // row", the game has to say: level "P" cannot be loaded: P: bad row.
    EXPECT_NE(checked.find(LevelFile() + ": "), std::string::npos) << r.text << "\n" << checked;
    EXPECT_NE(checked.find(r.fault), std::string::npos) << r.text << "\n" << checked;
    EXPECT_EQ(LoadError(scene, r.text), "level \"" + LevelFile() + "\" cannot be loaded: " + checked) << r.text;
  }
}

bool WriteFinishedSave(const std::string& dataDir) {
  auto order = Platform::ReadFile(Platform::JoinPath(ContentDir(), "LevelList.txt"));
  if (!order) return false;
  SaveContents finished;
  std::istringstream names(*order);
  // Extraction splits at whitespace, so blank lines add no name; an empty list returns false below
  // without writing a save.
  for (std::string name; names >> name;) finished.levels.insert(LevelHash::Of(name));
  return !finished.levels.empty() &&
         Platform::WriteFileAtomically(Platform::JoinPath(dataDir, SAVED_FILE_NAME), EncodeSave(finished));
}

}  // namespace TestSupport
