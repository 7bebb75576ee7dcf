/*
 * Keeps typed values in a map in memory and mirrors them to one JSON file. The constructor fills
 * the map once, and getters then read only memory. Setters and deletions change the map first and
 * then go through Changed, which either saves at once or leaves the save to the end of the
 * outermost Batch. Each save hands the whole map over, not just the changed key.
 */
#include "platform/storage/Preferences.h"

#include "platform/storage/SaveWriter.h"

#include <cstdio>

#include <nlohmann/json.hpp>

#include "platform/storage/Files.h"

namespace Platform {

Preferences::Preferences() = default;

Preferences::Preferences(std::string filePath, std::function<void(const std::string&)> errorSink)
    : path(std::move(filePath)), onError(std::move(errorSink)) {
  std::string error;
  bool missing = false;
  auto text = ReadInputFile(path, MAX_BYTES, "a preferences file", &error, &missing);
  if (!text) {
    // Kept aside whole (renamed, never read) rather than replaced by the next save.
    if (!missing && std::rename(path.c_str(), (path + ".bad").c_str()) == 0) error += "; moved to " + path + ".bad";
    // A missing file is an ordinary first start, so it is neither renamed nor reported.
    if (!missing && onError) onError("preferences " + error + "; starting with defaults");
    return;
  }
  try {
    auto j = nlohmann::json::parse(*text);
    if (!j.is_object()) throw std::runtime_error("the top level is not an object");
    for (auto& [key, v] : j.items()) {
      Value val;
      if (v.is_string()) {
        val.kind = Value::STRING;
        val.s = v.get<std::string>();
      } else if (v.is_number_integer()) {
        val.kind = Value::INT;
        val.i = v.get<int>();
      } else if (v.is_number()) {
        val.kind = Value::FLOAT;
        val.f = v.get<float>();
      } else {
        throw std::runtime_error("key \"" + key + "\" holds neither a string nor a number");
      }
      values[key] = val;
    }
  } catch (const std::exception& e) {
    // Drops the keys stored before the failure: with {"a":1,"b":true}, a is already in the map
    // when b throws.
    values.clear();
    WriteFileAtomically(path + ".bad", *text);
    if (onError) onError("preferences " + path + ": " + e.what() + "; starting with defaults");
  }
}

bool Preferences::HasKey(const std::string& key) const { return values.count(key) != 0; }

void Preferences::DeleteKey(const std::string& key) {
  if (values.erase(key)) Changed();
}

void Preferences::DeleteAll() {
  values.clear();
  Changed();
}

std::string Preferences::GetString(const std::string& key, const std::string& defaultValue) const {
  auto it = values.find(key);
  // The kind must match too: a key last set with SetInt gives the default here, with no
  // conversion.
  return it != values.end() && it->second.kind == Value::STRING ? it->second.s : defaultValue;
}

int Preferences::GetInt(const std::string& key, int defaultValue) const {
  auto it = values.find(key);
  return it != values.end() && it->second.kind == Value::INT ? it->second.i : defaultValue;
}

float Preferences::GetFloat(const std::string& key, float defaultValue) const {
  auto it = values.find(key);
  return it != values.end() && it->second.kind == Value::FLOAT ? it->second.f : defaultValue;
}

void Preferences::SetString(const std::string& key, const std::string& value) {
  values[key] = Value{Value::STRING, value, 0, 0};
  Changed();
}

void Preferences::SetInt(const std::string& key, int value) {
  values[key] = Value{Value::INT, {}, value, 0};
  Changed();
}

void Preferences::SetFloat(const std::string& key, float value) {
  values[key] = Value{Value::FLOAT, {}, 0, value};
  Changed();
}

void Preferences::Changed() {
  if (batching > 0) batchChanged = true;
  else Save();
}

void Preferences::EndBatch() noexcept {
  // With two nested scopes, the inner end takes batching from 2 to 1 and returns; the outer one
  // reaches 0 and saves.
  if (--batching > 0 || !batchChanged) return;
  batchChanged = false;
  try {
    Save();
  } catch (const std::exception& e) {  // a scope's end cannot throw: the failure is reported
    if (onError) onError(std::string("preferences not saved: ") + e.what());
  }
}

bool Preferences::Save() {
  if (path.empty()) return true;
  // Starts as an object so that an empty store is written as {}, not null, which the constructor
  // would reject.
  nlohmann::json j = nlohmann::json::object();
  for (auto& [k, v] : values) {
    if (v.kind == Value::STRING) j[k] = v.s;
    else if (v.kind == Value::INT) j[k] = v.i;
    else j[k] = v.f;
  }
  std::string text = j.dump(2);
  // Off the frame; a value set to what it already was changes no byte and costs no write.
  SaveWriter::Write(path, std::move(text));
  return true;
}

}  // namespace Platform
