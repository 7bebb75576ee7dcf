#pragma once
// The HTTP client: sends HttpRequest records with libcurl's multi interface, pumped once per
// frame on the main thread (no threads of its own). A routine waits for an answer with
//   auto op = HttpClient::Current().Send(request);
//   co_await RequestDone(op);
//   if (op->response.Succeeded()) ...
// Only http and https are spoken, certificates are verified, and requests that carry a secret
// header ("Corvane-Token") follow no redirects, so the secret never reaches another host.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Routine.h"
#include "platform/http/HttpRequest.h"

namespace Platform {

class Engine;

// Where a streamed answer's bytes go (the request's bufferResponse may be off).
class DownloadSink {
 public:
  virtual ~DownloadSink() = default;
  // Takes the next received bytes; false stops the transfer, which then fails.
  virtual bool Receive(const char* data, size_t size) = 0;
  // Called once when the transfer ends; ok is false after any failure (network or HTTP).
  virtual void Complete(bool ok) { (void)ok; }
  // Why Receive refused, for the request's error text.
  virtual std::string Error() const { return {}; }
};

// Streams an answer into a file. The bytes go to "<path>.part", which replaces the file only
// when the whole answer arrived, so a failed download never spoils the previous copy.
class FileSink : public DownloadSink {
 public:
  explicit FileSink(std::string path);
  ~FileSink() override;
  bool Receive(const char* data, size_t size) override;
  void Complete(bool ok) override;
  std::string Error() const override { return error; }
  // Stops writing and removes the partial file.
  void Cancel();
  const std::string& Path() const { return path; }

 private:
  std::string path;
  std::string error;
  std::FILE* file = nullptr;
  bool canceled = false;
};

// One request on its way; the client fills it in as the answer arrives.
struct HttpOperation {
  HttpRequest request;      // what was sent
  HttpResponse response;    // valid once isDone
  bool isDone = false;
  int64_t downloadedBytes = 0;  // body bytes received so far
  int64_t expectedBytes = -1;   // the answer's announced length; -1 while unknown
  // Download progress 0..1 (received ÷ announced length; 1 once done; 0 while unknown).
  float Progress() const;
  // Stops the transfer at the next pump; it then ends as a network error "aborted".
  void Abort() { abortRequested = true; }
  bool abortRequested = false;
};

// Watches what the client delivers, or delivers in its place (a replay gives recorded answers).
class HttpTap {
 public:
  virtual ~HttpTap() = default;
  // A request is being sent (the tap may put a sink of its own around the request's). True: the
  // tap answers it itself and nothing goes on the network.
  virtual bool Sending(const std::shared_ptr<HttpOperation>& op, std::shared_ptr<DownloadSink>& sink) = 0;
  // The start of every pump, before the network's answers are taken.
  virtual void Pumping() {}
  // A request's received or announced bytes changed during a pump.
  virtual void Progressed(const HttpOperation& op) { (void)op; }
  // The network completed a request (response filled in, isDone set, the sink completed).
  virtual void Completed(const HttpOperation& op) { (void)op; }
};

struct HttpClientSettings {
  // An extra trusted CA certificate file (PEM), beside the system's; default from
  // MINICARS_HTTP_CA_FILE. The development server's generated certificate is named here.
  std::string extraCaFile;
  int connectTimeoutSeconds = 30;
  int maxRedirects = 5;
  // When above 0, each pump first waits up to this long for network activity while transfers
  // are in flight. Headless frames take no real time; with the wait an answer arrives within a
  // bounded number of frames, so a headless run can step frames until it is there.
  int pumpWaitMilliseconds = 0;
  // Headers whose values are secrets: never logged, never in error text, never redirected.
  std::vector<std::string> secretHeaders = {"Corvane-Token"};
};

class HttpClient {
 public:
  HttpClient();
  explicit HttpClient(HttpClientSettings settings);
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // The engine's client, created on first use and pumped by the engine every frame; it asks the
  // engine's back end whether the internet is reachable and logs failures to the engine's log.
  // Under the headless back end its pumps wait briefly for the network (pumpWaitMilliseconds).
  static HttpClient& Of(Engine& engine);
  static HttpClient& Current();

  // Starts a request; with a sink the body is streamed into it (and also kept in memory when
  // request.bufferResponse is on). The operation completes in a later Pump.
  std::shared_ptr<HttpOperation> Send(const HttpRequest& request, std::shared_ptr<DownloadSink> sink = nullptr);
  // Moves every transfer on without blocking and completes the finished ones.
  void Pump();
  // Blocks up to maxMilliseconds until a transfer has something to do (tools and tests).
  void WaitForActivity(int maxMilliseconds);
  // Requests in flight.
  int ActiveCount() const;

  HttpClientSettings settings;
  // Whether the network can be reached; null counts as reachable. When it says no, requests
  // fail with a network error without being sent.
  std::function<bool()> reachable;
  // Where failure entries go (never with secret values); null: nowhere.
  std::function<void(const std::string&)> log;
  // Sees every request and answer (not owned; null: none).
  HttpTap* tap = nullptr;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl;
};

// Waits until the operation has completed (checked at once, then once per frame).
Wait RequestDone(std::shared_ptr<HttpOperation> operation);

}  // namespace Platform
