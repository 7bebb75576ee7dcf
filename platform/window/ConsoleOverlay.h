#pragma once
// The debug console as the window shows it: a dark band across the game area below its middle
// with the newest entries of the console (log entries in their colours, typed lines, answers),
// scrollable, and the line being typed at the bottom. The window maps its keys onto these
// actions; the drawing is a list of UI draw items, so tests read it headless.
#include <string>
#include <vector>

#include "platform/console/DebugConsole.h"
#include "platform/ui/UIDraw.h"

namespace Platform {

enum class ConsoleKey { TOGGLE, ENTER, BACKSPACE, HISTORY_BACK, HISTORY_FORWARD, PAGE_UP, PAGE_DOWN, CLOSE };

// What a key does to the console; true when the console took it (the game does not see it).
// TOGGLE (the backquote key) opens and closes it while the game offers it (debug mode).
bool ConsoleOverlayKey(DebugConsole& console, ConsoleKey key);
// Typed text while the console is open (the backquote itself is the toggle, never typed).
bool ConsoleOverlayText(DebugConsole& console, const std::string& text);

// The overlay's band, as shares of the game area's height from the bottom.
inline constexpr float CONSOLE_BOTTOM = 0.1f, CONSOLE_TOP = 0.5f;
// The overlay's draw items for a game area of width x height pixels (nothing while closed).
void AddConsoleOverlay(const DebugConsole& console, float width, float height, std::vector<UIDrawItem>& out);

}  // namespace Platform
