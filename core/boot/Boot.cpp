/*
 * Brings the game from launch to the running session. OnInstanceCreated loads the game info and
 * starts the trackers; Starting then works through application data, game scene, splash, device,
 * configuration and session, moving the progress bar on after each. WaitForConfig makes sure there
 * has been an attempt to set a level list before the session starts. The id and configuration
 * callbacks can also run after the boot, because regaining focus while connected checks for both
 * again, so they must cope with being called more than once.
 */
#include "core/boot/Boot.h"

#include <charconv>
#include <stdexcept>

#include "core/application/GameApplication.h"
#include "core/boot/BootProgress.h"
#include "core/game/Game.h"
#include "core/leveldata/LevelData.h"
#include "core/services/Services.h"
#include "core/shop/ShopCatalogue.h"
#include "monetisation/addata/AdDataReporter.h"
#include "monetisation/ads/AdMediation.h"
#include "monetisation/attribution/AttributionTracker.h"
#include "monetisation/push/PushManager.h"
#include "sdk/crosspromo/CrossPromo.h"
#include "sdk/config/RemoteConfig.h"
#include "sdk/device/DeviceInfo.h"
#include "sdk/foundation/CorvaneSDK.h"
#include "sdk/foundation/Logger.h"
#include "sdk/foundation/OfflineData.h"
#include "sdk/tracking/TrackingManager.h"
#include "platform/text/Quote.h"

using Corvane::Logger;
using Corvane::SDK::DeviceInfo;
using Corvane::OfflineData;
using Corvane::SDK::RemoteConfig;
using Corvane::SDK::SaveString;
using Corvane::SDK::TrackingManager;
using Platform::Engine;
using Platform::Routine;

namespace {

const char* TrueFalse(bool v) { return v ? "True" : "False"; }

// Runs r to its end, then raises the flag (the caller may stop waiting before that).
Routine Tracked(Routine r, bool* done) {
  // The flag has to outlive this routine, which may still be running after WaitForConfig has given
  // up. That is why it points to a member of Boot and not to a local.
  co_await r;
  *done = true;
}

// The shortest text that reads back as the same number, "." as the decimal point.
template <class T>
std::string InvariantText(T value) {
  // The shortest form of a double takes at most 24 characters, so the buffer cannot run out.
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, res.ptr);
}

// Loading stages as shares of the progress bar.
constexpr float STAGE_APPLICATION = 0.15f, STAGE_GAME_SCENE = 0.3f, STAGE_SPLASH = 0.4f, STAGE_DEVICE = 0.55f,
                STAGE_CONFIG = 0.8f, STAGE_SESSION = 0.95f;

}  // namespace

void Boot::Describe(Platform::Fields<Boot>& f) {
  f("gameInfo", &Boot::gameInfo)("ForceTestOfflineData", &Boot::ForceTestOfflineData);
}

// The game info is checked first: when it is missing, the exception leaves before any tracker is
// set up, and TrackingManager needs the loaded info.
void Boot::OnInstanceCreated() {
  isInternetConnected = false;
  auto& resources = GetGameObject()->GetEngine().GetResources();
  if (gameInfo.path.empty() || !resources.LoadAsset<Corvane::GameInfo>(gameInfo.path))
    throw std::runtime_error("Please add your GameInfo object to run the game");
  info = Corvane::SDK::LoadGameInfo(resources, gameInfo.path);
  Monetisation::AdDataReporter::Initialize();
  Monetisation::AttributionTracker::Instance()->Init();
  TrackingManager::Instance()->Initialize(info);
}

void Boot::Start() { StartRoutine(Starting()); }

// Unscaled time does not follow the game's time scale, so the bar and the time limits keep
// advancing whatever that is set to.
double Boot::Now() const { return Engine::Current().GetTime().unscaledTime; }

// Only records and logs the message. The caller has to end the routine itself; isBootLoaded then
// stays false, and focus changes start no requests.
void Boot::Fail(const std::string& message) {
  startupError = message;
  Logger::Error(message, TAG);
}

float Boot::LoadingProgress() const {
  if (isBootLoaded) return 1;
  // The bar fills over the splash's minimum time even when the loading itself is quicker.
  double share = (Now() - loadingStart) / MIN_SPLASH_SECONDS;
  // The lower value wins: at stage 0.55 with 30% of the minimum time gone the bar shows 0.3, and
  // once that time is up it stands at 0.55 until the next stage.
  return std::min(stage, static_cast<float>(std::clamp(share, 0.0, 1.0)));
}

Routine Boot::Starting() {
  isBootLoaded = false;
  Engine& engine = Engine::Current();
  // The ad SDK's manager object comes with the ad mediation's template (StartAdvertising).
  TrackingManager* tracking = TrackingManager::Instance();
  // The callback looks the manager up when it fires and does not keep the pointer from here, so it
  // does nothing if there is no manager by then.
  tracking->SocialAppActive([] {
    if (TrackingManager* t = TrackingManager::Existing()) t->SendEvent(Corvane::SDK::EventsDef::OPEN);
  });
  tracking->SendEvent(Corvane::SDK::EventsDef::LOADING_START);
  // The bar, the remaining splash time and the reported loading time are all measured from this
  // moment.
  loadingStart = Now();
  SetStage(0.05f);

  GameApplication& app = GameApplication::Instance();
  ShopCatalogue::Instance();  // read by Init with the other data tables
  // The push opt-in reaches the push manager through the shared channel, also when the save
  // already passes the opt-in level during Init.
  Monetisation::ConnectPushEvent(app.InitPushEvent);
  // A broken data table ends the boot here, before the game scene is loaded, with the exception's
  // text as the start-up error.
  try {
    app.Init();
  } catch (const std::exception& e) {
    Fail(e.what());
    co_return;
  }
  SetStage(STAGE_APPLICATION);

  auto load = engine.Scenes().LoadSceneAsync("Game");
  co_await Platform::Until([&] { return load->isDone; });
  // The error is read only after isDone, as the load is still under way before that.
  if (!load->error.empty()) {
    Fail(load->error);
    co_return;
  }
  SetStage(STAGE_GAME_SCENE);

  // Without a view manager the boot goes on with no splash. splashShown records the push, so that
  // the PopView further down does not remove a view this routine never put there.
  auto* views = Services::Get<Services::IViewManager>();
  if (views) {
    views->PushView("UI/Views/Splash", Services::UILayer::OVERLAY, nullptr);
    splashShown = true;
    co_await Platform::Until([&] { return views->IsReady(); });
  }
  SetStage(STAGE_SPLASH);

  DeviceInfo& device = DeviceInfo::Instance();
  // Cleared before Init, so a callback that fires during the call is not overwritten and the wait
  // below still ends.
  deviceLoaded = false;
  device.Init([this] { deviceLoaded = true; });
  isInternetConnected = Corvane::SDK::CorvaneSDK::IsInternetConnected();
  co_await Platform::Until([this] { return deviceLoaded; });
  if (Corvane::CrossPromo* promo = Corvane::CrossPromo::Instance()) co_await promo->LoadDefaultData();
  SetStage(STAGE_DEVICE);

  co_await WaitForConfig();
  SetStage(STAGE_CONFIG);

  // Kept as a handle because several waits lie between here and the last use; the object may be
  // gone by then, and Get has to be checked each time.
  Platform::Handle<Game> game = engine.FindObjectOfType<Game>();
  if (Game* g = game.Get()) {
    // The game stays paused from here until ResumeGame at the end of the routine, so play does not
    // begin behind the splash.
    g->PauseGame();
    co_await g->Startup();
  }
  SetStage(STAGE_SESSION);

  // Loading that finished 1.5 seconds short of the minimum waits those 1.5 seconds in real time;
  // slower loading gives a negative value and goes on at once.
  float remain = MIN_SPLASH_SECONDS - static_cast<float>(Now() - loadingStart);
  Logger::Info("-------------- Remain : " + InvariantText(remain) + " seconds", TAG);
  if (remain > 0) co_await Platform::RealSeconds(remain);
  // Looked up afresh, since the earlier pointer dates from before the waits.
  views = Services::Get<Services::IViewManager>();
  if (views) co_await Platform::Until([&] { return views->IsReady(); });

  if (views && splashShown) {
    splashHiding = true;
    views->PopView(Services::UILayer::OVERLAY);
    co_await Platform::Until([&] { return views->IsReady(); });
  }

  // From here LoadingProgress returns 1 and OnApplicationFocus starts to act on the connection.
  isBootLoaded = true;
  // Stored only after a boot that got this far. WaitForConfig compares it with the running build,
  // so a new build whose boot failed earlier still counts as new next time.
  OfflineData::SetString(SaveString::BUILD_NUMBER, info.buildNumber);
  loadingSeconds = Now() - loadingStart;
  Logger::Info("-------------- Loading time : " + InvariantText(loadingSeconds) + " seconds", TAG);
  tracking = TrackingManager::Instance();
  tracking->SendEvent(Corvane::SDK::EventsDef::LOADING_END, InvariantText(loadingSeconds));
  engine.GetResources().UnloadUnusedAssets();
  co_await Platform::NextFrame();

  // The ad mediation is there when a scene or the play session's --ads brought it.
  if (Monetisation::AdMediation* ads = Monetisation::AdMediation::Instance(); ads && !ads->IsInitialized()) ads->Initialize();
  // Set with or without an ad mediation, so the flag tells that this step was reached, not that
  // adverts can be shown.
  app.SetupAdNetworks();
  if (Monetisation::AdMediation* ads = Monetisation::AdMediation::Instance()) ads->ShowBanner();

  if (Platform::Scene* scene = engine.Scenes().GetSceneByName("Boot")) {
    if (auto unload = engine.Scenes().UnloadSceneAsync(scene)) co_await Platform::Until([&] { return unload->isDone; });
  }

  if (Game* g = game.Get()) {
    g->CheckRewardedAds();
    g->RegisterRewardedAds();
    g->ResumeGame();
  }
}

// The id, then the configuration online or offline. The configuration's
// wait has a bound, so a server that never answers cannot hold the splash: past it (or when no
// source delivered one) the shipped level list is played and the configuration may still
// arrive later through the callback.
Routine Boot::WaitForConfig() {
  DeviceInfo& device = DeviceInfo::Instance();
  auto onConfig = [this](const Corvane::GameConfig& c) { OnGameConfigResponse(c); };
  // Cleared before the routine starts, so that one finishing at once is not missed.
  configRoutineDone = false;
  // The id is dealt with before the configuration, and the time limit below does not cover this
  // request. Offline, nothing is handed over here; OnInternetConnectionResponse does it once there
  // is a connection.
  if (isInternetConnected) {
    if (device.CVUID().empty())
      co_await device.RequestingCVUID(info, [this](const std::string& id) { OnCVUIDCallback(id); });
    else
      OnCVUIDCallback(device.CVUID());
  }
  // This lambda is no coroutine: it picks a routine and returns it, so its reference captures are
  // used only during the call.
  Routine config = [&]() -> Routine {
    if (isInternetConnected && !ForceTestOfflineData) return RemoteConfig::Instance().StartLoadingConfig(info, onConfig);
    // True after an update, for example with "41" stored by the last completed boot and "42"
    // running now.
    bool forceLoadDefault = OfflineData::GetString(SaveString::BUILD_NUMBER, "") != info.buildNumber;
    return RemoteConfig::Instance().LoadOfflineConfig(onConfig, forceLoadDefault);
  }();
  StartRoutine(Tracked(std::move(config), &configRoutineDone));
  double waitStart = Now();
  GameApplication& app = GameApplication::Instance();
  co_await Platform::Until([&] {
    return configRoutineDone || Now() - waitStart >= CONFIG_WAIT_SECONDS;
  });
  // The level list decides, not configRoutineDone: the routine can end without delivering a
  // configuration, and the callback can deliver one while the routine is still running.
  if (!app.HasData()) {
    Logger::Error(configRoutineDone ? "No configuration could be read; playing the shipped level list"
                                    : "No configuration within " + InvariantText(CONFIG_WAIT_SECONDS) +
                                          " seconds; playing the shipped level list",
                  TAG);
    app.GenerateLevelList(ShippedLevelOrder(Engine::Current().GetResources(), app.levelCollection.get()));
  }
}

// Passes the id to each service that needs it, skipping the optional ones that are absent. Noting
// the handover is what keeps OnInternetConnectionResponse from repeating all this at every focus.
void Boot::OnCVUIDCallback(const std::string& cvuid) {
  DeviceInfo::Instance().NoteCVUIDHandedOver(cvuid);
  TrackingManager::Instance()->SetCVUID(cvuid);
  if (Monetisation::PushManager* push = Monetisation::PushManager::Instance()) push->SetupInfo(info, cvuid);
  if (Corvane::CrossPromo* promo = Corvane::CrossPromo::Instance()) promo->CheckCrossPromoLink(info);
  Monetisation::AdDataReporter::AddExtraUserID(cvuid);
  if (Monetisation::AdMediation* ads = Monetisation::AdMediation::Instance()) ads->SetUserID(cvuid);
}

// Needs app.Init to have run, because the level names are checked against its collection. A
// configuration arriving after WaitForConfig gave up replaces the shipped list through the same
// path.
void Boot::OnGameConfigResponse(const Corvane::GameConfig& config) {
  // The debug code is masked: the log may leave the device.
  Logger::Info("[GameConfig]: " + config.ForLog());
  TrackingManager::Instance()->cfgId = config.cfgId;
  OfflineData::SetString(SaveString::CFGID, config.cfgId);
  GameApplication& app = GameApplication::Instance();
  app.PushNotificationMinLevel = config.pushNotificationMinLevel;
  app.AdsMinLevel = config.adsMinLevel;
  app.PlayApartLevel = config.playApartLevel;
  app.RateLevel = config.rateLevel;
  app.DisableNativeAds = config.disableNativeAds;
  // Names this build has no level for are skipped; without any name left the current order
  // stays (the shipped one when there is none yet).
  std::vector<std::string> levels = PlayableLevels(config.levelsData, Engine::Current().GetResources(), app.levelCollection.get());
  if (!levels.empty())
    app.GenerateLevelList(std::move(levels));
  else if (!app.HasLevelList())
    app.GenerateLevelList(ShippedLevelOrder(Engine::Current().GetResources(), app.levelCollection.get()));
  if (Monetisation::AdMediation* ads = Monetisation::AdMediation::Instance()) ads->SetAdsFrequency(&config.adsFrequencyDef);
  app.SetDebugCode(config.debugCode);
}

void Boot::OnApplicationPause(bool paused) { Logger::Info(std::string("OnApplicationPause: ") + TrueFalse(paused)); }

void Boot::OnApplicationFocus(bool focused) {
  Logger::Info(std::string("ApplicationFocus: ") + TrueFalse(focused));
  // Focus changes during loading are ignored, as Starting checks the connection itself.
  if (focused && isBootLoaded) OnInternetConnectionResponse(Corvane::SDK::CorvaneSDK::IsInternetConnected());
}

void Boot::OnInternetConnectionResponse(bool isConnected) {
  Logger::Info(std::string("OnInternetConnectionResponse: ") + TrueFalse(isConnected));
  // Saved before the overwrite: attribution is started again only on the change from offline to
  // online, while the id and configuration checks below run on every call with a connection.
  bool wasConnected = isInternetConnected;
  isInternetConnected = isConnected;
  if (!isConnected) return;
  if (!wasConnected) Monetisation::AttributionTracker::Instance()->Init();
  DeviceInfo& device = DeviceInfo::Instance();
  if (device.CVUID().empty()) {
    StartRoutine(device.RequestingCVUID(info, [this](const std::string& id) { OnCVUIDCallback(id); }));
  } else if (!device.IsCVUIDHandedOver()) {
    // A boot that started offline with a stored id never handed it over: tracking would hold
    // its events for good.
    OnCVUIDCallback(device.CVUID());
  }
  // With the offline test switched on, the id is still requested above but no online configuration
  // is fetched.
  if (!ForceTestOfflineData)
    StartRoutine(RemoteConfig::Instance().StartCheckingNewConfig(info, [this](const Corvane::GameConfig& c) {
      OnGameConfigResponse(c);
    }));
}

std::vector<std::string> PlayableLevels(const std::vector<std::string>& names, Platform::Resources& resources,
                                        LevelCollection* collection) {
  // Order and duplicates are kept. The collection is asked first, so a scene file is loaded only
  // for names it lacks; a null collection leaves the scene files as the sole test.
  std::vector<std::string> kept, unknown;
  for (const std::string& name : names) {
    bool known = false;
    try {
      known = (collection && collection->GetItem(name)) || resources.LoadSceneFile(name);
    } catch (const std::exception&) {
      known = false;  // a broken scene file is no level either
    }
    (known ? kept : unknown).push_back(name);
  }
  if (!unknown.empty()) {
    std::string list;
    // Two unknown names a and b come out as "a", "b".
    for (const std::string& n : unknown) list += (list.empty() ? "\"" : ", \"") + Platform::QuoteInput(n) + "\"";
    Logger::Error("the configured level order names levels this build does not have, skipped: " + list, Boot::TAG);
  }
  return kept;
}

// The text "LevelList" takes precedence even if it yields no names; the collection's order is used
// only when there is no such text. With neither, the result is empty.
std::vector<std::string> ShippedLevelOrder(Platform::Resources& resources, const LevelCollection* collection) {
  std::vector<std::string> names;
  if (auto text = resources.LoadText("LevelList")) {
    Base::Tokenize(text->text, names);
  } else if (collection) {
    for (auto& item : collection->items) names.push_back(item.name);
  }
  return names;
}

void RegisterBootComponents() {
  auto& r = Platform::TypeRegistry::Global();
  // "Boot" stands for both types: once it is registered, a further call leaves before registering
  // either again.
  if (r.Find("Boot")) return;
  r.Register<Boot>("Boot");
  r.Register<BootProgress>("BootProgress");
}
