// The debug console of the engine layer: commands with argument counts and help texts, the
// line and script parser, the log buffer, history and line editing, and the window's overlay
// (its keys and what it draws), all headless.
#include <gtest/gtest.h>

#include "platform/console/DebugConsole.h"
#include "platform/engine/HeadlessBackend.h"
#include "platform/window/ConsoleOverlay.h"

namespace {

using Platform::ConsoleEntryKind;
using Platform::DebugConsole;

// A headless engine with a console and two commands: goto records its arguments in calls, and
// whoami prints a fixed line. Each test gets fresh ones, so entries, history and calls start
// without leftovers.
struct Console : ::testing::Test {
  std::unique_ptr<Platform::Engine> engine;
  DebugConsole* console = nullptr;
  std::vector<std::vector<std::string>> calls;
  void SetUp() override {
    Platform::EngineOptions o;
    o.backend = std::make_unique<Platform::HeadlessBackend>();
    engine = std::make_unique<Platform::Engine>(std::move(o));
    // Keeps test output quiet. The console collects log entries itself, so discarding them here
    // loses nothing the tests look at.
    engine->GetLog().SetSink([](Platform::LogLevel, const std::string&) {});
    console = &DebugConsole::Install(*engine);
    console->RegisterCommand("goto", 1, 2, "Go to level", [this](const std::vector<std::string>& a) { calls.push_back(a); });
    console->RegisterCommand("whoami", 0, 0, "Get current level's name",
                             [this](const std::vector<std::string>&) { console->Print("GetOut_03"); });
  }
  std::string Last() const { return console->Entries().empty() ? "" : console->Entries().back().message; }
};

TEST_F(Console, CommandsRunWithTheirWordsAndWrongCountsOrNamesAnswerWithAMessage) {
  // A refused registration answers false and leaves the first command whole: its help text stays,
  // and the goto calls below still reach the first handler.
  EXPECT_FALSE(console->RegisterCommand("goto", 0, 0, "again", nullptr));  // the name is taken
  EXPECT_EQ(console->Commands().at("goto").help, "Go to level");

  console->Execute("  goto   GetOut_12 12 ");
  console->Execute("goto GetOut_05");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0], (std::vector<std::string>{"GetOut_12", "12"}));
  EXPECT_EQ(calls[1], (std::vector<std::string>{"GetOut_05"}));

  struct Case {
    std::string line, answer;
  } cases[] = {
      {"goto", "goto takes 1 or 2 arguments (Go to level)"},
      {"goto a 1 x", "goto takes 1 or 2 arguments (Go to level)"},
      {"whoami now", "whoami takes 0 arguments (Get current level's name)"},
      {"teleport", "unknown command \"teleport\" (help lists the commands)"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.line);
    // Each line leaves two entries, first its echo and then the answer, which is why the echo is
    // looked up second from the end.
    console->Execute(c.line);
    EXPECT_EQ(Last(), c.answer);
    EXPECT_EQ(console->Entries().back().kind, ConsoleEntryKind::ERROR);
    EXPECT_EQ(console->Entries()[console->Entries().size() - 2].message, "> " + c.line);  // the echo
  }
  // Still the two calls from above: a wrong argument count is answered before the handler runs.
  EXPECT_EQ(calls.size(), 2u);

  console->Execute("help");
  EXPECT_EQ(Last(), "whoami: Get current level's name");
  size_t before = console->Entries().size();
  console->Execute("   ");  // an empty line does nothing
  EXPECT_EQ(console->Entries().size(), before);
}

TEST_F(Console, ScriptsSplitAtSemicolonsAndNewLines) {
  // Pieces are trimmed and empty ones dropped, so the doubled semicolon and the closing newline
  // add no commands.
  EXPECT_EQ(DebugConsole::SplitScript("goto GetOut_12 12; next;;\n prev \n"),
            (std::vector<std::string>{"goto GetOut_12 12", "next", "prev"}));
  EXPECT_TRUE(DebugConsole::SplitScript(" ; \n").empty());
}

TEST_F(Console, TheBufferKeepsTheLastLogEntriesWhateverTheSinkDoesAndTellsItsListeners) {
  // Four entries follow, so the first is pushed out of the buffer. Listeners are told as entries
  // arrive and therefore still see all four.
  console->capacity = 3;
  std::vector<std::string> seen;
  int id = console->AddChangedListener([&](const Platform::ConsoleEntry& e) { seen.push_back(e.message); });
  engine->GetLog().Info("[Boot] one");  // the sink prints nothing; the buffer still has it
  engine->GetLog().Warning("two");
  engine->GetLog().Error("three");
  console->Print("four");
  ASSERT_EQ(console->Entries().size(), 3u);
  EXPECT_EQ(console->Entries()[0].message, "two");
  EXPECT_EQ(console->Entries()[0].kind, ConsoleEntryKind::WARNING);
  // Entries from the engine's log are marked as such; those printed by the console are not.
  EXPECT_TRUE(console->Entries()[1].fromLog);
  EXPECT_EQ(console->Entries()[1].kind, ConsoleEntryKind::ERROR);
  EXPECT_FALSE(console->Entries()[2].fromLog);
  EXPECT_EQ(seen, (std::vector<std::string>{"[Boot] one", "two", "three", "four"}));
  console->RemoveChangedListener(id);
  console->Print("five");
  EXPECT_EQ(seen.size(), 4u);
  // 0.5 * 255 = 127.5 is rounded up to 128, hex 80, and alpha is left out.
  EXPECT_EQ(DebugConsole::HexRGB({1, 0.5f, 0, 1}), "ff8000");
}

TEST_F(Console, TheTypedLineRunsOnSubmitAndTheHistoryWalksBackAndForth) {
  console->input = "whoami";
  // Submitting runs the line, stores it in the history and empties the input.
  console->Submit();
  EXPECT_EQ(Last(), "GetOut_03");
  EXPECT_EQ(console->input, "");
  console->input = "goto GetOut_12 12";
  console->Submit();
  EXPECT_EQ(console->History(), (std::vector<std::string>{"whoami", "goto GetOut_12 12"}));
  console->HistoryBack();
  EXPECT_EQ(console->input, "goto GetOut_12 12");
  console->HistoryBack();
  console->HistoryBack();  // stays at the oldest
  EXPECT_EQ(console->input, "whoami");
  // One step forward is enough to reach the newer line, so the extra step back at the oldest entry
  // was not counted.
  console->HistoryForward();
  EXPECT_EQ(console->input, "goto GetOut_12 12");
  console->HistoryForward();
  EXPECT_EQ(console->input, "");  // back at the new line
  // The two escaped bytes are a single accented letter in UTF-8. Removing only the last byte would
  // leave a broken character in the line.
  console->input = "caf\xc3\xa9";
  console->Backspace();  // a whole UTF-8 character
  EXPECT_EQ(console->input, "caf");
}

TEST_F(Console, TheOverlayOpensWithTheBackquoteOnlyInDebugModeAndTakesTheKeysWhileOpen) {
  // False tells the caller that the key was not taken, so it remains available to the game while
  // the console is disabled.
  EXPECT_FALSE(Platform::ConsoleOverlayKey(*console, Platform::ConsoleKey::TOGGLE));
  EXPECT_FALSE(console->IsOpen());
  EXPECT_FALSE(Platform::ConsoleOverlayText(*console, "x"));
  std::vector<Platform::UIDrawItem> items;
  Platform::AddConsoleOverlay(*console, 720, 1280, items);
  EXPECT_TRUE(items.empty());

  console->enabled = true;  // what debug mode does
  EXPECT_TRUE(Platform::ConsoleOverlayKey(*console, Platform::ConsoleKey::TOGGLE));
  EXPECT_TRUE(console->IsOpen());
  // The toggle key also arrives as typed text, so it is filtered out here or it would end up in
  // the command.
  EXPECT_TRUE(Platform::ConsoleOverlayText(*console, "who`ami"));  // the backquote is the toggle
  EXPECT_EQ(console->input, "whoami");
  Platform::ConsoleOverlayKey(*console, Platform::ConsoleKey::ENTER);
  EXPECT_EQ(Last(), "GetOut_03");
  // Left unsubmitted, so the overlay has a line being typed to draw; it appears after the prompt
  // and before a trailing underscore.
  console->input = "half";

  Platform::AddConsoleOverlay(*console, 720, 1280, items);
  std::vector<std::string> texts;
  // Boxes and texts share one list in drawing order, so only the texts are kept to check their
  // sequence.
  for (auto& i : items)
    if (i.kind == Platform::UIDrawItem::TEXT) texts.push_back(i.text);
  ASSERT_GE(texts.size(), 3u);
  EXPECT_EQ(texts[0], "> half_");     // the command line at the bottom
  EXPECT_EQ(texts[1], "GetOut_03");   // then the newest entries upwards
  EXPECT_EQ(texts[2], "> whoami");
  for (auto& i : items) {  // a band between the bottom row of buttons and the middle
    // y counts upwards from the bottom edge: on a height of 1280 the band lies between 128 and
    // 640, with 0.01 allowed for float rounding.
    EXPECT_LE(i.corners[1].y, 1280 * 0.5f + 0.01f);
    EXPECT_GE(i.corners[0].y, 1280 * 0.1f - 0.01f);
  }

  Platform::ConsoleOverlayKey(*console, Platform::ConsoleKey::PAGE_UP);
  // Paging up moves the view towards older entries, counted from the newest.
  EXPECT_GT(console->scrollBack, 0);
  Platform::ConsoleOverlayKey(*console, Platform::ConsoleKey::CLOSE);
  EXPECT_FALSE(console->IsOpen());
}

}  // namespace
