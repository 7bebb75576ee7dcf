#pragma once
// Shown when the run has no level left (at start-up or after the last level).
#include "ui/views/UIView.h"

class EndGameView : public UIView {
 public:
  Platform::Handle<Platform::GameObject> crossPromoButton;
  static void Describe(Platform::Fields<EndGameView>& f) {
    DescribeView(f);
    f("crossPromoButton", &EndGameView::crossPromoButton);
  }
};

// Registers "EndGameView" (idempotent).
void RegisterEndGameComponents();
