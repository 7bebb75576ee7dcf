#pragma once
// The small screens: settings (sound switches, language, support mail and chat, version, the
// hidden debug entry), the language picker, the splash screen, the rating request, the
// play-apart notice, the bonus-game stamina pop-up, the debug view, and TextSizer.
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/console/DebugConsole.h"
#include "ui/hud/HUDView.h"
#include "platform/audio/AudioSource.h"
#include "ui/settings/LatencyCalibration.h"
#include "ui/settings/SettingsLogic.h"
#include "ui/views/UIView.h"

// A touch area that answers on the press itself (a button answers on release), for taps that
// are timed.
class TapPad : public Platform::Component, public Platform::IPointerDownHandler {
 public:
  Platform::UIEvent onTap;
  static void Describe(Platform::Fields<TapPad>& f);
  void OnPointerDown(Platform::BaseEventData& e) override;
};

class SettingsView : public UIView {
 public:
  static constexpr int ACTIVE = 0;
  static constexpr int DEACTIVE = 1;
  Platform::Handle<Platform::Image> musicButtonImage, sfxButtonImage, languageImage;
  Platform::Handle<Platform::GameObject> crossPromoButton;
  std::vector<Platform::Color> soundButtonColors{{1, 1, 1, 1}, {0.45f, 0.45f, 0.45f, 1}};
  Platform::Handle<Platform::Text> versionText, cheatText;
  // Build settings: shown version (replaced by the build's GameInfo when the view loads), support
  // contact and the product's name.
  std::string buildVersion = "1.0.0", buildNumber = "1", productName = "Minicars";
  std::string supportEmail, chatLink;
  Settings::MorseEntry cheat;
  // The rhythm levels' timing: the panel with the click track, its beat marker and progress,
  // and the line that shows the offset in use.
  Platform::Handle<Platform::GameObject> calibrationPanel, calibrationBeat;
  Platform::Handle<Platform::Text> calibrationProgress, latencyText;
  Settings::LatencyCalibration calibration;
  bool calibrating = false;
  double calibrationStart = 0;  // audio-clock time the first click plays
  Platform::Handle<Platform::AudioSource> clickSource;

  static void Describe(Platform::Fields<SettingsView>& f);
  void OnLoaded() override;
  void OnShown() override;
  void OnEnable() override;
  void Update(float dt) override;
  void OnMusicClick();
  void OnSFXClick();
  void OnLanguageClick();
  void OnChatClick();
  void OnEmailCliak();
  // Opens the calibration panel and starts the click track.
  void OnCalibrateClick();
  // A tap on the calibration panel.
  void OnCalibrationTap();
  // Seconds on the rhythm levels' clock since the first click (negative before it).
  double CalibrationTime() const;
  void OnClose() override;
  // True when the entered word is the debug code the remote configuration gave (false when it
  // gave none); the code itself is kept only as a salted hash.
  bool MatchesDebugCode(const std::string& entered) const;

 private:
  void TintButtons();
  void ShowCheat();
  void ShowLatency();
  void UpdateCalibration();
  void FinishCalibration();
};

class LanguageView : public UIView {
 public:
  static constexpr int ACTIVE = 0;
  static constexpr int DEACTIVE = 1;
  std::vector<Platform::Handle<Platform::Image>> languageButtonImages, languageImages;
  std::vector<std::string> sprites{"", ""};  // button backgrounds: selected, not selected
  std::vector<Platform::Color> spriteColors{{1, 0.8f, 0.2f, 1}, {1, 1, 1, 1}};
  int activeId = -1;
  static void Describe(Platform::Fields<LanguageView>& f);
  void OnCreated() override;
  void OnLoaded() override;
  void OnButtonClick(int id);
};

class SplashView : public UIView {
 public:
  Platform::Handle<Platform::Image> logo, background, sublogo;
  Platform::Handle<Platform::Text> title;  // the game's name under the logo, faded with it
  float fadingTime = 1;                     // the fade in, seconds
  float hideTime = 0.35f;                   // the fade out, seconds: the home screen is ready under it
  static void Describe(Platform::Fields<SplashView>& f);
  void OnLoaded() override;
  void PlayShowAnimation() override;
  void PlayHideAnimation() override;

 private:
  Platform::Routine ShowRoutine();
  Platform::Routine HideRoutine();
  void SetAlpha(float logoAlpha, float backgroundAlpha);
};

class RateView : public UIView, public Services::IRateView {
 public:
  std::function<void()> closeCallback;
  std::string applicationId = "com.corvane.minicars";
  static void Describe(Platform::Fields<RateView>& f);
  void SetCloseCallback(std::function<void()> callback) override { closeCallback = std::move(callback); }
  void OnRate();
  void OnClose() override;
};

class PlayApartView : public UIView {
 public:
  static void Describe(Platform::Fields<PlayApartView>& f) { DescribeView(f); }
  void OnClose() override;
};

class BonusGameWarningPopup : public UIView {
 public:
  Platform::Handle<Platform::Button> cashButton, videoButton;
  Platform::Handle<Platform::Text> cashText;
  int refillCost = 0;
  static void Describe(Platform::Fields<BonusGameWarningPopup>& f);
  void OnLoaded() override;
  void OnUnloaded() override;
  void OnCashClicked();
  void OnVideoClicked();
  void Close();

 private:
  void UpdateVideoButton();
  bool subscribed = false;
};

// The debug view: the debug console's log in colour (updated as entries arrive), the console's
// command line, the HUD's visibility and the game reset. The HUD hands itself over when it
// has pushed the view.
class DebugView : public UIView, public IHUDViewUser {
 public:
  Platform::Handle<Platform::Text> logText;       // the log's content; entries are labels under it
  Platform::Handle<Platform::Text> commandInput;  // optional: echoes the line being typed
  Platform::Handle<HUDView> hud;
  Platform::Handle<Platform::GameObject> consolePanel;
  Platform::Handle<Platform::ScrollRect> logScrollRect;
  bool showConsole = false;
  float lineHeight = 26;     // canvas units per log entry
  std::string logMarkup;     // the log as colour-tagged text, one entry per line
  static void Describe(Platform::Fields<DebugView>& f);
  void OnLoaded() override;
  void OnUnloaded() override;
  void OnDestroy() override;
  void Update(float dt) override;
  void Init(HUDView* hudView) override { hud = hudView; }
  void ToggleConsole();
  void ToggleHUD();
  void ResetGame();
  void EnterCommand();
  void RefreshLog();
  // Each entry as "<color=#rrggbb>message</color>" and a new line, in the console's colours.
  static std::string LogMarkup(const std::deque<Platform::ConsoleEntry>& entries);

 private:
  std::vector<Platform::Handle<Platform::Text>> lines;
  int logListener = 0;
};

// Sizes a rectangle (and optionally the label's own) to the preferred size of its text,
// after every frame's updates, only when the text, the size or the axes changed.
class TextSizer : public Platform::Component {
 public:
  enum class Mode : int32_t { None = 0, Horizontal = 1, Vertical = 2, Both = 3 };
  Platform::Handle<Platform::Text> Text;
  bool ResizeTextObject = true;
  Platform::Vector2 Padding;
  Platform::Vector2 MaxSize{1000, 1e9f};
  Platform::Vector2 MinSize;
  Mode ControlAxes = Mode::Both;
  static void Describe(Platform::Fields<TextSizer>& f);
  void OnCreated() override { Refresh(); }
  void LateUpdate(float dt) override;
  void Refresh() { forceRefresh = true; }
  // The size for a preferred text size within the limits, for the current rectangle size.
  Platform::Vector2 SizeFor(Platform::Vector2 preferred, Platform::Vector2 current) const;

 private:
  std::string lastText;
  Mode lastAxes = Mode::None;
  Platform::Vector2 lastSize{-1, -1};
  bool forceRefresh = true;
};

// Registers the settings and minor views (idempotent).
void RegisterSettingsComponents();
