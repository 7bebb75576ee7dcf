#include "sdk/foundation/Logger.h"

#include <cstdio>

#include "platform/engine/Engine.h"

#ifndef MINICARS_SDK_DEBUG_LOG
#define MINICARS_SDK_DEBUG_LOG 0
#endif

namespace Corvane {

namespace {

// Per-engine logger settings, so a test that turns debug output on leaves the next one alone.
struct LoggerSettings {
  bool debug = MINICARS_SDK_DEBUG_LOG != 0;
};

std::function<std::string()>& UserIdSource() {
  static std::function<std::string()> source;
  return source;
}

// Logging never fails its caller: a failing sink loses the entry, not the caller's work.
void Write(Platform::LogLevel level, const std::string& text) noexcept {
  try {
    if (auto* engine = Platform::Engine::CurrentOrNull()) {
      engine->GetLog().Write(level, text);
    } else if (level != Platform::LogLevel::INFO) {
      std::fprintf(stderr, "%s\n", text.c_str());
    }
  } catch (...) {
  }
}

}  // namespace

bool Logger::isDebug() {
  auto* engine = Platform::Engine::CurrentOrNull();
  return engine ? engine->Singleton<LoggerSettings>().debug : MINICARS_SDK_DEBUG_LOG != 0;
}

void Logger::SetDebug(bool value) { Platform::Engine::Current().Singleton<LoggerSettings>().debug = value; }

void Logger::SetUserIdSource(std::function<std::string()> source) { UserIdSource() = std::move(source); }

std::string Logger::Format(std::string_view message, std::string_view tag, bool withUserId) {
  std::string text(tag);
  if (withUserId && UserIdSource()) {
    // Logging never fails its caller, whatever the id lookup does.
    std::string id;
    try {
      id = UserIdSource()();
    } catch (...) {
      id.clear();
    }
    if (!id.empty()) {
      text += '[';
      text += id;
      text += ']';
    }
  }
  text += message;
  return text;
}

void Logger::Info(std::string_view message, std::string_view tag, const Platform::GameObject*) {
  if (isDebug()) Write(Platform::LogLevel::INFO, Format(message, tag, false));
}

void Logger::Warning(std::string_view message, std::string_view tag, const Platform::GameObject*) {
  if (isDebug()) Write(Platform::LogLevel::WARNING, Format(message, tag, false));
}

void Logger::Error(std::string_view message, std::string_view tag, const Platform::GameObject*) {
  Write(Platform::LogLevel::ERROR, Format(message, tag, true));
}

void Logger::Important(std::string_view message, std::string_view tag, const Platform::GameObject*) {
  Write(Platform::LogLevel::INFO, Format(message, tag, true));
}

}  // namespace Corvane
