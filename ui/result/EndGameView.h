#pragma once
// Shown when the run has no level left (at start-up or after the last level): a thank-you text,
// "play again" (every level once more; the save keeps its progress), the garage and the bonus
// game (both on the home screen the view leads to), and the cross-promotion button, refreshed
// every time the view shows.
#include "ui/views/UIView.h"

class EndGameView : public UIView {
 public:
  Platform::Handle<Platform::GameObject> crossPromoButton;
  static void Describe(Platform::Fields<EndGameView>& f);
  void OnShown() override;
  // The buttons: the home screen with the levels to play again, then nothing, the shop or the bonus game.
  void OnPlayAgain();
  void OnOpenShop();
  void OnBonusGame();
};

// Registers "EndGameView" (idempotent).
void RegisterEndGameComponents();
