/*
 * Turns key actions and typed text into calls on a DebugConsole, and lays out an open console as
 * quads and text items for the UI to draw. Both input functions return whether the console took
 * the input. The open flag, the input line and the scroll offset live in the console; the drawing
 * function reads them and appends to the caller's list.
 */
#include "platform/window/ConsoleOverlay.h"

#include <algorithm>

namespace Platform {

bool ConsoleOverlayKey(DebugConsole& console, ConsoleKey key) {
  // TOGGLE is handled before the open check, because it must also work on a closed console.
  if (key == ConsoleKey::TOGGLE) {
    if (!console.enabled) return false;
    console.ToggleOpen();
    return true;
  }
  if (!console.IsOpen()) return false;
  switch (key) {
    case ConsoleKey::ENTER: console.Submit(); break;
    case ConsoleKey::BACKSPACE: console.Backspace(); break;
    case ConsoleKey::HISTORY_BACK: console.HistoryBack(); break;
    case ConsoleKey::HISTORY_FORWARD: console.HistoryForward(); break;
    case ConsoleKey::PAGE_UP: console.Scroll(10); break;
    case ConsoleKey::PAGE_DOWN: console.Scroll(-10); break;
    case ConsoleKey::CLOSE: console.SetOpen(false); break;
    case ConsoleKey::TOGGLE: break;
  }
  return true;
}

bool ConsoleOverlayText(DebugConsole& console, const std::string& text) {
  if (!console.IsOpen()) return false;
  // The comparison is unsigned, so the bytes of UTF-8 letters (0x80 and up) pass while control
  // characters such as a newline (0x0A) are dropped.
  for (char ch : text)
    if (ch != '`' && static_cast<unsigned char>(ch) >= 0x20) console.input += ch;
  return true;
}

namespace {
UIDrawItem Box(float x0, float y0, float x1, float y1, Color c) {
  UIDrawItem q;
  q.kind = UIDrawItem::QUAD;
  q.color = c;
  q.corners[0] = {x0, y0};
  q.corners[1] = {x0, y1};
  q.corners[2] = {x1, y1};
  q.corners[3] = {x1, y0};
  return q;
}
}  // namespace

void AddConsoleOverlay(const DebugConsole& console, float width, float height, std::vector<UIDrawItem>& out) {
  if (!console.IsOpen()) return;
  // Between the bottom row of buttons (the debug view's) and the middle of the game area.
  float bottom = height * CONSOLE_BOTTOM, top = height * CONSOLE_TOP;
  // A height of 1000 gives an 18 px font, rows of 24.3 px and a margin of 10.8 px. Below a height
  // of about 556 the 10 px minimum takes over.
  float size = std::max(10.0f, height * 0.018f);
  float row = size * 1.35f, margin = size * 0.6f;
  // The band shrinks to the command line. The first entry would then end above top, so the loop
  // below draws none.
  if (console.commandLineOnly) top = bottom + row + margin;
  out.push_back(Box(0, bottom, width, top, {0.02f, 0.03f, 0.05f, 0.88f}));
  out.push_back(Box(0, bottom, width, bottom + row + margin, {0.1f, 0.12f, 0.18f, 1}));
  Rect clip{0, bottom, width, top - bottom};
  auto line = [&](const std::string& text, float y, Color c) {
    UIDrawItem t = Box(margin, y, width - margin, y + row, c);
    t.kind = UIDrawItem::TEXT;
    t.text = text;
    t.fontSize = size;
    t.alignment = Text::MIDDLE_LEFT;
    t.wrap = false;
    t.clip = clip;
    t.clipped = true;
    out.push_back(t);
  };
  line("> " + console.input + "_", bottom + margin * 0.5f, {1, 1, 1, 1});
  // The newest entry sits just above the command line; scrolling moves back in time.
  const auto& entries = console.Entries();
  float y = bottom + row + margin * 1.5f;
  // With 50 entries and scrollBack 10 the lowest one shown is entry 39. An empty list gives a
  // negative index and the loop does not run.
  int last = static_cast<int>(entries.size()) - 1 - console.scrollBack;
  for (int i = last; i >= 0 && y + row <= top; --i, y += row)
    line(entries[static_cast<size_t>(i)].message, y, DebugConsole::ColorOf(entries[static_cast<size_t>(i)].kind));
  if (console.scrollBack > 0) line("(" + std::to_string(console.scrollBack) + " newer below)", top - row, {1, 1, 0.5f, 1});
}

}  // namespace Platform
