#pragma once
// A web request as data: what to send and how long to wait. Building one sends nothing; the
// HTTP client sends exactly this record, so a request can be checked in a test byte for byte.
#include <string>
#include <utility>
#include <vector>

namespace Platform {

struct HttpRequest {
  std::string method = "GET";  // "GET", "POST", ...
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;  // in the order they were set
  std::string body;              // raw upload bytes; empty sends no body
  int timeoutSeconds = 0;        // whole request; 0 waits as long as the client allows
  bool bufferResponse = true;    // keep the answer's body in memory (else it is streamed)

  // Sets a header, replacing an earlier one of the same name (names compare without case).
  void SetHeader(const std::string& name, const std::string& value);
  // The header's value, or null when it is not set.
  const std::string* FindHeader(const std::string& name) const;
  bool HasHeader(const std::string& name) const { return FindHeader(name) != nullptr; }
};

// Whether two header names are the same (header names compare without case).
bool SameHeaderName(const std::string& a, const std::string& b);

// What came back for a request: the status code, the body and whether it failed.
struct HttpResponse {
  long statusCode = 0;          // 0 when no answer arrived
  std::string body;
  std::string error;            // network or protocol failure text; empty when an answer came
  bool networkError = false;    // no answer (unreachable, timed out, refused)
  bool httpError = false;       // an answer with a status of 400 or above
  bool Succeeded() const { return !networkError && !httpError; }
};

}  // namespace Platform
