/*
 * Hands the cross-promotion button to the SDK and registers the view type by name.
 */
#include "ui/result/EndGameView.h"

#include "sdk/crosspromo/CrossPromo.h"

void EndGameView::OnShown() { Corvane::ShowCrossPromoButton(crossPromoButton.Get()); }

void RegisterEndGameComponents() {
  auto& r = Platform::TypeRegistry::Global();
  if (!r.Find("EndGameView")) r.Register<EndGameView>("EndGameView");
}
