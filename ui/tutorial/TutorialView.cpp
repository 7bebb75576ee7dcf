/*
 * Drives a tutorial overlay: a pointing hand, a guide text and named displays instantiated from
 * templates. Callers give hand positions in screen space, and these are converted to the view's
 * local space before they reach the hand. Taps, holds and releases are played by the animator,
 * while a swipe is moved from Update, with handAnimationType deciding which of the two is in
 * charge. OnLoaded has to run first, since it caches the rectTransform used for the conversion.
 */
#include "ui/tutorial/TutorialView.h"

#include "ui/views/UIText.h"

using Platform::Engine;
using Platform::Vector2;

void TutorialView::Describe(Platform::Fields<TutorialView>& f) {
  DescribeView(f);
  f("hand", &TutorialView::hand)("handAnimator", &TutorialView::handAnimator)("guideText", &TutorialView::guideText)(
      "attachmentRoot", &TutorialView::attachmentRoot);
}

void TutorialView::OnLoaded() {
  UIView::OnLoaded();
  rectTransform = GetGameObject()->GetComponent<Platform::RectTransform>();
  attachedDisplays.clear();
  // The animation parameter keeps the template's value.
  handAnimationType = HandAnimationType::IDLE;
}

// TAP is sent to the animator as 3, other types as their enum value. An unchanged type returns
// early, so the parameter is not written again.
void TutorialView::SetHandAnimationType(HandAnimationType newType) {
  if (newType == handAnimationType) return;
  handAnimationType = newType;
  if (newType == HandAnimationType::SWIPE) return;  // the view moves the hand itself
  int value = newType == HandAnimationType::TAP ? 3 : static_cast<int>(newType);
  if (Platform::Animator* a = handAnimator.Get()) a->SetInteger("AnimationType", value);
}

void TutorialView::ShowHand() {
  if (Platform::RectTransform* h = hand.Get()) h->GetGameObject()->SetActive(true);
}

void TutorialView::HideHand() {
  SetHandAnimationType(HandAnimationType::IDLE);
  if (Platform::RectTransform* h = hand.Get()) h->GetGameObject()->SetActive(false);
}

// Checks the whole hierarchy, so a hand under an inactive parent counts as hidden.
bool TutorialView::IsHandShown() const {
  Platform::RectTransform* h = hand.Get();
  return h && h->GetGameObject()->IsActiveInHierarchy();
}

// Until OnLoaded has cached rectTransform, the screen position comes back unconverted.
Vector2 TutorialView::GetLocalPos(Vector2 screenPos) const {
  return rectTransform ? rectTransform->ScreenToLocal(screenPos) : screenPos;
}

void TutorialView::SetHandPosition(Vector2 screenPos) { SetHandLocalPosition(GetLocalPos(screenPos)); }

void TutorialView::SetHandLocalPosition(Vector2 localPos) {
  if (Platform::RectTransform* h = hand.Get()) h->anchoredPosition = localPos;
}

Vector2 TutorialView::HandScreenPosition() const {
  Platform::RectTransform* h = hand.Get();
  return h ? h->LocalToScreen().Apply({0, 0}) : Vector2{};
}

// Leaving SWIPE also stops StepSwipe from overwriting the position set here.
void TutorialView::ShowHandTap(Vector2 screenPos) {
  ShowHand();
  SetHandPosition(screenPos);
  SetHandAnimationType(HandAnimationType::TAP);
}

void TutorialView::ShowHandTapAndRun(Vector2 screenPos) {
  ShowHand();
  SetHandPosition(screenPos);
  SetHandAnimationType(HandAnimationType::TAP_AND_HOLD);
}

void TutorialView::ShowHandRelease(Vector2 screenPos) {
  ShowHand();
  SetHandPosition(screenPos);
  SetHandAnimationType(HandAnimationType::RELEASE);
}

// Both ends are converted once, so later layout changes do not move the path. A repeated call
// restarts the swipe.
void TutorialView::ShowHandSwipe(Vector2 fromScreenPos, Vector2 toScreenPos) {
  ShowHand();
  fromLocalPos = GetLocalPos(fromScreenPos);
  toLocalPos = GetLocalPos(toScreenPos);
  handLocalPos = fromLocalPos;
  SetHandLocalPosition(handLocalPos);
  // Set directly: the animation parameter keeps its previous value.
  handAnimationType = HandAnimationType::SWIPE;
}

// Unscaled time keeps the hand moving while game time is slowed or paused.
void TutorialView::Update(float) { StepSwipe(Engine::Current().GetTime().unscaledDeltaTime); }

void TutorialView::StepSwipe(float realDt) {
  if (handAnimationType != HandAnimationType::SWIPE) return;
  Vector2 d = toLocalPos - handLocalPos;
  float dist = d.Magnitude();
  float step = realDt * SWIPE_SPEED;
  // Snapping avoids overshoot and a division by zero when both ends coincide. With 100 units to go
  // and steps of 30, the hand reaches 30, 60, 90, then the target.
  handLocalPos = step >= dist ? toLocalPos : handLocalPos + d * (step / dist);
  // Arrival rewinds within the same frame, so the swipe loops until the type changes.
  if ((toLocalPos - handLocalPos).Magnitude() < 0.001f) handLocalPos = fromLocalPos;
  SetHandLocalPosition(handLocalPos);
}

void TutorialView::ShowGuideText(const std::string& text) {
  Platform::Text* t = guideText.Get();
  if (!t) return;
  t->GetGameObject()->SetActive(true);
  guideTemplate = text;
  UI::SetTemplateText(t, text);
}

void TutorialView::HideGuideText() {
  if (Platform::Text* t = guideText.Get()) t->GetGameObject()->SetActive(false);
}

// Any display with this name is removed first, so a failed load leaves the name empty.
void TutorialView::AttachDisplay(const std::string& name, const std::string& path) {
  DetachDisplay(name);
  auto t = Engine::Current().GetResources().LoadTemplate(path);
  if (!t) {
    Engine::Current().GetLog().Error("[Tutorial] AttachDisplay " + name + ": no template \"" + path + "\"");
    return;
  }
  Platform::GameObject* root = attachmentRoot.Get();
  attachedDisplays[name] = Engine::Current().Instantiate(*t, root ? root : GetGameObject());
}

void TutorialView::DetachDisplay(const std::string& name) {
  auto it = attachedDisplays.find(name);
  if (it == attachedDisplays.end()) return;
  // The object may already be gone; its entry is erased either way.
  if (Platform::GameObject* o = it->second.Get()) Engine::Current().Destroy(o);
  attachedDisplays.erase(it);
}

void RegisterTutorialViewComponents() { Platform::TypeRegistry::Global().Register<TutorialView>("TutorialView"); }
