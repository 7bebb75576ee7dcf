#pragma once
// `minicars play`: starts the game from the "Boot" scene (one level tried out on its own starts
// straight in the level) and runs frames until the window is closed or N frames have passed;
// headless, also until the levels are played (the end-of-game view shows). Bots can play the
// levels through pointer input.
#include <functional>
#include <nlohmann/json.hpp>
#include <map>
#include <optional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/HomeBot.h"
#include "core/autoplay/Bot.h"
#include "core/boot/Boot.h"
#include "core/game/Game.h"
#include "core/replay/Player.h"
#include "core/replay/Recorder.h"
#include "platform/window/Window.h"

namespace App {

struct PlayOptions {
  bool headless = false;
  std::string dataDir;     // empty: the user's XDG data folder
  std::string contentDir;  // empty: DefaultContentDir()
  uint64_t seed = 0;
  int frames = -1;         // stop after this many frames; -1 runs to the end
  std::string level;       // play this level of the collection
  std::string levelDataScene, levelDataFile;  // play a data text in a level scene
  bool json = false;
  bool autoplay = false;
  bool bonus = true;       // with autoplay: the home screen bot plays the bonus level too
  bool window = false;     // play in a window (the caller checked that a display exists)
  int windowWidth = 0, windowHeight = 0;  // 0: 720 x 1280 fitted to the desktop
  std::string screenshot;  // after the last frame, write it to this PNG file
  bool fpsReport = false;  // print the frames per second of the run (unpaced)
  bool steadyClock = false;  // window: every frame is one frame at the target rate, unpaced (tests)
  bool offline = false;    // start without network
  std::string server;      // the publisher server's base address for this run ("http://host:port/")
  bool ads = false;        // adverts from the simulated ad network (banner, interstitials, videos)
  // Debug console commands separated by ";": the session enters the configuration's debug code
  // in the settings view, then types each command once a level runs.
  std::string console;
  // The debug code the script types (--debug-code or MINICARS_DEBUG_CODE): the game keeps only a
  // salted hash of the configured code, so the tester supplies it, as on a device.
  std::string debugCode;
  // Scripted taps (screenshots of screens a player reaches by tapping): at frame `frame` a press
  // at (x, y), fractions of the game area from its top left, released the frame after.
  struct Tap {
    float x = 0, y = 0;
    int frame = 0;
  };
  std::vector<Tap> taps;
  // Writes a replay of the run to this file at its end (--record).
  std::string record;
  // Plays this recording back instead of live input (--replay; RunPlay reads it and sets the
  // level, seed and data folder from it).
  std::shared_ptr<const Replay::File> replay;
  // The replay's data folder is a temporary copy, removed afterwards (else the one named).
  bool replayTempData = false;
  // A window run keeps its play in memory for save_replay and a crash (off for measured runs).
  bool keepReplay = true;
};

// The level order the game ships with ("LevelList": one name per line), until the remote
// configuration delivers one; the collection's order when there is no such list.
std::vector<std::string> ShippedLevelList(Platform::Resources& resources, const LevelCollection& collection);

// The number a level's name ends in after "_" ("GetOut_43": 43); 0 when it ends in none.
int NumberInName(const std::string& name);

// A running session; tests drive it frame by frame.
class PlaySession {
 public:
  explicit PlaySession(const PlayOptions& options);
  ~PlaySession();
  // Sets the session up; false (with error()) when the level or its data cannot be found.
  bool Start();
  // Runs one frame; false once the session is over.
  bool Frame();
  // Runs until over or the frame limit; returns the exit code.
  int Run(std::ostream& out);
  const std::vector<LevelResultInfo>& Results() const { return results; }
  const std::string& Error() const { return error; }
  Platform::Engine& GetEngine() { return *engine; }
  // The window back end, or null when the session runs headless.
  Platform::WindowBackend* GetWindow() const { return window; }
  // The session controller once the boot has loaded "Game" (null before).
  Game* GetGame();
  // The boot of the level sequence (null when one level is tried out on its own).
  Boot* GetBoot() const { return boot.Get(); }
  int FramesRun() const { return framesRun; }
  // True once an autoplay bot plays the current level (false for a level type without a bot).
  bool HasBot() const { return bot != nullptr; }
  bool Over() const { return over; }
  // The run's recorder (--record, or the window's kept play), null when none.
  Replay::Recorder* GetRecorder() const { return recorder.get(); }
  // The replay's player, null when the run is live.
  Replay::Player* GetPlayer() const { return player.get(); }
  // True once the end-of-game view has shown: every level of the sequence is finished.
  bool EveryLevelFinished() const { return endNoted; }
  // The data folder of the save (empty when a level is tried out without one).
  const std::string& DataFolder() const { return dataFolder; }

 private:
  void OnResult(const LevelResultInfo& r);
  void AttachGame(Game* g);
  bool ReplayFrame();
  void AfterFrame();
  int FinishReplay(std::ostream& out);
  void PaceReplay();
  std::unique_ptr<Replay::Recorder> recorder;
  std::unique_ptr<Replay::Player> player;
  double pacedAt = -1;  // steady-clock seconds the last paced replay frame ended
  PlayOptions options;
  std::unique_ptr<Platform::Engine> engine;
  Platform::WindowBackend* window = nullptr;
  Game* game = nullptr;
  Platform::Handle<Boot> boot;
  std::vector<LevelResultInfo> results;
  std::vector<LevelResultInfo> printed;
  std::ostream* out = nullptr;
  std::string error;
  std::string windowError;
  std::string dataFolder;
  int framesRun = 0;
  bool singleLevel = false;
  bool over = false;
  bool endNoted = false;  // the end-of-game view has shown (a headless run ends there)
  std::unique_ptr<Autoplay::Bot> bot;
  Platform::Handle<Platform::Component> botLevel;
  HomeBot homeBot;
  // A won level's line waits until the home screen has credited its cash.
  std::optional<LevelResultInfo> pendingWin;
  void Print(const LevelResultInfo& r);
  void FlushPending();

  // The console script: enter the debug code through the settings view's Morse entry, then
  // one command each time a level runs (the home screen is played through in between).
  enum class ScriptStep { WAIT_GAME, OPEN_SETTINGS, TYPE_CODE, WAIT_DEBUG, RUN, DONE };
  void StepScript();
  bool Scripting() const { return !options.console.empty() && scriptStep != ScriptStep::DONE; }
  ScriptStep scriptStep = ScriptStep::WAIT_GAME;
  std::vector<std::string> scriptLines;
  size_t scriptAt = 0;
  int scriptWait = 0;          // frames before the next step may act
  int scriptFrames = 0;        // frames spent waiting for the game to settle
  std::string morse;           // symbols still to enter; ' ' ends a letter
  double lastSymbolAt = 0;     // real seconds of the last symbol entered
  bool musicWas = true, sfxWas = true, ambWas = true;
  Platform::Handle<Platform::Component> settingsView;
  int consoleListener = 0;
};

// A level's result as the --json line shows it (recordings keep the same line).
nlohmann::json ResultJson(const LevelResultInfo& r);

int RunPlay(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace App
