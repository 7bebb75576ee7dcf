// The services' shipped templates: channels wired as the game uses them.
#include <gtest/gtest.h>

#include "monetisation/ads/AdMediation.h"
#include "monetisation/push/PushManager.h"
#include "tests/support/TestSupport.h"

namespace {

// Instantiates the shipped service templates and checks that their channels and child objects are
// connected, then starts a whole play session with ads. The first two tests find each service
// through its Instance after one frame and drive it by its events. The last one goes through the
// application's own start and frame loop instead.
TEST(ServiceTemplates, TheApplicationsPushEventStartsPushMessagingOnce) {
  TestSupport::TestEngine t;
  auto tpl = t->GetResources().LoadTemplate("Prefabs/Services/PushManager");
  ASSERT_TRUE(tpl);
  t->Instantiate(*tpl);
  t->StepFrames(1);
  auto* push = Monetisation::PushManager::Instance();
  ASSERT_NE(push, nullptr);
  std::vector<std::function<void()>> applicationPushEvent;  // as the application raises it
  // Connecting only adds a handler to the list; push messaging starts when the list is run.
  Monetisation::ConnectPushEvent(applicationPushEvent);
  EXPECT_FALSE(push->IsInitCall());
  for (auto& f : applicationPushEvent) f();
  EXPECT_TRUE(push->IsInitCall());
  for (auto& f : applicationPushEvent) f();
  for (int i = 0; i < 3; ++i) {  // the check, then the token, each from the SDK's thread
    Platform::Vendors::PushMessaging::Current().WaitIdle();
    t->StepFrames(1);
  }
  EXPECT_EQ(push->Token(), "desktop-push-token");
  ASSERT_TRUE(push->MessageNotifyEvent);
  // Compares pointers: the template must hold the very channel that other code loads by this path,
  // or listeners there would hear nothing.
  EXPECT_EQ(push->MessageNotifyEvent, Events::LoadChannel<Events::StringEvent>("Events/MessageNotifyEvent"));
  // Lets the SDK's threads finish before the engine leaves scope.
  Platform::Vendors::PushMessaging::Current().WaitIdle();
}

TEST(ServiceTemplates, TheLoadingOverlayFollowsTheRewardedVideo) {
  TestSupport::TestEngine t;
  auto tpl = t->GetResources().LoadTemplate("Prefabs/Services/AdMediation");
  ASSERT_TRUE(tpl);
  t->Instantiate(*tpl);
  t->StepFrames(1);
  auto* ads = Monetisation::AdMediation::Instance();
  ASSERT_NE(ads, nullptr);
  EXPECT_EQ(ads->androidRVAdUnit, (std::vector<std::string>{"minicars-rewarded-video"}));
  ASSERT_TRUE(ads->LoadingEvent);
  auto* busy = ads->GetGameObject()->Find("LoadingOverlay/Busy");
  ASSERT_NE(busy, nullptr);
  // The overlay has to start hidden, as nothing is raised until a video is shown.
  EXPECT_FALSE(busy->IsActiveSelf());
  ads->LoadingEvent->Raise(true);
  EXPECT_TRUE(busy->IsActiveSelf());
  ads->LoadingEvent->Raise(false);
  EXPECT_FALSE(busy->IsActiveSelf());
}

}  // namespace

#include "app/Play.h"
#include "platform/vendors/AdNetwork.h"

namespace {

TEST(PlayWithAds, TheBannerComesUpAndTheCoreSeesTheAdMediation) {
  TestSupport::TempDir dir;
  App::PlayOptions o;
  o.level = "GetOut_01";
  o.headless = true;
  o.dataDir = dir.Path();
  o.seed = 4;
  o.ads = true;
  App::PlaySession session(o);
  // Swallows the session's log, which this test does not check.
  session.GetEngine().GetLog().SetSink([](Platform::LogLevel, const std::string&) {});
  ASSERT_TRUE(session.Start()) << session.Error();
  auto& net = Platform::Vendors::AdNetwork::Current();
  // At most 480 frames, leaving the loop as soon as the banner shows; the check below fails if it
  // never does.
  for (int i = 0; i < 8 * 60 && !net.BannerVisible(); ++i) session.Frame();
  EXPECT_TRUE(net.BannerVisible());  // requested 5 s in, shown once loaded
  EXPECT_NE(Services::Get<Services::IAdMediation>(), nullptr);
  EXPECT_NE(Services::Get<Services::IHaptics>(), nullptr);
}

}  // namespace
