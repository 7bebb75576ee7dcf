// Attribution, the ad-data reporter, haptic pulses and the local-notification settings.
#include <gtest/gtest.h>

#include "monetisation/addata/AdDataReporter.h"
#include "monetisation/attribution/AttributionTracker.h"
#include "monetisation/haptics/HapticFeedback.h"
#include "monetisation/notifications/LocalNotificationCV.h"
#include "tests/support/TestSupport.h"

namespace {

using Platform::Vendors::Attribution;

// Exercises four small services against simulated vendors or shipped resources, each in an engine
// of its own. Attribution connects depending on reachability, the ad-data reporter accepts one
// user id per run, haptic pulses are recorded and logged, and the notification settings load from
// an asset. The tests read the results from the vendor singletons, the pulse list or the log.
TEST(AttributionTracker, ConnectsOnlyWhileOnlineAtInitAndOnEveryResume) {
  TestSupport::TestEngine t;
  auto* tracker = Monetisation::AttributionTracker::Instance();
  tracker->apiKey = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";
  t->GetBackend().internetReachable = false;
  tracker->Init();
  EXPECT_EQ(Attribution::Current().TotalConnects(), 0);
  // A resume while offline makes no attempt, and none is caught up later; the next connect needs
  // another Init or resume.
  t->SetApplicationPause(false);
  EXPECT_EQ(Attribution::Current().TotalConnects(), 0);
  t->GetBackend().internetReachable = true;
  tracker->Init();
  EXPECT_EQ(Attribution::Current().TotalConnects(), 1);
  t->SetApplicationPause(true);  // going away does nothing
  EXPECT_EQ(Attribution::Current().TotalConnects(), 1);
  t->SetApplicationPause(false);
  EXPECT_EQ(Attribution::Current().TotalConnects(), 2);
  // Both connects went through the one client kept for this key, so a resume reuses it.
  EXPECT_EQ(Attribution::Current().GetClient(tracker->apiKey).connects, 2);
}

TEST(AdDataReporter, TakesTheFirstNonEmptyIdOnly) {
  TestSupport::TestEngine t;
  Monetisation::AdDataReporter::Initialize();
  EXPECT_TRUE(Platform::Vendors::AdDataReporting::Current().started);
  // An empty id does not use up the single place, so the real id after it is still accepted.
  Monetisation::AdDataReporter::AddExtraUserID("");
  EXPECT_FALSE(Monetisation::AdDataReporter::HadInitUserID());
  Monetisation::AdDataReporter::AddExtraUserID("uid-1");
  Monetisation::AdDataReporter::AddExtraUserID("uid-2");
  // Once an id is set, a change is ignored too: it is neither added to the list nor stored as the
  // user id.
  Monetisation::AdDataReporter::ChangeUserID("uid-3");
  EXPECT_EQ(Platform::Vendors::AdDataReporting::Current().extraUserIds, (std::vector<std::string>{"uid-1"}));
  EXPECT_TRUE(Platform::Vendors::AdDataReporting::Current().userId.empty());
  // Constructing another engine clears the flag, although the first engine is still alive in this
  // scope.
  TestSupport::TestEngine next;  // a new run starts without an id given
  EXPECT_FALSE(Monetisation::AdDataReporter::HadInitUserID());
}

TEST(HapticFeedback, HeadlessPulsesAreLoggedThroughTheCoreService) {
  TestSupport::TestEngine t;
  std::vector<std::string> log;
  t->GetLog().SetSink([&](Platform::LogLevel, const std::string& text) { log.push_back(text); });
  // Connects the core's haptic call to this module; the sink is set before it so that both pulses
  // are caught.
  Monetisation::InstallHaptics(*t.engine);
  Services::Haptic(Services::UIFeedbackType::Success);
  Services::Haptic(Services::UIFeedbackType::ImpactHeavy);
  EXPECT_EQ(Monetisation::HapticPulses(),
            (std::vector<Services::UIFeedbackType>{Services::UIFeedbackType::Success, Services::UIFeedbackType::ImpactHeavy}));
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0], "[Haptic] Success");
}

TEST(LocalNotificationCV, TheSettingsAssetNamesShippedTextIds) {
  TestSupport::TestEngine t;
  auto asset = t->GetResources().LoadAsset<Monetisation::LocalNotificationCV>("LocalNotificationCV");
  ASSERT_TRUE(asset);
  EXPECT_EQ(asset->AlertTitleID, "NOTIFY_TITLE");
  EXPECT_EQ(asset->AlertDescriptionID, "NOTIFY_TEXT");
  // Nothing is checked after these two calls; the test only requires that they return without a
  // crash.
  asset->ScheduleNotification(3600);
  asset->CancelNotification();
}

}  // namespace
