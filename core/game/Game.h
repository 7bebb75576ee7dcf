#pragma once
// The session controller: loads and unloads level scenes, drives the current level's hooks,
// decides what follows a win or a loss, counts pauses, keeps level variables that survive a
// retry, offers adverts and forwards level progress to the HUD.
#include <any>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/application/GameApplication.h"
#include "core/level/Level.h"
#include "core/services/Services.h"



// Where the home screen opens: START (a run begins), RESULT (after a won level, the result
// phase is pending), NEXT / NEXT_ADS (result done with / without a watched video), GAME
// (opened from a running level).
enum class ShopLocation : int32_t { START = 0, RESULT = 1, NEXT = 2, NEXT_ADS = 3, GAME = 4 };

// One finished level, as tools and autoplay report it.
struct LevelResultInfo {
  std::string level;  // level name ("" when played without a level list)
  std::string scene;
  bool won = false;
  int number = 0;  // the level number shown to the player
  int cash = 0;    // the balance once the result is done (a win: after the home screen credits it)
  int frames = 0;
  double seconds = 0;  // game time
  // Levels that keep a score (the rhythm levels): score, rank ("SS" … "D") and accuracy 0..1.
  bool scored = false;
  int score = 0;
  std::string rank;
  double accuracy = 0;
};

class Game : public Platform::Component, public Base::LevelHost {
 public:
  enum class State : int32_t { IDLE = -1, LOADING = 0, RUN = 1, RESULT = 2, SHOP = 3 };

  static Game* Instance();
  State state = State::IDLE;
  Base::Level* level = nullptr;
  bool levelRefresh = false;
  Services::IHUD* hud = nullptr;
  bool hasRewardedAds = false;
  bool homeButtonVisible = false;
  Platform::PointerEventData testHitEventData;
  std::vector<Platform::RaycastResult> testHitResults;
  int uiLayer = 5;
  float deltaTime = 0;
  int pauseCount = 0;
  float gameSpeed = 1;
  std::map<std::string, std::any> levelVariableMap;
  bool hasWon = false;
  // Raised when a rewarded video becomes available; views subscribe with themselves as owner.
  std::vector<std::pair<const void*, std::function<void()>>> OnRewardedVideoLoaded;
  void AddRewardedVideoLoadedListener(const void* owner, std::function<void()> listener) {
    OnRewardedVideoLoaded.emplace_back(owner, std::move(listener));
  }
  void RemoveRewardedVideoLoadedListeners(const void* owner) {
    std::erase_if(OnRewardedVideoLoaded, [owner](const auto& l) { return l.first == owner; });
  }
  State prevShopState = State::IDLE;
  // The home screen's entry location (the home screen reads and sets it).
  ShopLocation shopLocation = ShopLocation::START;
  // Raised when a level reaches its result.
  std::vector<std::function<void(const LevelResultInfo&)>> onLevelResult;
  // Whether the home screen sits between levels (off while one level is tried out on its own).
  bool useHomeScreen = true;
  // True once the end-of-game view was asked for.
  bool endGameShown = false;
  // Why the last level load failed (empty when it did not).
  std::string lastLoadError;

  void OnCreated() override;
  void OnDestroy() override;
  void Update(float dt) override;
  void FixedUpdate(float dt) override;
  void LateUpdate(float dt) override;

  Platform::Routine Startup();
  // Start-up for trying out one level (tools): the HUD, then the current level without the
  // home screen before it.
  Platform::Routine StartupAtLevel();
  void BeginLevel();
  void BeginLevelShop();
  void LoadLevel(bool isRefresh);
  void LoadLevelWithName(const std::string& name, bool isRefresh);
  void UnloadLevel(bool isRefresh);
  void NextLevel(bool force);
  void NextLevelShop();
  void ResetLevel(bool force);
  void SkipLevel();
  void ForceWin();
  // ForceWin, with a step that runs once the win is reported (sound, tracking, result
  // listeners) and before the result flow moves on: the debug commands change the level
  // position there, so the report still names the level that was played.
  void ForceWin(std::function<void()> afterReport);
  void SetWin() override;
  void SetLose() override;
  void GoHome(bool force);
  void BeginShop();
  void EndShop();
  void ShowEndGame();
  // What the home screen opens once it is up after the end-of-game view.
  enum class HomeAction { NONE, SHOP, BONUS };
  // Leaves the end-of-game view for the home screen with every level to play once more from the
  // first; the save keeps them finished, so no progress is lost. The home screen then opens `then`.
  void PlayAgain(HomeAction then = HomeAction::NONE);
  // The action PlayAgain left for the home screen, taken once.
  HomeAction TakeHomeAction() {
    HomeAction a = homeAction;
    homeAction = HomeAction::NONE;
    return a;
  }
  void ShowHUD();
  void NotifyEndResult();
  void SetState(State newState);

  Base::Level* GetLevel() const { return level; }
  bool GetLevelRefresh() const { return levelRefresh; }
  bool IsRunning() const override { return state == State::RUN; }
  bool IsLoading() const { return state == State::LOADING; }
  bool IsPaused() const { return pauseCount > 0; }
  float GetDeltaTime() const override { return deltaTime; }
  bool HasRewardedAds() const { return hasRewardedAds; }

  void PauseGame() override;
  void ResumeGame() override;
  void SetGameSpeed(float value);

  void SetLevelVariable(const std::string& name, std::any value) { levelVariableMap[name] = std::move(value); }
  void SetLevelVariable(const std::string& name, int value) override { levelVariableMap[name] = value; }
  const std::any* GetLevelVariable(const std::string& name) const;
  int GetLevelIntVariable(const std::string& name, int defaultValue) const override;
  void ClearLevelVariables() { levelVariableMap.clear(); }

  void CheckRewardedAds();
  void RegisterRewardedAds();
  void UnregisterRewardedAds();
  void OnRewardedVideoLoadedBase();
  void ShowInterstitial(std::function<void()> onFinished);
  void ShowRewardedVideo(std::function<void()> onSuccess, std::function<void()> onFailure);
  void OnEndRewardedVideo(bool success, const std::function<void()>& onSuccess, const std::function<void()>& onFailure);

  void SetProgress(float value) override;
  void ShowInfo();
  void HideInfo();
  void SetTimeInfo(float elapsedSeconds);
  void SetTickInfo(int elapsedTicks);
  void SetDistanceInfo(float distance);
  void ShowSecondaryProgress();
  void HideSecondaryProgress();
  void SetSecondaryProgress(float value);
  void ShowProgressText() override;
  void HideProgressText();
  void SetProgressText(int value, int maxValue) override;
  void ShowDebugButton();
  void AddCash(Platform::Vector2 screenPos) override;
  Platform::GameObject* AddHUDAttachmentObject(const Platform::ObjectTemplate& t) override;
  void SetHomeButtonVisible(bool value);

  void OnHUDLoaded(Platform::Component* view);
  void OnRatePopupLoaded(Platform::Component* view);
  bool IsTouchOverUI(Platform::Vector2 screenPos);

 private:
  Platform::Routine LoadRoutine(std::string name, bool isRefresh);
  Platform::Routine UnloadRoutine(bool isRefresh);
  Platform::Routine SceneUnloadRoutine(Platform::Scene* scene);
  Platform::Routine ReleaseAssetsRoutine();
  Platform::Routine HomeWithoutShop();
  Platform::Routine PlayAgainRoutine();
  HomeAction homeAction = HomeAction::NONE;
  void InitLevel(Base::Level* newLevel, bool isRefresh);
  void UninitLevel(Base::Level* oldLevel, bool isRefresh);
  void PublishLevel();
  void ApplyTimeScale(float value);
  GameApplication* App() const { return GameApplication::Find(); }
  Platform::Handle<Platform::Component> levelHandle;
  std::string levelScene;
  std::string loadedLevelName;  // the name the running level was loaded by (the bonus game's own)
  std::function<void()> afterResultReport;
  int levelStartFrame = 0;
  double levelStartTime = 0;
};

// Registers "Game" as a component type.
void RegisterGameComponents();


