#pragma once
// The publisher's development server: the configuration lookup and download, the proxy, the id
// request, the tracking endpoints, cross promotion and push registration, answered from local
// fixtures. It records every request, can be told per route how to answer (status, delay, body,
// dropped connection) and speaks HTTP and HTTPS. It never fetches anything itself.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tools/devserver/RequestStore.h"
#include "tools/devserver/Settings.h"

namespace DevServer {

// How a route answers instead of its usual answer.
struct RouteBehaviour {
  std::string path;        // "/player/auth"; a leading "/" is added when missing
  int status = 200;
  int delayMs = 0;         // wait before answering
  std::string body;        // answer body (empty: the usual body when status is 200, else none)
  bool useBody = false;    // body was given (an empty body can be scripted too)
  bool drop = false;       // send the headers, then close the connection mid-body
  int times = 0;           // how many requests it applies to; 0 = until cleared
  std::map<std::string, std::string> headers;  // extra answer headers ("Location" for redirects)
};

class Server {
 public:
  explicit Server(Settings settings);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Binds the ports and starts serving on background threads. Throws std::runtime_error when a
  // port cannot be bound or the certificate cannot be made.
  void Start();
  // Stops serving; requests waiting in a delay are answered at once.
  void Stop();
  // Serves until Stop is called from another thread (the executable's main loop).
  void Wait();

  int Port() const;       // the bound HTTP port
  int HttpsPort() const;  // the bound HTTPS port, -1 without HTTPS
  std::string BaseUrl() const;       // "http://127.0.0.1:P/"
  std::string HttpsBaseUrl() const;  // "https://127.0.0.1:Q/"
  std::string CertificateFile() const;  // the generated certificate (empty without HTTPS)

  // Scripts a route (same as POST /_admin/routes); replaces an earlier script for the path.
  void SetBehaviour(RouteBehaviour behaviour);
  void ClearBehaviours();
  RequestStore& Requests();
  const Settings& GetSettings() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl;
};

// Reads the JSON of an admin route script ({path, status, delayMs, body, drop, times, headers}).
// Throws std::runtime_error naming the bad field.
RouteBehaviour ParseBehaviour(const std::string& json);

}  // namespace DevServer
