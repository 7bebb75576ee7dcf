#pragma once
// The game's side of the debug console: the component on the object "Terminal" that debug mode
// creates, with the testers' commands (goto, next, prev, reset, clear_save, whoami,
// show_mediation), and the progress resets the debug view offers too.
#include <string>

#include "platform/console/DebugConsole.h"
#include "platform/engine/Engine.h"

namespace Debug {

// Registers the game's commands on the engine's debug console when it is created, and keeps
// the console enabled (the window's overlay opens only then).
class Terminal : public Platform::Component {
 public:
  void OnCreated() override;
};

// Registers the commands on a console; a second call adds nothing (the names are taken).
void RegisterCommands(Platform::DebugConsole& console);

// The commands, callable without typing them; each answers on the console.
void GotoLevel(const std::string& name, int number);
void NextLevel();
void PrevLevel();
// Back to the first level of the list with no progress, cash or owned items.
void ResetGame();
// Forgets progress, cash and owned items; the current level stays current.
void ClearSave();
void WhoAmI();
void ShowMediation();

// The engine's console (installed on first use).
Platform::DebugConsole& Console();

// Registers "Terminal" as a component type (idempotent).
void RegisterDebugComponents();

}  // namespace Debug
