#pragma once
// Shared test fixtures: a fresh headless engine over the shipped content with a temporary
// data folder, and helpers that step frames and press on world points.
#include <memory>
#include <string>

#include "platform/engine/Engine.h"

namespace TestSupport {

std::string ContentDir();

// A temporary folder removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& Path() const { return path; }

 private:
  std::string path;
};

// A headless engine with every component type registered.
struct TestEngine {
  // With dataDir the engine uses that folder (a restart over the same files), else its own.
  explicit TestEngine(uint64_t seed = 1, bool withDataDir = true, const std::string& dataDir = "");
  TempDir dir;
  std::unique_ptr<Platform::Engine> engine;
  Platform::Engine* operator->() { return engine.get(); }
  // Runs frames until the condition holds or the limit passes; true when it held.
  bool StepUntil(const std::function<bool()>& condition, int maxFrames = 2000);
};

}  // namespace TestSupport
