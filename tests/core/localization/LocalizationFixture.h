#pragma once
// A small content folder of languages written by the test, and an engine over it.
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/localization/Localization.h"
#include "platform/engine/Engine.h"
#include "tests/support/TestSupport.h"

namespace LocTest {

// Records what localization writes into the tree.
struct RecordingTree : ILocalizedTextTree {
  std::map<std::string, std::string> values;  // "KEY" or "section.key" -> text
  std::vector<std::string> writes;            // paths in write order; "lang" for the code
  std::string lang;
  void SetString(const std::string& section, const std::string& key, const std::string& value) override {
    std::string path = section.empty() ? key : section + "." + key;
    values[path] = value;
    writes.push_back(path);
  }
  void SetLanguage(const std::string& code) override {
    lang = code;
    writes.push_back("lang");
  }
  std::string Process(const std::string& templ) override { return "expanded " + templ; }
};

struct Content {
  TestSupport::TempDir dir;
  void Write(const std::string& relative, const std::string& text) {
    std::filesystem::path p = std::filesystem::path(dir.Path()) / relative;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }
  // A language with its asset and string file.
  void Language(const std::string& code, const std::string& strings, const std::string& fontName = "DejaVu Sans") {
    Write("Localization/" + code + ".json",
          "{\"filePath\": \"Localization/Strings/" + code + "\", \"font\": {\"asset\": \"" + fontName +
              "\", \"materials\": [{\"name\": \"normal\", \"material\": \"" + fontName +
              " Normal\"}, {\"name\": \"outline\", \"material\": \"" + fontName + " Outline\"}]}}");
    Write("Localization/Strings/" + code + ".ini", strings);
  }
};

// An engine over a content folder, with its log captured; dataDir keeps preferences across restarts.
struct Engine {
  std::unique_ptr<Platform::Engine> engine;
  std::vector<std::string> errors;
  Engine(const std::string& contentDir, const std::string& dataDir, uint64_t seed = 1) {
    Platform::EngineOptions o;
    o.contentDir = contentDir;
    o.dataDir = dataDir;
    o.seed = seed;
    engine = std::make_unique<Platform::Engine>(std::move(o));
    engine->GetLog().SetSink([this](Platform::LogLevel level, const std::string& text) {
      if (level == Platform::LogLevel::ERROR) errors.push_back(text);
    });
  }
  std::string AllErrors() const {
    std::string s;
    for (auto& e : errors) s += e + "\n";
    return s;
  }
};

}  // namespace LocTest
