#pragma once
// Base of every screen: a component on the root of a view template under "UI/Views/". The
// view stack (UIManager) calls the hooks below in a fixed order: OnLoaded, show animation,
// OnShown, OnActivated / OnDeactivated as views above come and go, hide animation, OnUnloaded.
#include "core/services/Services.h"
#include "platform/animation/Animator.h"
#include "platform/ui/UI.h"

using UILayer = Services::UILayer;

class UIView : public Platform::Component {
 public:
  bool isFullscreen = false;  // hides the views below while on the stack
  bool showDefault = true;    // covered/uncovered: switched inactive/active (true) or animated (false)
  bool isInMenuTransision = false;
  Platform::Animator* animator = nullptr;
  int layer = 0;  // UILayer value, written by the manager on push
  bool canClose = true;

  bool CanClose() const { return canClose; }
  void SetCanClose(bool value) { canClose = value; }

  template <class C>
  static void DescribeView(Platform::Fields<C>& f) {
    f("isFullscreen", &UIView::isFullscreen)("showDefault", &UIView::showDefault)("canClose", &UIView::canClose);
    f.Method("OnStartPlayingAnimShow", &UIView::OnStartPlayingAnimShow)
        .Method("OnEndPlayingAnimShow", &UIView::OnEndPlayingAnimShow)
        .Method("OnStartPlayingAnimHide", &UIView::OnStartPlayingAnimHide)
        .Method("OnEndPlayingAnimHide", &UIView::OnEndPlayingAnimHide)
        .Method("OnClose", &UIView::OnClose);
  }
  static void Describe(Platform::Fields<UIView>& f) { DescribeView(f); }

  // Fetches the animator of the view's own object.
  void OnCreated() override;
  virtual bool IsInAnimation() { return isInMenuTransision; }
  // Fires "Show" on the animator and marks the view as animating (nothing without an animator).
  virtual void PlayShowAnimation();
  virtual void OnStartPlayingAnimShow() {}
  virtual void OnEndPlayingAnimShow() { isInMenuTransision = false; }
  virtual void PlayHideAnimation();
  virtual void OnStartPlayingAnimHide() {}
  virtual void OnEndPlayingAnimHide() { isInMenuTransision = false; }
  virtual void OnLoaded() {}
  virtual void OnShown() {}
  virtual void OnUnloaded() {}
  virtual void OnActivated() {}
  virtual void OnDeactivated() {}
  // Pops the top view of this view's layer (whichever view that is).
  virtual void OnClose();

  bool IsActive() const;
  void SetActive(bool value);
  void SetLayer(int value) { layer = value; }
  int GetLayer() const { return layer; }
  void Destroy();
};
