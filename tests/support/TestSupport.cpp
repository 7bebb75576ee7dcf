#include "tests/support/TestSupport.h"

#include <cstdlib>
#include <filesystem>

#include "app/Registry.h"
#include "platform/storage/SaveWriter.h"

namespace TestSupport {

std::string ContentDir() {
  if (const char* env = std::getenv("MINICARS_CONTENT_DIR"); env && *env) return env;
  return MINICARS_CONTENT_DIR;
}

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "minicars-test-XXXXXX").string();
  char* made = mkdtemp(tmpl.data());
  path = made ? made : tmpl;
}

TempDir::~TempDir() {
  // What the background writer still holds for the folder goes first (or with it, if it fails).
  Platform::SaveWriter::Flush();
  Platform::SaveWriter::Forget(path);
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
  for (int i = 0; i < maxFrames; ++i) {
    if (condition()) return true;
    engine->StepFrames(1);
  }
  return condition();
}

}  // namespace TestSupport
