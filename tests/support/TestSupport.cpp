/*
 * Gives tests a temporary folder, an engine over the shipped content, and a child process that
 * runs one test. TestEngine declares its folder before its engine, so the engine is destroyed
 * first and the folder is removed after it.
 */
#include "tests/support/TestSupport.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "app/Registry.h"
#include "tests/support/ContentFiles.h"
#include "platform/storage/SaveWriter.h"

namespace TestSupport {

std::string ContentDir() { return ShippedContentDir().string(); }

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "minicars-test-XXXXXX").string();
  char* made = mkdtemp(tmpl.data());
  path = made ? made : tmpl;
}

int RunTestInChild(const std::string& testName, const std::string& environmentEntry) {
  std::string entry = environmentEntry;
  // The extra entry goes first because getenv returns the first match, so it overrides an
  // inherited variable of the same name.
  std::vector<char*> envp{entry.data()};
  for (char** e = environ; *e; ++e) envp.push_back(*e);
  envp.push_back(nullptr);
  std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  std::string filter = "--gtest_filter=" + testName;
  std::string disabled = "--gtest_also_run_disabled_tests";
  char* argv[] = {self.data(), filter.data(), disabled.data(), nullptr};
  pid_t child = -1;
  if (posix_spawn(&child, self.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return -1;
  int status = 0;
  if (waitpid(child, &status, 0) != child) return -1;
  // The status is raw: on Linux exit code 1 arrives as 256, so callers need WIFEXITED and
  // WEXITSTATUS.
  return status;
}

TempDir::~TempDir() {
  // What the background writer still holds for the folder goes first (or with it, if it fails).
  Platform::SaveWriter::Flush();
  Platform::SaveWriter::Forget(path);
  // With an error_code a failed removal is not thrown out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
}

TestEngine::TestEngine(uint64_t seed, bool withDataDir, const std::string& dataDir) {
  App::RegisterAllComponents();
  Platform::EngineOptions o;
  o.contentDir = ContentDir();
  o.dataDir = !dataDir.empty() ? dataDir : (withDataDir ? dir.Path() : "");
  o.seed = seed;
  engine = std::make_unique<Platform::Engine>(std::move(o));
  engine->GetLog().SetSink([](Platform::LogLevel, const std::string&) {});
}

bool TestEngine::StepUntil(const std::function<bool()>& condition, int maxFrames) {
  // The condition is tested before each frame and once after the last: maxFrames 3 allows four
  // tests and three frames.
  for (int i = 0; i < maxFrames; ++i) {
    if (condition()) return true;
    engine->StepFrames(1);
  }
  return condition();
}

}  // namespace TestSupport
