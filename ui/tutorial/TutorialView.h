#pragma once
// The overlay tutorial scripts draw on: a pointing hand that taps, holds, releases or swipes at
// screen positions, a guide text and named displays made from templates.
#include <map>
#include <string>

#include "core/level/Tutorial.h"
#include "ui/views/UIView.h"

class TutorialView : public UIView, public Base::ITutorialView {
 public:
  enum class HandAnimationType : int32_t { IDLE = 0, TAP_AND_HOLD = 1, RELEASE = 2, SWIPE = 3, TAP = 4 };
  static constexpr float SWIPE_SPEED = 450;  // view-local units per second

  Platform::Handle<Platform::RectTransform> hand;
  Platform::Handle<Platform::Animator> handAnimator;  // integer parameter "AnimationType"
  HandAnimationType handAnimationType = HandAnimationType::IDLE;
  Platform::RectTransform* rectTransform = nullptr;
  Platform::Handle<Platform::Text> guideText;
  Platform::Vector2 fromLocalPos, toLocalPos, handLocalPos;
  Platform::Handle<Platform::GameObject> attachmentRoot;
  std::map<std::string, Platform::Handle<Platform::GameObject>> attachedDisplays;
  std::string guideTemplate;  // what the guide label is bound to

  static void Describe(Platform::Fields<TutorialView>& f);

  void OnLoaded() override;
  // Slides a swipe in real time (also while the game is paused).
  void Update(float dt) override;
  void SetHandAnimationType(HandAnimationType newType);
  void ShowHand();
  void HideHand() override;
  // A screen point (pixels) in view-local units.
  Platform::Vector2 GetLocalPos(Platform::Vector2 screenPos) const;
  void SetHandPosition(Platform::Vector2 screenPos);
  void SetHandLocalPosition(Platform::Vector2 localPos);
  void ShowHandTap(Platform::Vector2 screenPos) override;
  void ShowHandTapAndRun(Platform::Vector2 screenPos) override;
  void ShowHandRelease(Platform::Vector2 screenPos) override;
  void ShowHandSwipe(Platform::Vector2 fromScreenPos, Platform::Vector2 toScreenPos) override;
  void ShowGuideText(const std::string& text);
  void HideGuideText();
  void AttachDisplay(const std::string& name, const std::string& path) override;
  void DetachDisplay(const std::string& name) override;
  // Where the hand is, in screen pixels (bots and tests follow it).
  Platform::Vector2 HandScreenPosition() const;
  bool IsHandShown() const;
  // The real-time step of the swipe (Update calls it with the frame's real time).
  void StepSwipe(float realDt);
};

// Registers "TutorialView" (idempotent).
void RegisterTutorialViewComponents();
