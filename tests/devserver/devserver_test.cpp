// The development server as the game and a developer meet it: routes, fixtures, the proxy, the
// admin scripts, the request database and its settings.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/crypto/Crypto.h"
#include "platform/http/HttpClient.h"
#include "tests/support/TestSupport.h"
#include "tools/devserver/DevServer.h"

using namespace DevServer;
using Platform::HttpClient;
using Platform::HttpOperation;
using Platform::HttpRequest;

namespace {

const char* TOKEN = "dev-test-token";

// Encodes each byte other than letters, digits and - _ . ~ so that a whole link can travel as one
// query value. A colon, 0x3A, becomes %3A from its high and low four bits, and a ? inside the link
// stays part of the value.
std::string PercentEncode(const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // Read as unsigned, because isalnum is undefined for most negative values and a negative byte
  // would index outside the hex digits.
  for (unsigned char ch : text) {
    if (std::isalnum(ch) || ch == '-' || ch == '_' || ch == '.' || ch == '~') {
      out += static_cast<char>(ch);
    } else {
      out += '%';
      out += hex[ch >> 4];
      out += hex[ch & 15];
    }
  }
  return out;
}

// Each test gets its own temporary folder and settings. Nothing listens until Start is called, so
// settings must be changed before it. A test that needs a second run calls StopServer and then
// Start, which builds the new server from the same settings and folder.
struct Serving : ::testing::Test {
  TestSupport::TempDir files;
  Settings settings;
  std::unique_ptr<Server> server;
  // Standalone (pumped here, no engine); declared after the server so it goes first and closes
  // its kept-alive connections, letting the server stop at once.
  std::unique_ptr<HttpClient> client = std::make_unique<HttpClient>();

  void SetUp() override {
    settings.token = TOKEN;
    settings.seed = 42;
    settings.fixturesDir = files.Path() + "/fixtures";
    std::filesystem::create_directories(settings.fixturesDir + "/configs");
    std::ofstream(settings.fixturesDir + "/configs/default.json") << R"({"cfgId":"dev-default"})";
    std::ofstream(settings.fixturesDir + "/configs/spring.json") << R"({"cfgId":"spring"})";
    // Lies one level above configs, as a real target for links that climb out of that folder with
    // "..", so that a 404 for it is a refusal and not just an absent file.
    std::ofstream(files.Path() + "/fixtures/secret.json") << "outside the configs folder";
  }
  void Start() {
    server = std::make_unique<Server>(settings);
    server->Start();
  }
  void StopServer() {
    // Replacing the client destroys the old one and its open connections before the server goes,
    // and leaves a fresh client ready for the next Start.
    client = std::make_unique<HttpClient>();
    server.reset();
  }

  // Sends a request and pumps the client on this thread until the operation is done. A URL that
  // does not begin with "http" is taken as a path under the server's base address, so the same
  // helper accepts short paths and absolute links copied out of a response.
  std::shared_ptr<HttpOperation> Run(HttpRequest r) {
    if (r.url.rfind("http", 0) != 0) r.url = server->BaseUrl() + r.url;
    r.timeoutSeconds = 5;
    auto op = client->Send(r);
    // The number of rounds is bounded, so an operation that does not finish fails the expectation
    // below instead of hanging the test.
    for (int i = 0; i < 1000 && !op->isDone; ++i) {
      client->WaitForActivity(10);
      client->Pump();
    }
    EXPECT_TRUE(op->isDone);
    return op;
  }
  std::shared_ptr<HttpOperation> Get(const std::string& path, bool withToken = false) {
    HttpRequest r;
    r.url = path;
    if (withToken) r.SetHeader("Corvane-Token", TOKEN);
    return Run(r);
  }
  // Sends the token unless told otherwise, the reverse of Get, since several of the POST routes
  // answer 401 without it.
  std::shared_ptr<HttpOperation> Post(const std::string& path, const std::string& body, bool withToken = true) {
    HttpRequest r;
    r.method = "POST";
    r.url = path;
    r.body = body;
    r.SetHeader("Content-Type", "application/json");
    if (withToken) r.SetHeader("Corvane-Token", TOKEN);
    return Run(r);
  }
};

TEST_F(Serving, TheGameRoutesAnswerFromFixtures) {
  std::ofstream(settings.fixturesDir + "/promo.json") << R"([{"campaignId":"c1","imageLink":"{base}files/c1.png"}])";
  std::filesystem::create_directories(settings.fixturesDir + "/files");
  // The length of 6 is given because the bytes contain a zero, at which a plain C string would end
  // after four.
  std::ofstream(settings.fixturesDir + "/files/c1.png", std::ios::binary) << std::string("\x89PNG\0\1", 6);
  Start();
  auto lookup = Post("config/lookup", R"({"bundleId":"b","cvUid":"","platform":"Android","buildNumber":3})");
  EXPECT_EQ(lookup->response.body, nlohmann::json({{"message", server->BaseUrl() + "configs/default.json"}}).dump());
  EXPECT_EQ(Get("configs/spring.json")->response.body, R"({"cfgId":"spring"})");
  auto promo = nlohmann::json::parse(Post("player/promo/fetch/v2", "{}")->response.body);
  EXPECT_EQ(promo[0]["imageLink"], server->BaseUrl() + "files/c1.png");
  EXPECT_EQ(Get(promo[0]["imageLink"])->response.body, std::string("\x89PNG\0\1", 6));
  // The encoded slash makes this a request for promo.json one level above files. That file exists,
  // so the 404 shows that leaving the folder is refused.
  EXPECT_EQ(Get("files/..%2Fpromo.json")->response.statusCode, 404);
  for (const char* path : {"tracking/event", "tracking/xpromo", "tracking/impression", "player/push/registration"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(Post(path, "{}")->response.statusCode, 200);
    // The same request without the token, to show that it is the token and not the body that
    // decides.
    EXPECT_EQ(Post(path, "{}", false)->response.statusCode, 401);
  }
  EXPECT_EQ(Post("tracking/event", "not json")->response.statusCode, 400);
  EXPECT_EQ(Get("nothing/here")->response.statusCode, 404);
}

// Links written relative to the server come back absolute on the scheme and port asked on;
// the picture, impression and click links then answer and are recorded.
TEST_F(Serving, CampaignLinksPointBackAtTheAddressAskedOn) {
  settings.httpsPort = 0;
  settings.certDir = files.Path() + "/certs";
  // The first entry has links starting with a slash, which follow the address asked on, and a name
  // that only looks like one. The second has a {base} link, a link to another host and an empty
  // link.
  std::ofstream(settings.fixturesDir + "/promo.json") << R"([
    {"imageLink": "/files/p.png", "impressionLink": "/promo/impression/p", "clickedLink": "/promo/click/p",
     "name": "/not/a/link", "campaignId": "p"},
    {"imageLink": "{base}files/p.png", "clickedLink": "https://store.example.invalid/p", "impressionLink": ""}])";
  std::filesystem::create_directories(settings.fixturesDir + "/files");
  std::ofstream(settings.fixturesDir + "/files/p.png", std::ios::binary) << std::string("\x89PNG\0\2", 6);
  Start();
  // Without the server's certificate as an extra CA, the client could not verify the connection in
  // the https round. The server has to be running before it is asked for the file.
  client->settings.extraCaFile = server->CertificateFile();
  for (const std::string& base : {server->BaseUrl(), server->HttpsBaseUrl()}) {
    SCOPED_TRACE(base);
    // Cleared in each round, so the exact list compared at the end holds just the four requests of
    // this address.
    server->Requests().Clear();
    auto promo = nlohmann::json::parse(Post(base + "player/promo/fetch/v2", "{}")->response.body);
    ASSERT_EQ(promo.size(), 2u);
    EXPECT_EQ(promo[0]["imageLink"], base + "files/p.png");
    EXPECT_EQ(promo[0]["impressionLink"], base + "promo/impression/p");
    EXPECT_EQ(promo[0]["clickedLink"], base + "promo/click/p");
    EXPECT_EQ(promo[0]["name"], "/not/a/link");
    // A {base} link becomes BaseUrl in both rounds, even when the list was asked for over https.
    // The full link and the empty one come back unchanged.
    EXPECT_EQ(promo[1]["imageLink"], server->BaseUrl() + "files/p.png");
    EXPECT_EQ(promo[1]["clickedLink"], "https://store.example.invalid/p");
    EXPECT_EQ(promo[1]["impressionLink"], "");

    EXPECT_EQ(Get(promo[0]["imageLink"])->response.body, std::string("\x89PNG\0\2", 6));
    for (const char* link : {"impressionLink", "clickedLink"}) {
      auto op = Get(promo[0][link]);
      EXPECT_EQ(op->response.statusCode, 200) << link;
      EXPECT_EQ(op->response.body, "") << link;
    }
    std::vector<std::string> paths;
    // Joins method, path and status into one string per request, so a single comparison checks the
    // order, the results and that nothing else was recorded.
    for (auto& r : server->Requests().All()) paths.push_back(r.method + " " + r.path + " " + std::to_string(r.status));
    EXPECT_EQ(paths, (std::vector<std::string>{"POST /player/promo/fetch/v2 200", "GET /files/p.png 200",
                                               "GET /promo/impression/p 200", "GET /promo/click/p 200"}));
  }
  // The path exists but takes no POST, which gives 405. The paths below give 404 instead: an
  // unknown action, an empty id, an id with a further segment and an encoded climb.
  EXPECT_EQ(Post("promo/impression/p", "{}")->response.statusCode, 405);
  for (const char* path : {"promo/shown/p", "promo/click/", "promo/click/a/b", "promo/impression/..%2Fx"})
    EXPECT_EQ(Get(path)->response.statusCode, 404) << path;
  // A list that is not JSON is served as written, for trying the game's handling of it.
  std::ofstream(settings.fixturesDir + "/promo.json") << "[{\"imageLink\": \"/files/p.png\"";
  EXPECT_EQ(Post("player/promo/fetch/v2", "{}")->response.body, "[{\"imageLink\": \"/files/p.png\"");
}

TEST_F(Serving, IdsAreRandomButFollowTheSeed) {
  Start();
  std::string first = nlohmann::json::parse(Post("player/auth", "{}")->response.body)["cvuid"];
  std::string second = nlohmann::json::parse(Post("player/auth", "{}")->response.body)["cvuid"];
  EXPECT_NE(first, second);
  // The second server starts with the same seed, 42, so its sequence of ids begins again and its
  // first id equals the first one of the earlier run.
  StopServer();
  Start();
  EXPECT_EQ(nlohmann::json::parse(Post("player/auth", "{}")->response.body)["cvuid"], first);
}

TEST_F(Serving, RoutePathsAndTheLookupMessageAreSettings) {
  settings.remoteConfigAPI = "v2/config";
  settings.lookupMessage = "no configuration for this build";
  Start();
  // Changing the setting moves the route: the usual path stops answering once another one is set.
  EXPECT_EQ(Post("config/lookup", "{}")->response.statusCode, 404);
  EXPECT_EQ(Post("v2/config", "{}")->response.body, R"({"message":"no configuration for this build"})");
}

TEST_F(Serving, TheProxyServesOnlyItsOwnConfigurations) {
  Start();
  struct Case {
    std::string link;
    int status;
    std::string body;
  };
  // The host in a link does not decide the answer: the first link names another host, yet the
  // local spring.json is served. The second shows that a query such as ?v=3 is ignored. A climb
  // out of configs, a path that is not a configuration and an empty link all give 404.
  for (const Case& c : {Case{"http://cdn.example.invalid/game/configs/spring.json", 200, R"({"cfgId":"spring"})"},
                        Case{server->BaseUrl() + "configs/default.json?v=3", 200, R"({"cfgId":"dev-default"})"},
                        Case{"http://cdn.example.invalid/configs/../secret.json", 404, ""},
                        Case{server->BaseUrl() + "player/auth", 404, ""}, Case{"", 404, ""}}) {
    SCOPED_TRACE(c.link);
    // The link is encoded so that its own ? and slashes reach the proxy as part of the one value.
    auto op = Get("game/proxy?link=" + PercentEncode(c.link));
    EXPECT_EQ(op->response.statusCode, c.status);
    if (c.status == 200) {
      EXPECT_EQ(op->response.body, c.body);
    }
  }
  // It fetched nothing: every request it saw came from this test.
  for (auto& r : server->Requests().All()) EXPECT_EQ(r.path, "/game/proxy");
  EXPECT_EQ(Get("configs/..%2Fsecret.json")->response.statusCode, 404);
}

TEST_F(Serving, ScriptsAnswerForAGivenNumberOfRequests) {
  Start();
  RouteBehaviour b;
  b.path = "player/auth";
  b.status = 500;
  // With times at 2, the first two requests get the scripted 500 and the third gets the route's
  // normal answer, 200.
  b.times = 2;
  server->SetBehaviour(b);
  EXPECT_EQ(Post("player/auth", "{}")->response.statusCode, 500);
  EXPECT_EQ(Post("player/auth", "{}")->response.statusCode, 500);
  EXPECT_EQ(Post("player/auth", "{}")->response.statusCode, 200);
  // The token is still checked on a scripted route.
  server->SetBehaviour(b);
  // The script has been set afresh and still has both its uses, yet the answer is 401 and not 500,
  // so the token check comes before the script.
  EXPECT_EQ(Post("player/auth", "{}", false)->response.statusCode, 401);
}

TEST_F(Serving, TheAdminEndpointScriptsRoutesAndListsRequests) {
  Start();
  // Sets the same kind of script over HTTP, with a body of its own. With times at 1 it covers just
  // the next request to that route.
  auto set = Post("_admin/routes", R"({"path":"/tracking/event","status":503,"body":"busy","times":1})");
  EXPECT_EQ(set->response.statusCode, 200);
  auto scripted = Post("tracking/event", R"({"subMessages":[]})");
  EXPECT_EQ(scripted->response.statusCode, 503);
  EXPECT_EQ(scripted->response.body, "busy");
  // A status that is not a number is refused, and the answer has to name the field so that whoever
  // wrote the script can find it.
  auto bad = Post("_admin/routes", R"({"path":"/x","status":"often"})");
  EXPECT_EQ(bad->response.statusCode, 400);
  EXPECT_NE(bad->response.body.find("status"), std::string::npos);

  auto list = nlohmann::json::parse(Get("_admin/requests", true)->response.body);
  ASSERT_EQ(list.size(), 1u);  // admin calls are not recorded
  EXPECT_EQ(list[0]["path"], "/tracking/event");
  EXPECT_EQ(list[0]["body"], R"({"subMessages":[]})");
  EXPECT_EQ(list[0]["status"], 503);
  // The list shows the token header masked, while the request body above comes back exactly as it
  // was sent.
  EXPECT_EQ(list[0]["headers"]["Corvane-Token"], "***");
}

TEST_F(Serving, RequestsStayInTheDatabaseFile) {
  settings.dbPath = files.Path() + "/requests.db";
  Start();
  Post("tracking/event", R"({"n":1})");
  Get("configs/default.json?x=1");
  // The server is destroyed before the file is opened again, so the requests read below come from
  // the file and not from memory. They are expected in the order they were made.
  StopServer();
  RequestStore reopened(settings.dbPath);
  auto all = reopened.All();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].method, "POST");
  EXPECT_EQ(all[0].body, R"({"n":1})");
  EXPECT_EQ(all[0].status, 200);
  EXPECT_EQ(all[1].query, "x=1");
  EXPECT_EQ(all[1].headers.find(TOKEN), std::string::npos);
}

TEST(DevServerSettings, FilesAndOptionsAreReadWithClearErrors) {
  TestSupport::TempDir dir;
  std::string file = dir.Path() + "/server.json";
  std::ofstream(file) << R"({"port": 8080, "playerAuthAPI": "v3/auth", "token": "t", "seed": 9})";
  Settings s;
  // Values from the file and from the options end up in the same settings: port, auth path and
  // seed come from the file, while the https port, database and fixtures folder come from the
  // options.
  ASSERT_TRUE(ParseArguments({"--config", file, "--https-port", "8443", "--db", "r.db", "--fixtures", "fx"}, s));
  EXPECT_EQ(s.port, 8080);
  EXPECT_EQ(s.httpsPort, 8443);
  EXPECT_EQ(s.playerAuthAPI, "v3/auth");
  EXPECT_EQ(s.dbPath, "r.db");
  EXPECT_EQ(s.fixturesDir, "fx");
  EXPECT_EQ(s.seed, 9u);
  // Help is reported by returning false, not by throwing, which keeps it apart from a bad
  // argument.
  EXPECT_FALSE(ParseArguments({"--help"}, s));

  struct Case {
    std::string content;
    std::string expected;
  };
  // The cases are broken JSON, an unknown name, a port given as a string, a token given as a
  // number, and a top level that is not an object. Each must throw a message holding both the
  // file's path and the words listed here.
  for (const Case& c : {Case{"{\"port\": ", "not valid JSON"}, Case{R"({"colour": "red"})", "colour: unknown setting"},
                        Case{R"({"port": "80"})", "port: expected a port number"},
                        Case{R"({"token": 5})", "token: expected a string"}, Case{"[]", "expected a JSON object"}}) {
    std::ofstream(file) << c.content;
    try {
      LoadSettingsFile(file, s);
      ADD_FAILURE() << c.content;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(file), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
    }
  }
  // Covers a port above 65535, an option without its value, an unknown option and a word that
  // belongs to no option.
  for (auto args : std::vector<std::vector<std::string>>{{"--port", "70000"}, {"--port"}, {"--colour", "red"}, {"stray"}})
    EXPECT_THROW(ParseArguments(args, s), std::runtime_error);
}

TEST(DevServerScripts, BadScriptsNameTheField) {
  struct Case {
    std::string json;
    std::string expected;
  };
  // Each script breaks one rule, and the message must contain the field's name. A field inside
  // another is named with its parent, as in headers.Location.
  for (const Case& c : {Case{R"({"status": 200})", "path is missing"}, Case{R"({"path": "/a", "status": 99})", "status"},
                        Case{R"({"path": "/a", "delayMs": -1})", "delayMs"}, Case{R"({"path": "/a", "drop": 1})", "drop"},
                        Case{R"({"path": "/a", "headers": {"Location": 3}})", "headers.Location"},
                        Case{R"({"path": "/a", "colour": 1})", "colour: unknown field"}, Case{"{", "not valid JSON"}}) {
    try {
      ParseBehaviour(c.json);
      ADD_FAILURE() << c.json;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
    }
  }
  RouteBehaviour b = ParseBehaviour(R"({"path": "a/b", "status": 302, "headers": {"Location": "http://x/"}, "times": 1})");
  // The script wrote a/b without the leading slash; parsing adds it, which is the form recorded
  // request paths have.
  EXPECT_EQ(b.path, "/a/b");
  EXPECT_EQ(b.headers.at("Location"), "http://x/");
}

}  // namespace

namespace {

// The configurations served out of the box are records the game can read, naming shipped levels.
TEST(DevServerFixtures, ShippedConfigurationsNameShippedLevels) {
  std::filesystem::path content = MINICARS_CONTENT_DIR;
  std::set<std::string> shipped;
  std::ifstream list(content / "LevelList.txt");
  for (std::string name; std::getline(list, name);)
    if (!name.empty()) shipped.insert(name);
  auto folder = content.parent_path() / "tools" / "devserver" / "fixtures";
  // Counted so that an empty configs folder fails at the end, instead of passing because the loop
  // had nothing to check.
  int configs = 0;
  for (auto& entry : std::filesystem::directory_iterator(folder / "configs")) {
    SCOPED_TRACE(entry.path().string());
    std::ifstream in(entry.path());
    nlohmann::json j = nlohmann::json::parse(in);
    // Reading an absent key from a non-const JSON object gives null, so a missing field fails this
    // check just as one of the wrong type does.
    ASSERT_TRUE(j["cfgId"].is_string());
    ASSERT_TRUE(j["levelsData"].is_array());
    for (auto& level : j["levelsData"]) EXPECT_TRUE(shipped.count(level.get<std::string>())) << level;
    ++configs;
  }
  EXPECT_GT(configs, 0);
}

// Each shipped campaign has its own animated sprite sheet: a PNG whose sides are whole numbers
// of frames of its resolution, more than one frame, and links the server answers.
TEST(DevServerFixtures, ShippedCampaignsHaveTheirSpriteSheets) {
  auto folder = std::filesystem::path(MINICARS_CONTENT_DIR).parent_path() / "tools" / "devserver" / "fixtures";
  std::ifstream in(folder / "promo.json");
  nlohmann::json promo = nlohmann::json::parse(in);
  ASSERT_EQ(promo.size(), 2u);
  std::set<std::string> pictures, bundles;
  for (auto& c : promo) {
    SCOPED_TRACE(c.dump());
    std::string image = c["imageLink"];
    ASSERT_EQ(image.rfind("/files/", 0), 0u);
    // Skips the seven characters of "/files/", checked just above, leaving the file name inside
    // the fixtures' files folder.
    std::ifstream file(folder / "files" / image.substr(7), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // A PNG begins with an 8-byte signature, then the header chunk's 4-byte length and 4-byte
    // type, then the width at 16 and the height at 20. More than 24 bytes are needed for both
    // reads below to stay inside the string.
    ASSERT_GT(bytes.size(), 24u);
    ASSERT_EQ(bytes.substr(0, 8), "\x89PNG\r\n\x1a\n");
    // Joins four bytes with the highest first, as PNG stores them: 0, 0, 1, 0 gives 256. The cast
    // to uint8_t comes first because a plain char of 0x80 or more may be negative and would fill
    // the upper bits with ones.
    auto be32 = [&](size_t at) {
      return (uint32_t(uint8_t(bytes[at])) << 24) | (uint32_t(uint8_t(bytes[at + 1])) << 16) |
             (uint32_t(uint8_t(bytes[at + 2])) << 8) | uint32_t(uint8_t(bytes[at + 3]));
    };
    uint32_t width = be32(16), height = be32(20);
    std::string resolution = c["resolution"];
    // Takes the number before the x as the side of a frame and uses it in both directions. With
    // 128x128, a picture of 512 by 256 would hold 4 times 2, so 8 frames.
    uint32_t cell = static_cast<uint32_t>(std::stoi(resolution.substr(0, resolution.find('x'))));
    EXPECT_EQ(width % cell, 0u);
    EXPECT_EQ(height % cell, 0u);
    EXPECT_GT((width / cell) * (height / cell), 1u);
    EXPECT_EQ(c["impressionLink"].get<std::string>().rfind("/promo/impression/", 0), 0u);
    EXPECT_EQ(c["clickedLink"].get<std::string>().rfind("/promo/click/", 0), 0u);
    EXPECT_FALSE(c["campaignId"].get<std::string>().empty());
    EXPECT_FALSE(c["name"].get<std::string>().empty());
    // Holds the whole file contents, so two campaigns with identical pictures under different
    // names would leave one entry and fail the count of 2 below.
    pictures.insert(bytes);
    bundles.insert(c["bundleId"].get<std::string>());
  }
  EXPECT_EQ(pictures.size(), 2u);
  EXPECT_EQ(bundles.size(), 2u);
}

}  // namespace

// The admin routes script answers and list every stored body (device ids included): without the
// token, or with a wrong one, each answers 401 and does nothing.
TEST_F(Serving, TheAdminRoutesNeedTheToken) {
  Start();
  // Leaves a recorded body with a device id in the store, so that a listing given out without the
  // right token would show "d-1".
  Post("tracking/event", R"({"deviceId":"d-1"})");
  for (const char* token : {"", "wrong-token"}) {
    for (const char* method : {"GET", "POST", "DELETE"}) {
      for (const char* path : {"_admin/requests", "_admin/routes"}) {
        HttpRequest r;
        r.method = method;
        r.url = path;
        // The body is a complete script. Had one of these requests been accepted, the player/auth
        // request after the loops would answer 500 instead of 200.
        r.body = method == std::string("POST") ? R"({"path":"/player/auth","status":500})" : "";
        if (*token) r.SetHeader("Corvane-Token", token);
        auto op = Run(r);
        EXPECT_EQ(op->response.statusCode, 401) << method << " " << path << " token '" << token << "'";
        EXPECT_EQ(op->response.body.find("d-1"), std::string::npos);
      }
    }
  }
  EXPECT_EQ(Post("player/auth", "{}")->response.statusCode, 200) << "no script was set";
  // The two are the tracking event and the player/auth request. The twelve refused admin requests,
  // from two tokens, three methods and two paths, are not in the list.
  EXPECT_EQ(nlohmann::json::parse(Get("_admin/requests", true)->response.body).size(), 2u);
}

// A configuration's debug code is served only as a salted hash of it.
TEST_F(Serving, TheDebugCodeIsNeverServedInClear) {
  std::ofstream(settings.fixturesDir + "/configs/default.json") << R"({"cfgId":"dev-default","debugCode":"dev-314"})";
  Start();
  // The same configuration can be reached directly and through the proxy, so both ways are checked
  // for the plain code.
  for (std::string path : {std::string("configs/default.json"), "game/proxy?link=" + PercentEncode("http://x/configs/default.json")}) {
    auto body = Get(path)->response.body;
    EXPECT_EQ(body.find("dev-314"), std::string::npos) << body;
    auto config = nlohmann::json::parse(body);
    EXPECT_EQ(config["cfgId"], "dev-default");
    // The served value is a salted hash, so it is checked with the matching function and not
    // compared with a fixed string.
    EXPECT_TRUE(Platform::MatchesSaltedHash(config["debugCode"].get<std::string>(), "dev-314")) << body;
  }
}

// Clients that open a request and go quiet are let go after the read timeout, and however many
// there are, a normal request is answered meanwhile (within the client's own timeout).
TEST_F(Serving, SlowClientsTimeOutWithoutStarvingTheOthers) {
  Start();
  std::vector<int> slow;
  for (int i = 0; i < 64; ++i) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(server->Port()));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
    // 38 is the length of the whole text: a request line of 34 characters, CR and LF, and two
    // letters of a header name. The empty line that ends the headers is not sent, so the server is
    // left waiting for the rest.
    ASSERT_EQ(send(fd, "GET /configs/default.json HTTP/1.1\r\nHo", 38, 0), 38);  // and nothing more
    slow.push_back(fd);
    // Paced, so the accept queue (5 deep) never overflows and delays a connection by seconds.
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
  }
  // Sent while this test still holds all 64 silent connections open; the answer has to arrive
  // within the five seconds that Run allows.
  EXPECT_EQ(Get("configs/default.json")->response.statusCode, 200);
  for (int fd : slow) {
    // The server closes it (after a "400 Bad Request" for what it read).
    bool closed = false;
    // Waits up to 30 seconds at a time for something to read. Data such as the 400 answer keeps
    // the loop going, and a recv result of 0 or less counts as closed. If poll times out or fails,
    // the loop ends with closed still false.
    for (pollfd p{fd, POLLIN, 0}; !closed && poll(&p, 1, 30000) == 1;) {
      char buf[512];
      closed = recv(fd, buf, sizeof buf, 0) <= 0;
    }
    EXPECT_TRUE(closed) << "the server still holds a silent client";
    close(fd);
  }
}
