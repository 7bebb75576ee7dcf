// The settings and minor views in a running session.
#include <gtest/gtest.h>

#include "app/Play.h"
#include "audio/SoundSystem.h"
#include "platform/device/UrlOpener.h"
#include "tests/support/TestSupport.h"
#include "core/application/GameApplication.h"
#include "core/shop/ShopCatalogue.h"
#include "platform/ui/UI.h"
#include "ui/settings/SettingsViews.h"
#include "ui/shop/ShopView.h"
#include "ui/views/UIManager.h"

namespace {

// Runs a started game session in headless mode, with log output swallowed, and waits for the home
// screen before a test begins. The directory is declared before the session, so it is destroyed
// after it and still exists while the session shuts down.
struct Session {
  TestSupport::TempDir dir;
  std::unique_ptr<App::PlaySession> session;
  // Without an argument the session keeps its data in its own temporary directory. Tests of a
  // restart pass one directory to two sessions in turn, so that the second reads what the first
  // stored.
  explicit Session(const std::string& dataDir = "") {
    App::PlayOptions o;
    o.headless = true;
    o.seed = 2;
    o.dataDir = dataDir.empty() ? dir.Path() : dataDir;
    session = std::make_unique<App::PlaySession>(o);
    session->GetEngine().GetLog().SetSink([](Platform::LogLevel, const std::string&) {});
    // A constructor cannot use the ASSERT macros, which return from the function, so a failed
    // start is recorded here and construction goes on.
    EXPECT_TRUE(session->Start()) << session->Error();
    EXPECT_TRUE(Until([] { return ShopView::Find() && ShopView::Find()->IsSceneReady() && UIManager::Instance()->IsReady(); }));
  }
  // The condition is tested before a frame runs, so one that already holds costs no frames, and it
  // is tested once more after the last frame. A condition that stays false therefore waits for
  // exactly the given number of frames, which some tests use as a plain delay.
  bool Until(const std::function<bool()>& f, int frames = 2000) {
    for (int i = 0; i < frames; ++i) {
      if (f()) return true;
      session->GetEngine().RunFrame();
    }
    return f();
  }
  // Pushes a view and runs frames until the manager hands it over through the callback. If the
  // view is not a T the cast gives null, the wait uses up its frames and null is returned, so
  // callers assert on the result.
  template <class T>
  T* Push(const std::string& path) {
    T* view = nullptr;
    UIManager::Instance()->PushView(path, static_cast<int>(UILayer::FOREGROUND),
                                    [&](UIView* v) { view = dynamic_cast<T*>(v); });
    Until([&] { return view != nullptr; });
    return view;
  }
};

}  // namespace

TEST(SettingsViewTest, MusicSwitchTakesTheAmbienceAlongAndTints) {
  Session s;
  ShopView::Find()->OnSettingPressed();
  SettingsView* v = nullptr;
  // The press returns no pointer, so the view is looked up by type after each frame. The
  // assignment inside the condition keeps the pointer for the rest of the test.
  ASSERT_TRUE(s.Until([&] { return (v = s.session->GetEngine().FindObjectOfType<SettingsView>()) != nullptr; }));
  SoundSystem* ss = SoundSystem::Instance();
  ASSERT_TRUE(ss->IsMusicEnable());
  EXPECT_EQ(v->musicButtonImage->color, v->soundButtonColors[SettingsView::ACTIVE]);
  v->OnMusicClick();
  // One click switches music and ambience off together and leaves the sound effects on. The second
  // music click below brings both back while the effects stay off.
  EXPECT_FALSE(ss->IsMusicEnable());
  EXPECT_FALSE(ss->IsAmbEnable());
  EXPECT_TRUE(ss->IsSFXEnable());
  EXPECT_EQ(v->musicButtonImage->color, v->soundButtonColors[SettingsView::DEACTIVE]);
  v->OnSFXClick();
  EXPECT_FALSE(ss->IsSFXEnable());
  EXPECT_EQ(v->sfxButtonImage->color, v->soundButtonColors[SettingsView::DEACTIVE]);
  v->OnMusicClick();
  EXPECT_TRUE(ss->IsMusicEnable());
  EXPECT_TRUE(ss->IsAmbEnable());
  s.Until([] { return UIManager::Instance()->IsReady(); });
  // The build's own version (content/GameInfo.json), the one tracking reports.
  EXPECT_EQ(v->versionText->text, "v0.2.0(2)");
}

TEST(SettingsViewTest, MorseEntrySwitchesDebugModeOnInRealTime) {
  Session s;
  // The code "te" is the shortest pair to enter with these buttons: the music button is the dash
  // and the effects button the dot, so t is one dash and e one dot.
  GameApplication::Instance().SetDebugCode("te");
  auto* v = s.Push<SettingsView>("UI/Views/Settings");
  ASSERT_NE(v, nullptr);
  Game* g = s.session->GetGame();
  g->PauseGame();  // the entry runs on real time
  v->OnMusicClick();  // dash: t
  // A letter is recognised about half a second after its last symbol, so 60 frames of 1/60 s leave
  // room for it. Without this wait the dash and the dot would run together as "-.", which is n
  // instead of t and e.
  s.Until([&] { return !v->cheat.currentCheatWord.empty(); }, 60);
  EXPECT_EQ(v->cheatText->text, "t");
  v->OnSFXClick();  // dot: e
  EXPECT_TRUE(s.Until([] { return GameApplication::Instance().isDebugMode; }, 60));
  EXPECT_EQ(v->cheatText->text, "DONE!");
  g->ResumeGame();
}

TEST(SettingsViewTest, SupportMailAndRatingGoThroughTheUrlOpener) {
  Session s;
  auto* v = s.Push<SettingsView>("UI/Views/Settings");
  ASSERT_NE(v, nullptr);
  auto& opener = Platform::UrlOpener::Current();
  EXPECT_FALSE(opener.launch);  // headless: recorded only
  v->OnEmailCliak();
  // Asserted, because the next lines index the first entry.
  ASSERT_EQ(opener.opened.size(), 1u);
  // Searching backwards from position 0 can match only at the start, so this is a "starts with"
  // check.
  EXPECT_EQ(opener.opened[0].rfind("mailto:" + v->supportEmail + "?subject=%5BCorvane%20Customer%20Support%5D", 0), 0u);
  EXPECT_NE(opener.opened[0].find("0.2.0"), std::string::npos) << opener.opened[0];
  EXPECT_EQ(opener.opened[0].find("1.0.0"), std::string::npos) << opener.opened[0];
  v->OnClose();
  // The settings view is closed and the manager is ready again before the next view is pushed.
  s.Until([] { return UIManager::Instance()->IsReady(); });
  bool closed = false;
  auto* rate = s.Push<RateView>("UI/Views/Rate");
  ASSERT_NE(rate, nullptr);
  rate->SetCloseCallback([&] { closed = true; });
  rate->OnRate();
  // The mail is still the first entry of the list, so the store address is the last one.
  EXPECT_EQ(opener.opened.back(), "market://details?id=" + rate->applicationId);
  // No frame runs after OnRate, so the close callback has to be called within it.
  EXPECT_TRUE(closed);
}

TEST(SettingsViewTest, LanguagePickerLoadsTheChosenLanguage) {
  Session s;
  auto* v = s.Push<LanguageView>("UI/Views/Language");
  ASSERT_NE(v, nullptr);
  auto& loc = GameApplication::Instance().localization;
  ASSERT_GE(loc.languageList.size(), 2u);
  EXPECT_EQ(v->languageImages.size(), loc.languageList.size());
  v->OnButtonClick(1);
  EXPECT_EQ(loc.GetLanguageIndex(), 1);
  // The preference holds the language's entry from the list, not its index.
  EXPECT_EQ(s.session->GetEngine().Prefs().GetString("LANGUAGE"), loc.languageList[1]);
}

TEST(SettingsViewTest, BonusStaminaRefillForCash) {
  Session s;
  auto& app = GameApplication::Instance();
  // The loop has no body: each call takes one stamina and returns false once none is left, which
  // leaves the count at 0.
  while (app.DecBonusActiveStamina()) {
  }
  // A new session starts without cash, so this leaves the player one short of the price. The
  // single unit added later makes the sum exact, and the purchase ends at 0.
  app.AddCash(app.GetBonusStaminaRefillCash() - 1, true);
  auto* v = s.Push<BonusGameWarningPopup>("UI/Views/BonusGameWarning");
  ASSERT_NE(v, nullptr);
  EXPECT_FALSE(v->cashButton->interactable);
  EXPECT_FALSE(v->videoButton->interactable);
  // Calling the handler directly goes past the disabled button and shows that the handler checks
  // the cash itself.
  v->OnCashClicked();
  EXPECT_EQ(app.GetBonusActiveStamina(), 0);
  app.AddCash(1, true);
  v->OnCashClicked();
  EXPECT_EQ(app.GetBonusActiveStamina(), app.GetBonusStamina());
  EXPECT_EQ(app.GetCashAmount(), 0);
}

TEST(UrlOpenerTest, OnlyTheGamesSchemesPass) {
  struct Case {
    const char* url;
    bool allowed;
  };
  // Having an allowed scheme is not enough: "https:" with nothing after it is refused, and so is
  // an empty string.
  for (const Case& c : {Case{"market://details?id=x", true}, Case{"mailto:a@b?subject=x", true},
                        Case{"https://example.com", true}, Case{"http://example.com", false},
                        Case{"file:///etc/passwd", false}, Case{"javascript:alert(1)", false}, Case{"https:", false},
                        Case{"--help", false}, Case{"", false}})
    EXPECT_EQ(Platform::UrlOpener::IsAllowed(c.url), c.allowed) << c.url;
  TestSupport::TestEngine t;
  auto& o = Platform::UrlOpener::Current();
  // The scheme is allowed here, but the line break inside the address makes Open refuse it.
  // Refused addresses are kept in their own list, so the opened list holds just the second one.
  EXPECT_FALSE(o.Open("https://a\nb"));
  EXPECT_TRUE(o.Open("https://example.com"));
  EXPECT_EQ(o.opened, std::vector<std::string>{"https://example.com"});
  EXPECT_EQ(o.refused.size(), 1u);
}

TEST(TextSizerTest, HorizontalSizeIsClampedThenPadded) {
  TextSizer s;
  s.ControlAxes = TextSizer::Mode::Horizontal;
  s.MaxSize = {300, 1e9f};
  s.Padding = {20, 0};
  // The preferred width 500 is cut to 300 and the padding of 20 is added afterwards, giving 320.
  // Padding first and clamping last would give 300.
  Platform::Vector2 out = s.SizeFor({500, 40}, {100, 60});
  EXPECT_FLOAT_EQ(out.x, 320);
  EXPECT_FLOAT_EQ(out.y, 60);  // not controlled: stays the rectangle's height
}

TEST(SettingsViewTest, SwitchesLanguageAndPurchasesAreKeptAfterARestart) {
  TestSupport::TempDir data;
  {
    // The inner scope ends the first session before the second one opens the same directory.
    Session s(data.Path());
    auto* v = s.Push<SettingsView>("UI/Views/Settings");
    ASSERT_NE(v, nullptr);
    v->OnMusicClick();
    v->OnSFXClick();
    GameApplication::Instance().localization.LoadLanguage(2);
    auto& cat = ShopCatalogue::Instance();
    const ShopItemData* taxi = cat.FindShopItemData("car_taxi");
    cat.SaveShopItemData(taxi, true);
    cat.SaveShopActiveItem(taxi);
  }
  Session again(data.Path());
  SoundSystem* ss = SoundSystem::Instance();
  // The result is ignored because the expectations below report a failure. The wait only gives the
  // stored switches a few frames to be applied.
  again.Until([&] { return ss && !ss->IsMusicEnable(); }, 10);
  EXPECT_FALSE(ss->IsMusicEnable());
  EXPECT_FALSE(ss->IsAmbEnable());
  EXPECT_FALSE(ss->IsSFXEnable());
  EXPECT_EQ(GameApplication::Instance().localization.GetLanguageIndex(), 2);
  EXPECT_EQ(ShopCatalogue::Instance().GetShopActiveItem("car")->name, "car_taxi");
  // The restored choice must reach the shop's scene as well as the catalogue, so the model on show
  // is checked too.
  EXPECT_EQ(ShopView::Find()->shopScene->templatePath, "Prefabs/Shop/Cars/taxi");
}

TEST(SettingsViewTest, EveryLabelOfEveryViewDrawsInTheLanguagesFont) {
  Session s;
  GameApplication& app = GameApplication::Instance();
  auto expectFont = [&](const std::string& font) {
    // Counted so that a search that finds no labels cannot pass unnoticed.
    int labels = 0;
    for (Platform::Text* t : s.session->GetEngine().FindObjectsOfType<Platform::Text>()) {
      ++labels;
      EXPECT_EQ(t->font, font) << t->GetGameObject()->name << " \"" << t->text << "\"";
    }
    EXPECT_GT(labels, 1);  // the language view has just its title beside the flags; the others more
  };
  app.LoadLanguage("SC");
  // The condition is never true, so this simply runs three frames for the labels to take the new
  // font.
  s.Until([] { return false; }, 3);
  expectFont("Noto Sans CJK SC");  // the home screen with its shop items
  for (const char* view : {"UI/Views/Settings", "UI/Views/Language", "UI/Views/Rate", "UI/Views/PlayApart",
                           "UI/Views/EndGame", "UI/Views/BonusGameWarning"}) {
    SCOPED_TRACE(view);
    ASSERT_NE(s.Push<UIView>(view), nullptr);
    s.Until([] { return UIManager::Instance()->IsReady(); });
    s.Until([] { return false; }, 3);  // the binders run in the frames after the view is built
    expectFont("Noto Sans CJK SC");
  }
  // A switch redraws the labels already shown.
  app.LoadLanguage("KO");
  s.Until([] { return false; }, 3);
  expectFont("Noto Sans CJK KR");
}

TEST(SettingsViewTest, TappingAlongToTheClickTrackStoresTheOffsetTheRhythmLevelsUse) {
  TestSupport::TempDir data;
  const int LATE_MS = 80;
  // Declared outside the scope so that the value measured in the first session can be compared in
  // the second.
  int ms = -1;
  {
    Session s(data.Path());
    auto* v = s.Push<SettingsView>("UI/Views/Settings");
    ASSERT_NE(v, nullptr);
    SoundSystem* ss = SoundSystem::Instance();
    EXPECT_EQ(ss->GetAudioOffset(), SoundSystem::AUDIO_OFFSET_DEFAULT);
    EXPECT_EQ(v->latencyText->text, "150 ms");
    v->OnCalibrateClick();
    ASSERT_TRUE(v->calibrationPanel->IsActiveInHierarchy());
    // The player taps the panel a fixed time after each click is due, through the pointer.
    auto* panel = v->calibrationPanel->GetComponent<Platform::RectTransform>();
    Platform::Vector2 c[4];
    panel->GetScreenCorners(c);
    // Corners 0 and 2 lie opposite each other, so half their sum is the centre of the panel.
    Platform::Vector2 at = (c[0] + c[2]) * 0.5f;
    auto& input = s.session->GetEngine().GetInput();
    int next = 0;
    // The frame limit keeps a calibration that does not end from hanging the test; normally the
    // view clears its flag first.
    for (int frame = 0; frame < 1200 && v->calibrating; ++frame) {
      double t = v->CalibrationTime();
      // Click number n is tapped on the first frame at or after n periods plus 0.08 s. The pointer
      // is released on the frames between, so that the next press counts as a new tap.
      if (next < Settings::LatencyCalibration::CLICKS && t >= next * Settings::LatencyCalibration::CLICK_PERIOD + LATE_MS / 1000.0) {
        input.Press(at);
        ++next;
      } else {
        input.Release(at);
      }
      s.session->GetEngine().RunFrame();
    }
    EXPECT_FALSE(v->calibrating);
    EXPECT_FALSE(v->calibrationPanel->IsActiveInHierarchy());
    // One frame of 1/60 s is the most a tap lands behind its time.
    ms = ss->GetAudioOffset();
    // With frames of 1/60 s a tap due at 80 ms is noticed less than 16.7 ms later, so the median
    // lies between 80 and 97.
    EXPECT_GE(ms, LATE_MS);
    EXPECT_LE(ms, LATE_MS + 17);
    EXPECT_NE(v->latencyText->text.find(std::to_string(ms) + " ms"), std::string::npos) << v->latencyText->text;
    // Too few taps leave the offset as it is.
    v->OnCalibrateClick();
    // No tap is made this time: the calibration runs out by itself after its last click and has no
    // offset to store.
    for (int frame = 0; frame < 1200 && v->calibrating; ++frame) s.session->GetEngine().RunFrame();
    EXPECT_EQ(ss->GetAudioOffset(), ms);
  }
  // The next run reads it back from the preferences ("AUDIO_OFFSET").
  Session again(data.Path());
  EXPECT_EQ(SoundSystem::Instance()->GetAudioOffset(), ms);
}
