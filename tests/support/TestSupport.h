#pragma once
// Shared test fixtures: a fresh headless engine over the shipped content with a temporary
// data folder, and helpers that step frames and press on world points.
#include <functional>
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

// Runs one disabled test of this test program in a process of its own (started by exec, not a
// bare fork, which would inherit locks other threads hold), with an extra environment entry
// "NAME=value"; returns the child's wait status, or -1 when it could not be started.
int RunTestInChild(const std::string& testName, const std::string& environmentEntry);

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
