// Debug-console lines: a script split into lines, each run against the game's commands (with
// the level collection loaded, no level running), and the same bytes typed key by key.
#include <cstdlib>

#include "core/application/GameApplication.h"
#include "core/application/LevelCollection.h"
#include "core/debug/Terminal.h"
#include "fuzz/targets/FuzzSupport.h"
#include "platform/console/DebugConsole.h"
#include "platform/engine/Engine.h"
#include "platform/engine/HeadlessBackend.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Platform::Engine* engine = [] {
    Platform::EngineOptions o;
    o.contentDir = MINICARS_CONTENT_DIR;
    o.backend = std::make_unique<Platform::HeadlessBackend>();
    auto* e = new Platform::Engine(std::move(o));
    e->GetLog().SetSink([](Platform::LogLevel, const std::string&) {});
    GameApplication::Instance().levelCollection = LoadLevelCollection(e->GetResources(), "LevelCollection");
    Debug::RegisterCommands(Debug::Console());
    return e;
  }();
  Platform::DebugConsole& console = Debug::Console();
  const std::string bytes = Fuzz::Bytes(data, size);
  for (const std::string& line : Platform::DebugConsole::SplitScript(bytes)) console.Execute(line);
  // Typed: a new line submits, a DEL byte erases, an ESC byte walks the history back.
  for (char c : bytes) {
    if (c == '\n') console.Submit();
    else if (c == 0x7f) console.Backspace();
    else if (c == 0x1b) console.HistoryBack();
    else console.input += c;
  }
  console.Submit();
  if (console.Entries().size() > console.capacity) std::abort();
  engine->RunFrame();
  return 0;
}
