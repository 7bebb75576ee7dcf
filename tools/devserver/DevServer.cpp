#include "tools/devserver/DevServer.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "platform/crypto/Crypto.h"
#include "tools/devserver/Certificate.h"

namespace DevServer {

namespace {

const char* TOKEN_HEADER = "Corvane-Token";
const char* JSON_TYPE = "application/json";

// Gives paths from settings and scripts the form of request paths: "files" becomes "/files",
// "/files" stays, and an empty path becomes "/".
std::string Slash(const std::string& path) { return path.empty() || path[0] != '/' ? "/" + path : path; }

std::string NowUtc() {
  auto now = std::chrono::system_clock::now();
  std::time_t t = std::chrono::system_clock::to_time_t(now);
  // strftime knows no fractions, so the milliseconds come from the same time point: 1234 ms after
  // the epoch is second 1 with ".234Z" appended. Padding to three digits keeps the texts in time
  // order when sorted.
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm tm{};
  gmtime_r(&t, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &tm);
  char millis[8];
  std::snprintf(millis, sizeof millis, ".%03dZ", static_cast<int>(ms));
  return std::string(text) + millis;
}

// Compares without stopping at the first difference, so timing tells nothing about the token.
bool SameSecret(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  // XOR is zero only for equal bytes, and OR keeps every differing bit, so diff ends at zero only
  // if all bytes match.
  for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

// Reads the whole file as bytes. When it cannot be opened, out keeps its old value; an empty file
// counts as read and gives an empty text.
bool ReadFile(const std::filesystem::path& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream s;
  s << in.rdbuf();
  out = s.str();
  return true;
}

// Header names ignore case. The casts matter because tolower is undefined for most negative char
// values.
bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// Going through the JSON library escapes quotes and backslashes, which the text may contain
// because it often quotes a request path.
std::string ErrorJson(const std::string& text) { return nlohmann::json{{"error", text}}.dump(); }

}  // namespace

// Strict on purpose of clear errors: a wrong type, a value out of range or an unknown field throws
// with the field's name, so a misspelt field cannot pass unnoticed. Only path is required; fields
// left out keep the struct's defaults.
RouteBehaviour ParseBehaviour(const std::string& json) {
  nlohmann::json j;
  try {
    j = nlohmann::json::parse(json);
  } catch (const nlohmann::json::parse_error& e) {
    throw std::runtime_error(std::string("route script: not valid JSON (") + e.what() + ")");
  }
  if (!j.is_object()) throw std::runtime_error("route script: expected a JSON object");
  RouteBehaviour b;
  for (auto& [key, v] : j.items()) {
    std::string where = "route script: " + key;
    if (key == "path") {
      if (!v.is_string() || v.get<std::string>().empty()) throw std::runtime_error(where + ": expected a path");
      b.path = Slash(v.get<std::string>());
    } else if (key == "status") {
      if (!v.is_number_integer() || v.get<int>() < 100 || v.get<int>() > 599)
        throw std::runtime_error(where + ": expected a status code 100..599");
      b.status = v.get<int>();
    } else if (key == "delayMs") {
      // Compared as long long, so a number too big for int is refused instead of being wrapped
      // into the range.
      if (!v.is_number_integer() || v.get<long long>() < 0 || v.get<long long>() > 600000)
        throw std::runtime_error(where + ": expected milliseconds 0..600000");
      b.delayMs = v.get<int>();
    } else if (key == "body") {
      if (!v.is_string()) throw std::runtime_error(where + ": expected a string");
      b.body = v.get<std::string>();
      // Tells an empty body from no body at all: with "" the answer is sent empty, while without
      // the field Handle may keep the usual body.
      b.useBody = true;
    } else if (key == "drop") {
      if (!v.is_boolean()) throw std::runtime_error(where + ": expected true or false");
      b.drop = v.get<bool>();
    } else if (key == "times") {
      if (!v.is_number_integer() || v.get<long long>() < 0) throw std::runtime_error(where + ": expected a count of 0 or more");
      // 0 sets no limit, because TakeBehaviour counts down only values above 0.
      b.times = v.get<int>();
    } else if (key == "headers") {
      if (!v.is_object()) throw std::runtime_error(where + ": expected an object of header names and values");
      for (auto& [name, value] : v.items()) {
        if (!value.is_string()) throw std::runtime_error(where + "." + name + ": expected a string");
        b.headers[name] = value.get<std::string>();
      }
    } else {
      throw std::runtime_error(where + ": unknown field");
    }
  }
  if (b.path.empty()) throw std::runtime_error("route script: path is missing");
  return b;
}

struct Server::Impl {
  // settings is declared before store and so is initialised first; the store reads its path from
  // it.
  explicit Impl(Settings s) : settings(std::move(s)), store(settings.dbPath) {
    std::random_device device;
    // A seed other than 0 makes the generated ids repeat from run to run; 0 draws the seed from
    // the random device.
    rng.seed(settings.seed ? settings.seed : (static_cast<uint64_t>(device()) << 32) ^ device());
  }

  // The usual answer of a route.
  struct Answer {
    // Starts as 404, so a lookup that finds nothing only has to fill in the error text.
    int status = 404;
    std::string body;
    std::string contentType = JSON_TYPE;
  };

  Settings settings;
  RequestStore store;
  httplib::Server http;
  // Null when HTTPS is off. It is created in Start, because its constructor needs the certificate
  // files.
  std::unique_ptr<httplib::SSLServer> https;
  std::thread httpThread, httpsThread;
  // Both stay -1 until bound; HttpsBase then gives an empty text instead of an address.
  int port = -1, httpsPort = -1;
  CertificateFiles cert;
  std::mutex mutex;  // behaviours, rng, stopping
  // Lets Stop cut a scripted delay short.
  std::condition_variable wake;
  bool stopping = false;
  std::map<std::string, RouteBehaviour> behaviours;
  std::mt19937_64 rng;

  std::string Base() const { return "http://127.0.0.1:" + std::to_string(port) + "/"; }
  std::string HttpsBase() const { return httpsPort < 0 ? "" : "https://127.0.0.1:" + std::to_string(httpsPort) + "/"; }

  // Compares the whole path, so something below an API path is not a token route. The settings may
  // be written with or without the leading slash.
  bool IsTokenRoute(const std::string& path) const {
    for (const std::string* r : {&settings.remoteConfigAPI, &settings.playerAuthAPI, &settings.trackingEventAPI,
                                 &settings.xPromoAPI, &settings.impressionAPI, &settings.promoAPI,
                                 &settings.pushRegisterAPI})
      if (path == Slash(*r)) return true;
    return false;
  }

  std::string HeadersJson(const httplib::Request& req) const {
    nlohmann::json h = nlohmann::json::object();
    for (auto& [name, value] : req.headers) {
      // httplib puts these connection details among the headers; the client did not send them.
      if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT") continue;
      // The record shows that a token was sent, but not its value. A name that comes twice keeps
      // its last value, since this is a JSON object.
      h[name] = SameName(name, TOKEN_HEADER) ? "***" : value;
    }
    return h.dump();
  }

  std::string NewId() {
    // Each draw changes the generator, and handlers run in parallel. The lock is taken here, so a
    // caller must not hold the mutex already.
    std::lock_guard lock(mutex);
    static const char* hex = "0123456789abcdef";
    std::string id;
    // Each digit uses the low 4 bits of one draw, which gives 32 hex digits.
    for (int i = 0; i < 32; ++i) id += hex[rng() & 15];
    return id;
  }

  // Serves fixtures/configs/<name>.json; names are plain words, so no path leaves the folder.
  Answer ConfigFixture(const std::string& name) {
    static const std::regex plain("[A-Za-z0-9_-]+\\.json");
    Answer a;
    std::string text;
    if (!std::regex_match(name, plain) || settings.fixturesDir.empty() ||
        !ReadFile(std::filesystem::path(settings.fixturesDir) / "configs" / name, text)) {
      a.body = ErrorJson("no configuration fixture named " + name);
      return a;
    }
    a.status = 200;
    a.body = WithoutClearDebugCode(text);
    return a;
  }

  // A configuration's debug code goes out only as a salted hash (which the game matches what is
  // typed against), never as the code itself. A fixture that is not a JSON object is served as it
  // stands, so the game's handling of a bad answer can be tried too.
  static std::string WithoutClearDebugCode(const std::string& text) {
    nlohmann::ordered_json config = nlohmann::ordered_json::parse(text, nullptr, false);
    if (config.is_discarded() || !config.is_object()) return text;
    auto code = config.find("debugCode");
    if (code == config.end() || !code->is_string() || code->get<std::string>().empty() ||
        Platform::IsSaltedHash(code->get<std::string>()))
      return text;
    *code = Platform::SaltedHash(code->get<std::string>());
    return config.dump(2);
  }

  // The configuration fixture a proxied link names (its last path segment under the configs
  // path), whatever host the link points at: the proxy never fetches anything.
  Answer Proxy(const std::string& link) {
    std::string path = link;
    // Query and fragment go first, so a path that appears inside them cannot be taken for the
    // configuration.
    size_t cut = path.find_first_of("?#");
    if (cut != std::string::npos) path.resize(cut);
    std::string prefix = Slash(settings.configsPath) + "/";
    size_t at = path.rfind(prefix);
    if (link.empty() || at == std::string::npos) {
      Answer a;
      a.body = ErrorJson("the proxy serves only this server's configurations");
      return a;
    }
    return ConfigFixture(path.substr(at + prefix.size()));
  }

  // "{base}" and "{httpsBase}" become this server's addresses.
  std::string WithAddresses(std::string text) const {
    // The search continues after the inserted address, so inserted text is not scanned again for
    // the same key. The addresses end in a slash, so a fixture writes "{base}files/a.png" without
    // one. With HTTPS off, "{httpsBase}" becomes empty.
    for (auto [key, value] : {std::pair<std::string, std::string>{"{base}", Base()}, {"{httpsBase}", HttpsBase()}})
      for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
        text.replace(at, key.size(), value);
    return text;
  }

  // The scheme, address and port a request came to ("http://127.0.0.1:8080"): the connection's
  // own end, not the Host header, so a client cannot point the links elsewhere.
  static std::string Origin(const httplib::Request& req, bool secure) {
    std::string host = req.local_addr.find(':') != std::string::npos ? "[" + req.local_addr + "]" : req.local_addr;
    return std::string(secure ? "https://" : "http://") + host + ":" + std::to_string(req.local_port);
  }

  // Campaign links written relative to this server ("/files/a.png") become absolute on the
  // address the request came to, so one promo.json serves every port and scheme. A list that is
  // not JSON is served as it stands: the game's handling of a bad answer can be tried too.
  static std::string AbsoluteLinks(const std::string& text, const std::string& origin) {
    // The ordered type keeps the fields in the order of the file. The last argument makes a syntax
    // error come back as a discarded value instead of an exception.
    nlohmann::ordered_json list = nlohmann::ordered_json::parse(text, nullptr, false);
    if (list.is_discarded() || !list.is_array()) return text;
    for (auto& campaign : list) {
      if (!campaign.is_object()) continue;
      for (auto& [key, value] : campaign.items()) {
        bool link = key.size() > 4 && key.compare(key.size() - 4, 4, "Link") == 0;
        if (link && value.is_string() && value.get<std::string>().rfind('/', 0) == 0)
          value = origin + value.get<std::string>();
      }
    }
    return list.dump();
  }

  // GET /promo/impression/<name> and /promo/click/<name>: the links a campaign is shown and
  // tapped with; they answer with an empty body and are recorded like every request.
  static Answer PromoLink(const httplib::Request& req) {
    static const std::regex link("/promo/(impression|click)/[A-Za-z0-9_-]+");
    // The path is tested before the method, so 405 means that the link would exist for GET.
    if (!std::regex_match(req.path, link)) return {404, ErrorJson("no campaign link " + req.path)};
    if (req.method != "GET") return {405, ErrorJson("use GET")};
    return {200, "", JSON_TYPE};
  }

  // Serves fixtures/files/<name> (campaign pictures and other downloads), plain names only.
  Answer FileFixture(const std::string& name) {
    // Allows a single dot, with letters or digits on both sides, so neither ".." nor a slash can
    // match. A name without an ending is accepted.
    static const std::regex plain("[A-Za-z0-9_-]+(\\.[A-Za-z0-9]+)?");
    Answer a;
    std::string bytes;
    if (!std::regex_match(name, plain) || settings.fixturesDir.empty() ||
        !ReadFile(std::filesystem::path(settings.fixturesDir) / "files" / name, bytes)) {
      a.body = ErrorJson("no file fixture named " + name);
      return a;
    }
    a.status = 200;
    a.body = std::move(bytes);
    bool png = name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0;
    a.contentType = png ? "image/png" : "application/octet-stream";
    return a;
  }

  // The answer a request gets without a script; Handle has already checked the token. The order
  // matters: files, configurations and the proxy come first, then whatever is no token route ends
  // as a campaign link or a 404. Below that point only token routes are left, and these want a
  // POST whose body is empty or JSON.
  Answer Usual(const httplib::Request& req, bool secure) {
    const std::string& path = req.path;
    Answer a;
    if (path.rfind("/files/", 0) == 0) {
      if (req.method != "GET") return {405, ErrorJson("use GET")};
      return FileFixture(path.substr(7));
    }
    std::string configs = Slash(settings.configsPath) + "/";
    if (path.rfind(configs, 0) == 0) {
      if (req.method != "GET") return {405, ErrorJson("use GET")};
      return ConfigFixture(path.substr(configs.size()));
    }
    if (path == Slash(settings.proxyPath)) {
      if (req.method != "GET") return {405, ErrorJson("use GET")};
      return Proxy(req.get_param_value("link"));
    }
    if (!IsTokenRoute(path)) {
      if (path.rfind("/promo/", 0) == 0) return PromoLink(req);
      a.body = ErrorJson("no route " + path);
      return a;
    }
    if (req.method != "POST") return {405, ErrorJson("use POST")};
    if (!req.body.empty() && !nlohmann::json::accept(req.body)) return {400, ErrorJson("the body is not JSON")};
    a.status = 200;
    if (path == Slash(settings.remoteConfigAPI)) {
      a.body = nlohmann::json{{"message", WithAddresses(settings.lookupMessage)}}.dump();
    } else if (path == Slash(settings.playerAuthAPI)) {
      a.body = nlohmann::json{{"cvuid", NewId()}}.dump();
    } else if (path == Slash(settings.promoAPI)) {
      // Without a promo.json the answer is an empty list and not an error, so a folder without
      // campaigns still works.
      if (settings.fixturesDir.empty() || !ReadFile(std::filesystem::path(settings.fixturesDir) / "promo.json", a.body))
        a.body = "[]";
      // Placeholders are filled in first. A link that began with "{base}" is absolute by then, so
      // AbsoluteLinks leaves it alone and completes only those that still start with a slash.
      a.body = AbsoluteLinks(WithAddresses(a.body), Origin(req, secure));  // links may point back here
    } else {
      // The remaining token routes, such as tracking, only need an acknowledgement.
      a.body = "{}";
    }
    return a;
  }

  // A script for the path, used up by one request when it counts its uses.
  bool TakeBehaviour(const std::string& path, RouteBehaviour& out) {
    std::lock_guard lock(mutex);
    auto it = behaviours.find(path);
    if (it == behaviours.end()) return false;
    // Copied before the countdown, because erase destroys the entry.
    out = it->second;
    // With times 2 the first request leaves 1, the second reaches 0 and removes the script, and
    // the third gets the usual answer. With times 0 the script stays until it is replaced or
    // cleared.
    if (it->second.times > 0 && --it->second.times == 0) behaviours.erase(it);
    return true;
  }

  // Handle branches here first, so admin requests are not recorded, need no token and use up no
  // script. Path and method must both match; other combinations get a 404.
  void Admin(const httplib::Request& req, httplib::Response& res) {
    if (req.path == "/_admin/routes" && req.method == "POST") {
      try {
        // Parsing throws before anything is stored, so a bad script leaves the current ones as
        // they were and comes back as a 400 with the parser's message.
        RouteBehaviour b = ParseBehaviour(req.body);
        SetBehaviour(b);
        res.set_content(nlohmann::json{{"ok", true}, {"path", b.path}}.dump(), JSON_TYPE);
      } catch (const std::exception& e) {
        res.status = 400;
        res.set_content(ErrorJson(e.what()), JSON_TYPE);
      }
    } else if (req.path == "/_admin/routes" && req.method == "DELETE") {
      std::lock_guard lock(mutex);
      behaviours.clear();
      res.set_content("{\"ok\":true}", JSON_TYPE);
    } else if (req.path == "/_admin/requests" && req.method == "GET") {
      nlohmann::json list = nlohmann::json::array();
      // The stored headers are JSON text; parsing them again makes them an object in the list
      // instead of a quoted string.
      for (auto& r : store.All(req.get_param_value("path")))
        list.push_back({{"id", r.id}, {"time", r.time}, {"method", r.method}, {"path", r.path}, {"query", r.query},
                        {"headers", nlohmann::json::parse(r.headers)}, {"body", r.body}, {"status", r.status}});
      res.set_content(list.dump(), JSON_TYPE);
    } else if (req.path == "/_admin/requests" && req.method == "DELETE") {
      store.Clear();
      res.set_content("{\"ok\":true}", JSON_TYPE);
    } else {
      res.status = 404;
      res.set_content(ErrorJson("no admin route " + req.method + " " + req.path), JSON_TYPE);
    }
  }

  void SetBehaviour(RouteBehaviour b) {
    // TakeBehaviour looks up the request path as it is, so the key needs its leading slash, also
    // when the script comes from code and not through ParseBehaviour. A new script replaces the
    // old one for that path together with its remaining count.
    b.path = Slash(b.path);
    std::lock_guard lock(mutex);
    behaviours[b.path] = std::move(b);
  }

  void Handle(const httplib::Request& req, httplib::Response& res, bool secure) {
    if (req.path.rfind("/_admin/", 0) == 0) {
      // The admin routes script answers and list every stored body: the same token as the API.
      if (settings.token.empty() || !SameSecret(req.get_header_value(TOKEN_HEADER), settings.token)) {
        res.status = 401;
        res.set_content(ErrorJson("missing or wrong Corvane-Token"), JSON_TYPE);
        return;
      }
      return Admin(req, res);
    }

    RecordedRequest record;
    record.time = NowUtc();
    record.method = req.method;
    record.path = req.path;
    size_t q = req.target.find('?');
    record.query = q == std::string::npos ? "" : req.target.substr(q + 1);
    record.headers = HeadersJson(req);
    record.body = req.body;

    RouteBehaviour script;
    bool scripted = false;
    Answer answer;
    if (IsTokenRoute(req.path) &&
        (settings.token.empty() || !SameSecret(req.get_header_value(TOKEN_HEADER), settings.token))) {
      answer = {401, ErrorJson("missing or wrong Corvane-Token")};
    } else {
      scripted = TakeBehaviour(req.path, script);
      answer = Usual(req, secure);
      if (scripted) {
        if (script.useBody) answer.body = script.body;
        else if (script.status != 200 || answer.status != 200) answer.body.clear();
        answer.status = script.status;
      }
    }
    record.status = scripted && script.drop ? 0 : answer.status;
    store.Add(record);

    if (scripted && script.delayMs > 0) {
      std::unique_lock lock(mutex);
      wake.wait_for(lock, std::chrono::milliseconds(script.delayMs), [this] { return stopping; });
    }
    res.status = answer.status;
    if (scripted)
      for (auto& [name, value] : script.headers) res.set_header(name, value);
    if (scripted && script.drop) {
      // Promise a body and close the connection before any of it is sent.
      res.set_content_provider(
          1024, "application/octet-stream", [](size_t, size_t, httplib::DataSink&) { return false; });
      return;
    }
    if (!answer.body.empty()) res.set_content(answer.body, answer.contentType);
  }

  void Route(httplib::Server& s, bool secure) {
    auto h = [this, secure](const httplib::Request& req, httplib::Response& res) { Handle(req, res, secure); };
    s.Get(".*", h);
    s.Post(".*", h);
    s.Put(".*", h);
    s.Patch(".*", h);
    s.Delete(".*", h);
    s.Options(".*", h);
    s.set_payload_max_length(16u << 20);
    // A client that goes quiet mid-request (or idles on a kept-alive connection) is let go after
    // the read timeout, and the pool has room for many at once, so slow clients never hold up
    // the others for long; the pool is bounded.
    s.set_read_timeout(settings.readTimeoutMs / 1000, (settings.readTimeoutMs % 1000) * 1000);
    s.set_write_timeout(settings.readTimeoutMs / 1000, (settings.readTimeoutMs % 1000) * 1000);
    s.set_keep_alive_timeout(std::max(1, settings.readTimeoutMs / 1000));
    size_t workers = static_cast<size_t>(settings.workers);
    s.new_task_queue = [workers] { return new httplib::ThreadPool(workers); };
  }
};

Server::Server(Settings settings) : impl(std::make_unique<Impl>(std::move(settings))) {}

// The threads must be joined before Impl goes: they use it, and destroying a std::thread that is
// still joinable ends the process.
Server::~Server() { Stop(); }

void Server::Start() {
  Impl& m = *impl;
  m.Route(m.http, false);
  // Port 0 lets the system choose one, and the chosen number is returned. Binding to a fixed port
  // only reports success, which is turned into the port number or -1.
  m.port = m.settings.port == 0 ? m.http.bind_to_any_port(m.settings.host)
                                : (m.http.bind_to_port(m.settings.host, m.settings.port) ? m.settings.port : -1);
  // Binding happens on the caller's thread, so a port already in use is thrown from Start.
  if (m.port < 0)
    throw std::runtime_error("cannot listen on " + m.settings.host + ":" + std::to_string(m.settings.port));
  // Below 0 turns HTTPS off, and 0 picks a free port. The certificate has to be on disk before the
  // SSLServer is built, because its constructor loads both files.
  if (m.settings.httpsPort >= 0) {
    std::string folder = m.settings.certDir.empty() ? "devserver-certs" : m.settings.certDir;
    m.cert = GenerateSelfSignedCertificate(folder);
    m.https = std::make_unique<httplib::SSLServer>(m.cert.certificate.c_str(), m.cert.privateKey.c_str());
    if (!m.https->is_valid()) throw std::runtime_error(m.cert.certificate + ": the HTTPS server cannot use it");
    m.Route(*m.https, true);
    m.httpsPort = m.settings.httpsPort == 0
                      ? m.https->bind_to_any_port(m.settings.host)
                      : (m.https->bind_to_port(m.settings.host, m.settings.httpsPort) ? m.settings.httpsPort : -1);
    if (m.httpsPort < 0)
      throw std::runtime_error("cannot listen on " + m.settings.host + ":" + std::to_string(m.settings.httpsPort));
    // The thread refers to the Impl on the heap and not to a local object, so it may go on after
    // Start returns.
    m.httpsThread = std::thread([&m] { m.https->listen_after_bind(); });
  }
  m.httpThread = std::thread([&m] { m.http.listen_after_bind(); });
  // Ready once both accept connections, so a test can send at once.
  for (int i = 0; !m.http.is_running() || (m.https && !m.https->is_running()); ++i) {
    // With 1 ms per round this gives up after about five seconds. Stop runs before the throw, so
    // the threads are ended and joined.
    if (i == 5000) {
      Stop();
      throw std::runtime_error("the server did not start listening");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// Both a caller and the destructor may come here; the joinable checks make the later call skip
// threads that are already joined.
void Server::Stop() {
  Impl& m = *impl;
  {
    // Setting the flag under the mutex closes the gap between a handler's test of it and its
    // sleep, in which the notification would be missed.
    std::lock_guard lock(m.mutex);
    m.stopping = true;
  }
  // Has to come before the joins, or they would sit out scripted delays, which may last up to
  // 600000 ms, ten minutes.
  m.wake.notify_all();
  m.http.stop();
  if (m.https) m.https->stop();
  if (m.httpThread.joinable()) m.httpThread.join();
  if (m.httpsThread.joinable()) m.httpsThread.join();
}

void Server::Wait() {
  if (impl->httpThread.joinable()) impl->httpThread.join();
  if (impl->httpsThread.joinable()) impl->httpsThread.join();
}

int Server::Port() const { return impl->port; }
int Server::HttpsPort() const { return impl->httpsPort; }
std::string Server::BaseUrl() const { return impl->Base(); }
std::string Server::HttpsBaseUrl() const { return impl->HttpsBase(); }
// Empty until Start has created a certificate, so also when HTTPS is off.
std::string Server::CertificateFile() const { return impl->cert.certificate; }
void Server::SetBehaviour(RouteBehaviour behaviour) { impl->SetBehaviour(std::move(behaviour)); }
void Server::ClearBehaviours() {
  std::lock_guard lock(impl->mutex);
  impl->behaviours.clear();
}
// The reference points into Impl, so it must not be used after the server is gone.
RequestStore& Server::Requests() { return impl->store; }
const Settings& Server::GetSettings() const { return impl->settings; }

}  // namespace DevServer
