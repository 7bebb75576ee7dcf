// The cross-promotion button on the screens of a running session (started from the boot, which
// loads the shipped campaign): the end-game view, the settings view and the home screen's result
// location, through their real templates and pointer input.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/Play.h"
#include "core/game/Game.h"
#include "platform/device/UrlOpener.h"
#include "platform/render/Bitmap.h"
#include "platform/ui/UI.h"
#include "sdk/crosspromo/CrossPromo.h"
#include "sdk/crosspromo/CrossPromoButton.h"
#include "sdk/foundation/OfflineData.h"
#include "sdk/tracking/TrackingManager.h"
#include "tests/support/TestSupport.h"
#include "ui/result/EndGameView.h"
#include "ui/settings/SettingsViews.h"
#include "ui/shop/ShopView.h"
#include "ui/views/UIManager.h"

namespace {

using Corvane::CrossPromo;
using Corvane::CrossPromoButton;

// Records the sounds the screens ask for.
struct SoundLog : Services::ISound {
  std::vector<std::string> played;
  void PlaySound(const std::string& id) override { played.push_back(id); }
  void PlayGroup(const std::string&) override {}
  void PlayMusic(const std::string&) override {}
  int PlayLoop(const std::string&, float) override { return 0; }
  void StopLoop(int) override {}
};

struct Session {
  TestSupport::TempDir dir;
  std::unique_ptr<App::PlaySession> session;

  Session() {
    App::PlayOptions o;
    o.headless = true;
    o.seed = 7;
    o.dataDir = dir.Path();
    session = std::make_unique<App::PlaySession>(o);
    Engine().GetLog().SetSink([](Platform::LogLevel, const std::string&) {});
    EXPECT_TRUE(session->Start()) << session->Error();
    EXPECT_TRUE(Until([&] {
      ShopView* shop = ShopView::Find();
      return session->GetBoot()->isBootLoaded && shop && shop->IsSceneReady() && UIManager::Instance()->IsReady();
    }));
  }
  Platform::Engine& Engine() { return session->GetEngine(); }
  bool Until(const std::function<bool()>& f, int frames = 3000) {
    for (int i = 0; i < frames; ++i) {
      if (f()) return true;
      Engine().RunFrame();
    }
    return f();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Engine().RunFrame();
  }
  template <class T>
  T* Push(const std::string& path) {
    T* view = nullptr;
    UIManager::Instance()->PushView(path, static_cast<int>(UILayer::FOREGROUND),
                                    [&](UIView* v) { view = dynamic_cast<T*>(v); });
    EXPECT_TRUE(Until([&] { return view != nullptr && UIManager::Instance()->IsReady(); })) << path;
    return view;
  }
  template <class T>
  T* WaitFor() {
    T* view = nullptr;
    EXPECT_TRUE(Until([&] { return (view = Engine().FindObjectOfType<T>()) && UIManager::Instance()->IsReady(); }));
    return view;
  }
  // Presses and releases the pointer at the centre of the object's rectangle, as a player would.
  void Tap(Platform::GameObject* o) {
    Platform::Vector2 c[4];
    o->GetComponent<Platform::RectTransform>()->GetScreenCorners(c);
    Platform::Vector2 centre = (c[0] + c[2]) * 0.5f;
    Engine().GetInput().Press(centre);
    Frames(1);
    Engine().GetInput().Release(centre);
    Frames(2);
  }
  // Campaigns the server gave in an earlier run (the saved list) with their cached pictures of
  // 4 x 2 frames; the check runs offline, so it falls back to them.
  void ServerCampaigns(const std::vector<std::string>& ids) {
    std::string list = "[";
    for (size_t i = 0; i < ids.size(); ++i) {
      Platform::Bitmap b;
      b.width = 512;
      b.height = 256;
      b.rgba.assign(512u * 256u * 4u, static_cast<uint8_t>(40 + 50 * i));
      std::filesystem::create_directories(std::filesystem::path(CrossPromo::CacheFilePath(i)).parent_path());
      ASSERT_TRUE(Platform::SavePng(CrossPromo::CacheFilePath(i), b));
      list += std::string(i ? "," : "") + R"({"imageLink":"","clickedLink":"https://promo.example/click","name":"Game )" +
              ids[i] + R"(","impressionLink":"https://promo.example/seen","campaignId":")" + ids[i] + R"(","bundleId":"com.)" +
              ids[i] + R"(","appId":"","resolution":"128x128"})";
    }
    Corvane::OfflineData::SetString(CrossPromo::PROMO_SAVE, list + "]");
    CrossPromo* promo = CrossPromo::Instance();
    promo->CheckCrossPromoLink(Corvane::GameInfo{});
    ASSERT_TRUE(Until([&] { return !promo->IsChecking(); }));
    ASSERT_EQ(promo->Data().size(), ids.size());
  }
};

std::vector<std::string> XPromo(const std::string& name) {
  std::vector<std::string> out;
  for (auto& e : Corvane::SDK::TrackingManager::Instance()->GetXPromoQueue())
    if (e.eventName == name) out.push_back(e.value.value_or(""));
  return out;
}

CrossPromoButton* ButtonOf(const Platform::Handle<Platform::GameObject>& slot) {
  return slot ? slot->GetComponent<CrossPromoButton>() : nullptr;
}

bool Shown(CrossPromoButton* b) { return b && b->GetGameObject()->IsActiveInHierarchy(); }

// Another shown button of the view whose rectangle the card's overlaps, or "".
std::string CoveredButton(UIView* view, CrossPromoButton* card) {
  Platform::Vector2 a[4];
  card->GetGameObject()->GetComponent<Platform::RectTransform>()->GetScreenCorners(a);
  std::vector<Platform::Button*> buttons;
  view->GetGameObject()->GetComponentsInChildren(buttons);
  for (Platform::Button* b : buttons) {
    if (b->GetGameObject() == card->GetGameObject() || !b->GetGameObject()->IsActiveInHierarchy()) continue;
    Platform::Vector2 o[4];
    b->GetGameObject()->GetComponent<Platform::RectTransform>()->GetScreenCorners(o);
    if (a[0].x < o[2].x && o[0].x < a[2].x && a[0].y < o[2].y && o[0].y < a[2].y) return b->GetGameObject()->name;
  }
  return "";
}

}  // namespace

TEST(CrossPromoScreens, TheEndGameViewShowsTheCampaignAnimatedWhilePausedAndATapOpensItsStorePage) {
  struct Case {
    bool serverCampaign;
    std::vector<std::string> impressions, clicks;
    std::string name, link;
  } cases[] = {
      // The shipped campaign is no server campaign: neither its showing nor its tap is tracked.
      {false, {}, {}, "Mini Trucks", "market://details?id=com.corvane.minitrucks"},
      {true, {"a"}, {"a"}, "Game a", "market://details?id=com.a&referrer=campaign_id%253Da"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    CrossPromo* promo = CrossPromo::Instance();
    ASSERT_NE(promo, nullptr);
    ASSERT_TRUE(promo->HasDefaultCrossPromo());
    if (c.serverCampaign) s.ServerCampaigns({"a"});
    Game* game = s.session->GetGame();
    game->PauseGame();
    auto* view = s.Push<EndGameView>("UI/Views/EndGame");
    ASSERT_NE(view, nullptr);
    CrossPromoButton* button = ButtonOf(view->crossPromoButton);
    ASSERT_TRUE(Shown(button));
    EXPECT_EQ(CoveredButton(view, button), "");
    Platform::RawImage* picture = button->image.Get();
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(picture->texture, nullptr);
    EXPECT_EQ(picture->texture, promo->GetTexture(button->index));
    EXPECT_EQ(button->GameName->text, c.name);
    EXPECT_EQ(XPromo("impression_cross_promo"), c.impressions);

    // 4 x 2 frames of 0.05 s of real time, left to right from the top row, while the game
    // stands still: 0.2 s move the picture on by four frames (give or take the one under way).
    EXPECT_FLOAT_EQ(picture->uvRect.x, 0.25f);
    EXPECT_FLOAT_EQ(picture->uvRect.y, 0.5f);
    int start = button->crossPromoFrame;
    s.Frames(12);
    EXPECT_EQ(s.Engine().GetTime().timeScale, 0);
    int advanced = (button->crossPromoFrame - start + 8) % 8;
    EXPECT_GE(advanced, 3);
    EXPECT_LE(advanced, 4);
    int frame = button->crossPromoFrame;
    EXPECT_FLOAT_EQ(picture->uvRect.z, 0.25f * static_cast<float>(frame % 4));
    EXPECT_FLOAT_EQ(picture->uvRect.w, 0.5f * static_cast<float>(1 - frame / 4));

    SoundLog sounds;
    Services::ISound* before = s.Engine().GetService<Services::ISound>();
    s.Engine().SetService<Services::ISound>(&sounds);
    size_t opened = Platform::UrlOpener::Current().opened.size();
    s.Tap(button->GetGameObject());
    s.Engine().SetService<Services::ISound>(before);
    EXPECT_EQ(sounds.played, (std::vector<std::string>{"SFX_SELECT"}));
    EXPECT_EQ(XPromo("clicked_cross_promo"), c.clicks);
    ASSERT_EQ(Platform::UrlOpener::Current().opened.size(), opened + 1);
    EXPECT_EQ(Platform::UrlOpener::Current().opened.back(), c.link);
    game->ResumeGame();
  }
}

TEST(CrossPromoScreens, WithNothingToShowTheEndGameButtonStaysHiddenAndTheViewStillWorks) {
  // A game whose shipped campaign could not be read, and a run without cross promotion at all.
  for (bool withPromo : {true, false}) {
    SCOPED_TRACE(withPromo);
    Session s;
    s.Engine().Destroy(CrossPromo::Instance()->GetGameObject());
    ASSERT_EQ(CrossPromo::Instance(), nullptr);
    if (withPromo) s.Engine().CreateGameObject("CrossPromo")->AddComponent<CrossPromo>();
    s.Frames(1);
    ASSERT_EQ(CrossPromo::Instance() != nullptr, withPromo);
    auto* view = s.Push<EndGameView>("UI/Views/EndGame");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(UIManager::Instance()->Views(static_cast<int>(UILayer::FOREGROUND)).back(), view);
    CrossPromoButton* button = ButtonOf(view->crossPromoButton);
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(Shown(button));
    EXPECT_FALSE(button->hasContent);
    s.Frames(10);
    EXPECT_TRUE(XPromo("impression_cross_promo").empty());
  }
}

TEST(CrossPromoScreens, TheSettingsViewAndTheResultScreenShowTheNextCampaignEachTimeTheyShow) {
  Session s;
  s.ServerCampaigns({"a", "b"});
  ShopView* shop = ShopView::Find();

  // Settings from the home screen at the start of a run: each showing is the next campaign.
  for (const char* expected : {"a", "b"}) {
    shop->OnSettingPressed();
    auto* settings = s.WaitFor<SettingsView>();
    ASSERT_NE(settings, nullptr);
    CrossPromoButton* button = ButtonOf(settings->crossPromoButton);
    ASSERT_TRUE(Shown(button));
    EXPECT_EQ(button->GameName->text, std::string("Game ") + expected);
    EXPECT_EQ(CoveredButton(settings, button), "");
    settings->OnClose();
    ASSERT_TRUE(s.Until([&] { return !s.Engine().FindObjectOfType<SettingsView>() && UIManager::Instance()->IsReady(); }));
  }
  // The home screen shows none at the start of a run.
  EXPECT_FALSE(Shown(ButtonOf(shop->crossPromoButton)));
  EXPECT_EQ(XPromo("impression_cross_promo"), (std::vector<std::string>{"a", "b"}));

  // After a won level: shown on arrival, hidden while the shop panel or the settings cover it,
  // refreshed whenever it comes back.
  shop->Close();
  Game* game = s.session->GetGame();
  ASSERT_TRUE(s.Until([&] { return game->IsRunning() && game->GetLevel(); }));
  game->ForceWin();
  ASSERT_TRUE(s.Until([&] { return (shop = ShopView::Find()) && shop->IsSceneReady() && UIManager::Instance()->IsReady(); }));
  ASSERT_EQ(ShopView::GetLocation(), ShopLocation::RESULT);
  CrossPromoButton* card = ButtonOf(shop->crossPromoButton);
  ASSERT_TRUE(Shown(card));
  EXPECT_EQ(CoveredButton(shop, card), "");
  EXPECT_EQ(card->GameName->text, "Game a");
  shop->OpenPanel();
  EXPECT_FALSE(Shown(card));
  shop->CloseShopPanel();
  EXPECT_TRUE(Shown(card));
  EXPECT_EQ(card->GameName->text, "Game b");
  shop->OnSettingPressed();
  ASSERT_NE(s.WaitFor<SettingsView>(), nullptr);
  EXPECT_FALSE(Shown(card));
  s.Engine().FindObjectOfType<SettingsView>()->OnClose();
  ASSERT_TRUE(s.Until([&] { return !s.Engine().FindObjectOfType<SettingsView>() && UIManager::Instance()->IsReady(); }));
  EXPECT_TRUE(Shown(card));
  EXPECT_EQ(XPromo("impression_cross_promo"), (std::vector<std::string>{"a", "b", "a", "b", "a", "b"}));
  EXPECT_TRUE(XPromo("clicked_cross_promo").empty());
}
