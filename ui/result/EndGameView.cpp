#include "ui/result/EndGameView.h"

#include "core/game/Game.h"
#include "sdk/crosspromo/CrossPromo.h"

void EndGameView::Describe(Platform::Fields<EndGameView>& f) {
  DescribeView(f);
  f("crossPromoButton", &EndGameView::crossPromoButton);
  f.Method("OnPlayAgain", &EndGameView::OnPlayAgain);
  f.Method("OnOpenShop", &EndGameView::OnOpenShop);
  f.Method("OnBonusGame", &EndGameView::OnBonusGame);
}

void EndGameView::OnShown() { Corvane::ShowCrossPromoButton(crossPromoButton.Get()); }

namespace {
void Leave(Game::HomeAction then) {
  Services::PlaySound("SFX_SELECT");
  if (Game* game = Game::Instance()) game->PlayAgain(then);
}
}  // namespace

void EndGameView::OnPlayAgain() { Leave(Game::HomeAction::NONE); }
void EndGameView::OnOpenShop() { Leave(Game::HomeAction::SHOP); }
void EndGameView::OnBonusGame() { Leave(Game::HomeAction::BONUS); }

void RegisterEndGameComponents() {
  auto& r = Platform::TypeRegistry::Global();
  if (!r.Find("EndGameView")) r.Register<EndGameView>("EndGameView");
}
