#pragma once
// The preference store: string, int and float values by key, kept in one JSON file in the
// persistent data folder. Every change rewrites the file atomically, so nothing set is lost
// when the game is killed.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace Platform {

class Preferences {
 public:
  // Most bytes the file is read with (a few keys take a few hundred).
  static constexpr uintmax_t MAX_BYTES = 1u << 20;
  // Uses the file at path (may not exist yet). A damaged file is reported through onError and
  // the store starts empty; the damaged file is kept beside as path + ".bad" (one past MAX_BYTES
  // or unreadable is moved there unread).
  explicit Preferences(std::string path, std::function<void(const std::string&)> onError = {});
  // An in-memory store that never touches disk (tools and some tests).
  Preferences();

  bool HasKey(const std::string& key) const;
  void DeleteKey(const std::string& key);
  void DeleteAll();
  std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
  int GetInt(const std::string& key, int defaultValue = 0) const;
  float GetFloat(const std::string& key, float defaultValue = 0) const;
  void SetString(const std::string& key, const std::string& value);
  void SetInt(const std::string& key, int value);
  void SetFloat(const std::string& key, float value);
  // Holds the writes of the changes made while it lives and writes them once when it ends: for
  // several values set in a row, in one call (nesting allowed).
  class Batch {
   public:
    explicit Batch(Preferences& p) : prefs(p) { ++prefs.batching; }
    ~Batch() { prefs.EndBatch(); }
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

   private:
    Preferences& prefs;
  };
  // Hands the store to the background writer (nothing to write when the bytes are the same as
  // last time); a failed write is reported by the writer, on a later frame.
  bool Save();

 private:
  struct Value {
    enum Kind { STRING, INT, FLOAT } kind = STRING;
    std::string s;
    int i = 0;
    float f = 0;
  };
  void Changed();
  void EndBatch() noexcept;
  std::string path;
  std::function<void(const std::string&)> onError;
  std::map<std::string, Value> values;
  int batching = 0;           // Batch scopes alive
  bool batchChanged = false;  // a change waits for the last of them
};

}  // namespace Platform
