/*
 * Drives a play session: loads a level's scene, ticks the level, reports its result and moves on
 * to the home view, the next level or the end screen. The state field steers this. Loading and
 * unloading are coroutines that hold LOADING, the frame hooks tick the level only in RUN, and
 * SetState reports a win or loss on entering RESULT. From there NotifyEndResult picks the next
 * step, and shopLocation carries over whether a result still has to advance the position. The
 * level pointer may be read only while levelHandle is set, since an unload can finish with the
 * state back at RUN and no level.
 */
#include "core/game/Game.h"

#include <numeric>

#include "platform/engine/Layers.h"



using Platform::Engine;
using Platform::Routine;
using Services::UILayer;

// Searches on each call and keeps no static pointer, so it gives null when no engine or no Game
// exists.
Game* Game::Instance() {
  Engine* e = Engine::CurrentOrNull();
  return e ? e->FindObjectOfType<Game>(true) : nullptr;
}

void Game::OnCreated() {
  state = State::IDLE;
  pauseCount = 0;
  gameSpeed = 1;
  levelVariableMap.clear();
  testHitEventData.pointerId = Platform::MOUSE_POINTER_ID;
  uiLayer = Platform::NameToLayer("UI");
}

// The callback given to the ad service captures this object, so it has to be removed before the
// object goes away.
void Game::OnDestroy() { UnregisterRewardedAds(); }

// ---- level control ----

void Game::PublishLevel() {
  GameApplication* app = App();
  if (!app) return;
  if (auto* ctx = Services::Get<Services::IContextRoot>()) {
    ctx->SetInt("lvl_id", app->GetLevelNumber());
    ctx->SetString("lvl_name", app->GetLevelName());
  }
}

// PublishLevel and LoadLevel both read the application's current level, so app->BeginLevel() has
// to come first.
void Game::BeginLevel() {
  if (GameApplication* app = App()) app->BeginLevel();
  PublishLevel();
  LoadLevel(false);
}

void Game::BeginLevelShop() {
  if (GameApplication* app = App()) app->BeginLevel();
  PublishLevel();
  shopLocation = ShopLocation::START;
  GoHome(true);
}

// Without an application the name is empty, and LoadRoutine then uses that empty name as the scene
// name.
void Game::LoadLevel(bool isRefresh) {
  GameApplication* app = App();
  LoadLevelWithName(app ? app->GetLevelName() : "", isRefresh);
}

void Game::LoadLevelWithName(const std::string& name, bool isRefresh) { StartRoutine(LoadRoutine(name, isRefresh)); }

void Game::UnloadLevel(bool isRefresh) { StartRoutine(UnloadRoutine(isRefresh)); }

// Without force this works only in RUN; SkipLevel forces it in debug mode after ruling out LOADING
// itself.
void Game::NextLevel(bool force) {
  if (!force && state != State::RUN) return;
  if (GameApplication* app = App()) app->NextLevel();
  PublishLevel();
  LoadLevel(false);
}

void Game::NextLevelShop() {
  if (GameApplication* app = App()) app->NextLevel();
  PublishLevel();
  levelRefresh = false;
  GoHome(true);
}

// Reloads the same level as a refresh, which keeps the level variables. With a level list the name
// comes from the application; otherwise the running level's own scene is loaded again.
void Game::ResetLevel(bool force) {
  if (!force && state != State::RUN) return;
  GameApplication* app = App();
  if (app && app->HasLevelList()) {
    LoadLevel(true);
  } else if (levelHandle) {
    LoadLevelWithName(level->GetGameObject()->GetScene()->name, true);
  }
}

void Game::SkipLevel() {
  // Refreshes hasRewardedAds first, because the flag decides below whether a video can be offered.
  CheckRewardedAds();
  GameApplication* app = App();
  if (app && app->isDebugMode) {
    // Debug mode skips straight to the next level, so no result is reported and no win listener
    // runs.
    if (state != State::LOADING) NextLevel(true);
    return;
  }
  if (hasRewardedAds) {
    Services::SendTrackingEvent("rewarded_video_place", "skip");
    // ForceWin checks the state again when the video succeeds, so a level that has ended by then
    // is not won.
    ShowRewardedVideo([this] { ForceWin(); }, nullptr);
  }
}

void Game::ForceWin() {
  // After the unload routine restores RUN on the way home there is no level to win.
  if (state != State::RUN || !levelHandle) return;
  // Must be set before SetState, which reads hasWon for the sound, the tracking event and the
  // result info.
  hasWon = true;
  SetState(State::RESULT);
}

// Wins the level and runs afterReport once the listeners have the result but before the flow moves
// on. The guard is repeated here so that a refused call stores nothing.
void Game::ForceWin(std::function<void()> afterReport) {
  if (state != State::RUN || !levelHandle) return;
  afterResultReport = std::move(afterReport);
  ForceWin();
  // SetState has already taken the step out; clearing the field keeps it from ever reaching a
  // later result.
  afterResultReport = nullptr;
}

void Game::SetWin() { ForceWin(); }

void Game::SetLose() {
  if (state != State::RUN || !levelHandle) return;
  hasWon = false;
  SetState(State::RESULT);
}

void Game::GoHome(bool force) {
  if (!force && state != State::RUN) return;
  // Runs while the level still exists, before the home view or the next load replaces it.
  if (levelHandle) level->HomeCleanup();
  auto* views = Services::Get<Services::IViewManager>();
  if (views && useHomeScreen && views->HasView("UI/Views/Shop")) {
    views->PushView("UI/Views/Shop", UILayer::FOREGROUND, nullptr);
  } else {
    // Without the home screen the session goes straight on, as the home screen would.
    StartRoutine(HomeWithoutShop());
  }
}

// Does the home screen's part without showing it: advances after a won level, then loads the next
// one or ends the game.
Routine Game::HomeWithoutShop() {
  while (IsLoading()) co_await Platform::NextFrame();
  GameApplication* app = App();
  if (!app) co_return;
  // Only a pending result advances the position; a shop level leaves it where it is.
  if (shopLocation == ShopLocation::RESULT && !(levelHandle && level->IsShopLevel())) {
    app->NextLevel();
    PublishLevel();
    // With five unfinished levels the valid positions are 0 to 4, so position 5 means the last one
    // was just finished. The level is unloaded before the end screen appears.
    if (app->levelIndexPos >= static_cast<int>(app->levelIndices.size())) {
      co_await UnloadRoutine(false);
      ShowEndGame();
      co_return;
    }
  }
  // The result is used up here; left at RESULT, the next trip home would advance a second time.
  shopLocation = ShopLocation::START;
  if (!app->HasUnplayedLevel()) {
    ShowEndGame();
    co_return;
  }
  co_await LoadRoutine(app->GetLevelName(), false);
}

// Leaving RUN stops the frame hooks from ticking the level. One state is remembered, so each call
// pairs with one EndShop.
void Game::BeginShop() {
  prevShopState = state;
  state = State::SHOP;
}

void Game::EndShop() { state = prevShopState; }

void Game::ShowEndGame() {
  // Unlocks PlayAgain, which refuses to run until the end has been shown.
  endGameShown = true;
  auto* views = Services::Get<Services::IViewManager>();
  if (views && views->HasView("UI/Views/EndGame"))
    views->PushView("UI/Views/EndGame", UILayer::FOREGROUND, nullptr);
  else
    Engine::Current().GetLog().Info("[Game] every level is finished");
}

void Game::PlayAgain(HomeAction then) {
  GameApplication* app = App();
  if (!endGameShown || !app || !app->levelList || app->levelList->empty()) return;
  // Every level of the list once more, in order; finishing one again changes nothing saved.
  app->levelIndices.resize(app->levelList->size());
  // Fills the positions with the list's own indices: four names give 0, 1, 2, 3, so position and
  // list index are the same during the replay.
  std::iota(app->levelIndices.begin(), app->levelIndices.end(), 0);
  app->levelIndexPos = 0;
  app->startLevelNumber = 1;
  endGameShown = false;
  homeAction = then;
  StartRoutine(PlayAgainRoutine());
}

Routine Game::PlayAgainRoutine() {
  auto* views = Services::Get<Services::IViewManager>();
  // Takes the end screen off the foreground layer before a HUD is pushed onto that same layer.
  if (views) views->PopView(UILayer::FOREGROUND);
  if (!hud && views) {
    // A run that started with every level finished has no HUD yet.
    ShowHUD();
    while (!hud) co_await Platform::NextFrame();
  }
  BeginLevelShop();
}

void Game::ShowHUD() {
  if (auto* views = Services::Get<Services::IViewManager>())
    views->PushView("UI/Views/HUD", UILayer::FOREGROUND, [this](Platform::Component* v) { OnHUDLoaded(v); });
}

// ---- pause, speed, level variables ----

void Game::ApplyTimeScale(float value) { Engine::Current().GetTime().timeScale = value; }

void Game::PauseGame() {
  // Pauses are counted, so independent callers can overlap. Only the first one stops time: pause,
  // pause, resume leaves the count at 1 and the game still stopped.
  if (pauseCount++ == 0) ApplyTimeScale(0);
}

void Game::ResumeGame() {
  if (--pauseCount <= 0) {
    // A resume without a matching pause would make the count negative and swallow the next pause,
    // so it is held at 0.
    pauseCount = 0;
    ApplyTimeScale(gameSpeed);
  }
}

void Game::SetGameSpeed(float value) {
  gameSpeed = value;
  // While paused the new speed is only remembered; the last ResumeGame applies it.
  if (pauseCount <= 0) ApplyTimeScale(gameSpeed);
}

const std::any* Game::GetLevelVariable(const std::string& name) const {
  auto it = levelVariableMap.find(name);
  return it == levelVariableMap.end() ? nullptr : &it->second;
}

int Game::GetLevelIntVariable(const std::string& name, int defaultValue) const {
  const std::any* v = GetLevelVariable(name);
  if (!v) return defaultValue;
  // any_cast matches the exact type, so a variable stored as float, long or bool yields the
  // default and is not converted.
  if (auto* i = std::any_cast<int>(v)) return *i;
  return defaultValue;
}

// ---- adverts ----

void Game::CheckRewardedAds() {
  GameApplication* app = App();
  auto* ads = Services::Get<Services::IAdMediation>();
  // The condition groups as (no application or debug mode) ? true : ready, so a video counts as
  // available there without asking the ad service.
  hasRewardedAds = !app || app->isDebugMode ? true : (ads && ads->IsRewardedVideoReady());
  if (hud) hud->CheckSkipButton();
}

void Game::RegisterRewardedAds() {
  if (auto* ads = Services::Get<Services::IAdMediation>())
    ads->AddRewardedVideoLoadedCallback(this, [this] { OnRewardedVideoLoadedBase(); });
}

void Game::UnregisterRewardedAds() {
  // The object pointer is the key the callback was added under, so it must be the same one here.
  if (auto* ads = Services::Get<Services::IAdMediation>()) ads->RemoveRewardedVideoLoadedCallback(this);
}

void Game::OnRewardedVideoLoadedBase() {
  hasRewardedAds = true;
  if (hud) hud->CheckSkipButton();
  auto callbacks = OnRewardedVideoLoaded;  // a listener may unsubscribe while it runs
  for (auto& l : callbacks)
    if (l.second) l.second();
}

void Game::ShowInterstitial(std::function<void()> onFinished) {
  GameApplication* app = App();
  auto* ads = Services::Get<Services::IAdMediation>();
  if (app && !app->isDebugMode && ads) {
    ads->ShowInterstitial(std::move(onFinished));
  } else if (onFinished) {
    // Without an application, in debug mode or without an ad service the caller continues at once,
    // inside this call.
    onFinished();
  }
}

void Game::ShowRewardedVideo(std::function<void()> onSuccess, std::function<void()> onFailure) {
  GameApplication* app = App();
  if (app && !app->isDebugMode) {
    if (auto* ads = Services::Get<Services::IAdMediation>())
      ads->ShowRewardedVideo([this, onSuccess, onFailure](bool success) { OnEndRewardedVideo(success, onSuccess, onFailure); });
  } else if (onSuccess) {
    // Without an application or in debug mode the reward is granted at once and no video plays.
    onSuccess();
  }
}

void Game::OnEndRewardedVideo(bool success, const std::function<void()>& onSuccess,
                              const std::function<void()>& onFailure) {
  if (success) {
    if (onSuccess) onSuccess();
  } else if (onFailure) {
    onFailure();
  }
}

// ---- HUD glue ----

void Game::SetProgress(float value) {
  // The hud pointer stays null until OnHUDLoaded sets it; until then this call and the similar
  // forwards below are dropped, not queued.
  if (hud) hud->SetProgress(value);
}
void Game::ShowInfo() {
  if (hud) hud->ShowInfo();
}
void Game::HideInfo() {
  if (hud) hud->HideInfo();
}
void Game::SetTimeInfo(float s) {
  if (hud) hud->SetTimeInfo(s);
}
void Game::SetTickInfo(int t) {
  if (hud) hud->SetTickInfo(t);
}
void Game::SetDistanceInfo(float d) {
  if (hud) hud->SetDistanceInfo(d);
}
void Game::ShowSecondaryProgress() {
  if (hud) hud->ShowSecondaryProgress();
}
void Game::HideSecondaryProgress() {
  if (hud) hud->HideSecondaryProgress();
}
void Game::SetSecondaryProgress(float v) {
  if (hud) hud->SetSecondaryProgress(v);
}
void Game::ShowProgressText() {
  if (hud) hud->ShowProgressText();
}
void Game::HideProgressText() {
  if (hud) hud->HideProgressText();
}
void Game::SetProgressText(int v, int m) {
  if (hud) hud->SetProgressText(v, m);
}
void Game::ShowDebugButton() {
  if (hud) hud->ShowDebugButton();
}
void Game::AddCash(Platform::Vector2 screenPos) {
  GameApplication* app = App();
  if (hud) hud->AddCash(screenPos, app ? app->params.cashPerNote : 0);
}
Platform::GameObject* Game::AddHUDAttachmentObject(const Platform::ObjectTemplate& t) {
  return hud ? hud->AddAttachmentObject(t) : nullptr;
}
void Game::SetHomeButtonVisible(bool value) {
  if (homeButtonVisible == value) return;
  // Stored even without a HUD; OnHUDLoaded applies the stored value when the view arrives.
  homeButtonVisible = value;
  if (hud) hud->SetHomeButtonVisible(value);
}

void Game::OnHUDLoaded(Platform::Component* view) {
  auto* h = dynamic_cast<Services::IHUD*>(view);
  if (!h) return;
  // Setting the pointer also ends the waits in Startup, StartupAtLevel and PlayAgainRoutine, which
  // poll it once per frame.
  hud = h;
  hud->Init(this);
  GameApplication* app = App();
  if (app && app->isDebugMode) hud->ShowDebugButton();
  hud->SetHomeButtonVisible(homeButtonVisible);
}

void Game::OnRatePopupLoaded(Platform::Component* view) {
  auto* rate = dynamic_cast<Services::IRateView*>(view);
  if (!rate) return;
  // The rated level was won but not yet advanced past, so closing the popup goes home with the
  // result pending.
  shopLocation = ShopLocation::RESULT;
  rate->SetCloseCallback([this] { GoHome(true); });
}

bool Game::IsTouchOverUI(Platform::Vector2 screenPos) {
  testHitEventData.position = screenPos;
  // Collects all hits, not just the front one, so a UI object counts even when something else lies
  // over it.
  Engine::Current().Events().RaycastAll(testHitEventData, testHitResults);
  for (auto& r : testHitResults)
    if (Platform::GameObject* o = r.gameObject.Get(); o && o->layer == uiLayer) return true;
  return false;
}

// ---- routines ----

Routine Game::Startup() {
  GameApplication& app = GameApplication::Instance();
  app.game = this;
  if (auto* s = Services::Get<Services::ISound>()) s->PlayMusic("MUSIC");
  RegisterRewardedAds();
  // With nothing left to play no HUD is created; PlayAgainRoutine makes up for that later.
  if (!app.HasUnplayedLevel()) {
    ShowEndGame();
    co_return;
  }
  ShowHUD();
  if (Services::Get<Services::IViewManager>())
    while (!hud) co_await Platform::NextFrame();
  BeginLevelShop();
  if (auto* views = Services::Get<Services::IViewManager>())
    while (!views->IsReady()) co_await Platform::NextFrame();
}

Routine Game::StartupAtLevel() {
  // Makes GoHome take the HomeWithoutShop route, so such a run goes from level to level without
  // the home view.
  useHomeScreen = false;
  GameApplication& app = GameApplication::Instance();
  app.game = this;
  if (auto* s = Services::Get<Services::ISound>()) s->PlayMusic("MUSIC");
  RegisterRewardedAds();
  ShowHUD();
  if (Services::Get<Services::IViewManager>())
    while (!hud) co_await Platform::NextFrame();
  BeginLevel();
}

Routine Game::SceneUnloadRoutine(Platform::Scene* scene) {
  // Deactivates the scene's root objects and lets a frame pass before the unload is requested.
  for (auto& r : scene->GetRootGameObjects()) r->SetActive(false);
  co_await Platform::NextFrame();
  auto op = Engine::Current().Scenes().UnloadSceneAsync(scene);
  if (!op) co_return;
  while (!op->isDone) co_await Platform::NextFrame();
}

// Runs after the old scene has been unloaded, when the assets only it used can be dropped, and
// before the next scene loads.
Routine Game::ReleaseAssetsRoutine() {
  co_await Platform::NextFrame();
  Engine::Current().GetResources().UnloadUnusedAssets();
  co_await Platform::NextFrame();
}

// The name is taken by value because the coroutine outlives its caller: ResetLevel passes the name
// of a scene that is unloaded in here. A failure is kept in lastLoadError and thrown, and the
// state then stays LOADING.
Routine Game::LoadRoutine(std::string name, bool isRefresh) {
  state = State::LOADING;
  auto* views = Services::Get<Services::IViewManager>();
  if (views) views->ShowBackground();
  SetHomeButtonVisible(false);
  // The raw pointer is trusted only if the handle still resolves; a level destroyed elsewhere
  // gives null here.
  Base::Level* old = levelHandle ? level : nullptr;
  // Both fields are cleared before the first wait, so code running in the frames between sees no
  // level.
  level = nullptr;
  levelHandle.Reset();
  UninitLevel(old, isRefresh);
  if (old && !old->IsDestroyed()) co_await SceneUnloadRoutine(old->GetGameObject()->GetScene());
  co_await ReleaseAssetsRoutine();

  GameApplication* app = App();
  // The level name doubles as the scene name unless GetLevelData supplies another scene.
  std::string sceneName = name;
  Platform::TextRef data;
  if (app) app->GetLevelData(name, sceneName, data);
  auto op = Engine::Current().Scenes().LoadSceneAsync(sceneName);
  while (!op->isDone) co_await Platform::NextFrame();
  if (!op->error.empty()) {
    lastLoadError = "level \"" + name + "\" cannot be loaded: " + op->error;
    throw std::runtime_error(lastLoadError);
  }

  Platform::Scene* scene = Engine::Current().Scenes().GetSceneByName(sceneName);
  Base::Level* found = nullptr;
  // Levels of other loaded scenes are passed over; if the new scene holds several, the last one
  // found is used.
  for (Base::Level* l : Engine::Current().FindObjectsOfType<Base::Level>())
    if (l->GetGameObject()->GetScene() == scene) found = l;
  if (!found) {
    lastLoadError = "level scene \"" + sceneName + "\" holds no level object";
    throw std::runtime_error(lastLoadError);
  }
  // Assigned before InitLevel so that the level starts with its data. Without a level list it
  // keeps what its scene gave it.
  if (app && app->HasLevelList()) found->data = data;
  Engine::Current().Scenes().SetActiveScene(scene);
  levelRefresh = isRefresh;
  levelScene = sceneName;
  loadedLevelName = name;
  try {
    InitLevel(found, isRefresh);
  } catch (const std::exception& e) {
    lastLoadError = "level \"" + name + "\" cannot be loaded: " + e.what();
    throw;
  }
  // Set only after InitLevel has succeeded, so the frame hooks never tick a half-prepared level.
  state = State::RUN;
  SetHomeButtonVisible(!found->IsShopLevel());
  if (views) views->HideBackground();
}

Routine Game::UnloadRoutine(bool isRefresh) {
  State remembered = state;
  state = State::LOADING;
  SetHomeButtonVisible(false);
  Base::Level* old = levelHandle ? level : nullptr;
  level = nullptr;
  levelHandle.Reset();
  UninitLevel(old, isRefresh);
  if (old && !old->IsDestroyed()) co_await SceneUnloadRoutine(old->GetGameObject()->GetScene());
  co_await ReleaseAssetsRoutine();
  // This may restore RUN although no level is left, which is why the hooks, ForceWin and SetLose
  // test levelHandle as well.
  state = remembered;
}

void Game::InitLevel(Base::Level* newLevel, bool isRefresh) {
  CheckRewardedAds();
  if (hud) hud->ClearProgress();
  level = newLevel;
  // The handle and pointer are set before Init and BeginLevel, so calls the level makes back into
  // the game already find it.
  levelHandle = newLevel;
  level->Init(this);
  deltaTime = 0;
  // Start marks for the result: a level begun at frame 100 and ended at frame 700 reports 600
  // frames.
  levelStartFrame = Engine::Current().GetTime().frameCount;
  levelStartTime = Engine::Current().GetTime().time;
  level->BeginLevel(isRefresh);
  if (hud) {
    if (!level->hintId.empty()) hud->ShowHint(level->hintId);
    hud->SetupLevel(level);
  }
  GameApplication* app = App();
  if (app && app->HasLevelList())
    Services::SendTrackingEvent("level_attempts_" + std::to_string(app->GetLevelIndex()), app->GetLevelName());
}

void Game::UninitLevel(Base::Level* oldLevel, bool isRefresh) {
  // A refresh is another try at the same level and keeps its variables; any other change clears
  // them before the old level's EndLevel runs.
  if (!isRefresh) ClearLevelVariables();
  if (oldLevel) oldLevel->EndLevel(isRefresh);
}

void Game::SetState(State newState) {
  // Asking for the current state does nothing, so a second win or loss during RESULT is not
  // reported again.
  if (newState == state) return;
  state = newState;
  if (newState != State::RESULT) return;
  GameApplication* app = App();
  if (hasWon) {
    Services::PlaySound("WIN");
    if (app && app->HasLevelList())
      Services::SendTrackingEvent("completed_level_" + std::to_string(app->GetLevelIndex()), app->GetLevelName());
  } else {
    Services::PlaySound("LOSE");
  }
  LevelResultInfo info;
  // Prefers the name that was actually loaded, since the application's position can change while a
  // level runs.
  info.level = app && app->HasLevelList() ? (loadedLevelName.empty() ? app->GetLevelName() : loadedLevelName) : "";
  info.scene = levelScene;
  info.won = hasWon;
  info.number = app ? app->GetLevelNumber() : 0;
  info.cash = app ? app->GetCashAmount() : 0;
  info.frames = Engine::Current().GetTime().frameCount - levelStartFrame;
  info.seconds = Engine::Current().GetTime().time - levelStartTime;
  if (levelHandle) info.scored = level->GetScoreFacts(info.score, info.rank, info.accuracy);
  // Iterates over a copy, so a listener may add or remove listeners while it is called.
  auto listeners = onLevelResult;
  for (auto& f : listeners)
    if (f) f(info);
  if (afterResultReport) {
    // Runs after the listeners, which still see the old position, and before the flow advances.
    // The console's prev relies on this: from position 3 it subtracts 2, and the flow adds 1 to
    // reach 2. The field is emptied before the call so the step cannot run twice.
    auto step = std::move(afterResultReport);
    afterResultReport = nullptr;
    step();
  }
  // With a HUD the flow waits on the icon, and NotifyEndResult has to be called from elsewhere;
  // without one it continues at once.
  if (hud) hud->ShowResultIcon(hasWon);
  else NotifyEndResult();
}

void Game::NotifyEndResult() {
  if (state != State::RESULT) return;
  GameApplication* app = App();
  // A loss replays the level, and so does a win without a level list, as there is no next level to
  // name.
  if (!hasWon || !app || !app->HasLevelList()) {
    ResetLevel(true);
    return;
  }
  // Goes home without marking a pending result, so a shop level does not advance the position.
  if (levelHandle && level->IsShopLevel()) {
    GoHome(true);
    return;
  }
  // Read before GoHome, which can move the position, so both popup checks below use the level just
  // won.
  int i = app->GetLevelIndex();
  auto* views = Services::Get<Services::IViewManager>();
  if (i == app->RateLevel && views && views->HasView("UI/Views/Rate")) {
    views->PushView("UI/Views/Rate", UILayer::FOREGROUND, [this](Platform::Component* v) { OnRatePopupLoaded(v); });
  } else {
    shopLocation = ShopLocation::RESULT;
    GoHome(true);
  }
  // The rating needs an exact index, but this popup accepts any index from its threshold on, so a
  // player already past it still gets it; the stored mark limits it to once.
  if (i >= app->PlayApartLevel && !app->HasShownPlayApart()) {
    app->MarkShownPlayApart();
    if (views && views->HasView("UI/Views/PlayApart")) views->PushView("UI/Views/PlayApart", UILayer::FOREGROUND, nullptr);
  }
}

// ---- frame hooks ----

void Game::Update(float) {
  if (state != State::RUN || !levelHandle) return;
  deltaTime = Engine::Current().GetTime().deltaTime;
  level->UpdateLevel(deltaTime);
  auto& input = Engine::Current().GetInput();
  if (homeButtonVisible && input.TouchCount() > 0) {
    const Platform::Touch& t = input.GetTouch(0);
    // The first press outside the UI hides the home button; presses on UI objects leave it visible
    // so it can be used.
    if (t.phase == Platform::TouchPhase::BEGAN && !IsTouchOverUI(t.position)) SetHomeButtonVisible(false);
  }
}

void Game::FixedUpdate(float dt) {
  // The same guard as in Update: physics steps reach the level only while it runs, not during
  // loading, the shop or a result.
  if (state == State::RUN && levelHandle) level->FixedUpdateLevel(dt);
}

void Game::LateUpdate(float dt) {
  if (state == State::RUN && levelHandle) level->LateUpdateLevel(dt);
}

void RegisterGameComponents() {
  Base::RegisterLevelComponents();
  Platform::TypeRegistry::Global().Register<Game>("Game");
}


