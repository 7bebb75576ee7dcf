/*
 * Runs the small screens: sound switches, language choice, latency calibration, splash fades,
 * rating, stamina refill, the debug log and automatic text sizing. Shared services such as the
 * application, the sound system and the game are looked up at each use and may be absent, so the
 * handlers check for null and fall back to a default or do nothing. User actions change the
 * service first, and the view then redraws from what the service reports. Callbacks that can
 * outlive a view hold a handle to it and test that handle before use. RegisterSettingsComponents
 * makes the types known to the engine's type registry.
 */
#include "ui/settings/SettingsViews.h"

#include "sdk/gameinfo/GameInfo.h"

#include <algorithm>
#include <cmath>

#include "audio/SoundSystem.h"
#include "core/application/GameApplication.h"
#include "core/debug/Terminal.h"
#include "core/game/Game.h"
#include "platform/device/UrlOpener.h"
#include "platform/ui/UIDraw.h"
#include "sdk/crosspromo/CrossPromo.h"
#include "sdk/gameinfo/GameInfo.h"
#include "ui/views/UIManager.h"
#include "ui/views/UIText.h"

using Platform::Engine;
using Platform::Routine;

namespace {
GameApplication* App() { return GameApplication::Find(); }
void Play(const char* id) { Services::PlaySound(id); }
// An unset or dead handle is skipped, so callers can write to optional labels without a check of
// their own.
void SetText(const Platform::Handle<Platform::Text>& h, const std::string& v) {
  if (Platform::Text* t = h.Get()) t->text = v;
}
}  // namespace

// ---- settings ----

void SettingsView::Describe(Platform::Fields<SettingsView>& f) {
  DescribeView(f);
  f("musicButtonImage", &SettingsView::musicButtonImage)("sfxButtonImage", &SettingsView::sfxButtonImage)(
      "languageImage", &SettingsView::languageImage)("crossPromoButton", &SettingsView::crossPromoButton)(
      "soundButtonColors", &SettingsView::soundButtonColors)("versionText", &SettingsView::versionText)(
      "cheatText", &SettingsView::cheatText)("buildVersion", &SettingsView::buildVersion)(
      "buildNumber", &SettingsView::buildNumber)("productName", &SettingsView::productName)(
      "supportEmail", &SettingsView::supportEmail)("chatLink", &SettingsView::chatLink)(
      "calibrationPanel", &SettingsView::calibrationPanel)("calibrationBeat", &SettingsView::calibrationBeat)(
      "calibrationProgress", &SettingsView::calibrationProgress)("latencyText", &SettingsView::latencyText);
  f.Method("OnCalibrateClick", &SettingsView::OnCalibrateClick).Method("OnCalibrationTap", &SettingsView::OnCalibrationTap);
  // The strings are registered apart from the C++ identifiers: renaming a method in C++ leaves its
  // registered name as it was, so anything that goes by name needs the exact string,
  // "OnEmailCliak" included.
  f.Method("OnMusicClick", &SettingsView::OnMusicClick)
      .Method("OnSFXClick", &SettingsView::OnSFXClick)
      .Method("OnLanguageClick", &SettingsView::OnLanguageClick)
      .Method("OnChatClick", &SettingsView::OnChatClick)
      .Method("OnEmailCliak", &SettingsView::OnEmailCliak);
}

// Loads the version before OnShown formats it, then brings the Morse label, button tints and
// latency line in step with the current state. If the build information cannot be loaded, the
// error is logged and the rest of the setup still runs.
void SettingsView::OnLoaded() {
  // The version shown and mailed is the build's own, the one tracking reports.
  try {
    Corvane::GameInfo info = Corvane::SDK::LoadGameInfo(Engine::Current().GetResources());
    // An empty field keeps the value already held, so with the defaults the label still reads
    // "v1.0.0(1)".
    if (!info.buildVersion.empty()) buildVersion = info.buildVersion;
    if (!info.buildNumber.empty()) buildNumber = info.buildNumber;
  } catch (const std::exception& e) {
    Engine::Current().GetLog().Error(std::string("[Settings] the build's version is unknown: ") + e.what());
  }
  cheat.Clear();
  ShowCheat();
  TintButtons();
  ShowLatency();
  if (Platform::GameObject* p = calibrationPanel.Get()) p->SetActive(false);
}

void SettingsView::OnShown() {
  Corvane::ShowCrossPromoButton(crossPromoButton.Get());
  SetText(versionText, "v" + buildVersion + "(" + buildNumber + ")");
}

// The flag is read again whenever the view is enabled, so a language changed in the meantime shows
// without reloading the view.
void SettingsView::OnEnable() {
  GameApplication* app = App();
  if (Platform::Image* i = languageImage.Get(); i && app) i->sprite = app->localization.GetLanguageSprite();
}

// Takes both colours from the sound system's present state, so it has to run after a switch has
// been changed. Without a sound system both buttons look switched on.
void SettingsView::TintButtons() {
  SoundSystem* ss = SoundSystem::Instance();
  auto colour = [this](bool on) {
    size_t i = on ? ACTIVE : DEACTIVE;
    // The colour list is a described field and may hold fewer than two entries; a missing entry
    // gives plain white instead of an out-of-range read.
    return i < soundButtonColors.size() ? soundButtonColors[i] : Platform::Color{1, 1, 1, 1};
  };
  if (Platform::Image* m = musicButtonImage.Get()) m->color = colour(!ss || ss->IsMusicEnable());
  if (Platform::Image* s = sfxButtonImage.Get()) s->color = colour(!ss || ss->IsSFXEnable());
}

void SettingsView::ShowCheat() { SetText(cheatText, cheat.label); }

bool SettingsView::MatchesDebugCode(const std::string& entered) const {
  GameApplication* app = App();
  return app && app->MatchesDebugCode(entered);
}

// Advances two independent things: a running calibration, and the Morse entry while it holds any
// symbol or letter.
void SettingsView::Update(float) {
  if (calibrating) UpdateCalibration();
  // This test comes before the entry's update, so the frame in which a pause empties the word
  // still reaches ShowCheat and clears the label. Later frames stop here.
  if (cheat.currentCheatSignal.empty() && cheat.currentCheatWord.empty()) return;
  // Real time: the entry works the same while the game is paused.
  if (cheat.Update(Engine::Current().GetTime().unscaledDeltaTime,
                   [this](const std::string& word) { return MatchesDebugCode(word); })) {
    if (GameApplication* app = App()) app->EnableDebugMode();
  }
  ShowCheat();
}

void SettingsView::OnMusicClick() {
  // The click sound is requested before any switch is flipped, so it is played under the old
  // setting.
  Play("SFX_SELECT");
  cheat.Append('1');
  ShowCheat();
  // The new state is worked out once from the music switch and given to both channels, so ambience
  // takes the music's state even if the two differed before.
  if (SoundSystem* ss = SoundSystem::Instance()) {
    bool on = !ss->IsMusicEnable();
    ss->OnEnableMusic(on);
    ss->OnEnableAmb(on);  // ambience follows the music switch
  }
  TintButtons();
}

// Enters a dot and flips the effects switch. Entering a code therefore also toggles the sound
// settings, one flip per symbol.
void SettingsView::OnSFXClick() {
  Play("SFX_SELECT");
  cheat.Append('0');
  ShowCheat();
  if (SoundSystem* ss = SoundSystem::Instance()) ss->OnEnableSFX(!ss->IsSFXEnable());
  TintButtons();
}

void SettingsView::OnLanguageClick() {
  Play("SFX_SELECT");
  if (UIManager* m = UIManager::Instance()) m->PushView("UI/Views/Language", static_cast<int>(UILayer::FOREGROUND), nullptr);
}

void SettingsView::OnChatClick() {
  Play("SFX_SELECT");
  if (!chatLink.empty()) Platform::UrlOpener::Current().Open(chatLink);
}

// Mails the same buildVersion that the version label shows, without the build number. Subject and
// body go through MailUri, which escapes them, so product names with spaces or symbols do not
// break the link.
void SettingsView::OnEmailCliak() {
  Play("SFX_SELECT");
  Settings::MailInfo info;
  info.productName = productName;
  info.version = buildVersion;
  info.cvUID = Engine::Current().Prefs().GetString("CVUID");
  info.platform = "Linux";
  info.deviceModel = "Desktop";
  info.operatingSystem = "Linux";
  Platform::UrlOpener::Current().Open(
      Settings::MailUri(supportEmail, Settings::SupportSubject(info), Settings::SupportBody(info)));
}

// ---- timing calibration ----

void TapPad::Describe(Platform::Fields<TapPad>& f) { f("onTap", &TapPad::onTap); }

// Pointer events are answered directly here, not through a button, so the check for a disabled
// parent has to be made by hand.
void TapPad::OnPointerDown(Platform::BaseEventData&) {
  if (Platform::IsInteractableInHierarchy(GetGameObject())) onTap.Invoke();
}

// Shows the offset in force, or the sound system's default constant when there is no instance to
// ask.
void SettingsView::ShowLatency() {
  int ms = SoundSystem::Instance() ? SoundSystem::Instance()->GetAudioOffset() : SoundSystem::AUDIO_OFFSET_DEFAULT;
  SetText(latencyText, std::to_string(ms) + " ms");
}

// Right after OnCalibrateClick the result is about -0.5 plus the buffer delay: with 1024 frames at
// 48000 per second the delay is 0.021 s, so the time starts near -0.479. Taps and the beat marker
// both use this value, and the offset is only valid for the rhythm levels if they count time the
// same way.
double SettingsView::CalibrationTime() const {
  // The rhythm levels' clock: the audio clock since the scheduled start, plus the output buffer.
  auto& audio = Platform::Audio(Engine::Current());
  int rate = audio.Device().SampleRate();
  // A device that reports no sample rate counts as having no delay, which avoids a division by
  // zero.
  double bufferDelay = rate > 0 ? static_cast<double>(audio.Device().BufferFrames()) / rate : 0;
  return audio.DspTime() - calibrationStart + bufferDelay;
}

void SettingsView::OnCalibrateClick() {
  Play("SFX_SELECT");
  // A second press during a run is ignored; it would otherwise throw away the taps so far and
  // reschedule the track.
  if (calibrating) return;
  auto& audio = Platform::Audio(Engine::Current());
  // The source and its clip are built on the first run and kept for later ones. The object is a
  // child of this view's object.
  if (!clickSource.Get()) {
    Platform::GameObject* o = Engine::Current().CreateGameObject("ClickTrack", GetGameObject());
    auto* src = o->AddComponent<Platform::AudioSource>();
    src->output = Platform::MixerGroup::SFX;
    auto clip = std::make_shared<Platform::AudioClip>();
    clip->name = "ClickTrack";
    // The floor keeps the clip's rate usable when the device reports zero. The track is generated
    // at this same rate, so the click spacing in seconds stays right.
    clip->sampleRate = std::max(8000, audio.Device().SampleRate());
    clip->samples = Settings::ClickTrack(clip->sampleRate);
    src->SetClip(clip, "ClickTrack");
    clickSource = src;
  }
  // Earlier taps must go before the new run, or they would enter the new median and mark their
  // clicks as already tapped.
  calibration.Reset();
  calibrating = true;
  // Half a second to get ready; the music steps back while the clicks play.
  calibrationStart = audio.DspTime() + 0.5;
  clickSource->PlayScheduled(calibrationStart);
  if (SoundSystem* ss = SoundSystem::Instance()) ss->LowerBGMVolume();
  if (Platform::GameObject* p = calibrationPanel.Get()) p->SetActive(true);
  // Draws the marker and the "0 / 12" count at once, so the panel does not show the end of the
  // last run for a frame.
  UpdateCalibration();
}

// Taps that arrive when no run is active are dropped. The time is taken inside the handler, so any
// delay before this call counts as lateness.
void SettingsView::OnCalibrationTap() {
  if (calibrating) calibration.Tap(CalibrationTime());
}

// Redraws the marker and the count from the audio clock, not from summed frame times, so dropped
// frames cannot make them drift. It also ends the run once the last click's window has passed, at
// t above 0.5 * 15 + 0.5 - 0.1 = 7.9 s.
void SettingsView::UpdateCalibration() {
  double t = CalibrationTime();
  if (Platform::GameObject* b = calibrationBeat.Get()) {
    // The marker jumps on each click and settles within the beat.
    int k = Settings::LatencyCalibration::ClickAt(t);
    // The phase runs from 0 on a click to 1 at the next. The scale is 1.25 on the click, about
    // 1.005 half a beat later and practically 1 at the end. Before the first click the phase is
    // held at 1, so the marker rests.
    double phase = k < 0 ? 1 : (t - k * Settings::LatencyCalibration::CLICK_PERIOD) / Settings::LatencyCalibration::CLICK_PERIOD;
    float s = 1 + 0.25f * static_cast<float>(std::exp(-phase * 8));
    b->localScale = {s, s, 1};
  }
  // Lead clicks are left out of the count: click 3 gives 0, click 4 gives 1 and click 15 gives 12.
  // The lower bound covers the time before click 4, and the upper bound on the next line keeps the
  // count from passing 12.
  int counted = std::max(0, Settings::LatencyCalibration::ClickAt(t) - Settings::LatencyCalibration::LEAD_CLICKS + 1);
  SetText(calibrationProgress, std::to_string(std::min(counted, Settings::LatencyCalibration::CLICKS - Settings::LatencyCalibration::LEAD_CLICKS)) +
                                   " / " + std::to_string(Settings::LatencyCalibration::CLICKS - Settings::LatencyCalibration::LEAD_CLICKS));
  if (Settings::LatencyCalibration::IsOver(t)) FinishCalibration();
}

// Ends a run, whether the track played out or the view is closing. Closing early still stores a
// result if enough taps were counted by then.
void SettingsView::FinishCalibration() {
  // Cleared first, so Update no longer drives the run and later taps are ignored.
  calibrating = false;
  if (Platform::AudioSource* src = clickSource.Get()) src->Stop();
  SoundSystem* ss = SoundSystem::Instance();
  if (ss) ss->ResumeBGMVolume();
  if (Platform::GameObject* p = calibrationPanel.Get()) p->SetActive(false);
  // Too few taps keep the offset as it was.
  if (std::optional<int> ms = calibration.OffsetMs(); ms && ss) {
    // The value saved is read back from the sound system after setting it, so the stored number is
    // the one the system reports, not the raw median.
    ss->SetAudioOffset(*ms);
    if (auto* ctx = Services::Get<Services::IContextRoot>()) ctx->SetInt("calibration_ms", ss->GetAudioOffset());
    if (Platform::Text* t = latencyText.Get()) {
      UI::SetTemplateText(t, "[/s.SETTINGS_CALIBRATE_DONE]");
      // Returns here because ShowLatency would overwrite the message with the number.
      return;
    }
  }
  ShowLatency();
}

void SettingsView::OnClose() {
  // A run must end before the view closes; otherwise the click track would play on and the music
  // would stay lowered.
  if (calibrating) FinishCalibration();
  Play("SFX_BACK");
  UIView::OnClose();
}

// ---- language ----

void LanguageView::Describe(Platform::Fields<LanguageView>& f) {
  DescribeView(f);
  f("languageButtonImages", &LanguageView::languageButtonImages)("languageImages", &LanguageView::languageImages)(
      "sprites", &LanguageView::sprites)("spriteColors", &LanguageView::spriteColors);
}

void LanguageView::OnCreated() {
  UIView::OnCreated();
  // Each flag button chooses its language by position.
  for (size_t i = 0; i < languageButtonImages.size(); ++i) {
    Platform::Image* img = languageButtonImages[i].Get();
    Platform::Button* b = img ? img->GetGameObject()->GetComponent<Platform::Button>() : nullptr;
    if (!b) continue;
    // The listener keeps a handle and the index by value: the loop variable is gone when the
    // button is pressed, and the view may be too.
    Platform::Handle<LanguageView> self = this;
    int id = static_cast<int>(i);
    b->onClick.AddListener(this, [self, id] {
      if (LanguageView* v = self.Get()) v->OnButtonClick(id);
    });
  }
}

// Marks the current language's button and fills in the flags. Index 0 counts as current when there
// is no application.
void LanguageView::OnLoaded() {
  // With no choice recorded, the first press is accepted for every flag, including the language
  // already in use.
  activeId = -1;
  GameApplication* app = App();
  int current = app ? app->localization.GetLanguageIndex() : 0;
  for (size_t i = 0; i < languageImages.size(); ++i) {
    size_t which = static_cast<int>(i) == current ? ACTIVE : DEACTIVE;
    if (i < languageButtonImages.size())
      if (Platform::Image* b = languageButtonImages[i].Get()) {
        // Backgrounds and tints are checked separately, so either list may be short or empty
        // without affecting the other.
        if (which < sprites.size()) b->sprite = sprites[which];
        if (which < spriteColors.size()) b->color = spriteColors[which];
      }
    if (Platform::Image* img = languageImages[i].Get(); img && app)
      img->sprite = app->localization.GetLanguageSprite(static_cast<int>(i));
  }
}

void LanguageView::OnButtonClick(int id) {
  Play("SFX_SELECT");
  // A repeated press on the flag just chosen neither loads the language nor closes the view a
  // second time.
  if (id == activeId) return;
  activeId = id;
  if (GameApplication* app = App()) app->localization.LoadLanguage(id);
  OnClose();
}

// ---- splash ----

void SplashView::Describe(Platform::Fields<SplashView>& f) {
  DescribeView(f);
  f("logo", &SplashView::logo)("background", &SplashView::background)("sublogo", &SplashView::sublogo)(
      "title", &SplashView::title)("fadingTime", &SplashView::fadingTime)("hideTime", &SplashView::hideTime);
}

// The logo, sublogo and title share one alpha. A negative background alpha means "leave the
// background alone", which the fade in uses so that only the logo group appears over it.
void SplashView::SetAlpha(float logoAlpha, float backgroundAlpha) {
  for (auto* h : {&logo, &sublogo})
    if (Platform::Image* i = h->Get()) i->color.a = logoAlpha;
  if (Platform::Text* t = title.Get()) t->color.a = logoAlpha;
  if (backgroundAlpha >= 0)
    if (Platform::Image* b = background.Get()) b->color.a = backgroundAlpha;
}

void SplashView::OnLoaded() { SetAlpha(0, -1); }

void SplashView::PlayShowAnimation() {
  // Set here as well as in the routine, so the flag is already true when this call returns,
  // whenever the routine's first step runs.
  isInMenuTransision = true;
  StartRoutine(ShowRoutine());
}

void SplashView::PlayHideAnimation() {
  isInMenuTransision = true;
  StartRoutine(HideRoutine());
}

// Fades in over fadingTime, then holds for the same time again before the transition counts as
// finished: with the default of 1 s that is about 2 s in all.
Routine SplashView::ShowRoutine() {
  isInMenuTransision = true;
  float t = 0;
  bool jingle = false;
  // Fade in on real time; the brand jingle starts 0.1 s in.
  while (t < fadingTime) {
    co_await Platform::NextFrame();
    t += Engine::Current().GetTime().unscaledDeltaTime;
    // The flag keeps the jingle to a single start, although this condition on t holds in every
    // later frame.
    if (!jingle && t >= 0.1f) {
      jingle = true;
      Play("SFX_SONIC_BRAND");
    }
    SetAlpha(fadingTime > 0 ? std::min(1.0f, t / fadingTime) : 1, -1);
  }
  // Sets the exact end value, which also covers a fadingTime of 0, where the loop never runs.
  SetAlpha(1, -1);
  // Covers a fade that ended before 0.1 s was reached, so the jingle plays once in every case.
  if (!jingle) Play("SFX_SONIC_BRAND");
  co_await Platform::RealSeconds(fadingTime);
  isInMenuTransision = false;
}

// Fades the logo group and the background together, so what lies below shows through. With the
// default 0.35 s, alpha is 0.8 after 0.07 s. The last SetAlpha guarantees 0 even when hideTime is
// 0.
Routine SplashView::HideRoutine() {
  isInMenuTransision = true;
  float t = 0;
  while (t < hideTime) {
    co_await Platform::NextFrame();
    t += Engine::Current().GetTime().unscaledDeltaTime;
    float a = hideTime > 0 ? std::max(0.0f, 1 - t / hideTime) : 0;
    SetAlpha(a, a);
  }
  SetAlpha(0, 0);
  isInMenuTransision = false;
}

// ---- rating, play-apart ----

void RateView::Describe(Platform::Fields<RateView>& f) {
  DescribeView(f);
  f("applicationId", &RateView::applicationId);
  f.Method("OnRate", &RateView::OnRate);
}

// Closing goes through OnClose, so the close callback runs after rating just as it does after
// dismissing the view.
void RateView::OnRate() {
  Play("SFX_SELECT");
  Services::SendTrackingEvent("android_rating", "");
  Platform::UrlOpener::Current().Open("market://details?id=" + applicationId);
  OnClose();
}

void RateView::OnClose() {
  Play("SFX_BACK");
  UIView::OnClose();
  if (closeCallback) {
    // The callback is moved to a local and the field cleared before the call. A callback that
    // closes the view again then finds nothing to run, and one that installs a new callback does
    // not have it wiped afterwards.
    auto cb = closeCallback;
    closeCallback = nullptr;  // one close, one callback
    cb();
  }
}

void PlayApartView::OnClose() {
  Play("SFX_BACK");
  UIView::OnClose();
}

// ---- bonus-game stamina ----

void BonusGameWarningPopup::Describe(Platform::Fields<BonusGameWarningPopup>& f) {
  DescribeView(f);
  f("cashButton", &BonusGameWarningPopup::cashButton)("videoButton", &BonusGameWarningPopup::videoButton)(
      "cashText", &BonusGameWarningPopup::cashText);
  f.Method("OnCashClicked", &BonusGameWarningPopup::OnCashClicked)
      .Method("OnVideoClicked", &BonusGameWarningPopup::OnVideoClicked)
      .Method("Close", &BonusGameWarningPopup::Close);
}

// Asks the game to check for ads before reading the answer. The button stays off when there is no
// game or no ad is ready.
void BonusGameWarningPopup::UpdateVideoButton() {
  Game* g = Game::Instance();
  bool ready = false;
  if (g) {
    g->CheckRewardedAds();
    ready = g->HasRewardedAds();
  }
  if (Platform::Button* b = videoButton.Get()) b->interactable = ready;
}

void BonusGameWarningPopup::OnLoaded() {
  GameApplication* app = App();
  // The price is fixed for as long as the pop-up is loaded: the label, the button state and the
  // purchase all use this one value.
  refillCost = app ? app->GetBonusStaminaRefillCash() : 0;
  SetText(cashText, std::to_string(refillCost));
  if (Platform::Button* b = cashButton.Get()) b->interactable = app && app->GetCashAmount() >= refillCost;
  UpdateVideoButton();
  // The flag prevents a second listener if the view is loaded again without an unload. OnUnloaded
  // removes the listener and clears the flag, so the two must stay paired.
  if (Game* g = Game::Instance(); g && !subscribed) {
    subscribed = true;
    Platform::Handle<BonusGameWarningPopup> self = this;
    g->AddRewardedVideoLoadedListener(this, [self] {
      if (BonusGameWarningPopup* p = self.Get()) p->UpdateVideoButton();
    });
  }
}

void BonusGameWarningPopup::OnUnloaded() {
  subscribed = false;
  if (Game* g = Game::Instance()) g->RemoveRewardedVideoLoadedListeners(this);
}

void BonusGameWarningPopup::OnCashClicked() {
  Play("SFX_SELECT");
  GameApplication* app = App();
  // The balance is checked again at the press, since it may have dropped since the button was
  // enabled on load.
  if (!app || app->GetCashAmount() < refillCost) return;
  app->AddCash(-refillCost, true);
  app->FillBonusActiveStamina();
  OnClose();
}

void BonusGameWarningPopup::OnVideoClicked() {
  Play("SFX_SELECT");
  GameApplication* app = App();
  // In debug mode the refill is given at once, without an ad.
  if (app && app->isDebugMode) {
    app->FillBonusActiveStamina();
    OnClose();
    return;
  }
  // Switched off before anything else, so a second press cannot request another video. On the
  // early returns below it stays off until the loaded listener or a reload runs UpdateVideoButton.
  if (Platform::Button* b = videoButton.Get()) b->interactable = false;
  Game* g = Game::Instance();
  if (!g) return;
  g->CheckRewardedAds();
  if (!g->HasRewardedAds()) return;
  Services::SendTrackingEvent("rewarded_video_place", "bonus_stamina");
  Platform::Handle<BonusGameWarningPopup> self = this;
  g->ShowRewardedVideo(
      [self] {
        // The refill does not depend on the pop-up: the application is looked up afresh and the
        // stamina granted even if the view has gone by then. Only closing needs the view.
        if (GameApplication* a = GameApplication::Find()) a->FillBonusActiveStamina();
        if (BonusGameWarningPopup* p = self.Get()) p->OnClose();
      },
      [self] {
        if (BonusGameWarningPopup* p = self.Get()) p->UpdateVideoButton();
      });
}

void BonusGameWarningPopup::Close() {
  Play("SFX_SELECT");
  OnClose();
}

// ---- debug ----

void DebugView::Describe(Platform::Fields<DebugView>& f) {
  DescribeView(f);
  f("logText", &DebugView::logText)("commandInput", &DebugView::commandInput)("consolePanel", &DebugView::consolePanel)(
      "logScrollRect", &DebugView::logScrollRect)("lineHeight", &DebugView::lineHeight);
  f.Method("ToggleConsole", &DebugView::ToggleConsole)
      .Method("ToggleHUD", &DebugView::ToggleHUD)
      .Method("ResetGame", &DebugView::ResetGame)
      .Method("EnterCommand", &DebugView::EnterCommand);
}

// Starts with the console hidden and the log drawn, then listens for new entries. The listener id
// doubles as the flag for being subscribed, with 0 meaning none, so a repeated load does not add a
// second listener.
void DebugView::OnLoaded() {
  showConsole = false;
  if (Platform::GameObject* c = consolePanel.Get()) c->SetActive(false);
  RefreshLog();
  Platform::Handle<DebugView> self = this;
  if (!logListener)
    logListener = Debug::Console().AddChangedListener([self](const Platform::ConsoleEntry&) {
      if (DebugView* v = self.Get()) v->RefreshLog();
    });
}

void DebugView::OnUnloaded() {
  if (logListener) Debug::Console().RemoveChangedListener(logListener);
  logListener = 0;
  // The overlay's command line belongs to this view while it is open.
  if (showConsole) Debug::Console().SetOpen(false);
  Debug::Console().commandLineOnly = false;
  showConsole = false;
}

void DebugView::OnDestroy() {
  // Covers destruction without a prior unload; after OnUnloaded the id is 0 and nothing happens.
  // The console is searched for through the engine and tested, so teardown also works when none is
  // found.
  if (logListener)
    if (auto* c = Platform::DebugConsole::Find(Engine::Current())) c->RemoveChangedListener(logListener);
  logListener = 0;
  UIView::OnDestroy();
}

std::string DebugView::LogMarkup(const std::deque<Platform::ConsoleEntry>& entries) {
  std::string text;
  for (auto& e : entries)
    text += "<color=#" + Platform::DebugConsole::HexRGB(Platform::DebugConsole::ColorOf(e.kind)) + ">" + e.message +
            "</color>\n";
  return text;
}

// Rebuilds the markup and lays out one label per entry from top to bottom. Labels are pooled:
// after five entries, a log of three reuses the first three and hides the other two.
void DebugView::RefreshLog() {
  const auto& entries = Debug::Console().Entries();
  logMarkup = LogMarkup(entries);
  Platform::Text* label = logText.Get();
  if (label) {
    // Our labels draw one colour each, so every entry gets a label of its own, in its colour.
    label->text = "";
    Platform::GameObject* content = label->GetGameObject();
    size_t n = entries.size();
    while (lines.size() < n) {
      Platform::GameObject* o = Engine::Current().CreateGameObject("Line", content);
      o->layer = content->layer;
      auto* r = o->AddComponent<Platform::RectTransform>();
      r->anchorMin = {0, 1};
      r->anchorMax = {1, 1};
      r->pivot = {0, 1};
      auto* t = o->AddComponent<Platform::Text>();
      t->fontSize = label->fontSize;
      t->font = label->font;
      t->alignment = Platform::Text::UPPER_LEFT;
      // A long entry breaks onto more lines instead of running off the right edge.
      t->wrap = true;
      lines.push_back(t);
    }
    auto* contentRect = content->GetComponent<Platform::RectTransform>();
    // The 16 units are a margin of 8 on each side, matching the position and width given to each
    // row below. Text must be measured at this same width: in content 600 wide, rows are 584 wide
    // and wrap at 584.
    float width = std::max(1.0f, (contentRect ? contentRect->Size().x : 0) - 16);
    float y = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
      Platform::Text* t = lines[i].Get();
      if (!t) continue;
      bool used = i < n;
      t->GetGameObject()->SetActive(used);
      if (!used) continue;
      t->text = entries[i].message;
      t->color = Platform::DebugConsole::ColorOf(entries[i].kind);
      // With the default lineHeight of 26, text 18 high gives 22 and is raised to 26, while text
      // 40 high gives 44. If those are the first two rows, the third starts at -70.
      float height = std::max(lineHeight, Platform::MeasureText(t->text, t->font, t->fontSize, width).y + 4);
      auto* r = t->GetGameObject()->GetComponent<Platform::RectTransform>();
      r->anchoredPosition = {8, -y};
      r->sizeDelta = {-16, height};
      y += height;
    }
    // The content grows to the sum of the rows, since the scroll area can only reach what its
    // content's height covers.
    if (contentRect) contentRect->sizeDelta.y = std::max(y, 1.0f);
  }
  // Done after the resize, because a normalized position is relative to the content's size.
  if (Platform::ScrollRect* s = logScrollRect.Get()) s->SetNormalizedPosition({0, 0});
}

void DebugView::Update(float) {
  if (Platform::Text* t = commandInput.Get()) t->text = "> " + Debug::Console().input;
}

void DebugView::ToggleConsole() {
  showConsole = !showConsole;
  if (Platform::GameObject* c = consolePanel.Get()) c->SetActive(showConsole);
  // The command line is the console's own overlay (typed in the window); the log is this
  // view's, so the overlay leaves its own copy out.
  Debug::Console().commandLineOnly = showConsole;
  Debug::Console().SetOpen(showConsole);
  if (showConsole)
    if (Platform::ScrollRect* s = logScrollRect.Get()) s->SetNormalizedPosition({0, 0});
}

void DebugView::ToggleHUD() {
  if (HUDView* h = hud.Get()) h->ToggleVisible();
}

void DebugView::ResetGame() { Debug::ResetGame(); }

void DebugView::EnterCommand() { Debug::Console().Submit(); }

// ---- TextSizer ----

void TextSizer::Describe(Platform::Fields<TextSizer>& f) {
  f("Text", &TextSizer::Text)("ResizeTextObject", &TextSizer::ResizeTextObject)("Padding", &TextSizer::Padding)(
      "MaxSize", &TextSizer::MaxSize)("MinSize", &TextSizer::MinSize)("ControlAxes", &TextSizer::ControlAxes);
}

// Limits apply to the text alone and the padding is added afterwards: a preferred width of 1200
// with a maximum of 1000 and padding of 20 gives 1020.
Platform::Vector2 TextSizer::SizeFor(Platform::Vector2 preferred, Platform::Vector2 current) const {
  bool h = ControlAxes == Mode::Horizontal || ControlAxes == Mode::Both;
  bool v = ControlAxes == Mode::Vertical || ControlAxes == Mode::Both;
  Platform::Vector2 lo = MinSize, hi = MaxSize;
  // On an axis that is not controlled both limits become the current inner size, so adding the
  // padding returns the current size: 300 becomes 280 and then 300 again.
  if (!h) lo.x = hi.x = current.x - Padding.x;
  if (!v) lo.y = hi.y = current.y - Padding.y;
  Platform::Vector2 out;
  // std::clamp needs its upper limit not to be below the lower one. Raising it to lo meets that
  // rule and lets the minimum win when the two conflict.
  out.x = std::clamp(preferred.x, lo.x, std::max(lo.x, hi.x)) + Padding.x;
  out.y = std::clamp(preferred.y, lo.y, std::max(lo.y, hi.y)) + Padding.y;
  return out;
}

void TextSizer::LateUpdate(float) {
  Platform::Text* label = Text.Get();
  auto* rect = GetGameObject()->GetComponent<Platform::RectTransform>();
  // Leaves before forceRefresh is cleared, so a requested refresh waits until both the label and
  // the rectangle exist.
  if (!label || !rect) return;
  Platform::Vector2 size = rect->Size();
  // Only text, axes and rectangle size are compared. After changing the font, the padding or the
  // limits, call Refresh, or the old size stays.
  if (!forceRefresh && label->text == lastText && ControlAxes == lastAxes && size.x == lastSize.x &&
      size.y == lastSize.y)
    return;
  bool h = ControlAxes == Mode::Horizontal || ControlAxes == Mode::Both;
  // When the width is being fitted, text wraps at the largest width allowed; otherwise it wraps at
  // the inner width the rectangle has now. A label that does not wrap is measured with 0 instead.
  float wrap = h ? MaxSize.x : size.x - Padding.x;
  Platform::Vector2 preferred = Platform::MeasureText(label->text, label->font, label->fontSize, label->wrap ? wrap : 0);
  Platform::Vector2 target = SizeFor(preferred, size);
  bool v = ControlAxes == Mode::Vertical || ControlAxes == Mode::Both;
  Platform::Vector2 next{h ? target.x : size.x, v ? target.y : size.y};
  if (h || v) {
    rect->SetSize(next);
    if (ResizeTextObject)
      if (auto* lr = label->GetGameObject()->GetComponent<Platform::RectTransform>(); lr && lr != rect)
        lr->SetSize({h ? target.x - Padding.x : lr->Size().x, v ? target.y - Padding.y : lr->Size().y});
  }
  lastText = label->text;
  lastAxes = ControlAxes;
  // Stores the size after the change, so the component's own resize is not taken for an outside
  // one in the next frame.
  lastSize = rect->Size();
  forceRefresh = false;
}

void RegisterSettingsComponents() {
  auto& r = Platform::TypeRegistry::Global();
  // SettingsView stands for the whole group: once it is registered, everything below is skipped,
  // including the debug components.
  if (r.Find("SettingsView")) return;
  r.Register<SettingsView>("SettingsView");
  r.Register<TapPad>("TapPad");
  r.Register<LanguageView>("LanguageView");
  r.Register<SplashView>("SplashView");
  r.Register<RateView>("RateView");
  r.Register<PlayApartView>("PlayApartView");
  r.Register<BonusGameWarningPopup>("BonusGameWarningPopup");
  r.Register<DebugView>("DebugView");
  Debug::RegisterDebugComponents();
  r.Register<TextSizer>("TextSizer");
}
