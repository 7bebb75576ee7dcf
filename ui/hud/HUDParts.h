#pragma once
// Parts of the in-level HUD: progress bars, the value/maximum counter, the hint banner, the
// win/lose icon, flying cash icons and the base of elements that follow a world object.
#include <functional>
#include <string>
#include <vector>

#include "platform/animation/Animator.h"
#include "platform/ui/UI.h"

class HUDView;

// A bar whose image fill (0..1) shows a value.
class ProgressBar : public Platform::Component {
 public:
  Platform::Handle<Platform::Image> fillImage;
  static void Describe(Platform::Fields<ProgressBar>& f) { f("fillImage", &ProgressBar::fillImage); }
  // Fill images are drawn filled (the image's fill type cannot be authored: "type" names the component).
  void OnCreated() override;
  // Sets the fill at once.
  virtual void SetProgress(float value);
  float GetFill() const;
};

// The level bar: animates its fill towards each new target at progressIncSpeed (fill units per
// second of game time) and shows the band still to be filled in a second image.
class LevelProgressBar : public ProgressBar {
 public:
  Platform::Handle<Platform::Image> nextFillImage;
  float progressIncSpeed = 1;
  Platform::RectTransform* nextFillRectTransform = nullptr;
  float width = 0;  // of the band's rectangle, measured when created
  bool hasNextProgress = false;
  float nextProgress = 0;
  float curProgress = 0;
  static void Describe(Platform::Fields<LevelProgressBar>& f) {
    f("fillImage", &ProgressBar::fillImage)("nextFillImage", &LevelProgressBar::nextFillImage)(
        "progressIncSpeed", &LevelProgressBar::progressIncSpeed);
  }
  void OnCreated() override;
  void Update(float dt) override;
  void SetProgress(float value) override;
  void SetNextProgress(float value);
  float BandFill() const;
};

// The "value/maximum" counter.
class ProgressText : public Platform::Component {
 public:
  Platform::Handle<Platform::Text> text;
  Platform::Animator* animator = nullptr;
  static void Describe(Platform::Fields<ProgressText>& f) { f("text", &ProgressText::text); }
  void OnCreated() override { animator = GetGameObject()->GetComponent<Platform::Animator>(); }
};

// The hint banner.
class LevelHint : public Platform::Component {
 public:
  Platform::Animator* animator = nullptr;
  Platform::Handle<Platform::Text> hintContextText;
  std::string hintTemplate;  // what the label is bound to
  static void Describe(Platform::Fields<LevelHint>& f) { f("hintContextText", &LevelHint::hintContextText); }
  void OnCreated() override { animator = GetGameObject()->GetComponent<Platform::Animator>(); }
};

// The icon that ends every level; its "Win"/"Lose" animations end with FinishPlayAnimation.
class ResultIcon : public Platform::Component {
 public:
  Platform::Animator* animator = nullptr;
  std::function<void()> OnFinishPlaying;
  Platform::Handle<Platform::GameObject> winPS;  // effect shown on a win
  static void Describe(Platform::Fields<ResultIcon>& f) {
    f("winPS", &ResultIcon::winPS);
    f.Method("FinishPlayAnimation", &ResultIcon::FinishPlayAnimation);
  }
  void OnCreated() override { animator = GetGameObject()->GetComponent<Platform::Animator>(); }
  void SetActive(bool value);
  void PlayAnimation(bool isWin);
  void FinishPlayAnimation();
};

// One flying cash icon; moves in HUD-local units at `speed` per second.
class FloatingCashGameIcon : public Platform::Component {
 public:
  float speed = 1500;
  Platform::RectTransform* rectTransform = nullptr;
  Platform::Vector2 startPos, endPos;
  float moveTime = 0, moveTimer = 0;
  int value = 0;
  static void Describe(Platform::Fields<FloatingCashGameIcon>& f) { f("speed", &FloatingCashGameIcon::speed); }
  void OnCreated() override { rectTransform = GetGameObject()->GetComponent<Platform::RectTransform>(); }
  void Init(Platform::Vector2 start, Platform::Vector2 end, int cash);
  // Advances by dt seconds; true once the icon has arrived.
  bool Move(float dt);
};

// Cash icons that fly to the cash counter (real time, so they also fly during a pause); their
// values are credited together in the frame they arrive.
class HUDCashZone : public Platform::Component {
 public:
  Platform::Handle<HUDView> view;
  Platform::TemplateRef floatingCashTemplate;
  Platform::Handle<Platform::GameObject> floatingCashTarget;
  std::vector<Platform::Handle<FloatingCashGameIcon>> floatingIcons;
  static void Describe(Platform::Fields<HUDCashZone>& f);
  void OnCreated() override { floatingIcons.clear(); }
  void Update(float dt) override;
  void AddCash(Platform::Vector2 screenPos, int value);
  // Credits arrived cash (the HUD routes it to the application); dt in real seconds.
  void Step(float realDt);
};

// Base of HUD elements that follow a world object: every frame, after the other updates, the
// target is projected through the camera and the element placed there on the HUD.
class AttachmentObject : public Platform::Component {
 public:
  Platform::RectTransform* rectTransform = nullptr;
  Platform::Handle<HUDView> hud;
  Platform::Handle<Platform::GameObject> followTarget;
  Platform::Handle<Platform::Camera> followCamera;
  bool isActive = true;
  void OnCreated() override;
  void LateUpdate(float dt) override;
  // Called every frame with whether the target lies in front of the camera.
  virtual void SetVisible(bool /*value*/) {}
  void Init(HUDView* h);
  void SetFollowTarget(Platform::GameObject* target, Platform::Camera* camera);
  void SetUnfollow();
  void SetUnfollow(Platform::GameObject* target);
  void SetActive(bool value);
  void Destroy();
  // Projects and places now (LateUpdate does it each frame).
  void Follow();
};

// Registers the HUD part types (idempotent).
void RegisterHUDParts();
