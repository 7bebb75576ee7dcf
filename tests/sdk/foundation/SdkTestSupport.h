/*
 * Starts a Platform::Engine on the SDK fixtures and keeps its log for tests to search by level and
 * exact text; a given data folder wins over the temporary one, and withDataDir false means none.
 */
#pragma once
// An engine over the SDK test content with a temporary data folder, whose log entries are kept.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "tests/support/TestSupport.h"

namespace SdkTest {

struct Entry {
  Platform::LogLevel level;
  std::string text;
};

struct SdkEngine {
  explicit SdkEngine(const std::string& dataDir = "", bool withDataDir = true) {
    Platform::EngineOptions o;
    o.contentDir = SDK_FIXTURES_DIR;
    o.dataDir = !dataDir.empty() ? dataDir : (withDataDir ? dir.Path() : "");
    o.seed = 7;
    engine = std::make_unique<Platform::Engine>(std::move(o));
    engine->GetLog().SetSink([this](Platform::LogLevel level, const std::string& text) { log.push_back({level, text}); });
  }
  Platform::Engine* operator->() { return engine.get(); }
  bool Logged(Platform::LogLevel level, const std::string& text) const {
    for (auto& e : log)
      if (e.level == level && e.text == text) return true;
    return false;
  }
  // Declared before the engine and so destroyed after it: the folder outlasts whatever the engine
  // still does while closing.
  TestSupport::TempDir dir;
  std::unique_ptr<Platform::Engine> engine;
  std::vector<Entry> log;
};

}  // namespace SdkTest
