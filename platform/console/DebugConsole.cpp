/*
 * Keeps a bounded buffer of log entries, typed lines and answers, and runs text lines as named
 * commands. Submit takes the line being typed, stores it in the history and passes it to Execute,
 * which splits it into words, checks the argument count and calls the command. Log entries arrive
 * through a tap set up by Install, printed text through Print; both end in Add, which trims the
 * buffer and calls the listeners.
 */
#include "platform/console/DebugConsole.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace Platform {

namespace {
// Strips white space at both ends; a blank string gives an empty one. The casts are needed because
// isspace is undefined for negative char values.
std::string Trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return s.substr(a, b - a);
}
std::string Plural(int n) { return n == 1 ? " argument" : " arguments"; }
}  // namespace

DebugConsole& DebugConsole::Install(Engine& e) {
  DebugConsole& c = e.Singleton<DebugConsole>();
  // The engine pointer doubles as the installed mark, so repeated calls do not add a second tap
  // and log entries are not doubled.
  if (!c.engine) {
    c.engine = &e;
    c.logTap = e.GetLog().AddTap([&c](LogLevel level, const std::string& text) {
      ConsoleEntryKind kind = level == LogLevel::ERROR     ? ConsoleEntryKind::ERROR
                              : level == LogLevel::WARNING ? ConsoleEntryKind::WARNING
                                                           : ConsoleEntryKind::LOG;
      c.Add({kind, text, true});
    });
  }
  return c;
}

DebugConsole* DebugConsole::Find(Engine& e) { return e.FindSingleton<DebugConsole>(); }

DebugConsole::~DebugConsole() {
  // Singletons go before the engine's log, and older ones may still write to it.
  if (engine) engine->GetLog().RemoveTap(logTap);
}

bool DebugConsole::RegisterCommand(const std::string& name, int minArgs, int maxArgs, const std::string& help,
                                   Action run) {
  if (name.empty() || commands.count(name)) return false;
  // A maximum below the minimum is raised to it: 2 and 0 mean exactly two arguments.
  commands[name] = Command{name, help, minArgs, std::max(minArgs, maxArgs), std::move(run)};
  return true;
}

std::vector<std::string> DebugConsole::SplitWords(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  for (char ch : line) {
    if (std::isspace(static_cast<unsigned char>(ch))) {
      if (!word.empty()) words.push_back(std::move(word));
      // A moved-from string has no specified content, so it is cleared before the next word.
      word.clear();
    } else {
      word += ch;
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

std::vector<std::string> DebugConsole::SplitScript(const std::string& script) {
  std::vector<std::string> lines;
  std::string line;
  // The added separator flushes the last line, so "a; ;b" gives "a" and "b". There is no quoting,
  // so an argument cannot contain a semicolon.
  for (char ch : script + ";") {
    if (ch == ';' || ch == '\n') {
      std::string t = Trim(line);
      if (!t.empty()) lines.push_back(t);
      line.clear();
    } else {
      line += ch;
    }
  }
  return lines;
}

void DebugConsole::Execute(const std::string& line) {
  std::vector<std::string> words = SplitWords(line);
  if (words.empty()) return;
  Print("> " + Trim(line), ConsoleEntryKind::INPUT);
  const std::string& name = words.front();
  // The built-in list steps aside when a command named "help" is registered.
  if (name == "help" && !commands.count("help")) {
    for (auto& [n, c] : commands) Print(n + ": " + c.help);
    return;
  }
  auto it = commands.find(name);
  if (it == commands.end()) {
    Print("unknown command \"" + name + "\" (help lists the commands)", ConsoleEntryKind::ERROR);
    return;
  }
  const Command& c = it->second;
  // The command name itself is not counted as an argument.
  int n = static_cast<int>(words.size()) - 1;
  if (n < c.minArgs || n > c.maxArgs) {
    std::string count = c.minArgs == c.maxArgs ? std::to_string(c.minArgs) + Plural(c.minArgs)
                                               : std::to_string(c.minArgs) + " or " + std::to_string(c.maxArgs) +
                                                     Plural(c.maxArgs);
    Print(name + " takes " + count + " (" + c.help + ")", ConsoleEntryKind::ERROR);
    return;
  }
  std::vector<std::string> args(words.begin() + 1, words.end());
  Action run = c.run;  // a command may register or replace commands while it runs
  if (run) run(args);
}

void DebugConsole::Print(const std::string& text, ConsoleEntryKind kind) { Add({kind, text, false}); }

// Appends, then drops the oldest entries beyond capacity. A capacity of 0 counts as 1, so the new
// entry survives for the listeners.
void DebugConsole::Add(ConsoleEntry entry) {
  entries.push_back(std::move(entry));
  while (entries.size() > std::max<size_t>(capacity, 1)) entries.pop_front();
  if (listeners.empty()) return;
  auto copy = listeners;  // a listener may remove itself while it runs
  // Copied because a listener may print or clear, which changes the deque. Since the list is a
  // copy too, a listener removed during this round can still be called in it.
  ConsoleEntry e = entries.back();
  for (auto& [id, l] : copy)
    if (l) l(e);
}

void DebugConsole::ClearEntries() {
  entries.clear();
  scrollBack = 0;
}

Color DebugConsole::ColorOf(ConsoleEntryKind kind) {
  switch (kind) {
    case ConsoleEntryKind::ERROR: return {1.0f, 0.35f, 0.35f, 1};
    case ConsoleEntryKind::WARNING: return {1.0f, 0.85f, 0.3f, 1};
    case ConsoleEntryKind::INPUT: return {0.45f, 0.85f, 1.0f, 1};
    case ConsoleEntryKind::OUTPUT: return {0.55f, 1.0f, 0.55f, 1};
    case ConsoleEntryKind::LOG: break;
  }
  return {0.85f, 0.85f, 0.85f, 1};
}

std::string DebugConsole::HexRGB(Color c) {
  // Adding 0.5 rounds to the nearest step: 0.35 gives 89.75, cut to 89, so the error colour
  // becomes "ff5959".
  auto byte = [](float v) { return static_cast<unsigned>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02x%02x%02x", byte(c.r), byte(c.g), byte(c.b));
  return buf;
}

int DebugConsole::AddChangedListener(std::function<void(const ConsoleEntry&)> listener) {
  listeners.emplace_back(nextListener, std::move(listener));
  // Ids only count up, so an old id does not hit a newer listener.
  return nextListener++;
}

void DebugConsole::RemoveChangedListener(int id) {
  std::erase_if(listeners, [id](const auto& l) { return l.first == id; });
}

void DebugConsole::SetOpen(bool value) {
  // Opening is refused unless the console is enabled; closing always works.
  open = value && enabled;
  scrollBack = 0;
}

void DebugConsole::Submit() {
  std::string line = Trim(input);
  // The typing state is reset before the line runs, so whatever a command sets in it is kept.
  input.clear();
  historyAt = -1;
  scrollBack = 0;
  if (line.empty()) return;
  // Only direct repeats are skipped: a, a, b, a is kept as a, b, a.
  if (history.empty() || history.back() != line) history.push_back(line);
  Execute(line);
}

void DebugConsole::HistoryBack() {
  if (history.empty()) return;
  // The first step goes to the newest line, later ones to older lines, stopping at the oldest.
  // With three lines the index runs 2, 1, 0, 0. An unfinished line is overwritten, not saved.
  historyAt = historyAt < 0 ? static_cast<int>(history.size()) - 1 : std::max(0, historyAt - 1);
  input = history[static_cast<size_t>(historyAt)];
}

void DebugConsole::HistoryForward() {
  if (historyAt < 0) return;
  // Stepping past the newest line leaves the history and gives an empty line.
  if (++historyAt >= static_cast<int>(history.size())) {
    historyAt = -1;
    input.clear();
  } else {
    input = history[static_cast<size_t>(historyAt)];
  }
}

void DebugConsole::Backspace() {
  if (input.empty()) return;
  // Steps back over UTF-8 continuation bytes (10xxxxxx) to the lead byte, so the two bytes C3 A9
  // go together and no broken sequence remains.
  size_t at = input.size() - 1;
  while (at > 0 && (static_cast<unsigned char>(input[at]) & 0xC0) == 0x80) --at;
  input.erase(at);
}

void DebugConsole::Scroll(int n) {
  // At least one entry stays in view: 200 entries allow at most 199, an empty buffer 0.
  scrollBack = std::clamp(scrollBack + n, 0, std::max(0, static_cast<int>(entries.size()) - 1));
}

}  // namespace Platform
