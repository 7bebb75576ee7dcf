#pragma once
// What the game core asks of subsystems that sit elsewhere (views, HUD, sound, tracking,
// adverts, haptics). Each subsystem registers its implementation on the engine when it exists
// (Engine::SetService); while one is absent, Services::Get returns null and the callers take
// the path the game defines for a missing subsystem.
#include <functional>
#include <string>

#include "platform/engine/Engine.h"

namespace Base {
class Level;
}

namespace Services {

enum class UILayer { BACKGROUND = 0, FOREGROUND = 1, OVERLAY = 2 };

class View;  // a pushed screen; concrete views come with the view stack

// The view stack: push and pop screens by resource path ("UI/Views/Shop").
class IViewManager {
 public:
  virtual ~IViewManager() = default;
  virtual void PushView(const std::string& path, UILayer layer, std::function<void(Platform::Component* view)> onLoaded) = 0;
  virtual void PopView(UILayer layer) = 0;
  virtual void ShowBackground() = 0;
  virtual void HideBackground() = 0;
  virtual bool IsReady() const = 0;
  // Whether a view template exists at the path (screens that are not built yet are skipped).
  virtual bool HasView(const std::string& /*path*/) { return true; }
};

// The rating view as the session controller sees it: it calls back once when it closes.
class IRateView {
 public:
  virtual ~IRateView() = default;
  virtual void SetCloseCallback(std::function<void()> callback) = 0;
};

// The in-level HUD as the session controller drives it.
class IHUD {
 public:
  virtual ~IHUD() = default;
  // Gives the HUD the session controller (a Game) whose buttons it drives.
  virtual void Init(Platform::Component* /*game*/) {}
  virtual void ClearProgress() = 0;
  virtual void ShowHint(const std::string& hintId) = 0;
  virtual void SetupLevel(Base::Level* level) = 0;
  virtual void ShowResultIcon(bool hasWon) = 0;
  virtual void CheckSkipButton() = 0;
  virtual void SetHomeButtonVisible(bool value) = 0;
  virtual void ShowDebugButton() = 0;
  virtual void SetProgress(float value) = 0;
  virtual void ShowInfo() = 0;
  virtual void HideInfo() = 0;
  virtual void SetTimeInfo(float elapsedSeconds) = 0;
  virtual void SetTickInfo(int elapsedTicks) = 0;
  virtual void SetDistanceInfo(float distance) = 0;
  virtual void ShowSecondaryProgress() = 0;
  virtual void HideSecondaryProgress() = 0;
  virtual void SetSecondaryProgress(float value) = 0;
  virtual void ShowProgressText() = 0;
  virtual void HideProgressText() = 0;
  virtual void SetProgressText(int value, int maxValue) = 0;
  virtual void AddCash(Platform::Vector2 screenPos, int cashPerNote) = 0;
  virtual Platform::GameObject* AddAttachmentObject(const Platform::ObjectTemplate& t) = 0;
};

// Sound effects and music by clip name ("WIN", "LOSE", "MUSIC") or group ("SWIPE").
class ISound {
 public:
  virtual ~ISound() = default;
  virtual void PlaySound(const std::string& soundId) = 0;
  virtual void PlayGroup(const std::string& group) = 0;
  virtual void PlayMusic(const std::string& soundId) = 0;
  // Starts a looping sound; returns a handle for StopLoop (0 when nothing plays).
  virtual int PlayLoop(const std::string& soundId, float volume) = 0;
  virtual void StopLoop(int handle) = 0;
};

class ITracking {
 public:
  virtual ~ITracking() = default;
  virtual void SendEvent(const std::string& name, const std::string& value) = 0;
};

class IAdMediation {
 public:
  virtual ~IAdMediation() = default;
  virtual bool IsRewardedVideoReady() const = 0;
  virtual void AddRewardedVideoLoadedCallback(void* owner, std::function<void()> callback) = 0;
  virtual void RemoveRewardedVideoLoadedCallback(void* owner) = 0;
  virtual void ShowInterstitial(std::function<void()> onFinished) = 0;
  virtual void ShowRewardedVideo(std::function<void(bool success)> onComplete) = 0;
  virtual void TurnOnAds() = 0;
  // Hides the banner and keeps adverts off (debug mode).
  virtual void TurnOffAds() {}
  // The ad SDK's adapter configuration in a few lines (the debug console prints it).
  virtual std::string AdapterSummary() const { return ""; }
};

enum class UIFeedbackType { Selection, ImpactLight, ImpactMedium, ImpactHeavy, Success, Warning, Error };

class IHaptics {
 public:
  virtual ~IHaptics() = default;
  virtual void Pulse(UIFeedbackType type) = 0;
};

// A car's engine loop whose pitch follows a speed ratio (the shared level props provide it).
class IEngineSound {
 public:
  virtual ~IEngineSound() = default;
  virtual void Play() = 0;
  virtual void Stop() = 0;
  virtual void SetSpeedRatio(float ratio) = 0;  // 0..1
};

// The data-binding root as the game core publishes into it ("lvl_id", "lvl_name").
class IContextRoot {
 public:
  virtual ~IContextRoot() = default;
  virtual void SetInt(const std::string& path, int value) = 0;
  virtual void SetString(const std::string& path, const std::string& value) = 0;
};

// The registered implementation of a service, or null while that subsystem is absent.
template <class T>
T* Get() {
  Platform::Engine* e = Platform::Engine::CurrentOrNull();
  return e ? e->GetService<T>() : nullptr;
}

// Shorthands used all over the game.
void PlaySound(const std::string& soundId);
void PlayGroup(const std::string& group);
void SendTrackingEvent(const std::string& name, const std::string& value);
void Haptic(UIFeedbackType type);

}  // namespace Services
