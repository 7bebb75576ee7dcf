#pragma once
// Shown when the run has no level left (at start-up or after the last level): a thank-you text
// and the cross-promotion button, refreshed every time the view shows.
#include "ui/views/UIView.h"

class EndGameView : public UIView {
 public:
  Platform::Handle<Platform::GameObject> crossPromoButton;
  static void Describe(Platform::Fields<EndGameView>& f) {
    DescribeView(f);
    f("crossPromoButton", &EndGameView::crossPromoButton);
  }
  void OnShown() override;
};

// Registers "EndGameView" (idempotent).
void RegisterEndGameComponents();
