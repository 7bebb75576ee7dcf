// The home screen in a running session: the level loop through it, the shop panel, buying and
// equipping, the result phase with and without a rewarded video.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>

#include "app/Play.h"
#include "core/application/SaveFile.h"
#include "audio/SoundSystem.h"
#include "core/shop/ShopCatalogue.h"
#include "minigames/Music/beatmap/Beatmap.h"
#include "platform/storage/Files.h"
#include "platform/ui/UIDraw.h"
#include "tests/support/TestSupport.h"
#include "ui/shop/ShopView.h"
#include "ui/views/UIManager.h"

namespace {

// Rewarded videos and interstitials as a test scripts them.
struct FakeAds : Services::IAdMediation {
  // A test sets this to offer a video. Showing one clears it, so each video has to be offered
  // anew.
  bool ready = false;
  // The outcome passed to the callback of a rewarded video.
  bool succeed = true;
  int interstitials = 0, videos = 0;
  // Keyed by owner, so a second registration by the same owner replaces its first, and removal
  // needs only the owner.
  std::map<void*, std::function<void()>> loaded;
  bool IsRewardedVideoReady() const override { return ready; }
  void AddRewardedVideoLoadedCallback(void* owner, std::function<void()> cb) override { loaded[owner] = std::move(cb); }
  void RemoveRewardedVideoLoadedCallback(void* owner) override { loaded.erase(owner); }
  // The callback runs inside the call, so whatever follows an interstitial has happened by the
  // time it returns.
  void ShowInterstitial(std::function<void()> done) override {
    ++interstitials;
    if (done) done();
  }
  void ShowRewardedVideo(std::function<void(bool)> done) override {
    // Without a ready video nothing is counted and the callback is not called.
    if (!ready) return;
    ++videos;
    // Cleared before the callback, so that code which asks about readiness from within it already
    // sees the video as used up.
    ready = false;
    done(succeed);
  }
  void TurnOnAds() override {}
};

// A session seen from the home screen, with scripted ads if wanted. The directory and the ads are
// declared before the session and so outlive it, since the engine holds a plain pointer to the
// ads.
struct Home {
  TestSupport::TempDir dir;
  FakeAds ads;
  std::unique_ptr<App::PlaySession> session;
  std::ostringstream out;

  explicit Home(bool autoplay, bool withAds = false, const std::string& dataDir = "") {
    App::PlayOptions o;
    o.headless = true;
    o.autoplay = autoplay;
    o.json = true;
    o.seed = 5;
    o.dataDir = dataDir.empty() ? dir.Path() : dataDir;
    session = std::make_unique<App::PlaySession>(o);
    session->GetEngine().GetLog().SetSink([](Platform::LogLevel, const std::string&) {});
    // Registered before the start, so that the screens find the service when they are first built.
    if (withAds) session->GetEngine().SetService<Services::IAdMediation>(&ads);
    EXPECT_TRUE(session->Start()) << session->Error();
  }
  // Takes the pointer to the ads out of the engine before the members are destroyed.
  ~Home() {
    if (session) session->GetEngine().SetService<Services::IAdMediation>(nullptr);
  }
  bool Until(const std::function<bool()>& f, int frames = 3000) {
    for (int i = 0; i < frames; ++i) {
      if (f()) return true;
      // When the session's own frame returns false, the engine is run directly, so that a wait
      // still moves on.
      if (!session->Frame()) session->GetEngine().RunFrame();
    }
    return f();
  }
  // Looks the view up anew on each check, because the home screen may not exist yet or may still
  // be building its scene.
  ShopView* Ready() {
    ShopView* v = nullptr;
    Until([&] {
      v = ShopView::Find();
      UIManager* m = UIManager::Instance();
      return v && v->IsSceneReady() && m && m->IsReady();
    });
    return v;
  }
  // Plays from the home screen into the first level, wins it with a video ready or not, and
  // returns the result screen once its scene is up (null when it never came).
  ShopView* WinToResult(bool videoReady) {
    ShopView* v = Ready();
    if (!v) return nullptr;
    v->Close();
    Game* g = session->GetGame();
    if (!Until([&] { return g->IsRunning() && g->GetLevel(); })) return nullptr;
    // Set before the win, because the result screen chooses its buttons by whether a video is
    // ready.
    ads.ready = videoReady;
    g->ForceWin();
    if (!Until([&] { return ShopView::Find() && ShopView::Find()->IsSceneReady(); })) return nullptr;
    return ShopView::Find();
  }
  GameApplication& App() { return GameApplication::Instance(); }
  ShopCatalogue& Cat() { return ShopCatalogue::Instance(); }
};

// Finds an item's button on the page now open. The panel builds buttons for that page only, so an
// item on another page gives null. Handles whose button is gone and buttons without data are
// passed over.
ShopItemButton* ButtonFor(ShopCategoryPanel* p, const std::string& item) {
  for (auto& h : p->itemButtons)
    if (ShopItemButton* b = h.Get(); b && b->data && b->data->name == item) return b;
  return nullptr;
}

}  // namespace

TEST(HomeLoop, AutoplayPlaysThroughTheHomeScreenAndARestartContinues) {
  TestSupport::TempDir data;
  // The results also contain the bonus levels, which are marked as scored. Only the others count
  // as steps through the level sequence.
  auto regular = [](const App::PlaySession& s) {
    return std::count_if(s.Results().begin(), s.Results().end(), [](const LevelResultInfo& r) { return !r.scored; });
  };
  {
    Home h(true, false, data.Path());
    for (int i = 0; i < 40000 && regular(*h.session) < 3; ++i) h.session->Frame();
    ASSERT_EQ(regular(*h.session), 3);
    // The third line is printed once its cash is credited, when the fourth level runs.
    ASSERT_TRUE(h.Until([&] { return h.session->GetGame()->IsRunning(); }));
    h.session->Frame();
    // Before each level the bot played the bonus level once, while stamina lasted: every note
    // of the equipped song paid its cash.
    int bonus = static_cast<int>(h.session->Results().size()) - 3;
    // The bonus rounds are what remains after the three regular results. With a stamina of 3 that
    // makes six results in all, and the active stamina ends at 0.
    EXPECT_EQ(bonus, h.App().GetBonusStamina());
    EXPECT_EQ(h.App().GetBonusActiveStamina(), 0);
    auto beatmap = Platform::ReadFile(Platform::JoinPath(TestSupport::ContentDir(), "Songs/cruise/beatmap.txt"));
    ASSERT_TRUE(beatmap);
    int notes = static_cast<int>(Music::ParseBeatmap(*beatmap, "cruise").hits.size());
    // Three wins at 100 each make the 300. The bonus part is worked out from the song's own
    // beatmap, so a change to the song's notes does not break the test.
    EXPECT_EQ(h.App().GetCashAmount(), 300 + bonus * notes * h.App().params.cashPerNote);
    EXPECT_EQ(h.App().savedLevelHashes.size(), 3u);
    // Level numbers start at 1, so three finished levels lead to number 4.
    EXPECT_EQ(h.App().GetLevelNumber(), 4);
  }
  // Read after the first session has ended, so this is the file the restart will find.
  auto bytes = Platform::ReadFile(Platform::JoinPath(data.Path(), "game.bin"));
  ASSERT_TRUE(bytes);
  SaveContents c;
  EXPECT_TRUE(DecodeSave(*bytes, c).complete);
  EXPECT_EQ(c.levels.size(), 3u);
  // The save keeps hashes of the level names, so a name has to be hashed before it is looked up.
  EXPECT_TRUE(c.levels.count(LevelHash::Of("GetOut_01")));
  {
    Home again(true, false, data.Path());
    for (int i = 0; i < 20000 && again.session->Results().empty(); ++i) again.session->Frame();
    ASSERT_FALSE(again.session->Results().empty());
    EXPECT_EQ(again.session->Results()[0].number, 4);
    // The fourth level of the shipped sequence.
    auto order = Platform::ReadFile(Platform::JoinPath(TestSupport::ContentDir(), "LevelList.txt"));
    ASSERT_TRUE(order);
    std::istringstream names(*order);
    std::string fourth;
    // Each read overwrites the last, which leaves the fourth name of the list.
    for (int i = 0; i < 4; ++i) names >> fourth;
    EXPECT_EQ(again.session->Results()[0].level, fourth);
  }
}

TEST(HomeShop, TheSongTabPlaysTheSongsMusicAndLeavingItRestoresTheGamesMusic) {
  Home h(false);
  ShopView* v = h.Ready();
  ASSERT_NE(v, nullptr);
  SoundSystem* ss = SoundSystem::Instance();
  ASSERT_NE(ss, nullptr);
  // Gives the clip of the source that is playing above half volume, or "" if there is none. The
  // volume test passes over a source that has been faded out.
  auto playing = [&]() -> std::string {
    for (auto& src : ss->MusicCrossFader->sources)
      if (src.Get() && src->IsPlaying() && src->volume > 0.5f) return src->clip.path;
    return "";
  };
  v->SelectTab(v->songTabId);
  // During a fade two sources can play at once, so the clip is compared after it has ended.
  ASSERT_TRUE(h.Until([&] { return !ss->MusicCrossFader->IsFading(); }, 200));
  EXPECT_EQ(playing(), "Songs/cruise/music");
  // Minus one stands for no open tab.
  v->SelectTab(-1);
  ASSERT_TRUE(h.Until([&] { return !ss->MusicCrossFader->IsFading(); }, 200));
  EXPECT_EQ(playing(), "Sounds/Music");
}

TEST(HomeLoop, PlayLoadsTheCurrentLevelAndBackAtGameReloadsIt) {
  Home h(false);
  ShopView* v = h.Ready();
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(ShopView::GetLocation(), ShopLocation::START);
  ASSERT_TRUE(v->backButton->IsActiveInHierarchy());
  v->Close();
  Game* g = h.session->GetGame();
  ASSERT_TRUE(h.Until([&] { return g->IsRunning() && g->GetLevel(); }));
  EXPECT_EQ(h.App().GetLevelName(), "GetOut_01");
  // The closed screen is not gone at once when the level runs, so its removal gets some frames of
  // its own.
  ASSERT_TRUE(h.Until([&] { return ShopView::Find() == nullptr; }, 120));
  EXPECT_EQ(Platform::Engine::Current().Scenes().GetSceneByName("Shop"), nullptr);
  EXPECT_TRUE(g->OnRewardedVideoLoaded.empty());  // the closed screen unsubscribed
}

TEST(HomeShop, PagingStatusesPurchaseAndSkinsPerCar) {
  Home h(false);
  ShopView* v = h.Ready();
  ASSERT_NE(v, nullptr);
  // The taxi costs 1000, as the 500 left after the purchase shows. The pickup costs more than
  // 1500, so it is out of reach from the start.
  h.App().AddCash(1500, true);
  v->OpenPanel();
  ASSERT_EQ(v->activeTab, v->carTabId);
  ShopCategoryPanel* p = v->itemPanel.Get();
  ASSERT_NE(p, nullptr);
  // 680 wide with cells of 200 and spacing 20: three per row, two rows per page; 8 cars make 2 pages.
  EXPECT_EQ(p->maxItemPerPage, 6);
  // Three cells take 3 x 200 + 2 x 20 = 640 of the 680, and a fourth would need 860. Eight cars at
  // six per page fill one page and start a second.
  EXPECT_EQ(p->totalPage, 2);
  EXPECT_EQ(p->pageButtonImages.size(), 2u);
  EXPECT_EQ(p->curPage, 0);
  ShopItemButton* classic = ButtonFor(p, "car_classic");
  ShopItemButton* taxi = ButtonFor(p, "car_taxi");
  ShopItemButton* pickup = ButtonFor(p, "car_pickup");
  ASSERT_TRUE(classic && taxi && pickup);
  EXPECT_EQ(classic->statusType, Shop::StatusType::OWNED_SELECTED);
  EXPECT_TRUE(classic->isActive);
  EXPECT_EQ(taxi->statusType, Shop::StatusType::CASH);
  EXPECT_EQ(pickup->statusType, Shop::StatusType::CASH_NOT_ENOUGH);
  // First tap previews, the second buys and equips.
  taxi->SelectItem();
  // The first tap only changes the selection and the model on show. The cash is spent by the
  // second tap, on the button that is already selected.
  EXPECT_EQ(taxi->statusType, Shop::StatusType::CASH_SELECTED);
  EXPECT_EQ(v->shopScene->templatePath, "Prefabs/Shop/Cars/taxi");
  taxi->SelectItem();
  EXPECT_EQ(h.App().GetCashAmount(), 500);
  EXPECT_EQ(taxi->statusType, Shop::StatusType::OWNED_SELECTED);
  EXPECT_TRUE(taxi->isActive);
  EXPECT_FALSE(classic->isActive);
  EXPECT_EQ(h.Cat().GetShopActiveItem("car")->name, "car_taxi");
  // The button is refreshed by the purchase and still shows too little cash, now with 500 left.
  EXPECT_EQ(pickup->statusType, Shop::StatusType::CASH_NOT_ENOUGH);
  // The purchase is saved at once.
  auto bytes = Platform::ReadFile(h.App().SavePath());
  SaveContents c;
  ASSERT_TRUE(bytes);
  DecodeSave(*bytes, c);
  EXPECT_TRUE(c.items.count(LevelHash::Of("car_taxi")));
  EXPECT_EQ(c.cash, 500);
  // The skin tab now lists the taxi's skins.
  v->SelectTab(v->skinTabId);
  // The skin tab follows the equipped car, so buying the taxi has changed which category it opens.
  EXPECT_EQ(v->tabs[static_cast<size_t>(v->skinTabId)].name, "skin_taxi");
  ASSERT_NE(p->data, nullptr);
  EXPECT_EQ(p->data->name, "skin_taxi");
  ASSERT_FALSE(p->itemButtons.empty());
  for (auto& b : p->itemButtons) EXPECT_EQ(b->data->categoryName, "skin_taxi");
  // Leaving the car tab for the song tab and closing restores the equipped car.
  v->SelectTab(-1);
  EXPECT_EQ(v->activeTab, -1);
  EXPECT_EQ(v->shopScene->templatePath, "Prefabs/Shop/Cars/taxi");
}

TEST(HomeShop, TheEquippedItemsPageOpens) {
  Home h(false);
  ShopView* v = h.Ready();
  ASSERT_NE(v, nullptr);
  const ShopItemData* racer = h.Cat().FindShopItemData("car_racer");
  ASSERT_NE(racer, nullptr);
  // The racer is stored as owned and then equipped through the catalogue, without a purchase,
  // before the panel opens.
  h.Cat().SaveShopItemData(racer, false);
  h.Cat().SaveShopActiveItem(racer);
  v->OpenPanel();
  ShopCategoryPanel* p = v->itemPanel.Get();
  // Pages count from 0, so this is the second and last one. The left arrow is therefore shown and
  // the right one hidden.
  EXPECT_EQ(p->curPage, 1);
  EXPECT_FALSE(p->leftButtonObject->IsActiveSelf() == false);
  EXPECT_FALSE(p->rightButtonObject->IsActiveSelf());
  EXPECT_EQ(p->itemButtons.size(), 2u);
  // Two of the eight cars are left for this page, and four placeholders fill its six cells.
  EXPECT_EQ(p->emptyItemObjects.size(), 4u);
  p->PrevPage();
  EXPECT_EQ(p->curPage, 0);
  p->PrevPage();  // no page before the first
  EXPECT_EQ(p->curPage, 0);
}

TEST(HomeResult, WatchedVideoTriplesTheCashAndSkipsTheInterstitial) {
  Home h(false, true);
  ShopView* v = h.WinToResult(true);
  ASSERT_NE(v, nullptr);
  Game* g = h.session->GetGame();
  EXPECT_EQ(ShopView::GetLocation(), ShopLocation::RESULT);
  EXPECT_TRUE(v->doubleCashButton->GetGameObject()->IsActiveSelf());
  EXPECT_FALSE(v->getCashButton->GetGameObject()->IsActiveSelf());
  // The level's cash is 100, so the button's screen already announces the tripled sum before the
  // video is watched.
  EXPECT_EQ(v->cashBonusText->text, "300");
  v->DoubleCash();
  EXPECT_EQ(h.ads.videos, 1);
  EXPECT_EQ(h.App().GetCashAmount(), 300);  // credited in full at once
  // The cash is credited at once, but the amount on screen is compared only when the state reaches
  // FINISH.
  ASSERT_TRUE(h.Until([&] { return v->state == Result::State::FINISH; }));
  EXPECT_EQ(v->cashAmountText->text, "300");
  // The location records what closing the screen will do: NEXT goes straight to the next level,
  // while NEXT_ADS shows an interstitial first.
  EXPECT_EQ(ShopView::GetLocation(), ShopLocation::NEXT);
  v->Close();
  EXPECT_EQ(h.ads.interstitials, 0);
  ASSERT_TRUE(h.Until([&] { return g->IsRunning() && h.App().GetLevelNumber() == 2; }));
}

TEST(HomeResult, WithoutAVideoTheCashIsTakenAndAnInterstitialFollows) {
  Home h(false, true);
  ShopView* v = h.WinToResult(false);
  ASSERT_NE(v, nullptr);
  Game* g = h.session->GetGame();
  EXPECT_TRUE(v->getCashButton->GetGameObject()->IsActiveSelf());
  EXPECT_TRUE(v->skipButton->GetGameObject()->IsActiveSelf());
  // The game is paused while the screen waits; the skip timer runs on real time regardless.
  v->Get();
  ASSERT_TRUE(h.Until([&] { return v->state == Result::State::FINISH; }));
  EXPECT_EQ(h.App().GetCashAmount(), 100);
  EXPECT_EQ(ShopView::GetLocation(), ShopLocation::NEXT_ADS);
  EXPECT_TRUE(v->backButton->IsActiveSelf());
  v->Close();
  // The scripted interstitial is counted and finished inside Close, so no frame has to run before
  // this check.
  EXPECT_EQ(h.ads.interstitials, 1);
  ASSERT_TRUE(h.Until([&] { return g->IsRunning() && h.App().GetLevelNumber() == 2; }));
}

// A process killed once the cash is credited leaves a file in which the level is finished too:
// a restart from it goes on with the next level and does not pay the first one again.
TEST(HomeResult, TheCreditedCashAndTheFinishedLevelAreOneSave) {
  std::string killedFile;
  {
    Home h(false, true);
    ShopView* v = h.WinToResult(false);
    ASSERT_NE(v, nullptr);
    v->Get();
    ASSERT_EQ(h.App().GetCashAmount(), 100);  // credited as the packs begin to fly
    // Read while the session is still alive and before another frame runs, so that neither a later
    // save nor the shutdown can complete the file.
    auto bytes = Platform::ReadFile(Platform::JoinPath(h.dir.Path(), "game.bin"));
    ASSERT_TRUE(bytes);
    killedFile = *bytes;
  }
  SaveContents c;
  ASSERT_TRUE(DecodeSave(killedFile, c).complete);
  EXPECT_EQ(c.cash, 100);
  EXPECT_TRUE(c.levels.count(LevelHash::Of("GetOut_01")));
  // The copy goes into a new directory, away from anything the first session wrote after the bytes
  // were taken.
  TestSupport::TempDir restart;
  ASSERT_TRUE(Platform::WriteFileAtomically(Platform::JoinPath(restart.Path(), "game.bin"), killedFile));
  Home again(false, false, restart.Path());
  ASSERT_NE(again.Ready(), nullptr);
  EXPECT_EQ(again.App().GetLevelNumber(), 2);
  EXPECT_EQ(again.App().GetCashAmount(), 100);
}

TEST(HomeResult, SkipButtonFollowsAfterItsDelayWhileTheGameIsPaused) {
  Home h(false, true);
  ShopView* v = h.WinToResult(true);
  ASSERT_NE(v, nullptr);
  Game* g = h.session->GetGame();
  // Paused explicitly, so the button can appear only if its delay does not depend on game time.
  g->PauseGame();
  EXPECT_FALSE(v->skipButton->GetGameObject()->IsActiveSelf());
  ASSERT_TRUE(h.Until([&] { return v->skipButton->GetGameObject()->IsActiveSelf(); }, 60 * 3));
  g->ResumeGame();
}

TEST(HomeResult, FlightSettingsThatCannotFinishAreRefusedByName) {
  struct Case {
    const char* field;
    std::function<void(ShopView&)> set;
  };
  for (const Case& c : {Case{"floatingTime", [](ShopView& v) { v.floatingTimeField = 0; }},
                        Case{"maxFloatingPackCount", [](ShopView& v) { v.maxFloatingPackCountField = 0; }},
                        Case{"floatingDefaultBaseValue", [](ShopView& v) { v.floatingDefaultBaseValueField = 0; }}}) {
    TestSupport::TestEngine t;
    std::vector<std::string> errors;
    t->GetLog().SetSink([&](Platform::LogLevel l, const std::string& m) {
      if (l == Platform::LogLevel::ERROR) errors.push_back(m);
    });
    // The object stays inactive while the component is added and its field is set to zero.
    // Activating it afterwards lets the view check its settings with the bad value in place.
    Platform::GameObject* o = t->CreateGameObject("Shop");
    o->SetActive(false);
    ShopView* v = o->AddComponent<ShopView>();
    c.set(*v);
    o->SetActive(true);
    // Exactly one error is expected, naming the changed field: the other two settings keep valid
    // defaults and must not be reported.
    ASSERT_EQ(errors.size(), 1u) << c.field;
    EXPECT_NE(errors[0].find(c.field), std::string::npos) << errors[0];
    // A refused value is not taken over: all three settings in use stay above zero.
    EXPECT_GT(v->floating.floatingTime, 0);
    EXPECT_GT(v->floating.maxFloatingPackCount, 0);
    EXPECT_GT(v->floating.floatingDefaultBaseValue, 0);
  }
}

TEST(HomeLoop, BackAtGameReloadsTheInterruptedLevel) {
  Home h(false);
  ShopView* v = h.Ready();
  v->Close();
  Game* g = h.session->GetGame();
  ASSERT_TRUE(h.Until([&] { return g->IsRunning() && g->GetLevel(); }));
  // A handle turns false when its object is destroyed, so it can be tested after the level is
  // gone, where a plain pointer could not.
  Platform::Handle<Platform::Component> first = g->GetLevel();
  // Set before going home, so that the home screen opens for an interrupted level and not for a
  // result.
  ShopView::SetLocation(ShopLocation::GAME);  // as the HUD's home button does
  g->GoHome(false);
  ASSERT_TRUE(h.Until([&] { return ShopView::Find() && ShopView::Find()->IsSceneReady(); }));
  EXPECT_TRUE(h.Until([&] { return !first; }, 60));  // the level is unloaded for the home screen
  v = ShopView::Find();
  EXPECT_TRUE(v->backButton->IsActiveSelf());
  v->Close();
  ASSERT_TRUE(h.Until([&] { return g->IsRunning() && g->GetLevel(); }));
  EXPECT_EQ(h.App().GetLevelName(), "GetOut_01");
  // The interrupted level pays nothing and is not recorded as finished, which is why the same
  // level is loaded again.
  EXPECT_EQ(h.App().GetCashAmount(), 0);
  EXPECT_TRUE(h.App().savedLevelHashes.empty());
}

TEST(HomeShop, CashForAVideoOnlyWithAReadyVideo) {
  Home h(false, true);
  ShopView* v = h.Ready();
  EXPECT_FALSE(v->cashVideoButton->interactable);
  // Called past the disabled button: the handler itself must not start a video when none is ready.
  v->GetVideoCash();
  EXPECT_EQ(h.ads.videos, 0);
  h.ads.ready = true;
  for (auto& [owner, cb] : h.ads.loaded) cb();  // the mediation reports a loaded video
  EXPECT_TRUE(v->cashVideoButton->interactable);
  v->GetVideoCash();
  EXPECT_EQ(h.ads.videos, 1);
  EXPECT_EQ(h.App().GetCashAmount(), h.App().GetShopVideoCash());
  EXPECT_EQ(v->cashAmountText->text, std::to_string(h.App().GetShopVideoCash()));
  EXPECT_FALSE(v->cashVideoButton->interactable);  // used up until the next one loads
}

TEST(HomeShop, TheBonusStaminaBarShowsTheStaminaLeft) {
  Home h(false);
  ShopView* v = h.Ready();
  ASSERT_NE(v, nullptr);
  // Runs one frame and returns the bar's fill from the draw list, or nothing when it is not drawn.
  // Looking at the draw list tests what reaches the screen, not just the values set on the image.
  auto drawnFill = [&]() -> std::optional<Platform::UIDrawItem> {
    h.session->Frame();
    std::vector<Platform::UIDrawItem> items;
    Platform::CollectUIDrawList(items);
    for (auto& item : items)
      if (item.source && item.source->name == "StaminaFill") return item;
    return std::nullopt;
  };
  const int total = h.App().GetBonusStamina();
  ASSERT_EQ(total, 3);
  for (int left : {3, 2, 1}) {
    // The stamina is written straight into the field, so the display has to be told to update.
    h.App().bonusActiveStamina = left;
    v->UpdateStaminaDisplay();
    std::optional<Platform::UIDrawItem> fill = drawnFill();
    ASSERT_TRUE(fill.has_value()) << left;
    // Drawn as a horizontal fill cut at the ratio, so "2/3" shows two thirds of a bar.
    EXPECT_EQ(fill->imageType, Platform::Image::FILLED) << left;
    EXPECT_EQ(fill->fillMethod, Platform::Image::HORIZONTAL) << left;
    // With two of three left, the fill amount is 2 / 3, about 0.667.
    EXPECT_NEAR(fill->fillAmount, static_cast<float>(left) / total, 1e-6) << left;
  }
  // Empty: nothing of the bar is drawn.
  h.App().bonusActiveStamina = 0;
  v->UpdateStaminaDisplay();
  EXPECT_FALSE(drawnFill().has_value());
}
