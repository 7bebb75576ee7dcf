#pragma once
// The debug console of the running engine: named commands with their argument counts and help
// texts, a line parser, the output of the commands and a buffer of the last log entries, the
// history of typed lines and the line being typed. The game registers its commands when debug
// mode comes on; the window shows it as an overlay, a headless run feeds it a script.
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/math/Math.h"

namespace Platform {

// What an entry of the buffer is: a log entry by level, a typed line, or a command's answer.
enum class ConsoleEntryKind { LOG, WARNING, ERROR, INPUT, OUTPUT };

struct ConsoleEntry {
  ConsoleEntryKind kind = ConsoleEntryKind::OUTPUT;
  std::string message;
  bool fromLog = false;  // an entry of the engine's log (else typed or printed by a command)
};

class DebugConsole {
 public:
  using Action = std::function<void(const std::vector<std::string>& args)>;
  struct Command {
    std::string name, help;
    int minArgs = 0, maxArgs = 0;
    Action run;
  };
  static constexpr size_t DEFAULT_CAPACITY = 200;  // entries kept in the buffer

  // The console of the engine, created on first use; from then on it keeps the engine's log entries.
  static DebugConsole& Install(Engine& engine);
  // The console if one was installed on the engine, else null.
  static DebugConsole* Find(Engine& engine);
  ~DebugConsole();

  // Adds a command; false (and nothing changes) when the name is taken.
  bool RegisterCommand(const std::string& name, int minArgs, int maxArgs, const std::string& help, Action run);
  bool HasCommand(const std::string& name) const { return commands.count(name) != 0; }
  const std::map<std::string, Command>& Commands() const { return commands; }

  // Runs one typed line: echoes it, then the command named by its first word with the other
  // words as arguments. Unknown names and wrong argument counts answer with a message;
  // "help" lists the commands. An empty line does nothing.
  void Execute(const std::string& line);
  // The lines of a script separated by ";" or new lines, trimmed, empty ones left out.
  static std::vector<std::string> SplitScript(const std::string& script);
  // The words of a line, split at white space.
  static std::vector<std::string> SplitWords(const std::string& line);

  // Adds a command's answer (or any entry) to the buffer.
  void Print(const std::string& text, ConsoleEntryKind kind = ConsoleEntryKind::OUTPUT);
  const std::deque<ConsoleEntry>& Entries() const { return entries; }
  void ClearEntries();
  size_t capacity = DEFAULT_CAPACITY;
  // The colour an entry of this kind is shown in.
  static Color ColorOf(ConsoleEntryKind kind);
  // The colour as six hexadecimal digits "rrggbb".
  static std::string HexRGB(Color c);

  // Listeners called after every change of the buffer, with the entry just added (the debug
  // view re-fills its log; a headless run prints the answers). Returns an id for removal.
  int AddChangedListener(std::function<void(const ConsoleEntry&)> listener);
  void RemoveChangedListener(int id);

  // On while the game offers the console (debug mode); the overlay opens only then.
  bool enabled = false;
  bool IsOpen() const { return open; }
  // While a view shows the log itself, the overlay draws only the command line.
  bool commandLineOnly = false;
  void SetOpen(bool value);
  void ToggleOpen() { SetOpen(!open); }

  // The line being typed, the typed lines (oldest first) and the overlay's scroll position.
  std::string input;
  const std::vector<std::string>& History() const { return history; }
  // Runs the line being typed and keeps it in the history.
  void Submit();
  // Walks the history into the line being typed: back to older lines, forward to newer ones.
  void HistoryBack();
  void HistoryForward();
  // Removes the last character (a whole UTF-8 sequence) of the line being typed.
  void Backspace();
  int scrollBack = 0;  // entries the overlay is scrolled up from the newest
  void Scroll(int entries);

 private:
  void Add(ConsoleEntry entry);
  std::map<std::string, Command> commands;
  std::deque<ConsoleEntry> entries;
  std::vector<std::pair<int, std::function<void(const ConsoleEntry&)>>> listeners;
  int nextListener = 1;
  std::vector<std::string> history;
  int historyAt = -1;  // index into history while walking it; -1 = the new line
  bool open = false;
  Engine* engine = nullptr;
  int logTap = 0;
};

}  // namespace Platform
