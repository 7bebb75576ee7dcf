/*
 * Runs the home screen between levels: it loads the "Shop" scene, fills the tabs, previews and
 * plays items, hands out video cash, and on leaving loads the next, the same or the bonus level.
 * OnLoaded builds a fresh result phase, SceneLoadRoutine then prepares the scene and sets
 * sceneReady, and from there Update advances the phase and copies its state back. The phase calls
 * back through the ResultHost overrides near the end, which drive the buttons, the counter and the
 * flying icon. Tab changes pass through SelectTab, which undoes previews before switching.
 * SceneUnloadRoutine reads goNext and playBonusGame to decide what loads next, so both must be set
 * before the view closes.
 */
#include "ui/shop/ShopView.h"

#include <stdexcept>

#include "audio/SoundSystem.h"
#include "platform/audio/AudioSystem.h"
#include "sdk/crosspromo/CrossPromo.h"
#include "ui/views/UIManager.h"
#include "ui/views/UIText.h"

using Platform::Engine;
using Platform::Routine;
using Result::State;

namespace {
// Fetched as a singleton of the current engine, so the values outlive a single view: the last
// opened tab is still known when the next home screen appears.
struct ShopStatics {
  ShopLocation location = ShopLocation::START;  // used only while no session controller exists
  int lastActiveTab = 0;
};
ShopStatics& Statics() { return Engine::Current().Singleton<ShopStatics>(); }
GameApplication* App() { return GameApplication::Find(); }
// The helpers down to SetInteractable accept a null object or an empty handle and then do nothing,
// so a template may leave out a widget without the callers having to check.
void SetShown(Platform::GameObject* o, bool value) {
  if (o) o->SetActive(value);
}
// For components: it switches the whole game object that carries the component, not the component
// itself.
template <class T>
void SetShown(const Platform::Handle<T>& h, bool value) {
  if (T* c = h.Get()) c->GetGameObject()->SetActive(value);
}
// Overload resolution prefers this non-template version for a game object handle, so the object
// itself is switched.
void SetShown(const Platform::Handle<Platform::GameObject>& h, bool value) { SetShown(h.Get(), value); }
void SetText(const Platform::Handle<Platform::Text>& h, const std::string& value) {
  if (Platform::Text* t = h.Get()) t->text = value;
}
void SetInteractable(const Platform::Handle<Platform::Button>& h, bool value) {
  if (Platform::Button* b = h.Get()) b->interactable = value;
}
}  // namespace

// The session controller's value wins; the engine-wide copy answers only when there is no
// controller.
ShopLocation ShopView::GetLocation() {
  if (Game* g = Game::Instance()) return g->shopLocation;
  return Statics().location;
}

void ShopView::SetLocation(Location value) {
  if (Game* g = Game::Instance()) g->shopLocation = value;
  // Written in both cases, so the fallback already holds the latest value if the controller is
  // gone at the next read.
  Statics().location = value;
}

// Returns a reference: SelectTab writes through it and OpenPanel reads it. It holds a tab index
// and may not fit the tabs of the current view, so readers check the range.
int& ShopView::LastActiveTab() { return Statics().lastActiveTab; }

// Returns null when no engine is running as well as when no view exists, so it can be called at
// any time.
ShopView* ShopView::Find() {
  Engine* e = Engine::CurrentOrNull();
  return e ? e->FindObjectOfType<ShopView>() : nullptr;
}

// DescribeView adds the fields of the base view first. The strings are the names under which the
// members are found, so renaming a member does not require a new string, but changing a string
// breaks whatever uses the old name.
void ShopView::Describe(Platform::Fields<ShopView>& f) {
  DescribeView(f);
  f("crossPromoButton", &ShopView::crossPromoButton)("cashBaseText", &ShopView::cashBaseText)(
      "cashBonusText", &ShopView::cashBonusText)("cashBonusMultiplierText", &ShopView::cashBonusMultiplierText)(
      "doubleCashButton", &ShopView::doubleCashButton)("skipButton", &ShopView::skipButton)(
      "getCashButton", &ShopView::getCashButton)("floatingCashIcon", &ShopView::floatingCashIcon)(
      "floatingCashIconTarget", &ShopView::floatingCashIconTarget)("cashTextObject", &ShopView::cashTextObject)(
      "tabs", &ShopView::tabs)("itemPanel", &ShopView::itemPanel)("itemPanelBackground",
                                                                  &ShopView::itemPanelBackground)(
      "cashAmountText", &ShopView::cashAmountText)("cashPanel", &ShopView::cashPanel)(
      "cashPanelTop", &ShopView::cashPanelTop)("cashPanelShop", &ShopView::cashPanelShop)(
      "cashVideoButton", &ShopView::cashVideoButton)("cashVideoText", &ShopView::cashVideoText)(
      "root", &ShopView::root)("backButton", &ShopView::backButton)("bonusGameName", &ShopView::bonusGameName)(
      "bonusGameButton", &ShopView::bonusGameButton)("bonusGameStaminaFill", &ShopView::bonusGameStaminaFill)(
      "bonusGameStaminaText", &ShopView::bonusGameStaminaText);
  // The flight settings are template values of the view.
  f("floatingTime", &ShopView::floatingTimeField)("maxFloatingPackCount", &ShopView::maxFloatingPackCountField)(
      "floatingDefaultBaseValue", &ShopView::floatingDefaultBaseValueField)("skipAppearTime",
                                                                            &ShopView::skipAppearTimeField);
  // These methods can be reached by name. SelectTab is not among them: it needs a tab index, and
  // OnCreated binds it for each tab.
  f.Method("OpenPanel", &ShopView::OpenPanel)
      .Method("CloseShopPanel", &ShopView::CloseShopPanel)
      .Method("GetVideoCash", &ShopView::GetVideoCash)
      .Method("PlayBonusGame", &ShopView::PlayBonusGame)
      .Method("OnSettingPressed", &ShopView::OnSettingPressed)
      .Method("Close", &ShopView::Close)
      .Method("DoubleCash", &ShopView::DoubleCash)
      .Method("Get", &ShopView::Get)
      .Method("NextLevel", &ShopView::NextLevel);
}

void ShopView::OnCreated() {
  UIView::OnCreated();
  floatingCashIconObject = floatingCashIcon ? floatingCashIcon->GetGameObject() : nullptr;
  // The described fields are only copied here, and OnLoaded passes the copy to the result phase.
  // Changing a field after creation therefore has no effect on the flight.
  floating.floatingTime = floatingTimeField;
  floating.maxFloatingPackCount = maxFloatingPackCountField;
  floating.floatingDefaultBaseValue = floatingDefaultBaseValueField;
  floating.skipAppearTime = skipAppearTimeField;
  // Values that would divide by zero or never finish are refused with an error naming the
  // field; the screen then flies the cash with the built-in settings instead of hanging.
  std::string bad = Result::ValidateFloatingSettings(floating);
  // One bad field discards all four template values, not just its own, so the settings in use are
  // either wholly the template's or wholly the built-in ones.
  if (!bad.empty()) {
    Engine::Current().GetLog().Error("[ShopView] UI/Views/Shop: " + bad + "; the default flight settings are used");
    floating = Result::FloatingSettings{};
  }
  for (size_t i = 0; i < tabs.size(); ++i) {
    ShopCategoryButton* b = tabs[i].button.Get();
    // A tab without a button is skipped but keeps its place, so the ids handed to SelectTab still
    // match the positions in tabs.
    if (!b || !b->button) continue;
    // The listener holds a handle instead of a raw pointer, so a click that arrives after the view
    // is gone does nothing. The id is captured by value, one per tab.
    Platform::Handle<ShopView> self = this;
    int id = static_cast<int>(i);
    b->button->onClick.AddListener(this, [self, id] {
      if (ShopView* v = self.Get()) v->SelectTab(id);
    });
  }
}

// Resets the view for a new visit. Video readiness has to be known before the result phase begins,
// because both hasDoubleCashButton and Begin take it. The shop scene is not needed yet;
// SceneLoadRoutine brings it in later.
void ShopView::OnLoaded() {
  activeTab = -1;
  sceneReady = false;
  // emplace destroys the phase of an earlier visit and builds a new one, so no progress carries
  // over. It has to come before UpdateCashAmountDisplay, which asks the phase for its value when
  // there is one.
  result.emplace(static_cast<Result::ResultHost&>(*this), Game::Instance() ? Game::Instance()->shopLocation : Statics().location, floating);
  result->cashAmount = RealCash();
  UpdateCashAmountDisplay();
  UpdateStaminaDisplay();
  // Video readiness: the session controller re-checks and reports newly loaded videos.
  Game* game = Game::Instance();
  if (IsDebugMode()) {
    isRewardedVideoReady = true;
  } else {
    isRewardedVideoReady = CheckRewardedVideo();
  }
  if (game) {
    Platform::Handle<ShopView> self = this;
    // Registered with this view as the key, which OnUnloaded uses to remove it again; the two must
    // stay paired, or the listeners would pile up over repeated loads.
    game->AddRewardedVideoLoadedListener(this, [self] {
      if (ShopView* v = self.Get()) v->UpdateRewardedVideoStatus();
    });
  }
  result->hasDoubleCashButton = isRewardedVideoReady;
  if (GetLocation() == Location::RESULT) {
    GameApplication* app = App();
    // Without an application the phase starts with 0 cash and a multiplier of 1, so nothing is
    // awarded or scaled.
    result->Begin(app ? app->GetLevelCash() : 0, app ? app->GetLevelVideoCashMultiplier() : 1, isRewardedVideoReady);
  } else {
    ShowButtons(Buttons{});
    ShowCashText(false);
  }
  state = State::START;
  result->goNext = false;
  SetInteractable(cashVideoButton, isRewardedVideoReady);
  // Hidden until it is useful: SceneLoadRoutine shows it outside the result location, and in the
  // result location the phase asks for it through ShowBackButton.
  SetShown(backButton, false);
  SetShown(itemPanel, false);
  SetShown(itemPanelBackground, false);
  SetShown(floatingCashIconObject, false);
}

void ShopView::OnUnloaded() {
  if (Game* g = Game::Instance()) g->RemoveRewardedVideoLoadedListeners(this);
}

void ShopView::OnActivated() {
  if (IsResultLocation()) RefreshCrossPromo();
  CheckRewardedVideoStatus();
  UpdateCashAmountDisplay();
  UpdateStaminaDisplay();
}

// The home screen hands out no native ads in its cross-promotion slot.
void ShopView::RefreshCrossPromo() { Corvane::ShowCrossPromoButton(crossPromoButton.Get(), false); }

void ShopView::OnDeactivated() {
  if (IsResultLocation()) SetShown(crossPromoButton, false);
}

void ShopView::Update(float) {
  // Until sceneReady is set the phase stands still, so its timers do not run while the scene is
  // loading.
  if (!result || !sceneReady) return;
  // The result phase runs on real time: a paused game does not hold the skip button back.
  result->Update(Engine::Current().GetTime().unscaledDeltaTime);
  // Close and PlayBonusGame test this copy and not the phase's own state, so it has to follow
  // after every step.
  state = result->state;
}

// ---- show and hide: the scene routines ----

void ShopView::PlayShowAnimation() {
  isInMenuTransision = true;
  StartRoutine(SceneLoadRoutine());
}

void ShopView::PlayHideAnimation() {
  isInMenuTransision = true;
  StartRoutine(SceneUnloadRoutine());
}

Routine ShopView::SceneLoadRoutine() {
  // Clears the choice of an earlier visit; otherwise the next close would load the bonus level
  // again.
  playBonusGame = false;
  isInMenuTransision = true;
  if (UIManager* m = UIManager::Instance()) m->ShowBackground();
  Game* game = Game::Instance();
  if (game) {
    game->UnloadLevel(true);
    while (!game->IsLoading()) co_await Platform::NextFrame();
  }
  auto& scenes = Engine::Current().Scenes();
  // A scene that is already loaded is reused, so a second copy is never requested here.
  if (!scenes.GetSceneByName("Shop")) {
    auto op = scenes.LoadSceneAsync("Shop");
    while (op && !op->isDone) co_await Platform::NextFrame();
    // A failed load is logged and the routine goes on. The scene handle may then be empty, which
    // is why each later use checks Get() first.
    if (op && !op->error.empty()) Engine::Current().GetLog().Error("[ShopView] " + op->error);
  }
  shopScene = ShopScene::Find();
  state = State::START;
  SetShown(root, true);
  if (ShopScene* s = shopScene.Get()) s->Show();
  // These are the two ends of the cash flight that PlaceFlyingIcon blends between. They are read
  // before sceneReady is set, so before Update can let the phase move the icon.
  if (Platform::RectTransform* icon = floatingCashIcon.Get()) floatingStartPos = icon->anchoredPosition;
  if (Platform::RectTransform* target = floatingCashIconTarget.Get()) floatingEndPos = target->anchoredPosition;
  if (GetLocation() != Location::RESULT) SetShown(backButton, true);
  GameApplication* app = App();
  // The same number is put on the button and later paid out by GetVideoCash, so the player
  // receives what was shown.
  videoCash = app ? app->GetShopVideoCash() : 0;
  SetText(cashVideoText, "+" + std::to_string(videoCash));
  // The skin tab is recognised by the plain name "skin", which SetCar below replaces with a
  // category such as "skin_taxi". The search must therefore come first. On a later run the name no
  // longer matches, but skinTabId keeps its value because it is not reset.
  for (size_t i = 0; i < tabs.size(); ++i) {
    int id = static_cast<int>(i);
    if (tabs[i].name == "skin") skinTabId = id;
    if (tabs[i].name == "car") carTabId = id;
    if (tabs[i].name == "song") songTabId = id;
  }
  ShopCatalogue* cat = Catalogue();
  // Also fills the skin tab with the equipped car's skins, so the loop after it leaves that tab
  // out.
  SetCar(cat ? cat->GetShopActiveItem("car") : nullptr);
  for (size_t i = 0; i < tabs.size(); ++i)
    if (static_cast<int>(i) != skinTabId)
      if (ShopCategoryButton* b = tabs[i].button.Get()) b->Init(cat ? cat->FindShopCategoryData(tabs[i].name) : nullptr);
  // The bonus game is offered only when its level ships with this build.
  bonusGameAvailable = !bonusGameName.empty() &&
                       ((app && app->levelCollection && app->levelCollection->GetItem(bonusGameName)) ||
                        Engine::Current().GetResources().LoadSceneFile(bonusGameName));
  SetShown(bonusGameButton, bonusGameAvailable);
  if (UIManager* m = UIManager::Instance()) m->HideBackground();
  // Opens the gate for Update, Close, DoubleCash, Get and NextLevel. The requested home action
  // follows only after this, since starting the bonus game can close the view again straight away.
  sceneReady = true;
  isInMenuTransision = false;
  // Reached from the end-of-game view's garage or bonus button: open what it asked for.
  Game::HomeAction then = game ? game->TakeHomeAction() : Game::HomeAction::NONE;
  if (then == Game::HomeAction::SHOP) OpenPanel();
  if (then == Game::HomeAction::BONUS && bonusGameAvailable) PlayBonusGame();
}

// Awaited on both ways out of SceneUnloadRoutine. When the scene is not loaded it ends without
// waiting.
Routine ShopView::UnloadShopScene() {
  if (ShopScene* s = shopScene.Get()) s->Hide();
  auto& scenes = Engine::Current().Scenes();
  if (Platform::Scene* scene = scenes.GetSceneByName("Shop")) {
    auto op = scenes.UnloadSceneAsync(scene);
    while (op && !op->isDone) co_await Platform::NextFrame();
  }
}

// Leaving has three results. With goNext set, the level counter advances and the new level is
// loaded; at the end of a level list, outside debug mode, the end-of-game view is shown and no
// level is loaded; without goNext the current level is loaded again. The shop scene is unloaded
// last, after the wait for the level has ended.
Routine ShopView::SceneUnloadRoutine() {
  isInMenuTransision = true;
  // Stops Update and the result buttons for the time of the unload.
  sceneReady = false;
  SetShown(root, false);
  Game* game = Game::Instance();
  GameApplication* app = App();
  bool refresh = false;
  if (GoNext()) {
    // In debug mode the last level wraps around to the first instead of ending the game.
    if (app && (!app->IsAtEndLevel() || app->isDebugMode)) {
      app->NextLevel();
      // Comes after NextLevel, so the tracking context carries the number and name of the level
      // about to start, not of the one just finished.
      if (auto* ctx = Services::Get<Services::IContextRoot>()) {
        ctx->SetInt("lvl_id", app->GetLevelNumber());
        ctx->SetString("lvl_name", app->GetLevelName());
      }
    } else if (app && app->HasLevelList()) {
      app->NextLevel();
      if (game) game->ShowEndGame();
      co_await UnloadShopScene();
      isInMenuTransision = false;
      co_return;
    }
  } else {
    // Only a repeated level asks whether it should be refreshed; after an advance the flag stays
    // false.
    refresh = game && game->GetLevelRefresh();
  }
  if (game) {
    // The bonus game overrides the choice made above: its level is loaded by name.
    if (playBonusGame)
      game->LoadLevelWithName(bonusGameName, false);
    else
      game->LoadLevel(refresh);
    while (game->IsLoading()) co_await Platform::NextFrame();
  }
  co_await UnloadShopScene();
  isInMenuTransision = false;
}

// ---- tabs and the shop panel ----

void ShopView::SelectTab(int id) {
  Services::PlaySound("SFX_SELECT");
  // A tap on the open tab changes nothing, and so does closing a panel that is already closed,
  // where both ids are -1.
  if (id == activeTab) return;
  // Leaving a tab drops its preview before the new tab's data is read. The order matters from car
  // to skin: RestoreCar puts the equipped car back and refills the skin tab, so the panel below
  // lists the skins of that car and not of one only previewed.
  if (activeTab >= 0 && (activeTab == skinTabId || activeTab == carTabId))
    RestoreCar();
  else if (activeTab >= 0 && activeTab == songTabId)
    RestoreMusic();
  // An id outside the tabs closes the panel; CloseShopPanel passes -1 for this. LastActiveTab is
  // left as it is, so OpenPanel can return to the same tab.
  if (id < 0 || id >= static_cast<int>(tabs.size())) {
    if (ShopCategoryPanel* p = itemPanel.Get()) p->Cleanup();
    HideShop();
    if (activeTab >= 0)
      if (ShopCategoryButton* b = tabs[static_cast<size_t>(activeTab)].button.Get()) b->SetHightlight(false);
    activeTab = -1;
    return;
  }
  ShopCategoryButton* tab = tabs[static_cast<size_t>(id)].button.Get();
  if (ShopCategoryPanel* p = itemPanel.Get(); p && tab && tab->data) p->Init(tab->data);
  // Switching between tabs only moves the highlight; the panel, scene and cash display change over
  // only when the shop was closed before.
  if (activeTab >= 0) {
    if (ShopCategoryButton* b = tabs[static_cast<size_t>(activeTab)].button.Get()) b->SetHightlight(false);
  } else {
    OpenShop();
  }
  if (tab) tab->SetHightlight(true);
  LastActiveTab() = id;
  activeTab = id;
  // Entering the song tab plays the equipped song, so the player hears the current choice before
  // tapping another one.
  if (id == songTabId)
    if (ShopCatalogue* cat = Catalogue())
      if (const ShopItemData* song = cat->GetShopActiveItem("song")) PlaySong(song);
}

void ShopView::OpenPanel() {
  // Does nothing while a tab is open, so a second press does not send the player to another tab.
  if (activeTab != -1) return;
  int id = LastActiveTab();
  // A remembered index that does not fit is replaced by the first tab: with 3 tabs, 5 becomes 0.
  if (id < 0 || id >= static_cast<int>(tabs.size())) id = 0;
  SelectTab(id);
}

void ShopView::OpenShop() {
  SetShown(itemPanel, true);
  SetShown(itemPanelBackground, true);
  SetShown(bonusGameButton, false);
  if (ShopScene* s = shopScene.Get()) s->OpenShop();
  if (IsResultLocation()) SetShown(crossPromoButton, false);
  // Moves the one cash panel into the shop layout instead of keeping two in step. Zero offset and
  // zero size delta drop what was left from the old parent, so the new parent's anchors alone
  // place it. HideShop does the reverse.
  if (Platform::RectTransform* c = cashPanel.Get(); c && cashPanelShop) {
    c->GetGameObject()->SetParent(cashPanelShop.Get(), false);
    c->anchoredPosition = {0, 0};
    c->sizeDelta = {0, 0};
  }
}

void ShopView::HideShop() {
  SetShown(itemPanel, false);
  SetShown(itemPanelBackground, false);
  // Comes back only if SceneLoadRoutine found the bonus level, not simply because the shop closed.
  SetShown(bonusGameButton, bonusGameAvailable);
  if (ShopScene* s = shopScene.Get()) s->HideShop();
  if (IsResultLocation()) RefreshCrossPromo();
  if (Platform::RectTransform* c = cashPanel.Get(); c && cashPanelTop) {
    c->GetGameObject()->SetParent(cashPanelTop.Get(), false);
    c->anchoredPosition = {0, 0};
    c->sizeDelta = {0, 0};
  }
}

// ---- previews ----

void ShopView::NotifyBuyItem(const ShopItemData*) {
  PlayGroup("ITEM");
  Services::Haptic(Services::UIFeedbackType::Success);
  UpdateCashAmountDisplay();
}

void ShopView::NotifySelectItem(const ShopItemData* item) {
  if (!item) return;
  // Cars and songs match by the exact category name, while skins match by containing "skin",
  // because their category carries the car's name, as in "skin_taxi".
  if (item->categoryName == "car")
    SetCar(item);
  else if (item->categoryName.find("skin") != std::string::npos)
    SetSkin(item);
  else if (item->categoryName == "song")
    PlaySong(item);
}

// Shows a car, equipped or previewed, and makes the skin tab follow it. An item named "car_taxi"
// gives the category "skin_taxi", which becomes the tab's name and selects its data. Null leaves
// everything as it was.
void ShopView::SetCar(const ShopItemData* car) {
  if (!car) return;
  curSkinCategory = Shop::GetSkinCategory(car->name);
  ShopCatalogue* cat = Catalogue();
  if (skinTabId >= 0) {
    tabs[static_cast<size_t>(skinTabId)].name = curSkinCategory;
    if (ShopCategoryButton* b = tabs[static_cast<size_t>(skinTabId)].button.Get())
      b->Init(cat ? cat->FindShopCategoryData(curSkinCategory) : nullptr);
  }
  // The skin is the one equipped in this car's own category; without one an empty path is passed
  // on.
  const ShopItemData* skin = cat ? cat->GetShopActiveItem(curSkinCategory) : nullptr;
  if (ShopScene* s = shopScene.Get()) s->SetCar(car->dataPath, skin ? skin->dataPath : "");
}

void ShopView::SetSkin(const ShopItemData* skin) {
  if (ShopScene* s = shopScene.Get(); s && skin) s->SetCarSkin(skin->dataPath);
}

void ShopView::PlaySong(const ShopItemData* song) {
  SoundSystem* ss = SoundSystem::Instance();
  if (!ss || !song) return;
  // A song that is missing or fails to load is logged and PlayBGM is not reached, so a bad item
  // does not interrupt the screen.
  try {
    auto clip = Platform::Audio(Engine::Current()).LoadClip(Engine::Current().GetResources(), song->dataPath + "/music");
    if (clip) ss->PlayBGM(clip);
    else Engine::Current().GetLog().Warning("[ShopView] no music in \"" + song->dataPath + "\"");
  } catch (const std::exception& e) {
    Engine::Current().GetLog().Error(std::string("[ShopView] ") + e.what());
  }
}

// Ends a preview by showing the equipped car again, which also resets the skin tab through SetCar.
void ShopView::RestoreCar() {
  ShopCatalogue* cat = Catalogue();
  SetCar(cat ? cat->GetShopActiveItem("car") : nullptr);
}

void ShopView::RestoreMusic() {
  if (auto* s = Services::Get<Services::ISound>()) s->PlayMusic("MUSIC");
}

// ---- cash, stamina, videos ----

void ShopView::UpdateCashAmountDisplay() {
  // The result phase supplies the number once it exists, since its counter can differ from the
  // real amount while cash is still being counted up; before that the real amount is shown.
  int value = result ? result->CounterValue() : RealCash();
  SetText(cashAmountText, std::to_string(value));
}

void ShopView::UpdateStaminaDisplay() {
  GameApplication* app = App();
  if (!app) return;
  int total = app->GetBonusStamina();
  int active = app->GetBonusActiveStamina();
  // The cast avoids integer division: 3 of 5 gives 0.6, where whole numbers would give 0. A total
  // of 0 gives an empty bar instead of a division by zero.
  if (Platform::Image* i = bonusGameStaminaFill.Get()) i->fillAmount = total > 0 ? static_cast<float>(active) / total : 0;
  SetText(bonusGameStaminaText, std::to_string(active) + "/" + std::to_string(total));
}

void ShopView::CheckRewardedVideoStatus() {
  isRewardedVideoReady = IsDebugMode() || CheckRewardedVideo();
  UpdateRewardedVideoStatus();
}

void ShopView::UpdateRewardedVideoStatus() {
  // In debug mode or without a session controller the flag keeps the value the caller set.
  if (Game* g = Game::Instance(); g && !IsDebugMode()) isRewardedVideoReady = g->HasRewardedAds();
  SetInteractable(cashVideoButton, isRewardedVideoReady);
  // The phase hears about a video only in its START state at the result location; later changes
  // affect just the cash button.
  if (result && GetLocation() == Location::RESULT && result->state == State::START) result->OnRewardedVideoLoaded();
}

void ShopView::EarnCash(int value) {
  if (GameApplication* app = App()) app->AddCash(value, true);
  UpdateCashAmountDisplay();
  // Extra cash can make an item affordable, so an open panel recomputes its "not enough" buttons;
  // with the shop closed there is nothing to refresh.
  if (activeTab >= 0)
    if (ShopCategoryPanel* p = itemPanel.Get()) p->RefreshCashStatuses(true);
}

void ShopView::GetVideoCash() {
  if (IsDebugMode()) {
    EarnCash(videoCash);
    return;
  }
  if (!CheckRewardedVideo()) return;
  // Blocks the button before the video starts, so a second tap cannot request another one. Both
  // callbacks check readiness again and thereby release it.
  isRewardedVideoReady = false;
  SetInteractable(cashVideoButton, false);
  SendTrackingEvent("rewarded_video_place", "extra_cash");
  Platform::Handle<ShopView> self = this;
  ShowRewardedVideo(
      [self] {
        if (ShopView* v = self.Get()) {
          v->EarnCash(v->videoCash);
          v->CheckRewardedVideoStatus();
        }
      },
      [self] {
        if (ShopView* v = self.Get()) v->CheckRewardedVideoStatus();
      });
}

void ShopView::PlayBonusGame() {
  Services::PlaySound("SFX_SELECT");
  // Tested before the stamina is touched, so a press at the wrong moment costs nothing.
  if (!bonusGameAvailable || (state != State::START && state != State::FINISH)) return;
  GameApplication* app = App();
  if (app && app->DecBonusActiveStamina()) {
    // Must be set before OnClose, since the unload routine reads it to choose the level.
    playBonusGame = true;
    OnClose();
    return;
  }
  Services::Haptic(Services::UIFeedbackType::Warning);
  if (auto* views = Services::Get<Services::IViewManager>())
    views->PushView("UI/Views/BonusGameWarning", Services::UILayer::FOREGROUND, nullptr);
}

void ShopView::OnSettingPressed() {
  Services::PlaySound("SFX_SELECT");
  if (auto* views = Services::Get<Services::IViewManager>())
    views->PushView("UI/Views/Settings", Services::UILayer::FOREGROUND, nullptr);
}

// ---- the result phase and leaving ----

void ShopView::SetState(State newState) {
  if (result) {
    result->SetState(newState);
    state = result->state;
  } else {
    state = newState;
    if (newState == State::NEXT) OnClose();
  }
}

void ShopView::Skip() {
  if (result) result->Skip();
  state = result ? result->state : state;
}

void ShopView::Close() {
  Services::PlaySound("SFX_SELECT");
  // Ignores the button while the scene is loading and once leaving has begun, so the view is not
  // closed twice.
  if (!sceneReady || state == State::NEXT) return;
  if (IsResultLocation()) {
    Skip();
    return;
  }
  SetState(State::NEXT);
}

void ShopView::DoubleCash() {
  Services::PlaySound("SFX_SELECT");
  if (result && sceneReady) result->DoubleCash();
}

void ShopView::Get() {
  Services::PlaySound("SFX_SELECT");
  if (result && sceneReady) result->Get();
}

void ShopView::NextLevel() {
  Services::PlaySound("SFX_SELECT");
  if (result && sceneReady) result->NextLevel();
}

// ---- what the result phase asks ----

bool ShopView::IsDebugMode() const {
  GameApplication* app = App();
  return app && app->isDebugMode;
}

bool ShopView::CheckRewardedVideo() {
  Game* g = Game::Instance();
  // Without a session controller there are no ads to ask for, so only debug mode counts as ready.
  if (!g) return IsDebugMode();
  g->CheckRewardedAds();
  return g->HasRewardedAds();
}

void ShopView::ShowRewardedVideo(std::function<void()> onSuccess, std::function<void()> onFailure) {
  if (Game* g = Game::Instance()) g->ShowRewardedVideo(std::move(onSuccess), std::move(onFailure));
}

void ShopView::ShowInterstitial(std::function<void()> onFinished) {
  if (Game* g = Game::Instance())
    g->ShowInterstitial(std::move(onFinished));
  else if (onFinished)
    onFinished();
}

void ShopView::AddCash(int value) {
  if (GameApplication* app = App()) app->CreditLevelCash(value);
}

int ShopView::RealCash() const {
  GameApplication* app = App();
  return app ? app->GetCashAmount() : 0;
}

void ShopView::SendTrackingEvent(const std::string& name, const std::string& value) {
  Services::SendTrackingEvent(name, value);
}

void ShopView::PlayGroup(const std::string& group) { Services::PlayGroup(group); }

float ShopView::RandomAngle() { return Engine::Current().GetRandom().Range(0.0f, 360.0f); }

void ShopView::ShowButtons(const Buttons& b) {
  SetShown(doubleCashButton, b.doubleCash);
  // Clickable only if both flags agree: with doubleCash true and doubleCashInteractable false the
  // button is visible but cannot be pressed.
  SetInteractable(doubleCashButton, b.doubleCashInteractable && b.interactable);
  SetShown(getCashButton, b.getCash);
  SetInteractable(getCashButton, b.interactable);
  SetShown(skipButton, b.skip);
  SetInteractable(skipButton, b.interactable);
}

void ShopView::ShowBackButton() { SetShown(backButton, true); }
void ShopView::ShowCashText(bool visible) { SetShown(cashTextObject, visible); }
void ShopView::SetCashBase(int value) { SetText(cashBaseText, std::to_string(value)); }
void ShopView::SetCashBonus(int value, const std::string& multiplierText) {
  SetText(cashBonusText, std::to_string(value));
  SetText(cashBonusMultiplierText, multiplierText);
}
// Writes to the same text as UpdateCashAmountDisplay, so whichever is called last decides what is
// shown.
void ShopView::SetCounter(int value) { SetText(cashAmountText, std::to_string(value)); }
void ShopView::ShowFlyingIcon(bool visible) { SetShown(floatingCashIconObject, visible); }

void ShopView::PlaceFlyingIcon(float t, float angle) {
  Platform::RectTransform* icon = floatingCashIcon.Get();
  if (!icon) return;
  // Linear blend: from (0, 0) to (100, 200), t = 0.25 gives (25, 50). t is not clamped here, so
  // values outside 0 to 1 overshoot the ends.
  icon->anchoredPosition = floatingStartPos + (floatingEndPos - floatingStartPos) * t;
  icon->GetGameObject()->SetLocalEulerAngles({0, 0, angle});
}

void ShopView::CloseView() { OnClose(); }

void RegisterShopComponents() {
  auto& r = Platform::TypeRegistry::Global();
  // "ShopView" stands for the whole set: if it is known, the other six types are taken as
  // registered too. A new type belongs below this check.
  if (r.Find("ShopView")) return;
  r.Register<ShopView>("ShopView");
  r.Register<ShopScene>("ShopScene");
  r.Register<ShopCar>("ShopCar");
  r.Register<ShopCategoryButton>("ShopCategoryButton");
  r.Register<ShopCategoryPanel>("ShopCategoryPanel");
  r.Register<ShopItemButton>("ShopItemButton");
  r.Register<ShopItemStatusPanel>("ShopItemStatusPanel");
}
