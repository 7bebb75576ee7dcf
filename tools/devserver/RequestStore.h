#pragma once
// Every request the development server receives, kept in SQLite so a developer can ask what the
// game sent: sqlite3 requests.db "select path, body from requests".
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

struct sqlite3;

namespace DevServer {

struct RecordedRequest {
  int64_t id = 0;
  std::string time;     // UTC, ISO 8601 with milliseconds
  std::string method;
  std::string path;
  std::string query;    // raw query string without "?"
  std::string headers;  // JSON object; the token's value is masked
  std::string body;
  int status = 0;       // the answer's status; 0 for a dropped connection
};

class RequestStore {
 public:
  // Opens (creating when needed) the database at path; ":memory:" keeps it in memory.
  // Throws std::runtime_error naming the file when it cannot be opened.
  explicit RequestStore(const std::string& path);
  ~RequestStore();
  RequestStore(const RequestStore&) = delete;
  RequestStore& operator=(const RequestStore&) = delete;

  // Stores one request; safe to call from the server's threads.
  void Add(const RecordedRequest& request);
  // Every stored request in arrival order, optionally only those of one path ("/player/auth").
  std::vector<RecordedRequest> All(const std::string& path = "") const;
  void Clear();

 private:
  mutable std::mutex mutex;
  sqlite3* db = nullptr;
};

}  // namespace DevServer
