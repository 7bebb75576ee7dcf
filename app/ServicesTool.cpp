/*
 * Runs one of three commands, config, id or track, against the publisher services from inside a
 * headless engine. RunServices checks the arguments first, then builds a Session, which owns the
 * engine and steps its frames until a callback or routine reports that it is done. Each command
 * initialises the device before anything else, and all but the offline configuration then make
 * sure that a CVUID exists. Engine log lines are collected in the Session and go to err, which
 * keeps out for the command's result.
 */
#include "app/ServicesTool.h"

#include <memory>

#include "app/Options.h"
#include "app/Registry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/HeadlessBackend.h"
#include "platform/http/HttpClient.h"
#include "platform/storage/Files.h"
#include "sdk/config/RemoteConfig.h"
#include "sdk/device/DeviceInfo.h"
#include "sdk/foundation/OfflineData.h"
#include "sdk/gameinfo/GameInfo.h"
#include "sdk/tracking/TrackingManager.h"

namespace App {

namespace {

const char* SERVICES_USAGE =
    "usage: minicars services config [--offline] [--data-dir DIR]\n"
    "       minicars services id [--data-dir DIR]\n"
    "       minicars services track [--data-dir DIR] NAME[=VALUE]...\n";

// An empty component whose only use is to give the Session something to start routines on.
struct Host : Platform::Component {};

// Wraps a routine so that its end can be seen from outside: done is set only after the awaited
// routine has finished. The routine is taken by value, so the coroutine itself holds it while it
// runs.
Platform::Routine Track(Platform::Routine r, bool* done) {
  co_await r;
  *done = true;
}

// Component registration comes first in the constructor, since the Host is added as soon as the
// engine exists. Reachability is set before the first frame is stepped, so an offline run is
// offline from its start.
class Session {
 public:
  Session(const std::string& dataDir, bool online) {
    RegisterAllComponents();
    Platform::EngineOptions o;
    o.contentDir = DefaultContentDir();
    o.dataDir = dataDir.empty() ? Platform::DefaultDataFolder() : dataDir;
    Platform::MakeFolders(o.dataDir);
    o.backend = std::make_unique<Platform::HeadlessBackend>();
    engine = std::make_unique<Platform::Engine>(std::move(o));
    engine->GetBackend().internetReachable = online;
    engine->GetLog().SetSink([this](Platform::LogLevel, const std::string& text) { log.push_back(text); });
    host = engine->CreateGameObject("ServicesTool")->AddComponent<Host>();
    gameInfo = Corvane::SDK::LoadGameInfo(engine->GetResources());
  }
  ~Session() {
    // Quit runs in the destructor body, before the members are destroyed, so log still exists for
    // lines the sink receives during the shutdown.
    if (engine) engine->Quit();
  }
  // Frames (headless, so only waits for answers take real time) until done; false past the limit.
  bool RunUntil(const std::function<bool()>& done, int maxFrames = 20000) {
    auto& client = Platform::HttpClient::Of(*engine);
    for (int i = 0; i < maxFrames; ++i) {
      if (done()) return true;
      engine->StepFrames(1);
      if (client.ActiveCount() > 0) client.WaitForActivity(10);
    }
    return done();
  }
  bool Run(Platform::Routine r) {
    bool finished = false;
    host->StartRoutine(Track(std::move(r), &finished));
    return RunUntil([&] { return finished; });
  }
  void InitDevice() {
    bool ready = false;
    Corvane::SDK::DeviceInfo::Instance().Init([&] { ready = true; });
    RunUntil([&] { return ready; });
  }
  // Requests an id only when the device has none yet. The result can still be empty when the
  // request brought none, so callers have to test for that.
  std::string EnsureId() {
    auto& device = Corvane::SDK::DeviceInfo::Instance();
    if (device.CVUID().empty()) Run(device.RequestingCVUID(gameInfo));
    return device.CVUID();
  }

  std::unique_ptr<Platform::Engine> engine;
  // Created through the engine and only borrowed here, so it must not be deleted by the Session.
  Host* host = nullptr;
  Corvane::GameInfo gameInfo;
  std::vector<std::string> log;
};

void PrintLog(const Session& s, std::ostream& err) {
  for (auto& line : s.log) err << line << "\n";
}

}  // namespace

int RunServices(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err) {
  if (argv.empty()) {
    err << SERVICES_USAGE;
    return 1;
  }
  std::string command = argv[0], dataDir;
  bool offline = false;
  std::vector<std::string> rest;
  for (size_t i = 1; i < argv.size(); ++i) {
    if (argv[i] == "--data-dir" && i + 1 < argv.size()) dataDir = argv[++i];
    else if (argv[i] == "--offline") offline = true;
    else rest.push_back(argv[i]);
  }
  // Checked before the Session is built, so a usage error creates no data folder and starts no
  // engine.
  bool known = ((command == "config" || command == "id") && rest.empty()) || (command == "track" && !rest.empty());
  if (!known) {
    err << SERVICES_USAGE;
    return 1;
  }
  Session s(dataDir, !offline);
  using namespace Corvane;
  using namespace Corvane::SDK;

  if (command == "config" && rest.empty()) {
    s.InitDevice();
    // Each delivered configuration is kept, and the last one is printed as the one settled on.
    std::vector<GameConfig> got;
    auto collect = [&](const GameConfig& c) { got.push_back(c); };
    if (offline) {
      // True when the stored build number differs from the one in the game info, or when none is
      // stored and the game info has one.
      bool force = OfflineData::GetString(SaveString::BUILD_NUMBER, "") != s.gameInfo.buildNumber;
      s.Run(RemoteConfig::Instance().LoadOfflineConfig(collect, force));
    } else {
      s.EnsureId();
      s.Run(RemoteConfig::Instance().StartLoadingConfig(s.gameInfo, collect));
    }
    PrintLog(s, err);
    if (got.empty()) {
      err << "minicars services: no configuration was delivered\n";
      return 1;
    }
    out << got.back().ForLog() << "\n";
    out << "online answer applied: " << (RemoteConfig::Instance().isOnlineConfigLoaded ? "yes" : "no") << "\n";
    return 0;
  }
  if (command == "id" && rest.empty()) {
    s.InitDevice();
    std::string id = s.EnsureId();
    PrintLog(s, err);
    auto& d = DeviceInfo::Instance();
    out << "platform " << d.Platform() << "\nmodel " << d.DeviceModel() << "\nos " << d.OsVersion() << "\ncountry "
        << d.Country() << "\nadvertising id " << d.AdvertisingID() << "\ncvuid " << (id.empty() ? "(none)" : id) << "\n";
    return id.empty() ? 1 : 0;
  }
  if (command == "track" && !rest.empty()) {
    s.InitDevice();
    std::string id = s.EnsureId();
    TrackingManager* tracking = TrackingManager::Instance();
    tracking->Initialize(s.gameInfo);
    for (auto& arg : rest) {
      size_t eq = arg.find('=');
      // Splits at the first '=' only: "A=b=c" sends A with the value "b=c", "A=" sends an empty
      // value, and a plain "A" sends no value at all.
      tracking->SendEvent(arg.substr(0, eq), eq == std::string::npos ? std::nullopt : std::optional(arg.substr(eq + 1)),
                          std::nullopt);
    }
    if (!id.empty()) tracking->SetCVUID(id);
    // Without an id the && skips the wait, and the events are reported as still queued. An empty
    // queue alone does not count as sent; the event in progress must have ended too.
    bool sent = !id.empty() && s.RunUntil([&] { return tracking->GetQueue().empty() && !tracking->IsSendingEvent(); });
    PrintLog(s, err);
    if (!sent) {
      out << tracking->GetQueue().size() << " events wait in tracking.bin for the next run\n";
      return 1;
    }
    out << "posted " << rest.size() << " events as " << id << "\n";
    return 0;
  }
  err << SERVICES_USAGE;
  return 1;
}

}  // namespace App
