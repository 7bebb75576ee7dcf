#include "core/debug/Terminal.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "core/application/GameApplication.h"
#include "core/game/Game.h"
#include "core/replay/Recorder.h"
#include "core/services/Services.h"
#include "platform/text/Quote.h"

namespace Debug {

using Platform::ConsoleEntryKind;

namespace {

GameApplication* App() { return GameApplication::Find(); }
void Say(const std::string& text) { Console().Print(text); }
void Refuse(const std::string& text) { Console().Print(text, ConsoleEntryKind::WARNING); }

// A level runs, so a win can be forced and the result flow moves on from it.
bool CanForceWin(Game* g) { return g && g->IsRunning() && g->GetLevel(); }

// Why the position must not be touched now ("" when it can be set directly: no level runs,
// nothing loads and no result is pending, as on the home screen before Play).
std::string Busy(Game* g) {
  if (!g) return "";
  Game::State s = g->state == Game::State::SHOP ? g->prevShopState : g->state;
  if (s == Game::State::LOADING) return "a level is loading";
  if (s == Game::State::RESULT) return "a level's result is on the screen and moves the position itself";
  return "";
}

std::string Current(GameApplication& app) {
  return "level " + std::to_string(app.GetLevelNumber()) + " " + app.GetLevelName();
}

// The home screen and the HUD show the level number and name from the data-binding root.
void Publish(GameApplication& app) {
  if (auto* ctx = Services::Get<Services::IContextRoot>()) {
    ctx->SetInt("lvl_id", app.GetLevelNumber());
    ctx->SetString("lvl_name", app.GetLevelName());
  }
}

// Why goto cannot play that name ("" when it can): only a level of the collection names a scene
// that holds a level and the data it reads; any other scene ("Boot", "Game", "Shop") would end
// the run at its load.
std::string WhyNotALevel(GameApplication& app, const std::string& name) {
  if (app.levelCollection && app.levelCollection->GetItem(name)) return "";
  std::string shown = "\"" + Platform::QuoteInput(name) + "\"";
  if (!app.levelCollection) return "no level collection is loaded, so " + shown + " cannot be looked up";
  // Only a plain name is looked up as a scene: typed text never becomes a path of its own.
  bool plain = std::all_of(name.begin(), name.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-'; });
  if (plain && Platform::Engine::Current().GetResources().LoadSceneFile(name))
    return shown + " is a scene, not a level of the collection (whoami names the current level)";
  return "no level named " + shown;
}

int ParseNumber(const std::string& text) {
  int value = -1;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() ? value : -1;
}

}  // namespace

Platform::DebugConsole& Console() { return Platform::DebugConsole::Install(Platform::Engine::Current()); }

void Terminal::OnCreated() {
  Platform::DebugConsole& c = Console();
  c.enabled = true;
  RegisterCommands(c);
}

void RegisterCommands(Platform::DebugConsole& c) {
  c.RegisterCommand("goto", 1, 2, "Go to level", [](const std::vector<std::string>& a) {
    GotoLevel(a[0], a.size() > 1 ? ParseNumber(a[1]) : -1);
  });
  c.RegisterCommand("next", 0, 0, "Go to next level", [](const std::vector<std::string>&) { NextLevel(); });
  c.RegisterCommand("prev", 0, 0, "Go to previous level", [](const std::vector<std::string>&) { PrevLevel(); });
  c.RegisterCommand("reset", 0, 0, "Reset game", [](const std::vector<std::string>&) { ResetGame(); });
  c.RegisterCommand("clear_save", 0, 0, "Clear save", [](const std::vector<std::string>&) { ClearSave(); });
  c.RegisterCommand("whoami", 0, 0, "Get current level's name", [](const std::vector<std::string>&) { WhoAmI(); });
  c.RegisterCommand("show_mediation", 0, 0, "Show mediation",
                    [](const std::vector<std::string>&) { ShowMediation(); });
  // The window keeps the play in memory; this writes it to the data folder for a bug report.
  c.RegisterCommand("save_replay", 0, 0, "Save the last five minutes of play as a replay", [](const std::vector<std::string>&) {
    Platform::Engine& engine = Platform::Engine::Current();
    std::string why, path = Replay::SaveKeptReplay(engine, &why);
    if (path.empty()) return Refuse("save_replay: " + why);
    Say("save_replay: written to " + path);
    engine.GetBackend().ShowToast(engine, "Replay saved: " + path);
  });
}

void GotoLevel(const std::string& name, int number) {
  GameApplication* app = App();
  if (!app) return Refuse("goto: the game has not started");
  if (std::string why = WhyNotALevel(*app, name); !why.empty()) return Refuse("goto: " + why);
  Game* g = Game::Instance();
  if (CanForceWin(g)) {
    Say("goto: " + name + " follows this level's result");
    g->ForceWin([app, name, number] {
      // The level that ended may itself be a test level; then it leaves the regular position alone.
      app->leavingTestLevel = app->isAtTestLevel;
      app->testLevelName = name;
      app->testLevelNumber = number;
      app->isAtTestLevel = false;
    });
    return;
  }
  if (std::string why = Busy(g); !why.empty()) return Refuse("goto: " + why + "; try again once the level runs");
  // No level runs: the next load plays the test level itself.
  app->ClearTestLevel();
  app->testLevelName = name;
  app->testLevelNumber = number;
  app->isAtTestLevel = true;
  Publish(*app);
  Say("goto: " + name + " is next");
}

void NextLevel() {
  GameApplication* app = App();
  if (!app) return Refuse("next: the game has not started");
  if (app->IsAtEndLevel()) return Refuse("next: this is the last unfinished level");
  Game* g = Game::Instance();
  if (!CanForceWin(g)) return Refuse("next: no level is running; start one first");
  Say("next: winning " + app->GetLevelName());
  g->ForceWin();
}

void PrevLevel() {
  GameApplication* app = App();
  if (!app) return Refuse("prev: the game has not started");
  if (app->levelIndexPos <= 0) return Refuse("prev: this is the first level");
  Game* g = Game::Instance();
  if (CanForceWin(g)) {
    Say("prev: back one level after this level's result");
    g->ForceWin([app] {
      // The result flow adds 1 again, except after a test level, which leaves the position alone.
      bool testLevelEnded = app->isAtTestLevel || app->leavingTestLevel;
      app->levelIndexPos -= testLevelEnded ? 1 : 2;
    });
    return;
  }
  // Outside a running level the win cannot be forced, so the flow would not add the 1 back.
  if (std::string why = Busy(g); !why.empty()) return Refuse("prev: " + why + "; try again once the level runs");
  app->ClearTestLevel();
  app->levelIndexPos -= 1;
  Publish(*app);
  Say("prev: " + Current(*app) + " is next");
}

void ResetGame() {
  GameApplication* app = App();
  if (!app) return Refuse("reset: the game has not started");
  Game* g = Game::Instance();
  if (CanForceWin(g)) {
    Say("reset: progress forgotten; the first level follows this level's result");
    app->ClearTestLevel();
    g->ForceWin([app] {
      // The position stands before the first level; the result flow moves it there.
      app->levelIndexPos = -1;
      app->ForgetProgress();
    });
    return;
  }
  if (std::string why = Busy(g); !why.empty()) return Refuse("reset: " + why + "; try again once the level runs");
  app->ClearTestLevel();
  app->levelIndexPos = 0;
  app->ForgetProgress();
  Publish(*app);
  Say("reset: progress forgotten; " + Current(*app) + " is next");
}

void ClearSave() {
  GameApplication* app = App();
  if (!app) return Refuse("clear_save: the game has not started");
  int pos = app->levelIndexPos;
  if (pos < 0 || pos >= static_cast<int>(app->levelIndices.size()))
    return Refuse("clear_save: the position is outside the list of unfinished levels");
  // Every level is unfinished afterwards, so the list index is the position of the same level.
  app->levelIndexPos = app->levelIndices[static_cast<size_t>(pos)];
  app->ForgetProgress();
  Publish(*app);
  Say("clear_save: progress forgotten; " + Current(*app) + " stays current");
}

void WhoAmI() {
  GameApplication* app = App();
  Say(app ? app->GetLevelName() : "");
}

void ShowMediation() {
  auto* ads = Services::Get<Services::IAdMediation>();
  std::string summary = ads ? ads->AdapterSummary() : "";
  Say(summary.empty() ? "no ad mediation in this run" : summary);
}

void RegisterDebugComponents() {
  auto& r = Platform::TypeRegistry::Global();
  if (!r.Find("Terminal")) r.Register<Terminal>("Terminal");
}

}  // namespace Debug
