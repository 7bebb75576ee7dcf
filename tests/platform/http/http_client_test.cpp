// The HTTP client against a real loopback server (the development server, in-process).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/engine/Engine.h"
#include "platform/http/HttpClient.h"
#include "tests/support/TestSupport.h"
#include "tools/devserver/DevServer.h"

using namespace Platform;

namespace {

// The server is set up with this value and TokenPost sends it; the last log test searches for it
// in texts where it must not appear.
const char* TOKEN = "s3cret-token-value";

// Binary mode keeps the bytes as they are for comparison. A file that cannot be opened reads as an
// empty string.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Gives each test its own server, engine and temporary directory. Members are destroyed in reverse
// order of declaration, so the engine has to stay declared after the server.
struct Loopback : ::testing::Test {
  // The engine (and its client) goes first, closing its kept-alive connections, so the server
  // stops at once.
  TestSupport::TempDir files;
  std::unique_ptr<DevServer::Server> server;
  TestSupport::TestEngine t;
  // Not owned: it is fetched from the engine in SetUp and goes away with it.
  HttpClient* client = nullptr;
  std::vector<std::string> logged;

  void SetUp() override {
    DevServer::Settings s;
    s.token = TOKEN;
    s.httpsPort = 0;
    s.certDir = files.Path() + "/certs";
    s.fixturesDir = files.Path() + "/fixtures";
    s.seed = 7;
    std::filesystem::create_directories(s.fixturesDir + "/configs");
    // The temporary stream is closed at the end of the statement, so the file is complete on disk
    // before the server starts.
    std::ofstream(s.fixturesDir + "/configs/default.json") << R"({"cfgId":"dev"})";
    server = std::make_unique<DevServer::Server>(s);
    server->Start();
    // With this flag off, the client fails requests without sending them, as
    // NoNetworkFailsWithoutSending shows.
    t->GetBackend().internetReachable = true;
    t->GetLog().SetSink([this](LogLevel, const std::string& text) { logged.push_back(text); });
    client = &HttpClient::Of(*t.engine);
  }

  // Steps frames (the engine pumps the client) until the operation is done.
  bool Await(const std::shared_ptr<HttpOperation>& op) {
    // The bound of 3000 rounds makes a request that never ends fail its test instead of hanging
    // it. The wait is skipped once the operation is done.
    for (int i = 0; i < 3000 && !op->isDone; ++i) {
      t->StepFrames(1);
      if (!op->isDone) client->WaitForActivity(10);
    }
    return op->isDone;
  }

  // A timeout of the wait is recorded as a failure but does not stop the test, so the operation is
  // returned even when it is still open.
  std::shared_ptr<HttpOperation> Run(HttpRequest r, std::shared_ptr<DownloadSink> sink = nullptr) {
    auto op = client->Send(r, std::move(sink));
    EXPECT_TRUE(Await(op)) << r.url;
    return op;
  }

  // The base URL ends in a slash, so paths are given here without a leading one, while Script and
  // the request log use it: Get("answer") reaches "/answer".
  HttpRequest Get(const std::string& path, int timeout = 5) {
    HttpRequest r;
    r.url = server->BaseUrl() + path;
    r.timeoutSeconds = timeout;
    return r;
  }

  // The token is set through SetHeader, which replaces by name, so a caller can overwrite it
  // afterwards to send a wrong one.
  HttpRequest TokenPost(const std::string& path, const std::string& body) {
    HttpRequest r;
    r.method = "POST";
    r.url = server->BaseUrl() + path;
    r.body = body;
    r.timeoutSeconds = 5;
    r.SetHeader("Corvane-Token", TOKEN);
    r.SetHeader("Content-Type", "application/json");
    return r;
  }

  // Sets the answer for a path; a later call for the same path takes the place of the earlier one.
  // An empty body leaves useBody false, so it cannot be used to force an empty text.
  void Script(const std::string& path, int status, const std::string& body = "", bool drop = false,
              std::map<std::string, std::string> headers = {}) {
    DevServer::RouteBehaviour b;
    b.path = path;
    b.status = status;
    b.body = body;
    b.useBody = !body.empty();
    b.drop = drop;
    b.headers = std::move(headers);
    server->SetBehaviour(b);
  }
};

TEST_F(Loopback, StatusCodesSetTheErrorFlags) {
  struct Case {
    int status;
    std::string body;
    bool httpError;
  };
  // An answer with an error status is an httpError and not a networkError, because the exchange
  // itself worked. The 404 case has no body and must still carry an error text, and progress
  // reaches 1 even for failures and empty answers.
  for (const Case& c : {Case{200, "hello", false}, Case{204, "", false}, Case{500, "broken", true}, Case{404, "", true}}) {
    SCOPED_TRACE(c.status);
    Script("/answer", c.status, c.body);
    auto op = Run(Get("answer"));
    EXPECT_EQ(op->response.statusCode, c.status);
    EXPECT_EQ(op->response.body, c.body);
    EXPECT_FALSE(op->response.networkError);
    EXPECT_EQ(op->response.httpError, c.httpError);
    EXPECT_EQ(op->response.error.empty(), !c.httpError);
    EXPECT_EQ(op->Progress(), 1.0f);
  }
}

TEST_F(Loopback, TheRecordIsSentAsItStands) {
  auto op = Run(TokenPost("config/lookup", R"({"bundleId":"com.example"})"));
  ASSERT_TRUE(op->response.Succeeded()) << op->response.error;
  EXPECT_EQ(nlohmann::json::parse(op->response.body)["message"], server->BaseUrl() + "configs/default.json");

  HttpRequest put = Get("anything");
  put.method = "PUT";
  put.body = "raw bytes";
  Run(put);
  Run(Get("plain"));

  auto seen = server->Requests().All();
  // Run waits for each request before the next is sent, so the indices follow the order above.
  ASSERT_EQ(seen.size(), 3u);
  auto lookup = nlohmann::json::parse(seen[0].headers);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(seen[0].body, R"({"bundleId":"com.example"})");
  EXPECT_EQ(lookup["Content-Type"], "application/json");
  EXPECT_EQ(lookup["Corvane-Token"], "***");  // stored masked
  // curl can add an Expect header to requests with a body by itself; the client must not let one
  // through.
  EXPECT_FALSE(lookup.contains("Expect"));
  EXPECT_EQ(seen[1].method, "PUT");
  EXPECT_EQ(seen[1].body, "raw bytes");
  // No body and no headers given: curl adds no form content type of its own.
  EXPECT_FALSE(nlohmann::json::parse(seen[1].headers).contains("Content-Type"));
  EXPECT_EQ(seen[2].method, "GET");
  EXPECT_EQ(seen[2].body, "");
}

TEST_F(Loopback, AWrongOrMissingTokenIsRefused) {
  HttpRequest r = TokenPost("player/auth", "{}");
  r.SetHeader("Corvane-Token", "other");
  EXPECT_EQ(Run(r)->response.statusCode, 401);
  // Get sets no headers, so changing the method gives a POST without a token.
  HttpRequest none = Get("player/auth");
  none.method = "POST";
  EXPECT_EQ(Run(none)->response.statusCode, 401);
  auto ok = Run(TokenPost("player/auth", "{}"));
  EXPECT_EQ(ok->response.statusCode, 200);
  EXPECT_EQ(nlohmann::json::parse(ok->response.body)["cvuid"].get<std::string>().size(), 32u);
}

TEST_F(Loopback, AnAnswerLaterThanTheTimeoutIsANetworkError) {
  DevServer::RouteBehaviour slow;
  slow.path = "/slow";
  // The answer comes after 4000 ms and the request allows 1 second, so the timeout ends it first.
  slow.delayMs = 4000;
  server->SetBehaviour(slow);
  auto op = Run(Get("slow", 1));
  EXPECT_TRUE(op->response.networkError);
  EXPECT_FALSE(op->response.Succeeded());
  EXPECT_NE(op->response.error.find("Timeout"), std::string::npos) << op->response.error;
}

TEST_F(Loopback, ADroppedConnectionIsANetworkError) {
  Script("/drop", 200, "", true);
  auto op = Run(Get("drop"));
  EXPECT_TRUE(op->response.networkError);
  EXPECT_FALSE(op->response.error.empty());
  // Status 0 in the server's record means no answer was sent. Reading entry 0 also proves that the
  // request arrived, since at() throws on an empty list.
  EXPECT_EQ(server->Requests().All("/drop").at(0).status, 0);
}

TEST_F(Loopback, OnlyHttpAndHttpsAreSpoken) {
  std::string secretFile = files.Path() + "/local.txt";
  std::ofstream(secretFile) << "local file content";
  // Each target is tried twice: as the destination of a redirect and as the URL of the request
  // itself. Both routes need the restriction, as a server chooses where a redirect points.
  for (std::string target : {"file://" + secretFile, std::string("ftp://127.0.0.1/x"), std::string("gopher://127.0.0.1/")}) {
    SCOPED_TRACE(target);
    Script("/elsewhere", 302, "", false, {{"Location", target}});
    auto op = Run(Get("elsewhere"));
    EXPECT_TRUE(op->response.networkError);
    // If the redirect to the file were followed, its content would turn up in the body.
    EXPECT_EQ(op->response.body.find("local file content"), std::string::npos);

    HttpRequest direct;
    direct.url = target;
    auto d = Run(direct);
    EXPECT_TRUE(d->response.networkError);
    EXPECT_EQ(d->response.body, "");
  }
}

TEST_F(Loopback, RedirectsAreFollowedButNotWithTheToken) {
  Script("/moved", 302, "", false, {{"Location", server->BaseUrl() + "configs/default.json"}});
  auto plain = Run(Get("moved"));
  EXPECT_EQ(plain->response.statusCode, 200);
  EXPECT_EQ(plain->response.body, R"({"cfgId":"dev"})");
  ASSERT_EQ(server->Requests().All("/configs/default.json").size(), 1u);

  Script("/moved", 302, "", false, {{"Location", server->BaseUrl() + "player/auth"}});
  // With the token header set, the client hands back the 302 itself instead of following it, so
  // the caller sees the redirect as the final answer.
  auto withToken = Run(TokenPost("moved", "{}"));
  EXPECT_EQ(withToken->response.statusCode, 302);
  EXPECT_TRUE(server->Requests().All("/player/auth").empty());  // the token went nowhere else
}

TEST_F(Loopback, AStreamedDownloadLandsInTheFileWithProgress) {
  std::string big(600 * 1024, '\0');
  // The letters repeat every 26 bytes, so index 0 holds a, 25 holds z and 26 holds a again. At
  // 614400 bytes the body is large enough to look at progress while it arrives.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + i % 26);
  Script("/big.bin", 200, big);
  std::string target = files.Path() + "/download.bin";
  // A finished download has to replace an existing file, so one is put in its place first.
  std::ofstream(target) << "previous copy";

  HttpRequest r = Get("big.bin");
  r.bufferResponse = false;
  // Send is called directly because Run would hide the frames in between, and progress is sampled
  // after each one.
  auto op = client->Send(r, std::make_shared<FileSink>(target));
  std::vector<float> seen;
  for (int i = 0; i < 3000 && !op->isDone; ++i) {
    t->StepFrames(1);
    // The sample is taken before the loop tests isDone again, so the last one belongs to the frame
    // that finished the download and must be 1.
    seen.push_back(op->Progress());
    if (!op->isDone) client->WaitForActivity(10);
  }
  ASSERT_TRUE(op->isDone);
  ASSERT_TRUE(op->response.Succeeded()) << op->response.error;
  EXPECT_EQ(op->response.body, "");  // streamed, not kept
  EXPECT_EQ(op->downloadedBytes, static_cast<int64_t>(big.size()));
  EXPECT_EQ(op->expectedBytes, static_cast<int64_t>(big.size()));
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_EQ(seen.back(), 1.0f);
  EXPECT_EQ(ReadAll(target), big);
  EXPECT_FALSE(std::filesystem::exists(target + ".part"));
}

TEST_F(Loopback, AFailedDownloadKeepsThePreviousFile) {
  std::string target = files.Path() + "/download.bin";
  std::ofstream(target) << "previous copy";
  // The first round cuts the connection, the second answers 500 with a page of text. Neither may
  // touch the target, and the error page must not be saved as if it were the download.
  for (bool drop : {true, false}) {
    SCOPED_TRACE(drop);
    Script("/broken.bin", drop ? 200 : 500, drop ? "" : "server error page", drop);
    HttpRequest r = Get("broken.bin");
    r.bufferResponse = false;
    auto op = Run(r, std::make_shared<FileSink>(target));
    EXPECT_FALSE(op->response.Succeeded());
    EXPECT_EQ(ReadAll(target), "previous copy");
    EXPECT_FALSE(std::filesystem::exists(target + ".part"));
  }
}

TEST_F(Loopback, CertificatesAreVerifiedAndTheExtraCaFileIsTrusted) {
  HttpRequest r;
  r.url = server->HttpsBaseUrl() + "configs/default.json";
  r.timeoutSeconds = 5;
  auto refused = Run(r);
  EXPECT_TRUE(refused->response.networkError);
  EXPECT_NE(refused->response.error.find("certificate"), std::string::npos) << refused->response.error;
  // The certificate is rejected while the connection is being set up, so the server never gets to
  // record a request.
  EXPECT_TRUE(server->Requests().All().empty());

  // The setting is changed on the running client and must count for the next request; the same
  // record is sent again unchanged.
  client->settings.extraCaFile = server->CertificateFile();
  auto trusted = Run(r);
  ASSERT_TRUE(trusted->response.Succeeded()) << trusted->response.error;
  EXPECT_EQ(trusted->response.body, R"({"cfgId":"dev"})");
}

TEST_F(Loopback, NoNetworkFailsWithoutSending) {
  t->GetBackend().internetReachable = false;
  auto op = Run(TokenPost("tracking/event", "{}"));
  EXPECT_TRUE(op->response.networkError);
  EXPECT_EQ(op->response.statusCode, 0);
  EXPECT_TRUE(server->Requests().All().empty());
}

TEST_F(Loopback, LineBreaksInHeadersAreRefusedUnsent) {
  struct Case {
    std::string name, value;
  };
  // A line break in a value or a name would start a second header line, an empty name forms no
  // header, and the colon in "A:B" would make it a header A with another value.
  for (const Case& c : {Case{"X-Id", "1\r\nX-Admin: yes"}, Case{"X-Id\nX-Admin", "yes"}, Case{"", "v"}, Case{"A:B", "v"}}) {
    HttpRequest r = Get("configs/default.json");
    r.SetHeader(c.name, c.value);
    auto op = Run(r);
    EXPECT_TRUE(op->response.networkError);
    EXPECT_NE(op->response.error.find("invalid header"), std::string::npos) << op->response.error;
  }
  HttpRequest method = Get("configs/default.json");
  // The method stands at the start of the request line, so line breaks in it could smuggle in a
  // whole request; it is refused in the same way.
  method.method = "GET / HTTP/1.1\r\nHost: x\r\n\r\nGET";
  EXPECT_TRUE(Run(method)->response.networkError);
  // Checked once at the end, this covers the header cases and the method case together.
  EXPECT_TRUE(server->Requests().All().empty());
}

TEST_F(Loopback, TheTokenNeverReachesTheLogOrTheErrorText) {
  DevServer::RouteBehaviour slow;
  slow.path = "/player/auth";
  slow.delayMs = 4000;
  server->SetBehaviour(slow);
  // Collects four different failures: a timeout, an error status, a refused connection and a host
  // that cannot be reached. Each builds its error text from other parts of the request.
  std::vector<std::shared_ptr<HttpOperation>> ops;
  HttpRequest timedOut = TokenPost("player/auth", "{}");
  timedOut.timeoutSeconds = 1;
  ops.push_back(Run(timedOut));
  Script("/tracking/event", 500, "no");
  ops.push_back(Run(TokenPost("tracking/event", "{}")));
  HttpRequest refused = TokenPost("x", "{}");
  refused.url = "http://127.0.0.1:1/" + std::string(TOKEN);  // even a token pasted into a URL
  ops.push_back(Run(refused));
  // curl names the host it could not reach in its error text ("*.localhost" is loopback).
  HttpRequest named = TokenPost("x", "{}");
  named.url = "http://" + std::string(TOKEN) + ".localhost:1/";
  ops.push_back(Run(named));
  // Finding the masked host proves that the error did quote it, so the search for the token below
  // is not passed by a text that leaves the host out.
  EXPECT_NE(ops.back()->response.error.find("***.localhost"), std::string::npos) << ops.back()->response.error;
  for (auto& op : ops) {
    EXPECT_FALSE(op->response.Succeeded());
    EXPECT_EQ(op->response.error.find(TOKEN), std::string::npos) << op->response.error;
  }
  // An empty log would let the loop below pass without checking anything.
  ASSERT_FALSE(logged.empty());
  for (auto& entry : logged) EXPECT_EQ(entry.find(TOKEN), std::string::npos) << entry;
}

struct Fetcher : Component {
  std::string result;
  bool finished = false;
  // The URL is taken by value so that the coroutine keeps its own copy. A reference to the
  // caller's temporary string would dangle once the routine is suspended.
  Routine Fetch(std::string url) {
    HttpRequest r;
    r.url = std::move(url);
    auto op = HttpClient::Current().Send(r);
    co_await RequestDone(op);
    result = op->response.body;
    finished = true;
  }
};

TEST_F(Loopback, ARoutineAwaitsItsRequest) {
  auto* f = t->CreateGameObject("fetcher")->AddComponent<Fetcher>();
  f->StartRoutine(f->Fetch(server->BaseUrl() + "configs/default.json"));
  EXPECT_FALSE(f->finished);
  // Headless pumps wait briefly for the network, so plain frame stepping reaches the answer.
  EXPECT_TRUE(t.StepUntil([&] { return f->finished; }));
  EXPECT_EQ(f->result, R"({"cfgId":"dev"})");
}

TEST_F(Loopback, AnAbortedRequestEndsAsANetworkError) {
  DevServer::RouteBehaviour slow;
  slow.path = "/slow";
  slow.delayMs = 4000;
  server->SetBehaviour(slow);
  auto op = client->Send(Get("slow"));
  // One frame lets the request get under way before it is aborted. The server would answer only
  // after 4000 ms, so being done after the second step can only come from the abort.
  t->StepFrames(1);
  op->Abort();
  t->StepFrames(1);
  EXPECT_TRUE(op->isDone);
  EXPECT_TRUE(op->response.networkError);
  EXPECT_EQ(client->ActiveCount(), 0);
}

}  // namespace
