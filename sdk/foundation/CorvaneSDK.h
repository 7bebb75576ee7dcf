#pragma once
// The bridge to the publisher's phone plug-in and the host system. On the desktop it answers
// from the machine: the country of the system locale, installed apps from a setting
// (MINICARS_INSTALLED_APPS), toasts shown over the game (logged when headless) and the
// engine's network state.
#include <string>

namespace Corvane::SDK {

class CorvaneSDK {
 public:
  // The SDK version that goes into every tracking message.
  static constexpr const char* VERSION = "0.1.4";

  // True unless the platform reports the network as not reachable.
  static bool IsInternetConnected();
  // The plug-in's country code for the device (as the system reports it; may be "").
  static std::string GetCountryCode();
  // Whether an app with the package id can be launched; false (logged) when the check fails.
  static bool IsAppInstalled(const std::string& bundleID);
  // Shows a short message over the game.
  static void ShowToast(const std::string& message);
  static bool IsOtherAudioSourcesPlaying() { return false; }
  static void ShowReview() {}
  static std::string GetVersion() { return VERSION; }
};

}  // namespace Corvane::SDK
