#pragma once
// The object of the first scene, "Boot": starts the publisher services, shows the splash while
// the application, the "Game" scene, the device identity and the remote configuration load,
// starts the session paused, keeps the splash up for at least MIN_SPLASH_SECONDS of real time,
// then resumes the game. It outlives the "Boot" scene and re-checks the configuration whenever
// the application regains focus with the network available.
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "sdk/config/GameConfig.h"
#include "sdk/foundation/Singletons.h"
#include "sdk/gameinfo/GameInfo.h"

class Game;
class LevelCollection;

// The authored reference to the "GameInfo" data asset: its resource path.
struct GameInfoRef {
  std::string path;
};

template <>
struct Platform::FieldCodec<GameInfoRef> {
  static void Load(const Json& v, GameInfoRef& out, LoadContext& ctx) {
    if (v.is_null()) {
      out.path.clear();
      return;
    }
    if (!v.is_string()) ctx.Fail("expected the resource path of a GameInfo asset, found " + v.dump());
    out.path = v.get<std::string>();
  }
  static Json Save(const GameInfoRef& r) { return r.path; }
};

class Boot : public Corvane::Utilities::SingletonPersistent<Boot> {
 public:
  static constexpr float MIN_SPLASH_SECONDS = 3;  // real seconds from the start of loading
  // Real seconds the boot waits for a configuration (the lookup's, the download's and the
  // proxy's timeouts) before it plays the shipped level list.
  static constexpr float CONFIG_WAIT_SECONDS = 15;
  static constexpr const char* TAG = "[Boot]";

  GameInfoRef gameInfo;              // authored, required: the build's publisher settings
  bool ForceTestOfflineData = false;  // authored: never ask the server for the configuration
  bool isBootLoaded = false;          // the start routine has finished its loading phase

  static void Describe(Platform::Fields<Boot>& f);

  bool IsInternetConnected() const { return isInternetConnected; }
  // The settings loaded at creation, with the build's settings applied.
  const Corvane::GameInfo& GetGameInfo() const { return info; }

  // Hands the device's publisher user id to the services that need it.
  void OnCVUIDCallback(const std::string& cvuid);
  // Applies a configuration the remote configuration settled on.
  void OnGameConfigResponse(const Corvane::GameConfig& config);
  // Connectivity is known again: the id and the configuration are asked for when online.
  void OnInternetConnectionResponse(bool isConnected);

  // How far the loading phase is, 0..1 (the splash's progress bar).
  float LoadingProgress() const;
  // The splash is up and the boot is still loading.
  bool IsSplashShowing() const { return splashShown && !splashHiding; }
  // Why the start routine stopped ("" while it runs or after it succeeded).
  const std::string& StartupError() const { return startupError; }
  // Real seconds the last boot's loading phase took (set once isBootLoaded).
  double LoadingSeconds() const { return loadingSeconds; }

  void Start() override;
  void OnApplicationFocus(bool focused) override;
  void OnApplicationPause(bool paused) override;

 protected:
  void OnInstanceCreated() override;

 private:
  Platform::Routine Starting();
  Platform::Routine WaitForConfig();
  void Fail(const std::string& message);
  double Now() const;
  void SetStage(float progress) { stage = progress; }

  Corvane::GameInfo info;
  bool isInternetConnected = false;
  bool deviceLoaded = false;
  bool configRoutineDone = false;
  bool splashShown = false;
  bool splashHiding = false;
  double loadingStart = 0;
  double loadingSeconds = 0;
  float stage = 0;
  std::string startupError;
};

// The shipped level order ("LevelList": one name per line); the collection's order without it.
std::vector<std::string> ShippedLevelOrder(Platform::Resources& resources, const LevelCollection* collection);
// The names of a configured level order this build has a level (or level scene) for, in order;
// the others are logged as one error naming them.
std::vector<std::string> PlayableLevels(const std::vector<std::string>& names, Platform::Resources& resources,
                                        LevelCollection* collection);

// Registers "Boot" and "BootProgress" (idempotent).
void RegisterBootComponents();
