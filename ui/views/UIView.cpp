/*
 * Starts a view's show and hide animations through animator triggers and hands close requests to
 * the view stack.
 */
#include "ui/views/UIView.h"

#include "ui/views/UIManager.h"

void UIView::OnCreated() { animator = GetGameObject()->GetComponent<Platform::Animator>(); }

void UIView::PlayShowAnimation() {
  if (!animator) return;
  animator->SetTrigger("Show");
  // Stays set until OnEndPlayingAnimShow clears it; the manager's push waits for that.
  isInMenuTransision = true;
}

void UIView::PlayHideAnimation() {
  if (!animator) return;
  animator->SetTrigger("Hide");
  isInMenuTransision = true;
}

void UIView::OnClose() {
  if (UIManager* m = UIManager::Instance()) m->PopView(layer, nullptr);
}

bool UIView::IsActive() const { return GetGameObject()->IsActiveSelf(); }

void UIView::SetActive(bool value) { GetGameObject()->SetActive(value); }

void UIView::Destroy() { GetGameObject()->GetEngine().Destroy(GetGameObject()); }
