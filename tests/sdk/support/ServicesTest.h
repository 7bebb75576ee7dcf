#pragma once
// The publisher services against the development server on loopback: an engine over the
// shipped content with a temporary data folder, the server with its request log and scripts,
// and a host component that runs the services' routines. Every frame is settled: requests sent
// in a frame have their answers before the next one, so timings count in frames exactly.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/crypto/Crypto.h"
#include "platform/device/Device.h"
#include "platform/engine/Engine.h"
#include "platform/http/HttpClient.h"
#include "sdk/device/DeviceInfo.h"
#include "sdk/foundation/Logger.h"
#include "sdk/gameinfo/GameInfo.h"
#include "tests/support/TestSupport.h"
#include "tools/devserver/DevServer.h"

namespace ServicesTest {

inline const char* TOKEN = "test-token-9f2c41";

// Starts the services' routines.
struct Host : Platform::Component {};

struct Entry {
  Platform::LogLevel level;
  std::string text;
};

class ServiceFixture : public ::testing::Test {
 public:
  TestSupport::TempDir files;  // server fixtures and certificates
  TestSupport::TempDir data;   // the game's data folder (kept across restarts)
  std::unique_ptr<DevServer::Server> server;
  std::unique_ptr<Platform::Engine> engine;  // goes before the server (its connections close first)
  Host* host = nullptr;
  std::vector<Entry> log;
  Corvane::GameInfo gameInfo;

  void SetUp() override {
    DevServer::Settings s;
    s.token = TOKEN;
    s.seed = 11;
    s.fixturesDir = files.Path() + "/fixtures";
    std::filesystem::create_directories(s.fixturesDir + "/configs");
    WriteFixture("default.json", R"({"cfgId":"online-1","levelsData":["GetOut_02","GetOut_01"],"rateLevel":4})");
    Configure(s);
    server = std::make_unique<DevServer::Server>(s);
    server->Start();
    StartEngine();
  }

  void TearDown() override {
    engine.reset();
    server.reset();
  }

  // Changes the server's settings before it starts.
  virtual void Configure(DevServer::Settings&) {}

  void WriteFixture(const std::string& name, const std::string& text) {
    std::ofstream(files.Path() + "/fixtures/configs/" + name) << text;
  }

  // A new engine over the same data folder (a restart of the game).
  void StartEngine(bool online = true) {
    engine.reset();
    Platform::EngineOptions o;
    o.contentDir = TestSupport::ContentDir();
    o.dataDir = data.Path();
    o.seed = 5;
    engine = std::make_unique<Platform::Engine>(std::move(o));
    engine->GetLog().SetSink([this](Platform::LogLevel level, const std::string& text) { log.push_back({level, text}); });
    engine->GetBackend().internetReachable = online;
    Corvane::SDK::InstallDeviceIdentity();
    Corvane::SDK::IdSource::Current().Seed(3);
    Platform::Device::Current().fixedUnixTime = 1700000000;
    auto& settings = Corvane::SDK::BuildSettings::Current();
    settings.bundleId = "co.corvane.minicars.test";
    settings.proxyURL = server->BaseUrl() + "game/proxy";
    gameInfo = Corvane::GameInfo{};
    gameInfo.apiURL = Platform::Base64Encode(server->BaseUrl());
    gameInfo.remoteConfigAPI = "config/lookup";
    gameInfo.trackingEventAPI = "tracking/event";
    gameInfo.playerAuthAPI = "player/auth";
    gameInfo.corvaneToken = TOKEN;
    gameInfo.buildNumber = "7";
    gameInfo.buildVersion = "1.2";
    host = engine->CreateGameObject("Host")->AddComponent<Host>();
  }

  void SetOnline(bool online) { engine->GetBackend().internetReachable = online; }

  // One frame, then every request in flight is answered.
  void Frame() {
    engine->StepFrames(1);
    auto& client = Platform::HttpClient::Of(*engine);
    for (int i = 0; i < 1000 && client.ActiveCount() > 0; ++i) {
      client.WaitForActivity(10);
      client.Pump();
    }
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  // Frames until the condition holds (at most maxFrames); true when it held.
  bool FramesUntil(const std::function<bool()>& condition, int maxFrames = 600) {
    for (int i = 0; i < maxFrames; ++i) {
      if (condition()) return true;
      Frame();
    }
    return condition();
  }

  void Script(const std::string& path, int status, const std::string& body = "", bool useBody = false, int times = 0,
              bool drop = false) {
    DevServer::RouteBehaviour b;
    b.path = path;
    b.status = status;
    b.body = body;
    b.useBody = useBody || !body.empty();
    b.times = times;
    b.drop = drop;
    server->SetBehaviour(b);
  }

  std::vector<DevServer::RecordedRequest> Requests(const std::string& path) { return server->Requests().All(path); }

  bool LoggedAsError(const std::string& part) const {
    for (auto& e : log)
      if (e.level == Platform::LogLevel::ERROR && e.text.find(part) != std::string::npos) return true;
    return false;
  }
  bool Logged(const std::string& part) const {
    for (auto& e : log)
      if (e.text.find(part) != std::string::npos) return true;
    return false;
  }
  // No entry carries the text (the token, the debug code).
  void ExpectNeverLogged(const std::string& secret) const {
    for (auto& e : log) EXPECT_EQ(e.text.find(secret), std::string::npos) << e.text;
  }
};

}  // namespace ServicesTest
