#include "app/Play.h"

#include <chrono>
#include <thread>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/Options.h"
#include "app/ReplayTool.h"
#include "platform/device/Device.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/SdlAudio.h"
#include "app/Registry.h"
#include "core/levelcheck/LevelCheck.h"
#include "audio/SoundSystem.h"
#include "platform/console/DebugConsole.h"
#include "ui/settings/SettingsLogic.h"
#include "ui/settings/SettingsViews.h"
#include "ui/views/UIManager.h"
#include "core/shop/ShopCatalogue.h"
#include "binding/components/ContextServices.h"
#include "platform/engine/HeadlessBackend.h"
#include "platform/storage/Files.h"
#include "sdk/gameinfo/GameInfo.h"
#include "monetisation/ads/AdMediation.h"
#include "monetisation/haptics/HapticFeedback.h"
#include "monetisation/push/PushManager.h"

namespace App {

std::vector<std::string> ShippedLevelList(Platform::Resources& resources, const LevelCollection& collection) {
  return ShippedLevelOrder(resources, &collection);
}

int NumberInName(const std::string& name) {
  size_t digits = name.find_last_not_of("0123456789");
  digits = digits == std::string::npos ? 0 : digits + 1;
  if (digits == 0 || digits == name.size() || name[digits - 1] != '_' || name.size() - digits > 6) return 0;
  return std::stoi(name.substr(digits));
}

PlaySession::PlaySession(const PlayOptions& o) : options(o) {
  // The console script walks the home screen to its levels only; autoplay takes the bonus too.
  homeBot.playBonus = options.autoplay && options.bonus;
  singleLevel = !options.level.empty() || !options.levelDataFile.empty();
  std::string dataDir = options.dataDir;
  // Trying out one level keeps the player's save untouched unless a folder is named.
  if (dataDir.empty() && !singleLevel && !options.replay) dataDir = Platform::DefaultDataFolder();
  // The data folder as the run finds it is part of a recording: taken before the engine reads it.
  std::vector<Replay::DataFile> startFiles;
  // Measured runs (screenshots, frame-rate reports) keep nothing, so they time the game alone.
  bool measured = !options.screenshot.empty() || options.fpsReport || options.steadyClock;
  bool recording = !options.record.empty() || (options.window && options.keepReplay && !options.replay && !measured);
  if (recording && !dataDir.empty()) startFiles = SnapshotDataFolder(dataDir);
  dataFolder = dataDir;
  Platform::EngineOptions eo;
  eo.contentDir = options.contentDir.empty() ? DefaultContentDir() : options.contentDir;
  eo.dataDir = dataDir;
  eo.seed = options.seed;
  if (options.window) {
    Platform::WindowOptions wo;
    wo.width = options.windowWidth;
    wo.height = options.windowHeight;
    // Screenshots and frame-rate reports run unpaced with a steady clock, so they repeat exactly.
    wo.fixedStep = measured;
    // A replay is paced by its recorded frame times instead.
    wo.pace = !measured && !options.replay;
    wo.vsync = !measured && !options.replay;
    wo.allowOffscreen = !options.screenshot.empty() || options.fpsReport;
    try {
      auto w = std::make_unique<Platform::WindowBackend>(wo);
      window = w.get();
      eo.backend = std::move(w);
    } catch (const std::exception& e) {
      windowError = e.what();
    }
  }
  if (!eo.backend) eo.backend = std::make_unique<Platform::HeadlessBackend>();
  RegisterAllComponents();
  engine = std::make_unique<Platform::Engine>(std::move(eo));
  Binding::InstallContextServices(*engine);
  // The desktop is online; a headless run is offline unless it names a server, so tests and CI
  // never reach for the network.
  // A replay reaches no server: the recorded answers stand in for it (a recording of format 1
  // has none, so it replays offline).
  if (options.replay)
    engine->GetBackend().internetReachable = options.replay->header.online && options.replay->header.version >= 2;
  else
    engine->GetBackend().internetReachable = !options.offline && (options.window || !options.server.empty());
  if (!options.server.empty()) Corvane::SDK::BuildSettings::Current().serverAddress = options.server;
  Monetisation::InstallHaptics(*engine);
  // The debug console keeps the log from the start, so a tester sees what led up to debug mode.
  Platform::DebugConsole& console = Platform::DebugConsole::Install(*engine);
  if (!options.console.empty()) {
    scriptLines = Platform::DebugConsole::SplitScript(options.console);
    // The commands' lines and answers are part of the run's output.
    consoleListener = console.AddChangedListener([this](const Platform::ConsoleEntry& e) {
      if (e.fromLog || !out) return;
      if (options.json)
        *out << nlohmann::json{{"console", e.message}}.dump() << "\n";
      else
        *out << e.message << "\n";
      out->flush();
    });
  }
  // A player hears the game; measured runs (screenshots, frame-rate reports) stay silent.
  bool measuredRun = !options.screenshot.empty() || options.fpsReport || options.steadyClock;
  // A sound device times the songs by its own clock; a recording notes its readings and a replay
  // gives them back, silent.
  bool deviceAudio = window && !measuredRun && !options.replay;
  if (deviceAudio) deviceAudio = Platform::OpenSdlAudioDevice(*engine);
  if (options.replay) {
    player = std::make_unique<Replay::Player>(*engine, *options.replay);
  } else if (recording) {
    Replay::Header h;
    h.seed = options.seed;
    h.clock = Platform::Device::Current().UnixTimeSeconds();
    nlohmann::json play{{"level", options.level}, {"ads", options.ads}, {"bonus", options.bonus},
                        {"autoplay", options.autoplay}};
    // The requests name the server; a replay sends the same ones to nobody.
    if (!options.server.empty()) play["server"] = options.server;
    h.play = play.dump();
    h.deviceAudio = deviceAudio;
    if (deviceAudio) {
      h.deviceRate = Platform::Audio(*engine).Device().SampleRate();
      h.deviceBuffer = Platform::Audio(*engine).Device().BufferFrames();
    }
    h.online = engine->GetBackend().internetReachable;
    h.dataFolder = !dataDir.empty();
    h.files = std::move(startFiles);
    recorder = std::make_unique<Replay::Recorder>(*engine, std::move(h));
    // A level tried out on its own has no data folder; its kept play goes to the player's
    // (the save there is left alone).
    if (options.record.empty())
      recorder->KeepFor(Platform::JoinPath(dataDir.empty() ? Platform::DefaultDataFolder() : dataDir, "replays"));
  }
}

PlaySession::~PlaySession() {
  // They watch the engine, so they go before it.
  recorder.reset();
  player.reset();
  if (engine) {
    if (auto* c = Platform::DebugConsole::Find(*engine)) c->RemoveChangedListener(consoleListener);
    engine->Quit();
  }
}

namespace {
// The Morse symbols that type a word in the settings view ("1" music, "0" sound, " " a pause
// that ends a letter); empty when a character has no Morse code.
std::string MorseFor(const std::string& word) {
  // Two letters with the codes 10 and 1 give "10 1 ". The last letter is followed by a space too,
  // since the pause is what ends a letter.
  std::string out;
  for (char ch : word) {
    std::string signal;
    for (auto& [code, letter] : Settings::MorseCodeMap())
      if (letter == ch) signal = code;
    if (signal.empty()) return "";
    out += signal + " ";
  }
  return out;
}
constexpr int SCRIPT_SETTLE_FRAMES = 60 * 120;  // two minutes of game frames for one command
}  // namespace

void PlaySession::StepScript() {
  if (scriptWait > 0) {
    --scriptWait;
    return;
  }
  GameApplication* app = GameApplication::Find();
  UIManager* ui = UIManager::Instance();
  auto fail = [this](const std::string& why) {
    error = "--console: " + why;
    over = true;
    scriptStep = ScriptStep::DONE;
  };
  switch (scriptStep) {
    case ScriptStep::WAIT_GAME:
      if (!game || !app || !ui || !ui->IsReady() || (boot && !boot->isBootLoaded)) return;
      if (app->IsDebugMode()) {
        scriptStep = ScriptStep::RUN;
        return;
      }
      if (!app->HasDebugCode())
        return fail("the configuration in use has no debug code (the development server's has one)");
      if (options.debugCode.empty())
        return fail("give the debug code to type in MINICARS_DEBUG_CODE (or --debug-code CODE, which `ps` shows)");
      morse = MorseFor(options.debugCode);
      if (morse.empty()) return fail("the debug code has characters the Morse entry cannot type");
      if (SoundSystem* ss = SoundSystem::Instance()) {
        musicWas = ss->IsMusicEnable();
        sfxWas = ss->IsSFXEnable();
        ambWas = ss->IsAmbEnable();
      }
      scriptStep = ScriptStep::OPEN_SETTINGS;
      ui->PushView("UI/Views/Settings", static_cast<int>(UILayer::FOREGROUND),
                   [this](UIView* v) { settingsView = v; });
      return;
    case ScriptStep::OPEN_SETTINGS:
      if (!settingsView || !ui || !ui->IsReady()) return;
      scriptStep = ScriptStep::TYPE_CODE;
      lastSymbolAt = engine->GetTime().unscaledTime;
      return;
    case ScriptStep::TYPE_CODE: {
      auto* view = dynamic_cast<SettingsView*>(settingsView.Get());
      if (!view) return fail("the settings view closed while the debug code was typed");
      double now = engine->GetTime().unscaledTime;
      if (morse.empty()) {
        scriptStep = ScriptStep::WAIT_DEBUG;
        return;
      }
      char symbol = morse.front();
      if (symbol == ' ') {
        // A letter ends after a pause of CHEAT_LETTER_TIME without a new symbol.
        if (now - lastSymbolAt < Settings::MorseEntry::CHEAT_LETTER_TIME + 0.1) return;
        morse.erase(0, 1);
        return;
      }
      if (symbol == '1') view->OnMusicClick();
      else view->OnSFXClick();
      morse.erase(0, 1);
      lastSymbolAt = now;
      return;
    }
    case ScriptStep::WAIT_DEBUG: {
      if (!app || !app->IsDebugMode()) {
        if (++scriptFrames > 120) return fail("the settings view did not accept the debug code");
        return;
      }
      scriptFrames = 0;
      // The entry toggled the sound switches as it went; the player's settings come back.
      if (SoundSystem* ss = SoundSystem::Instance()) {
        if (ss->IsMusicEnable() != musicWas) ss->OnEnableMusic(musicWas);
        if (ss->IsAmbEnable() != ambWas) ss->OnEnableAmb(ambWas);
        if (ss->IsSFXEnable() != sfxWas) ss->OnEnableSFX(sfxWas);
      }
      if (auto* view = dynamic_cast<SettingsView*>(settingsView.Get())) view->OnClose();
      scriptStep = ScriptStep::RUN;
      scriptWait = 2;
      return;
    }
    case ScriptStep::RUN: {
      bool settled = game && game->IsRunning() && game->GetLevel() && ui && ui->IsReady();
      if (!settled) {
        if (++scriptFrames > SCRIPT_SETTLE_FRAMES) {
          std::string last = scriptAt > 0 ? scriptLines[scriptAt - 1] : std::string("the debug code");
          return fail("no level runs again after \"" + last + "\"");
        }
        return;
      }
      scriptFrames = 0;
      if (scriptAt >= scriptLines.size()) {
        scriptStep = ScriptStep::DONE;
        // Headless without the bots the run ends here, the last command's level running; a
        // window stays open for the tester.
        if (!options.autoplay && !window) over = true;
        return;
      }
      if (auto* c = Platform::DebugConsole::Find(*engine)) c->Execute(scriptLines[scriptAt]);
      ++scriptAt;
      scriptWait = 2;
      return;
    }
    case ScriptStep::DONE:
      return;
  }
}

bool PlaySession::Start() {
  if (options.window && !window) {
    error = "cannot open the game window (" + windowError + "); --headless plays without one";
    return false;
  }
  if (!singleLevel) {
    // The level sequence starts as the game does: the boot loads everything under the splash.
    try {
      engine->Scenes().LoadScene("Boot");
    } catch (const std::exception& e) {
      error = e.what();
      return false;
    }
    boot = Boot::Instance();
    if (!boot) {
      error = "the scene \"Boot\" holds no Boot object";
      return false;
    }
    // The ad mediation is there from the start of the boot, so the configuration's ad timings
    // reach it; the boot initialises it and shows the banner once loading is done.
    if (options.ads) {
      try {
        Monetisation::CreateAdMediation();
      } catch (const std::exception& e) {
        error = e.what();
        return false;
      }
    }
    return true;
  }
  GameApplication& app = GameApplication::Instance();
  ShopCatalogue::Instance();  // read by Init with the other data tables
  try {
    app.Init();
  } catch (const Ini::Error& e) {
    error = e.what();
    return false;
  }
  Monetisation::ConnectPushEvent(app.InitPushEvent);
  std::vector<std::string> list;
  if (!options.levelDataFile.empty()) {
    std::string readError;
    auto text = Platform::ReadInputFile(options.levelDataFile, MAX_LEVEL_FILE_BYTES, "a level file", &readError);
    if (!text) {
      error = "cannot read the level data " + readError;
      return false;
    }
    if (!engine->GetResources().LoadSceneFile(options.levelDataScene)) {
      error = "no level scene \"" + options.levelDataScene + "\"";
      return false;
    }
    auto asset = std::make_shared<Platform::TextAsset>();
    asset->path = options.levelDataFile;
    asset->file = options.levelDataFile;
    asset->text = *text;
    app.levelCollection->items.push_back({options.levelDataFile, options.levelDataScene, {asset->path, asset}});
    app.levelCollection->Init();
    list.push_back(options.levelDataFile);
  } else if (!options.level.empty()) {
    if (!app.levelCollection->GetItem(options.level)) {
      error = "no level \"" + options.level + "\" in the level collection (" +
              engine->GetResources().FilePath("LevelCollection.json") + ")";
      return false;
    }
    list.push_back(options.level);
  } else {
    list = ShippedLevelList(engine->GetResources(), *app.levelCollection);
  }
  app.GenerateLevelList(std::move(list));
  // One level tried on its own is shown by its own number ("GetOut_43" is level 43), not as
  // the first of a list of one.
  if (int number = NumberInName(options.level); number > 0) app.startLevelNumber = number;
  try {
    engine->Scenes().LoadScene("Game");
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
  game = engine->FindObjectOfType<Game>();
  if (!game) {
    error = "the scene \"Game\" holds no Game object";
    return false;
  }
  if (options.ads) {
    try {
      Monetisation::StartAdvertising();
    } catch (const std::exception& e) {
      error = e.what();
      return false;
    }
  }
  AttachGame(game);
  game->StartRoutine(game->StartupAtLevel());
  return true;
}

// Call this once per Game: a second call would add a second listener and record its results twice.
void PlaySession::AttachGame(Game* g) {
  game = g;
  game->onLevelResult.push_back([this](const LevelResultInfo& r) { OnResult(r); });
}

// In the level sequence the Game appears after Start has returned, so the lookup is repeated until
// it succeeds. A single level already has its Game from Start.
Game* PlaySession::GetGame() {
  if (!game && boot) {
    if (Game* g = engine->FindObjectOfType<Game>()) AttachGame(g);
  }
  return game;
}

void PlaySession::OnResult(const LevelResultInfo& r) {
  results.push_back(r);
  if (recorder) recorder->AddResult(ResultJson(r).dump());
  if (player) player->AddResult(ResultJson(r).dump());
  FlushPending();
  // A win is reported once the home screen has credited the level's cash (the next level runs
  // or the run ends); a loss at once.
  bool viaHome = r.won && game && game->useHomeScreen && Services::Get<Services::IViewManager>() &&
                 Services::Get<Services::IViewManager>()->HasView("UI/Views/Shop");
  if (viaHome)
    pendingWin = r;
  else
    Print(r);
}

// Takes the waiting win, sets its cash to the current total and prints it. If the home screen
// raised the total from 250 to 350, the line says 350.
void PlaySession::FlushPending() {
  if (!pendingWin) return;
  LevelResultInfo r = *pendingWin;
  pendingWin.reset();
  if (GameApplication* app = GameApplication::Find()) r.cash = app->GetCashAmount();
  // results holds its own copy, so it gets the new cash too; level, win and frame count together
  // pick it out.
  for (auto& x : results)
    if (x.level == r.level && x.won && x.frames == r.frames) x.cash = r.cash;
  Print(r);
}

nlohmann::json ResultJson(const LevelResultInfo& r) {
  nlohmann::json j{{"level", r.level}, {"number", r.number}, {"scene", r.scene}, {"result", r.won ? "win" : "lose"},
                   {"cash", r.cash}, {"frames", r.frames}, {"seconds", std::round(r.seconds * 1000) / 1000}};
  if (r.scored) {
    j["score"] = r.score;
    j["rank"] = r.rank;
    j["accuracy"] = std::round(r.accuracy * 10000) / 10000;
  }
  return j;
}

void PlaySession::Print(const LevelResultInfo& r) {
  if (!out) return;
  if (options.json) {
    // The kind of level (the game, "Overtake") beside its scene ("OvertakeCity"); the replay
    // keeps the plain result, so recordings made before stay comparable.
    nlohmann::json j = ResultJson(r);
    const std::string kind = LevelCheck::GameNameForScene(r.scene);
    j["kind"] = kind.empty() ? r.scene : kind;
    *out << j.dump() << "\n";
  } else {
    *out << "level " << r.number << " " << r.level << " (" << r.scene << "): " << (r.won ? "win" : "lose")
         << " after " << r.frames << " frames, " << std::fixed << std::setprecision(2) << r.seconds << " s, cash "
         << r.cash;
    if (r.scored)
      *out << ", score " << r.score << ", rank " << r.rank << ", accuracy " << std::setprecision(1) << r.accuracy * 100 << " %";
    *out << "\n";
  }
  out->flush();
}

bool PlaySession::Frame() {
  if (over) return false;
  GetGame();
  if (player) return ReplayFrame();
  if (Scripting()) StepScript();
  bool playHome = options.autoplay || (Scripting() && scriptStep == ScriptStep::RUN);
  if (options.autoplay && game && game->IsRunning() && game->GetLevel()) {
    Base::Level* level = game->GetLevel();
    if (!bot || botLevel.Get() != level) {
      bot.reset();
      botLevel = level;
      auto it = Autoplay::Bots().find(level->TypeName());
      if (it != Autoplay::Bots().end()) bot = it->second();
    }
    if (bot) bot->Step(*engine, *level);
  } else if (playHome && game && !game->IsRunning() && (!boot || boot->isBootLoaded)) {
    // The home screen is pressed once the splash is gone, as a player would.
    homeBot.Step(*engine);
  }
  for (const PlayOptions::Tap& t : options.taps) {
    Platform::Vector2 size = engine->ScreenSize();
    Platform::Vector2 at{t.x * size.x, (1 - t.y) * size.y};
    if (t.frame == framesRun) engine->GetInput().Press(at);
    if (t.frame + 1 == framesRun) engine->GetInput().Release(at);
  }
  if (!engine->RunFrame()) over = true;
  ++framesRun;
  AfterFrame();
  return !over;
}

bool PlaySession::ReplayFrame() {
  // The recording's input alone moves the game: no bot, script or scripted tap plays.
  PaceReplay();
  if (!engine->RunFrame()) over = true;
  ++framesRun;
  AfterFrame();
  if (player->FirstMismatch() || player->Done()) over = true;
  return !over;
}

void PlaySession::PaceReplay() {
  if (!window || static_cast<int>(player->FramesPlayed()) < options.replay->header.watchFrom) return;
  // From the watched part on, a window shows the frames at the pace they were recorded at.
  double now = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  if (pacedAt >= 0) {
    double wait = pacedAt + player->NextSeconds() - now;
    if (wait > 0 && wait < 1) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
    pacedAt += player->NextSeconds();
    if (now - pacedAt > 0.25) pacedAt = now;  // a slow frame does not make the next ones rush
  } else {
    pacedAt = now;
  }
}

void PlaySession::AfterFrame() {
  GetGame();
  if (Boot* b = boot.Get(); b && !b->StartupError().empty()) {
    error = b->StartupError();
    over = true;
  }
  if (pendingWin && game && (game->IsRunning() || game->endGameShown)) FlushPending();
  if (game && !game->lastLoadError.empty()) {
    error = game->lastLoadError;
    over = true;
  }
  if (singleLevel && !results.empty()) over = true;
  if (game && game->endGameShown && !pendingWin && !endNoted) {
    endNoted = true;
    // A player keeps the end-of-game view (and its cross promotion) until closing the window.
    if (window) {
      if (out && !options.json) *out << "every level is finished\n" << std::flush;
    } else {
      over = true;
    }
  }
  if (options.frames >= 0 && framesRun >= options.frames) over = true;
}

int PlaySession::Run(std::ostream& o) {
  out = &o;
  if (!Start()) return 2;
  auto started = std::chrono::steady_clock::now();
  try {
    while (Frame()) {
    }
  } catch (const std::exception&) {
    // An unhandled error ends the run; the play that led to it goes with the bug report.
    if (recorder && recorder->Frames() > 0) {
      std::string why;
      std::string path = options.record.empty() ? recorder->SaveKept("error", &why) : options.record;
      if (!options.record.empty() && !recorder->Save(path, 0, &why)) path.clear();
      std::cerr << "minicars: " << (path.empty() ? "the replay could not be written: " + why
                                                  : "the play up to the error is in " + path) << "\n";
    }
    throw;
  }
  FlushPending();
  if (!options.record.empty() && recorder) {
    std::string why;
    if (!recorder->Save(options.record, 0, &why)) {
      error = "cannot write the replay " + options.record + ": " + why;
      return 2;
    }
  }
  if (player) return FinishReplay(o);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  if (!error.empty()) return 2;
  if (options.fpsReport) {
    o << "fps: " << framesRun << " frames in " << std::fixed << std::setprecision(2) << seconds << " s = "
      << std::setprecision(1) << (seconds > 0 ? framesRun / seconds : 0.0) << " frames per second"
      << (window ? " (" + window->RendererInfo() + ", " + std::to_string(static_cast<int>(window->ScreenSize().x)) +
                       "x" + std::to_string(static_cast<int>(window->ScreenSize().y)) + ")"
                 : std::string(" (headless)"))
      << "\n";
  }
  if (!options.screenshot.empty()) {
    std::string e;
    if (!window || !window->SaveScreenshot(*engine, options.screenshot, &e)) {
      error = window ? e : "a screenshot needs the window";
      return 2;
    }
  }
  if (!window && endNoted && !options.json) o << "every level is finished\n";
  return 0;
}

int PlaySession::FinishReplay(std::ostream& o) {
  player->NoteEnded();
  const Replay::File& f = *options.replay;
  if (!error.empty()) return 2;
  if (player->ScreenChangesIgnored() > 0)
    o << "replay: the window kept its size where the recording's screen changed " << player->ScreenChangesIgnored()
      << " times\n";
  if (const auto& m = player->FirstMismatch()) {
    error = "replay: " + m->report;
    return 3;
  }
  o << "replay: " << f.frames.size() << " frames played, every state hash and result as recorded"
    << (f.truncated ? " (the recording was cut short: it ends there)" : "") << "\n";
  return 0;
}

int RunPlay(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err) {
  Args a(argv);
  PlayOptions o;
  o.headless = a.Flag("--headless");
  o.json = a.Flag("--json");
  o.autoplay = a.Flag("--autoplay");
  o.bonus = !a.Flag("--no-bonus");
  o.fpsReport = a.Flag("--fps-report");
  o.offline = a.Flag("--offline");
  if (auto v = a.Value("--server")) o.server = *v;
  o.ads = a.Flag("--ads");
  if (auto v = a.Value("--record")) o.record = *v;
  std::string replayPath;
  if (auto v = a.Value("--replay")) replayPath = *v;
  if (auto v = a.Value("--screenshot")) o.screenshot = *v;
  if (auto v = a.Value("--data-dir")) o.dataDir = *v;
  if (auto v = a.Value("--content-dir")) o.contentDir = *v;
  if (auto v = a.Value("--level")) o.level = *v;
  if (auto v = a.Value("--console")) o.console = *v;
  if (auto v = a.Value("--debug-code")) o.debugCode = *v;
  else if (const char* env = std::getenv("MINICARS_DEBUG_CODE")) o.debugCode = env;
  try {
    if (auto v = a.Value("--seed")) o.seed = std::stoull(*v);
    if (auto v = a.Value("--frames")) o.frames = std::stoi(*v);
    if (auto v = a.Value("--window-size")) {
      auto x = v->find('x');
      if (x == std::string::npos) throw std::invalid_argument("size");
      o.windowWidth = std::stoi(v->substr(0, x));
      o.windowHeight = std::stoi(v->substr(x + 1));
      if (o.windowWidth <= 0 || o.windowHeight <= 0) throw std::invalid_argument("size");
    }
  } catch (const std::exception&) {
    err << "minicars play: --seed and --frames take a number, --window-size takes WIDTHxHEIGHT\n";
    return 1;
  }
  while (auto v = a.Value("--tap")) {
    // X,Y@FRAME with X and Y fractions of the game area from its top left.
    PlayOptions::Tap t;
    char comma = 0, at = 0;
    std::istringstream in(*v);
    if (!(in >> t.x >> comma >> t.y >> at >> t.frame) || comma != ',' || at != '@' || t.x < 0 || t.x > 1 || t.y < 0 ||
        t.y > 1 || t.frame < 0 || !(in >> std::ws).eof()) {
      err << "minicars play: --tap takes X,Y@FRAME (X and Y from 0 to 1, from the top left)\n";
      return 1;
    }
    o.taps.push_back(t);
  }
  if (auto v = a.Value("--level-data")) {
    auto eq = v->find('=');
    if (eq == std::string::npos || eq == 0 || eq + 1 == v->size()) {
      err << "minicars play: --level-data takes SCENE=FILE\n";
      return 1;
    }
    o.levelDataScene = v->substr(0, eq);
    o.levelDataFile = v->substr(eq + 1);
  }
  if (!a.error.empty() || !a.Rest().empty()) {
    err << "minicars play: " << (a.error.empty() ? "unknown argument " + a.Rest().front() : a.error) << "\n";
    return 1;
  }
  if (!o.server.empty() && (o.offline || (o.server.rfind("http://", 0) != 0 && o.server.rfind("https://", 0) != 0))) {
    err << "minicars play: --server takes an http:// or https:// address and cannot go with --offline\n";
    return 1;
  }
  if (!o.console.empty() && (!o.level.empty() || !o.levelDataScene.empty())) {
    err << "minicars play: --console plays the level sequence; leave out --level and --level-data\n";
    return 1;
  }
  if (!o.server.empty() && o.server.back() != '/') o.server += '/';  // request paths are appended
  if (!o.screenshot.empty() && o.headless) {
    err << "minicars play: --screenshot draws in a window; leave out --headless\n";
    return 1;
  }
  if (!o.headless && Platform::DisplayAvailable()) {
    o.window = true;
  } else if (!o.screenshot.empty()) {
    err << "minicars play: --screenshot needs a display (run it under xvfb-run -a)\n";
    return 1;
  }
  if (!o.screenshot.empty() && o.frames < 0) o.frames = 60;
  if (!o.record.empty() && (!replayPath.empty() || !o.console.empty() || !o.levelDataFile.empty())) {
    // The console script and a level-data file act outside the pointer input.
    err << "minicars play: --record goes with neither --replay, --console nor --level-data\n";
    return 1;
  }
  if (!replayPath.empty()) {
    bool live = o.autoplay || !o.level.empty() || !o.levelDataFile.empty() || !o.console.empty() || !o.taps.empty() ||
                !o.server.empty() || o.ads || !o.screenshot.empty() || o.frames >= 0 || argv.end() != std::find(argv.begin(), argv.end(), "--seed");
    if (live) {
      err << "minicars play: --replay plays the recording's level, seed and input; leave out --autoplay, --level, "
             "--level-data, --console, --tap, --server, --ads, --seed, --frames and --screenshot\n";
      return 1;
    }
    if (int code = PrepareReplay(replayPath, o, err); code != 0) return code;
  }
  int code = 0;
  std::string sessionError;
  bool everyLevelFinished = false;
  std::string dataFolder;
  {
    PlaySession session(o);
    code = session.Run(out);
    sessionError = session.Error();
    everyLevelFinished = session.EveryLevelFinished();
    dataFolder = session.DataFolder();
  }
  if (o.replayTempData) {
    std::error_code ec;
    std::filesystem::remove_all(o.dataDir, ec);
  }
  if (code != 0) err << "minicars: " << sessionError << "\n";
  // JSON lines are for programs; the person who started the run still learns why a run on a
  // finished save prints none.
  if (code == 0 && o.json && everyLevelFinished && replayPath.empty())
    err << "minicars: every level is finished; to start over, remove "
        << Platform::JoinPath(dataFolder, "game.bin") << " or play with another --data-dir\n";
  return code;
}

}  // namespace App
