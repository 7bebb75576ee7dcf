#pragma once
// The home screen: shown between levels with the equipped car on a turntable ("Shop" scene),
// the result phase after a won level, the shop (car, skin and song tabs with paged item grids,
// preview, buy and equip), cash for a video, the bonus game and the settings. Closing it loads
// the next or the same level: its hide animation is the routine that does so.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/game/Game.h"
#include "core/shop/ShopCatalogue.h"
#include "ui/result/ResultPhase.h"
#include "ui/shop/ShopLogic.h"
#include "ui/views/UIView.h"

class ShopView;
class ShopCategoryPanel;

// A material a car skin names ("Materials/Cars/taxi_yellow"): the paint of the car's body.
struct CarMaterial {
  Platform::Color color{1, 1, 1, 1};
  std::string texture;
  std::string path;  // set by the resources
  static void Describe(Platform::Fields<CarMaterial>& f);
};

// The car model on the turntable: the renderers that take the skin material.
class ShopCar : public Platform::Component {
 public:
  std::vector<Platform::Handle<Platform::MeshRenderer>> renderers;
  static void Describe(Platform::Fields<ShopCar>& f) { f("renderers", &ShopCar::renderers); }
  void ApplyMaterial(const CarMaterial& m);
};

// The turntable scene: the car under carRoot, a camera root that spins by itself and follows
// drags of the primary pointer, and a close-up camera raised while the shop panel is open.
class ShopScene : public Platform::Component,
                  public Platform::IPointerDownHandler,
                  public Platform::IPointerUpHandler,
                  public Platform::IDragHandler {
 public:
  Platform::Handle<Platform::GameObject> carRoot, root, cameraRoot;
  Platform::Handle<Platform::Camera> shopCamera;
  Platform::Handle<ShopCar> activeCar;
  float cameraAngle = 0;  // read from cameraRoot when created
  float draggingRotateSpeedMax = 360, draggingRotateSpeedMin = 15, dragSpeedDecel = 180, rotateScale = 360;
  Shop::TurntableMotion motion;
  int screenWidth = 1;
  std::string templatePath, skinPath;

  static void Describe(Platform::Fields<ShopScene>& f);
  static ShopScene* Find();
  void OnCreated() override;
  void Update(float dt) override;
  void OnPointerDown(Platform::BaseEventData& e) override;
  void OnPointerUp(Platform::BaseEventData& e) override;
  void OnDrag(Platform::BaseEventData& e) override;
  // Shows the car template with the skin material (each only when it changes).
  void SetCar(const std::string& carTemplatePath, const std::string& carSkinPath);
  void SetCarSkin(const std::string& carSkinPath);
  void OpenShop();
  void HideShop();
  void Show();
  void Hide();
  void Clear();

 private:
  void ApplySkin();
};

// One status panel of an item button (price, "not enough", owned …).
class ShopItemStatusPanel : public Platform::Component {
 public:
  Platform::Handle<Platform::Text> costText;  // set on price panels: shows the item's cost
  static void Describe(Platform::Fields<ShopItemStatusPanel>& f) { f("costText", &ShopItemStatusPanel::costText); }
  virtual void Init(const ShopItemData* data);
  void SetActive(bool value) { GetGameObject()->SetActive(value); }
};

class ShopItemButton : public Platform::Component {
 public:
  using StatusType = Shop::StatusType;
  std::vector<Platform::Handle<Platform::Image>> highlightImages;
  Platform::Handle<Platform::Button> button;
  Platform::Color normalColor{1, 1, 1, 1}, selectedColor{1, 0.85f, 0.3f, 1};
  bool isActive = false;
  Platform::Handle<Platform::GameObject> activeObject;
  bool isSelected = false;
  ShopCategoryPanel* panel = nullptr;
  const ShopItemData* data = nullptr;
  std::vector<Platform::Handle<ShopItemStatusPanel>> statusPanels;  // indexed by StatusType
  StatusType statusType = StatusType::NONE;
  bool canChange = false;
  Platform::Handle<Platform::Image> normalIcon, skinIcon;

  static void Describe(Platform::Fields<ShopItemButton>& f);
  void Init(ShopCategoryPanel* owner, const ShopItemData* item, bool active, bool selected);
  void SetActive(bool value);
  void SetSelected(bool value);
  StatusType GetStatusType() const;
  void UpdateStatusPanel();
  // A tap: the first previews (and equips an owned item), the second buys an affordable one.
  void SelectItem();
};

// The paged grid of one category's items.
class ShopCategoryPanel : public Platform::Component {
 public:
  Platform::Handle<ShopView> shopView;
  std::string itemTemplate, emptyItemTemplate, pageButtonTemplate;
  Platform::Handle<Platform::GameObject> itemRoot, pageButtonRoot, leftButtonObject, rightButtonObject;
  std::vector<Platform::Handle<ShopItemButton>> itemButtons;
  std::vector<Platform::Handle<Platform::GameObject>> emptyItemObjects;
  std::vector<Platform::Handle<Platform::Image>> pageButtonImages;
  const ShopCategoryData* data = nullptr;
  int maxItemPerPage = 6, totalPage = 0, curPage = 0;
  Platform::Color pageButtonActive{1, 1, 1, 1}, pageButtonInactive{1, 1, 1, 0.35f};
  const ShopItemData* shopActiveData = nullptr;
  const ShopItemData* shopSelectedData = nullptr;

  static void Describe(Platform::Fields<ShopCategoryPanel>& f);
  // Last page shown per category, for the run (the engine's, so every test starts empty).
  static std::map<std::string, int>& PageCache();
  void Init(const ShopCategoryData* category);
  void PopulateItems(const ShopCategoryData* category);
  void PopulatePageItems(int page);
  void Cleanup();
  void NextPage();
  void PrevPage();
  void NotifySelectItem(const ShopItemData* item);
  void NotifyBuyItem(const ShopItemData* item);
  void NotifySwitchItem(const ShopItemData* item);
  // Every button whose status is a price status recomputes it (cash changed).
  void RefreshCashStatuses(bool onlyNotEnough);
};

class ShopCategoryButton : public Platform::Component {
 public:
  Platform::Color highlightColor{1, 0.8f, 0.2f, 1}, normalColor{1, 1, 1, 1};
  Platform::Handle<Platform::Image> icon, buttonImage;
  Platform::Handle<Platform::Button> button;
  const ShopCategoryData* data = nullptr;
  static void Describe(Platform::Fields<ShopCategoryButton>& f);
  void Init(const ShopCategoryData* category);
  void SetHightlight(bool value);
};

class ShopView : public UIView, private Result::ResultHost {
 public:
  using Location = ShopLocation;
  using State = Result::State;
  struct CategoryTab {
    std::string name;
    Platform::Handle<ShopCategoryButton> button;
    static void Describe(Platform::Fields<CategoryTab>& f) { f("name", &CategoryTab::name)("button", &CategoryTab::button); }
  };

  // The entry location, shared by every home screen of the run (kept by the session controller).
  static Location GetLocation();
  static void SetLocation(Location value);
  static bool IsResultLocation() { return Result::IsResultLocation(GetLocation()); }
  static int& LastActiveTab();

  State state = State::START;
  Platform::Handle<Platform::GameObject> crossPromoButton;
  // result phase
  Platform::Handle<Platform::Text> cashBaseText, cashBonusText, cashBonusMultiplierText;
  Platform::Handle<Platform::Button> doubleCashButton, skipButton, getCashButton;
  Platform::Handle<Platform::RectTransform> floatingCashIcon, floatingCashIconTarget;
  Platform::GameObject* floatingCashIconObject = nullptr;
  Platform::Vector2 floatingStartPos, floatingEndPos;  // positions under the icon's parent
  Result::FloatingSettings floating;
  float floatingTimeField = 0.5f;
  int maxFloatingPackCountField = 10;
  int floatingDefaultBaseValueField = 20;
  float skipAppearTimeField = 2.0f;
  Platform::Handle<Platform::GameObject> cashTextObject;
  // shop
  std::vector<CategoryTab> tabs;
  int activeTab = -1;
  Platform::Handle<ShopCategoryPanel> itemPanel;
  Platform::Handle<Platform::GameObject> itemPanelBackground;
  Platform::Handle<Platform::Text> cashAmountText;
  Platform::Handle<Platform::RectTransform> cashPanel;
  Platform::Handle<Platform::GameObject> cashPanelTop, cashPanelShop;
  Platform::Handle<Platform::Button> cashVideoButton;
  Platform::Handle<Platform::Text> cashVideoText;
  int videoCash = 0;
  Platform::Handle<ShopScene> shopScene;
  Platform::Handle<Platform::GameObject> root, backButton;
  bool isRewardedVideoReady = false;
  int skinTabId = -1, carTabId = -1, songTabId = -1;
  std::string curSkinCategory = "skin";
  std::string bonusGameName;
  bool playBonusGame = false;
  bool bonusGameAvailable = false;  // its level exists in this build
  Platform::Handle<Platform::GameObject> bonusGameButton;
  Platform::Handle<Platform::Image> bonusGameStaminaFill;
  Platform::Handle<Platform::Text> bonusGameStaminaText;
  std::optional<Result::ResultPhase> result;  // the result phase (created on load)

  static void Describe(Platform::Fields<ShopView>& f);
  static ShopView* Find();

  void OnCreated() override;
  void OnLoaded() override;
  void PlayShowAnimation() override;
  void PlayHideAnimation() override;
  void OnActivated() override;
  void OnDeactivated() override;
  void OnUnloaded() override;
  void Update(float dt) override;

  // Buttons
  void SelectTab(int id);
  void OpenPanel();
  void GetVideoCash();
  void PlayBonusGame();
  void OnSettingPressed();
  void Close();
  void DoubleCash();
  void Get();
  void NextLevel();
  void CloseShopPanel() { SelectTab(-1); }

  void SetState(State newState);
  void Skip();
  bool GoNext() const { return result && result->goNext; }
  bool HasShownRV() const { return result && result->hasShownRV; }
  // Panel notifications
  void NotifyBuyItem(const ShopItemData* item);
  void NotifySelectItem(const ShopItemData* item);
  void NotifySwitchItem(const ShopItemData*) {}
  void SetCar(const ShopItemData* car);
  void SetSkin(const ShopItemData* skin);
  void PlaySong(const ShopItemData* song);
  void RestoreCar();
  void RestoreMusic();
  void EarnCash(int value);
  void UpdateCashAmountDisplay();
  void UpdateStaminaDisplay();
  void UpdateRewardedVideoStatus();
  void CheckRewardedVideoStatus();
  bool IsSceneReady() const { return sceneReady; }

 private:
  Platform::Routine SceneLoadRoutine();
  Platform::Routine SceneUnloadRoutine();
  Platform::Routine UnloadShopScene();
  void OpenShop();
  void HideShop();
  // Shows the cross-promotion slot with the next campaign.
  void RefreshCrossPromo();
  static ShopCatalogue* Catalogue() { return ShopCatalogue::Find(); }
  // ResultHost
  bool IsDebugMode() const override;
  bool CheckRewardedVideo() override;
  void ShowRewardedVideo(std::function<void()> onSuccess, std::function<void()> onFailure) override;
  void ShowInterstitial(std::function<void()> onFinished) override;
  void AddCash(int value) override;
  int RealCash() const override;
  void SendTrackingEvent(const std::string& name, const std::string& value) override;
  void PlayGroup(const std::string& group) override;
  float RandomAngle() override;
  void ShowButtons(const Buttons& b) override;
  void ShowBackButton() override;
  void ShowCashText(bool visible) override;
  void SetCashBase(int value) override;
  void SetCashBonus(int value, const std::string& multiplierText) override;
  void SetCounter(int value) override;
  void ShowFlyingIcon(bool visible) override;
  void PlaceFlyingIcon(float t, float angle) override;
  void CloseView() override;
  bool sceneReady = false;
};

// Registers the home screen's types (idempotent).
void RegisterShopComponents();
