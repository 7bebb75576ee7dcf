#include "ui/result/EndGameView.h"

void RegisterEndGameComponents() {
  auto& r = Platform::TypeRegistry::Global();
  if (!r.Find("EndGameView")) r.Register<EndGameView>("EndGameView");
}
