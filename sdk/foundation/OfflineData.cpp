/*
 * Reads and writes strings, integers, floats and booleans in the preference store of the running
 * engine. Store fetches that engine anew on each call, so no reference to it is held here. The
 * getters answer an empty key themselves, while the setters pass it to Refused first.
 */
#include "sdk/foundation/OfflineData.h"

#include "platform/engine/Engine.h"
#include "sdk/foundation/Logger.h"

namespace Corvane {

namespace {
Platform::Preferences& Store() { return Platform::Engine::Current().Prefs(); }

// Returns true when the caller must skip its write; operation puts the setter's name in the error
// entry.
bool Refused(const std::string& key, const char* operation) {
  if (!key.empty()) return false;
  Logger::Error(std::string("CorvaneOfflineData - ") + operation + ": Key can't null", Logger::TAG);
  return true;
}
}  // namespace

std::string OfflineData::GetString(const std::string& key, const std::string& defaultValue) {
  return key.empty() ? defaultValue : Store().GetString(key, defaultValue);
}

int OfflineData::GetInt(const std::string& key, int defaultValue) {
  return key.empty() ? defaultValue : Store().GetInt(key, defaultValue);
}

float OfflineData::GetFloat(const std::string& key, float defaultValue) {
  return key.empty() ? defaultValue : Store().GetFloat(key, defaultValue);
}

bool OfflineData::GetBool(const std::string& key, bool defaultValue) {
  if (key.empty()) return defaultValue;
  // The default travels as 1 or 0 to match what SetBool stores. A stored 2 reads as false, even
  // with a default of true.
  return Store().GetInt(key, defaultValue ? 1 : 0) == 1;
}

void OfflineData::SetString(const std::string& key, const std::string& value) {
  if (!Refused(key, "SetString")) Store().SetString(key, value);
}

void OfflineData::SetInt(const std::string& key, int value) {
  if (!Refused(key, "SetInt")) Store().SetInt(key, value);
}

void OfflineData::SetFloat(const std::string& key, float value) {
  if (!Refused(key, "SetFloat")) Store().SetFloat(key, value);
}

void OfflineData::SetBool(const std::string& key, bool value) {
  if (!Refused(key, "SetBool")) Store().SetInt(key, value ? 1 : 0);
}

bool OfflineData::ContainsKey(const std::string& key) { return Store().HasKey(key); }

void OfflineData::ClearKey(const std::string& key) { Store().DeleteKey(key); }

}  // namespace Corvane
