#pragma once
// The in-level HUD: level title, progress bar, counters, info line, hint, result icon, buttons,
// cash counter with flying icons and the layer of attachments that follow world objects. The
// session controller pushes it once ("UI/Views/HUD") and drives it through Services::IHUD.
#include <string>

#include "core/game/Game.h"
#include "ui/hud/HUDParts.h"
#include "ui/views/UIView.h"

class HUDView;

// A view the HUD hands itself to once it has loaded (the debug view, which hides the HUD).
class IHUDViewUser {
 public:
  virtual ~IHUDViewUser() = default;
  virtual void Init(HUDView* hud) = 0;
};

class HUDView : public UIView, public Services::IHUD {
 public:
  Platform::RectTransform* rectTransform = nullptr;
  Game* game = nullptr;
  Platform::Handle<Platform::GameObject> topPanel;
  bool isVisible = true;
  Platform::Handle<LevelProgressBar> progressBar;
  Platform::Handle<LevelHint> hint;
  Platform::Handle<Platform::GameObject> skipButton, debugButton;
  Platform::Handle<Platform::CanvasGroup> buttonGroup;
  Platform::Handle<Platform::GameObject> normalButtonGroup, shopButtonGroup;
  Platform::Handle<Platform::Text> infoText;
  Platform::Handle<Platform::Text> nameTextContext;
  Platform::Handle<ProgressBar> secondaryProgressBar;
  Platform::Handle<ProgressText> progressText;
  Platform::Handle<ResultIcon> resultIcon;
  Platform::Handle<Platform::GameObject> attachmentRoot;
  Platform::Handle<Platform::GameObject> homeButtonObject;
  Platform::Handle<HUDCashZone> cashZone;
  Platform::Handle<Platform::Text> cashText;
  std::string titleTemplate;  // what the title label is bound to

  static void Describe(Platform::Fields<HUDView>& f);

  void OnLoaded() override;
  void OnUnloaded() override;
  void OnDestroy() override;
  void Init(Platform::Component* gameComponent) override;
  void SetupLevel(Base::Level* level) override;
  void ClearProgress() override;
  void SetProgress(float value) override;
  void ShowInfo() override;
  void HideInfo() override;
  void SetTimeInfo(float elapsedSeconds) override;
  void SetTickInfo(int elapsedTicks) override;
  void SetDistanceInfo(float distance) override;
  void ShowSecondaryProgress() override;
  void HideSecondaryProgress() override;
  void SetSecondaryProgress(float value) override;
  void ShowProgressText() override;
  void HideProgressText() override;
  void SetProgressText(int value, int maxValue) override;
  void ShowHint(const std::string& textId) override;
  void ShowHint();
  void ShowResultIcon(bool isWin) override;
  void OnEndResultIcon();
  void AddCash(Platform::Vector2 screenPos, int value) override;
  void UpdateCash();
  Platform::GameObject* AddAttachmentObject(const Platform::ObjectTemplate& t) override;
  // A screen point (pixels) in HUD-local units.
  Platform::Vector2 GetHUDPosition(Platform::Vector2 screenPos) const;
  // A UI node's position in HUD-local units.
  Platform::Vector2 GetUITransformPosition(Platform::GameObject* node) const;
  void SetHomeButtonVisible(bool value) override;
  void ShowDebugButton() override;
  void CheckSkipButton() override;
  void SetVisible(bool value);
  void ToggleVisible() { SetVisible(!isVisible); }

  // Button handlers.
  void ResetLevel();
  void SkipLevel();
  void ForceWin();
  void GoHome();
  void ShowDebugView();

  // Text formats of the info line.
  static std::string FormatTime(float elapsedSeconds);
  static std::string FormatTicks(int elapsedTicks);
  static std::string FormatDistance(float distance);
};

// Registers the HUD types (idempotent).
void RegisterHUDComponents();
