/*
 * Drives the screens between levels as a small state machine, stepped once per frame, that turns a
 * decision into a press now and a release in the following step. Step looks at the topmost
 * foreground view, picks a button that can be pressed and hands it to Tap, which aims at its
 * centre on the screen. releasePending and wait carry the unfinished click and the pause over to
 * later steps, so a new decision is made only when both are clear.
 */
#include "app/HomeBot.h"

#include "core/application/GameApplication.h"
#include "platform/ui/UI.h"
#include "ui/result/EndGameView.h"
#include "ui/settings/SettingsViews.h"
#include "ui/shop/ShopView.h"
#include "ui/views/UIManager.h"

namespace App {

namespace {
// A button the player can press now: shown, interactable, inside the screen.
Platform::GameObject* Pressable(const Platform::Handle<Platform::Button>& h) {
  Platform::Button* b = h.Get();
  if (!b || !b->interactable || !b->GetGameObject()->IsActiveInHierarchy()) return nullptr;
  if (!Platform::IsInteractableInHierarchy(b->GetGameObject())) return nullptr;
  return b->GetGameObject();
}
// The object must carry the Button itself; one on a parent or child does not count.
Platform::GameObject* Pressable(const Platform::Handle<Platform::GameObject>& h) {
  Platform::GameObject* o = h.Get();
  if (!o || !o->IsActiveInHierarchy()) return nullptr;
  auto* b = o->GetComponent<Platform::Button>();
  return b && b->interactable && Platform::IsInteractableInHierarchy(o) ? o : nullptr;
}
// The first button of a view whose authored call names the method.
Platform::GameObject* ButtonCalling(UIView* view, const std::string& method) {
  if (!view) return nullptr;
  std::vector<Platform::Button*> buttons;
  view->GetGameObject()->GetComponentsInChildren(buttons);
  for (Platform::Button* b : buttons)
    for (auto& c : b->onClick.calls)
      if (c.method == method && b->interactable) return b->GetGameObject();
  return nullptr;
}
}  // namespace

bool HomeBot::Tap(Platform::Engine& engine, Platform::GameObject* o) {
  auto* r = o ? o->GetComponent<Platform::RectTransform>() : nullptr;
  // Null, or an object without a RectTransform, leaves the click state untouched, so the next step
  // tries again.
  if (!r) return false;
  Platform::Vector2 c[4];
  r->GetScreenCorners(c);
  Platform::Vector2 centre = (c[0] + c[2]) * 0.5f;
  engine.GetInput().Press(centre);
  releasePending = true;
  releaseAt = centre;
  ++presses;
  return true;
}

void HomeBot::Step(Platform::Engine& engine) {
  // A tap in step 10 is released in step 11, steps 12 to 14 count wait down from 3, and step 15 is
  // the first that can tap again.
  if (releasePending) {
    engine.GetInput().Release(releaseAt);
    releasePending = false;
    wait = 3;
    return;
  }
  if (wait > 0) {
    --wait;
    return;
  }
  UIManager* ui = UIManager::Instance();
  if (!ui || !ui->IsReady()) return;
  auto views = ui->Views(static_cast<int>(UILayer::FOREGROUND));
  if (views.empty()) return;
  UIView* top = views.back();
  if (dynamic_cast<RateView*>(top)) {
    Tap(engine, ButtonCalling(top, "OnClose"));
    return;
  }
  if (dynamic_cast<PlayApartView*>(top)) {
    Tap(engine, ButtonCalling(top, "OnClose"));
    return;
  }
  auto* shop = dynamic_cast<ShopView*>(top);
  if (!shop || !shop->IsSceneReady()) return;
  using State = ShopView::State;
  if (ShopView::GetLocation() == ShopLocation::RESULT && shop->state == State::START) {
    if (Platform::GameObject* v = Pressable(shop->doubleCashButton)) Tap(engine, v);
    else if (Platform::GameObject* g = Pressable(shop->getCashButton)) Tap(engine, g);
    else if (Platform::GameObject* s = Pressable(shop->skipButton)) Tap(engine, s);
    return;
  }
  if (shop->state == State::START || shop->state == State::FINISH) {
    // The bonus level once between regular levels, while stamina lasts.
    GameApplication* app = GameApplication::Find();
    if (playBonus && !bonusPlayed && app && app->GetBonusActiveStamina() > 0)
      if (Platform::GameObject* bonus = Pressable(shop->bonusGameButton)) {
        // Set before the tap and cleared when the back button is pressed, so coming home from the
        // bonus level leads on to a regular one.
        bonusPlayed = true;
        ++bonusGames;
        Tap(engine, bonus);
        return;
      }
    if (Platform::GameObject* b = Pressable(shop->backButton)) {
      bonusPlayed = false;
      Tap(engine, b);
    }
  }
}

}  // namespace App
