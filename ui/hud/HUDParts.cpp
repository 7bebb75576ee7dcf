/*
 * Drives the animated pieces of the HUD. The bars write an image's fill amount, with the level bar
 * moving towards a target frame by frame. A cash icon is created by the cash zone, moved by its
 * Step and paid into the application on arrival, after which the HUD's cash label is refreshed.
 * Attachments re-project their target in the late update.
 */
#include "ui/hud/HUDParts.h"

#include <algorithm>
#include <cmath>

#include "core/application/GameApplication.h"
#include "ui/hud/HUDView.h"

using Platform::Engine;
using Platform::Vector2;

// ---- progress bars ----

void ProgressBar::OnCreated() {
  if (Platform::Image* i = fillImage.Get()) i->type = Platform::Image::FILLED;
}

void ProgressBar::SetProgress(float value) {
  if (Platform::Image* i = fillImage.Get()) i->fillAmount = value;
}

float ProgressBar::GetFill() const {
  Platform::Image* i = fillImage.Get();
  return i ? i->fillAmount : 0;
}

void LevelProgressBar::OnCreated() {
  ProgressBar::OnCreated();
  if (Platform::Image* n = nextFillImage.Get()) {
    n->type = Platform::Image::FILLED;
    nextFillRectTransform = n->GetGameObject()->GetComponent<Platform::RectTransform>();
    // Measured once here, so the offsets computed in SetNextProgress do not pick up a later change
    // of the band's size.
    if (nextFillRectTransform) width = nextFillRectTransform->Size().x;
    n->GetGameObject()->SetActive(false);
  }
  hasNextProgress = false;
}

void LevelProgressBar::SetProgress(float value) {
  ProgressBar::SetProgress(value);
  // Both ends move to the new value, which ends a running animation and makes it the start of the
  // next band.
  nextProgress = curProgress = value;
  if (hasNextProgress) {
    if (Platform::Image* n = nextFillImage.Get()) n->GetGameObject()->SetActive(false);
    hasNextProgress = false;
  }
}

void LevelProgressBar::SetNextProgress(float value) {
  nextProgress = value;
  Platform::Image* n = nextFillImage.Get();
  if (!hasNextProgress) {
    if (n) n->GetGameObject()->SetActive(true);
    hasNextProgress = true;
  }
  // The band's right edge marks the target.
  if (nextFillRectTransform) nextFillRectTransform->anchoredPosition.x = -((1 - nextProgress) * width);
  if (n) n->fillAmount = std::max(nextProgress - curProgress, 0.0f);
}

float LevelProgressBar::BandFill() const {
  Platform::Image* n = nextFillImage.Get();
  return n && hasNextProgress ? n->fillAmount : 0;
}

void LevelProgressBar::Update(float dt) {
  if (!hasNextProgress) return;
  Platform::Image* n = nextFillImage.Get();
  // With speed 1, dt 0.02 and fill 0.50 the bar goes to 0.52, leaving a band of 0.23 up to a
  // target of 0.75. A target at or below the current fill is taken at once, without animation.
  float a = GetFill() + dt * progressIncSpeed;
  if (a >= nextProgress) {
    if (n) {
      n->fillAmount = 0;
      n->GetGameObject()->SetActive(false);
    }
    hasNextProgress = false;
    a = nextProgress;
  } else if (n) {
    n->fillAmount = std::max(nextProgress - a, 0.0f);
  }
  // Calls the base version by name: the override would overwrite the target and end the animation.
  ProgressBar::SetProgress(a);
}

// ---- result icon ----

void ResultIcon::SetActive(bool value) {
  if (animator) animator->SetEnabled(value);
  GetGameObject()->SetActive(value);
}

void ResultIcon::PlayAnimation(bool isWin) {
  if (isWin)
    if (Platform::GameObject* ps = winPS.Get()) ps->SetActive(true);
  if (animator) animator->SetTrigger(isWin ? "Win" : "Lose");
  else FinishPlayAnimation();  // nothing to play: the level goes on at once
}

// Reached by name from the animation through Describe, or directly when there is no animator.
void ResultIcon::FinishPlayAnimation() {
  if (OnFinishPlaying) OnFinishPlaying();
}

// ---- flying cash ----

void FloatingCashGameIcon::Init(Vector2 start, Vector2 end, int cash) {
  float angle = Engine::Current().GetRandom().Range(0.0f, 360.0f);
  GetGameObject()->localRotation = Platform::Quaternion::Euler(0, 0, angle);
  if (rectTransform) rectTransform->anchoredPosition = start;
  startPos = start;
  endPos = end;
  value = cash;
  moveTimer = 0;
  // 750 units at speed 1500 take 0.5 s; a speed of zero or less gives 0, so the first Move
  // arrives.
  moveTime = speed > 0 ? (end - start).Magnitude() / speed : 0;
}

bool FloatingCashGameIcon::Move(float dt) {
  moveTimer += dt;
  float t = moveTime > 0 ? std::min(moveTimer / moveTime, 1.0f) : 1.0f;
  if (rectTransform) rectTransform->anchoredPosition = startPos + (endPos - startPos) * t;
  return moveTimer >= moveTime;
}

void HUDCashZone::Describe(Platform::Fields<HUDCashZone>& f) {
  f("view", &HUDCashZone::view)("floatingCashTemplate", &HUDCashZone::floatingCashTemplate)(
      "floatingCashTarget", &HUDCashZone::floatingCashTarget);
}

void HUDCashZone::AddCash(Vector2 screenPos, int value) {
  HUDView* hud = view.Get();
  if (!hud || !floatingCashTemplate) return;
  // Fixed at launch: an icon in flight does not follow a target that moves later.
  Vector2 end = hud->GetUITransformPosition(floatingCashTarget.Get());
  Platform::GameObject* o = Engine::Current().Instantiate(*floatingCashTemplate.asset, GetGameObject());
  auto* icon = o->GetComponent<FloatingCashGameIcon>();
  if (!icon) {
    Engine::Current().Destroy(o);
    Engine::Current().GetLog().Error("[HUD] " + floatingCashTemplate.path + ": no FloatingCashGameIcon on the template");
    return;
  }
  icon->Init(hud->GetHUDPosition(screenPos), end, value);
  floatingIcons.push_back(icon);
}

void HUDCashZone::Update(float) { Step(Engine::Current().GetTime().unscaledDeltaTime); }

// Icons still flying are collected in a new list, so entries whose object has gone drop out
// uncredited. Two icons of 5 and 10 landing in one step give a single credit of 15.
void HUDCashZone::Step(float realDt) {
  int sum = 0;
  std::vector<Platform::Handle<FloatingCashGameIcon>> kept;
  for (auto& h : floatingIcons) {
    FloatingCashGameIcon* icon = h.Get();
    if (!icon) continue;
    if (icon->Move(realDt)) {
      sum += icon->value;
      Engine::Current().Destroy(icon->GetGameObject());
    } else {
      kept.push_back(h);
    }
  }
  floatingIcons = std::move(kept);
  if (sum > 0) {
    // The balance must change before UpdateCash, which reads it back for the label.
    if (GameApplication* app = GameApplication::Find()) app->AddCash(sum, true);
    if (HUDView* hud = view.Get()) hud->UpdateCash();
  }
}

// ---- attachments ----

void AttachmentObject::OnCreated() { rectTransform = GetGameObject()->GetComponent<Platform::RectTransform>(); }

void AttachmentObject::Init(HUDView* h) { hud = h; }

void AttachmentObject::SetFollowTarget(Platform::GameObject* target, Platform::Camera* camera) {
  followTarget = target;
  followCamera = camera;
  // Placed at once: the element is drawn this frame, before its first late update.
  Follow();
}

void AttachmentObject::SetUnfollow() {
  followTarget.Reset();
  followCamera.Reset();
}

// Releases only the given target, so a late call for an old one leaves a newer one attached.
void AttachmentObject::SetUnfollow(Platform::GameObject* target) {
  if (followTarget.Get() == target) SetUnfollow();
}

void AttachmentObject::SetActive(bool value) {
  if (value == isActive) return;
  isActive = value;
  GetGameObject()->SetActive(value);
}

void AttachmentObject::Destroy() { Engine::Current().Destroy(GetGameObject()); }

void AttachmentObject::LateUpdate(float) { Follow(); }

void AttachmentObject::Follow() {
  Platform::GameObject* target = followTarget.Get();
  Platform::Camera* cam = followCamera.Get();
  HUDView* h = hud.Get();
  if (!target || !cam || !h) return;
  Platform::Vector3 s = cam->WorldToScreenPoint(target->GetPosition());
  // The element is still placed when the target is behind the camera; hiding it is up to the
  // override.
  SetVisible(s.z >= 0);
  if (rectTransform) rectTransform->anchoredPosition = h->GetHUDPosition({s.x, s.y});
}

void RegisterHUDParts() {
  auto& r = Platform::TypeRegistry::Global();
  r.Register<ProgressBar>("ProgressBar");
  r.Register<LevelProgressBar>("LevelProgressBar");
  r.Register<ProgressText>("ProgressText");
  r.Register<LevelHint>("LevelHint");
  r.Register<ResultIcon>("ResultIcon");
  r.Register<FloatingCashGameIcon>("FloatingCashGameIcon");
  r.Register<HUDCashZone>("HUDCashZone");
  r.Register<AttachmentObject>("AttachmentObject");
}
