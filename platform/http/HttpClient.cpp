/*
 * Sends HTTP requests through libcurl's multi interface and reports the results in shared
 * operation objects. Send checks a request and either hands it to curl or parks it as refused; in
 * both cases the outcome appears in a later Pump. Pump ends refused and aborted requests first,
 * then lets curl run, whose callbacks feed the response body, the sink and the byte counts, and
 * then closes finished transfers. The Transfer behind each curl handle owns what curl points to,
 * so it must outlive that handle. The optional tap can answer a request itself or watch its
 * progress.
 */
#include "platform/http/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>

#include "platform/engine/Engine.h"

namespace Platform {

namespace {

// The search resumes after the inserted text, so a replacement that contains the searched text is
// not replaced again. An empty search text would match everywhere and, with a non-empty
// replacement, never end.
void ReplaceAll(std::string& text, const std::string& what, const std::string& with) {
  if (what.empty()) return;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
}

// Several clients may be built in one process, but curl's global setup must run once, before the
// first handle is made.
void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Hosts that never go through a proxy: the system's list plus this machine itself, so the
// development server on loopback is reached directly even where a proxy is configured.
std::string NoProxyHosts() {
  std::string hosts = "localhost,127.0.0.1,::1";
  for (const char* name : {"no_proxy", "NO_PROXY"})
    if (const char* v = std::getenv(name); v && *v) return std::string(v) + "," + hosts;
  return hosts;
}

HttpClientSettings DefaultSettings() {
  HttpClientSettings s;
  // An unset or empty variable leaves the path empty, and Send then keeps curl's default
  // certificates.
  if (const char* ca = std::getenv("MINICARS_HTTP_CA_FILE")) s.extraCaFile = ca;
  return s;
}

}  // namespace

float HttpOperation::Progress() const {
  if (isDone) return 1.0f;
  // Covers both the unknown length of -1 and a division by zero. With 256 of 1024 bytes the result
  // is 0.25.
  if (expectedBytes <= 0) return 0.0f;
  return std::clamp(static_cast<float>(downloadedBytes) / static_cast<float>(expectedBytes), 0.0f, 1.0f);
}

// ---- FileSink ----

FileSink::FileSink(std::string filePath) : path(std::move(filePath)) {
  std::string part = path + ".part";
  std::error_code ec;
  std::filesystem::remove(part, ec);
  file = std::fopen(part.c_str(), "wb");
  // Nothing is thrown: the null file makes the first Receive refuse, and the client then reads
  // this text through Error().
  if (!file) error = part + ": cannot open for writing";
}

// The file is still open here only if Complete never ran, so the partial data is dropped and the
// previous copy stays.
FileSink::~FileSink() {
  if (file) {
    std::fclose(file);
    std::error_code ec;
    std::filesystem::remove(path + ".part", ec);
  }
}

bool FileSink::Receive(const char* data, size_t size) {
  if (canceled || !file) return false;
  if (std::fwrite(data, 1, size, file) != size) {
    error = path + ".part: cannot write (disk full?)";
    return false;
  }
  return true;
}

// A null file marks the sink as finished, so a second call, such as the client's after Cancel,
// does nothing.
void FileSink::Complete(bool ok) {
  std::string part = path + ".part";
  std::error_code ec;
  if (!file) return;
  // Closing flushes buffered bytes, so a full disk may show up only now; such a file must not
  // replace the good copy.
  bool closed = std::fclose(file) == 0;
  file = nullptr;
  if (ok && closed && !canceled) {
    std::filesystem::rename(part, path, ec);
    if (!ec) return;
    error = path + ": cannot replace: " + ec.message();
  }
  std::filesystem::remove(part, ec);
}

// The flag stays set, so if the transfer is still running its next Receive refuses and curl stops
// it.
void FileSink::Cancel() {
  canceled = true;
  Complete(false);
}

// ---- the client ----

struct Transfer {
  std::shared_ptr<HttpOperation> op;
  std::shared_ptr<DownloadSink> sink;
  // Null for a refused request, which finish in Pump relies on to skip asking curl for a status.
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  std::vector<std::string> secrets;  // values to keep out of error text and logs
  bool sinkRefused = false;
  std::string refusal;  // why it was never sent
  // Curl writes here during the transfer, so the Transfer must keep its address; that is why it is
  // held by unique_ptr.
  char errorBuffer[CURL_ERROR_SIZE] = {};
};

struct HttpClient::Impl {
  CURLM* multi = nullptr;
  std::map<CURL*, std::unique_ptr<Transfer>> transfers;
  std::vector<std::unique_ptr<Transfer>> unsent;  // refused before sending (no network)

  // Curl calls this from curl_multi_perform, and any return value other than n fails the transfer.
  // A chunk the sink refuses is not counted as downloaded.
  static size_t OnData(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    if (t->op->request.bufferResponse) t->op->response.body.append(data, n);
    if (t->sink && !t->sink->Receive(data, n)) {
      t->sinkRefused = true;
      return 0;  // makes curl stop with a write error
    }
    t->op->downloadedBytes += static_cast<int64_t>(n);
    return n;
  }

  static int OnProgress(void* user, curl_off_t downloadTotal, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    // Curl reports 0 while the length is unknown, so expectedBytes keeps its -1 until a real total
    // arrives.
    if (downloadTotal > 0) t->op->expectedBytes = static_cast<int64_t>(downloadTotal);
    return 0;
  }
};

HttpClient::HttpClient() : HttpClient(DefaultSettings()) {}

HttpClient::HttpClient(HttpClientSettings s) : settings(std::move(s)), impl(std::make_unique<Impl>()) {
  GlobalInit();
  impl->multi = curl_multi_init();
}

HttpClient::~HttpClient() {
  for (auto& t : impl->unsent) {
    t->op->response.networkError = true;
    t->op->response.error = t->refusal;
  }
  // Whoever still waits learns that the request ended, instead of waiting forever.
  for (auto& [easy, t] : impl->transfers) {
    // The handle leaves the multi handle before it is cleaned up, and the header list is freed
    // after it because curl only refers to that list.
    curl_multi_remove_handle(impl->multi, easy);
    curl_easy_cleanup(easy);
    curl_slist_free_all(t->headers);
    t->op->response.networkError = true;
    t->op->response.error = "aborted: the HTTP client was shut down";
    if (t->sink) t->sink->Complete(false);
    // Set last, since waiting code takes isDone as the sign that the response can be read.
    t->op->isDone = true;
  }
  for (auto& t : impl->unsent) t->op->isDone = true;
  curl_multi_cleanup(impl->multi);
}

HttpClient& HttpClient::Of(Engine& engine) {
  // Returning early keeps the hooks and the frame pump from being installed again; a second pump
  // would run the client twice per frame.
  if (HttpClient* existing = engine.FindSingleton<HttpClient>()) return *existing;
  HttpClient& client = engine.Singleton<HttpClient>();
  Engine* e = &engine;
  client.reachable = [e] { return e->GetBackend().InternetReachable(); };
  client.log = [e](const std::string& text) { e->GetLog().Info(text); };
  if (std::string(engine.GetBackend().Name()) == "headless") client.settings.pumpWaitMilliseconds = 5;
  engine.AddFramePump([&client] { client.Pump(); });
  return client;
}

HttpClient& HttpClient::Current() { return Of(Engine::Current()); }

std::shared_ptr<HttpOperation> HttpClient::Send(const HttpRequest& request, std::shared_ptr<DownloadSink> sink) {
  auto op = std::make_shared<HttpOperation>();
  op->request = request;
  // If the tap takes the request, no Transfer exists and Pump never touches the operation, so the
  // tap has to set isDone itself.
  if (tap && tap->Sending(op, sink)) return op;
  auto t = std::make_unique<Transfer>();
  t->op = op;
  t->sink = std::move(sink);
  bool secret = false;
  for (auto& [name, value] : request.headers)
    for (auto& s : settings.secretHeaders)
      if (SameHeaderName(name, s)) {
        // Even an empty secret header turns redirects off, but only a non-empty value needs
        // masking in texts.
        secret = true;
        if (!value.empty()) t->secrets.push_back(value);
      }

  // A line break in the method or a header would let a value add headers or a second request.
  auto broken = [](const std::string& text) { return text.find_first_of("\r\n") != std::string::npos; };
  std::string refusal;
  if (broken(request.method) || request.method.empty()) refusal = "invalid method";
  for (auto& [name, value] : request.headers)
    if (refusal.empty() && (name.empty() || broken(name) || broken(value) || name.find(':') != std::string::npos))
      refusal = "invalid header \"" + (broken(name) ? std::string("?") : name) + "\"";
  if (refusal.empty() && reachable && !reachable()) refusal = "network not reachable";
  // A refused request waits for the next Pump, so callers see the same delayed completion as for a
  // sent one.
  if (!refusal.empty()) {
    t->refusal = refusal;
    impl->unsent.push_back(std::move(t));
    return op;
  }

  CURL* easy = curl_easy_init();
  t->easy = easy;
  curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(easy, CURLOPT_PRIVATE, t.get());
  // Keeps curl from using signals for timeouts, which would affect the whole process.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  static const std::string noProxy = NoProxyHosts();
  curl_easy_setopt(easy, CURLOPT_NOPROXY, noProxy.c_str());
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t->errorBuffer);
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  // With redirects off, a 302 is itself the answer: statusCode is 302, which is below 400, so
  // Succeeded() is true.
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, secret ? 0L : 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(settings.maxRedirects));
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!settings.extraCaFile.empty()) {
    // The extra file is trusted beside the system's certificates, not instead of them.
    char* systemPath = nullptr;
    // Naming a CA file replaces curl's default bundle, so the system's certificates are supplied
    // through the directory option, starting from curl's built-in path.
    curl_easy_getinfo(easy, CURLINFO_CAPATH, &systemPath);
    curl_easy_setopt(easy, CURLOPT_CAINFO, settings.extraCaFile.c_str());
    curl_easy_setopt(easy, CURLOPT_CAPATH, systemPath ? systemPath : "/etc/ssl/certs");
  }
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, static_cast<long>(settings.connectTimeoutSeconds));
  // At 0 no limit is set for the whole request; the connect timeout still applies.
  if (request.timeoutSeconds > 0) curl_easy_setopt(easy, CURLOPT_TIMEOUT, static_cast<long>(request.timeoutSeconds));
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Impl::OnData);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, t.get());
  curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Impl::OnProgress);
  curl_easy_setopt(easy, CURLOPT_XFERINFODATA, t.get());
  // Curl's progress callback is off by default; without this line expectedBytes would stay at -1.
  curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);

  // The method and body exactly as the record has them.
  const std::string& method = request.method;
  if (method == "HEAD") {
    // Tells curl not to wait for a body. Merely renaming the method to HEAD would leave it waiting
    // for the announced bytes.
    curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
  } else if (!request.body.empty() || method == "POST") {
    // The size must be set before the copy: curl then copies exactly that many bytes instead of
    // stopping at the first zero byte.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, request.body.c_str());
    // Post fields make curl send a POST, so a PUT with a body needs its method name put back.
    if (method != "POST") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
  } else if (method != "GET") {
    curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
  }

  // Only the record's headers: curl's own form content type and "Expect" are switched off.
  bool hasType = false, hasExpect = false;
  for (auto& [name, value] : request.headers) {
    hasType = hasType || SameHeaderName(name, "Content-Type");
    hasExpect = hasExpect || SameHeaderName(name, "Expect");
    // Curl reads "Name:" as a request to remove the header; "Name;" sends it with an empty value.
    std::string line = value.empty() ? name + ";" : name + ": " + value;
    t->headers = curl_slist_append(t->headers, line.c_str());
  }
  if (!hasType) t->headers = curl_slist_append(t->headers, "Content-Type:");
  if (!hasExpect) t->headers = curl_slist_append(t->headers, "Expect:");
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t->headers);

  curl_multi_add_handle(impl->multi, easy);
  impl->transfers[easy] = std::move(t);
  return op;
}

void HttpClient::Pump() {
  // Ends one transfer: response first, then sink and log, and isDone near the end so waiting code
  // finds the rest settled. It must run before the curl handle is cleaned up, because it reads the
  // status from it.
  auto finish = [this](Transfer& t, std::string error, bool network) {
    HttpResponse& r = t.op->response;
    if (t.easy) curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &r.statusCode);
    r.networkError = network;
    // A download that breaks off after a 200 keeps that status but counts as a network error, not
    // an HTTP error.
    r.httpError = !network && r.statusCode >= 400;
    if (r.httpError) error = "HTTP error " + std::to_string(r.statusCode);
    for (auto& s : t.secrets) ReplaceAll(error, s, "***");
    r.error = error;
    if (t.sink) t.sink->Complete(r.Succeeded());
    if (!r.Succeeded() && log) {
      std::string url = t.op->request.url;
      for (auto& s : t.secrets) ReplaceAll(url, s, "***");
      log("[Http] " + t.op->request.method + " " + url + ": " + r.error);
    }
    t.op->isDone = true;
    if (tap) tap->Completed(*t.op);
  };

  if (tap) tap->Pumping();
  for (auto& t : impl->unsent) finish(*t, t->refusal, true);
  impl->unsent.clear();

  for (auto it = impl->transfers.begin(); it != impl->transfers.end();) {
    if (!it->second->op->abortRequested) {
      ++it;
      continue;
    }
    // Aborts are handled before curl runs, so an aborted transfer receives no more bytes in this
    // pump.
    curl_multi_remove_handle(impl->multi, it->first);
    finish(*it->second, "aborted", true);
    curl_easy_cleanup(it->first);
    curl_slist_free_all(it->second->headers);
    it = impl->transfers.erase(it);
  }

  int running = 0;
  if (settings.pumpWaitMilliseconds > 0 && !impl->transfers.empty())
    curl_multi_poll(impl->multi, nullptr, 0, settings.pumpWaitMilliseconds, nullptr);
  // Counts are matched by position in the map's order, so transfers must not be added or removed
  // until the comparison below is done.
  std::vector<std::pair<int64_t, int64_t>> before;
  if (tap)
    for (auto& [easy, t] : impl->transfers) before.emplace_back(t->op->downloadedBytes, t->op->expectedBytes);
  curl_multi_perform(impl->multi, &running);
  if (tap) {
    size_t i = 0;
    for (auto& [easy, t] : impl->transfers) {
      auto [got, expected] = before[i++];
      if (t->op->downloadedBytes != got || t->op->expectedBytes != expected) tap->Progressed(*t->op);
    }
  }
  int left = 0;
  while (CURLMsg* m = curl_multi_info_read(impl->multi, &left)) {
    if (m->msg != CURLMSG_DONE) continue;
    CURL* easy = m->easy_handle;
    // Copied out because removing the handle invalidates the message.
    CURLcode result = m->data.result;
    auto it = impl->transfers.find(easy);
    if (it == impl->transfers.end()) continue;
    Transfer& t = *it->second;
    curl_multi_remove_handle(impl->multi, easy);
    if (result == CURLE_OK) {
      finish(t, "", false);
    } else {
      std::string text = curl_easy_strerror(result);
      // Curl would report only a write error here, so the sink's own reason is used.
      if (t.sinkRefused && t.sink) text = "download not stored: " + t.sink->Error();
      else if (t.errorBuffer[0]) text += std::string(": ") + t.errorBuffer;
      finish(t, text, true);
    }
    curl_easy_cleanup(easy);
    curl_slist_free_all(t.headers);
    impl->transfers.erase(it);
  }
}

// Only waits; a Pump must follow to move the transfers on.
void HttpClient::WaitForActivity(int maxMilliseconds) {
  curl_multi_poll(impl->multi, nullptr, 0, maxMilliseconds, nullptr);
}

// Refused requests count until the next Pump completes them.
int HttpClient::ActiveCount() const { return static_cast<int>(impl->transfers.size() + impl->unsent.size()); }

Wait RequestDone(std::shared_ptr<HttpOperation> operation) {
  // The condition shares ownership, so the operation lives while it is awaited; a null operation
  // counts as done.
  return Until([op = std::move(operation)] { return !op || op->isDone; });
}

}  // namespace Platform
