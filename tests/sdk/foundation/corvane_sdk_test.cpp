/*
 * Checks that the static CorvaneSDK calls reflect the running engine: tests change the current
 * device or the headless backend and read the result back through the SDK.
 */
#include <gtest/gtest.h>

#include "platform/device/Device.h"
#include "platform/engine/HeadlessBackend.h"
#include "sdk/foundation/CorvaneSDK.h"
#include "tests/sdk/foundation/SdkTestSupport.h"

using Corvane::SDK::CorvaneSDK;

TEST(CorvaneSDK, CountryCodeIsTheTerritoryOfTheSystemLocale) {
  struct Case {
    const char* locale;
    const char* country;
  };
  // The country is the part after the underscore, up to a dot or @, in capitals: pt_br gives BR.
  // Without an underscore, or with nothing after it, the result is empty.
  for (Case c : {Case{"en_US.UTF-8", "US"}, Case{"de_DE@euro", "DE"}, Case{"pt_br", "BR"}, Case{"vi_VN", "VN"},
                 Case{"C", ""}, Case{"POSIX", ""}, Case{"", ""}, Case{"en_.UTF-8", ""}, Case{"sr_RS@latin", "RS"}}) {
    EXPECT_EQ(Platform::Device::CountryOfLocale(c.locale), c.country) << c.locale;
  }
  SdkTest::SdkEngine e;
  Platform::Device::Current().locale = "fr_FR.UTF-8";
  EXPECT_EQ(CorvaneSDK::GetCountryCode(), "FR");
}

TEST(CorvaneSDK, InstalledAppsComeFromTheDeviceSetting) {
  SdkTest::SdkEngine e;
  Platform::Device::Current().installedApps = {"com.example.racer"};
  EXPECT_TRUE(CorvaneSDK::IsAppInstalled("com.example.racer"));
  EXPECT_FALSE(CorvaneSDK::IsAppInstalled("com.example.other"));
  EXPECT_FALSE(CorvaneSDK::IsAppInstalled(""));
}

TEST(CorvaneSDK, ToastsAreShownByTheBackendAndReachabilityIsTheEngines) {
  SdkTest::SdkEngine e;
  // static_cast does not check the type, so this relies on the test engine running on the headless
  // backend.
  auto& backend = static_cast<Platform::HeadlessBackend&>(e->GetBackend());
  CorvaneSDK::ShowToast("Saved");
  CorvaneSDK::ShowToast("Saved again");
  EXPECT_EQ(backend.toasts, (std::vector<std::string>{"Saved", "Saved again"}));
  EXPECT_TRUE(e.Logged(Platform::LogLevel::INFO, "Running on UI thread"));
  backend.internetReachable = false;
  EXPECT_FALSE(CorvaneSDK::IsInternetConnected());
  backend.internetReachable = true;
  EXPECT_TRUE(CorvaneSDK::IsInternetConnected());
  EXPECT_EQ(CorvaneSDK::GetVersion(), "0.1.4");
}
