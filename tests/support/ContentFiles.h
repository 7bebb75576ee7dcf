#pragma once
// The shipped content folder and whole-file reads, header-only for the engine-free suites (the
// target defines MINICARS_CONTENT_DIR, as every minicars_test does).
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace TestSupport {

// $MINICARS_CONTENT_DIR when set, else the content folder of the build.
inline std::filesystem::path ShippedContentDir() {
  if (const char* env = std::getenv("MINICARS_CONTENT_DIR"); env && *env) return env;
  return MINICARS_CONTENT_DIR;
}

// The whole file as bytes; "" when it cannot be read.
inline std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace TestSupport
