/*
 * Turns calls from the running game into changes on the HUD's widgets, and button presses into
 * calls on the game. Loading publishes the view as the IHUD service, and Init supplies the game
 * that the buttons need. A level ends through ShowResultIcon, the icon's animation and
 * OnEndResultIcon, which notifies the game. Widgets are looked up through handles at use, so a
 * call for a part the layout lacks does nothing or takes a fallback.
 */
#include "ui/hud/HUDView.h"

#include <cstdio>

#include "ui/views/UIManager.h"
#include "ui/views/UIText.h"

using Platform::Engine;
using Platform::Vector2;

void HUDView::Describe(Platform::Fields<HUDView>& f) {
  DescribeView(f);
  f("topPanel", &HUDView::topPanel)("progressBar", &HUDView::progressBar)("hint", &HUDView::hint)(
      "skipButton", &HUDView::skipButton)("debugButton", &HUDView::debugButton)("buttonGroup", &HUDView::buttonGroup)(
      "normalButtonGroup", &HUDView::normalButtonGroup)("shopButtonGroup", &HUDView::shopButtonGroup)(
      "infoText", &HUDView::infoText)("nameTextContext", &HUDView::nameTextContext)(
      "secondaryProgressBar", &HUDView::secondaryProgressBar)("progressText", &HUDView::progressText)(
      "resultIcon", &HUDView::resultIcon)("attachmentRoot", &HUDView::attachmentRoot)(
      "homeButtonObject", &HUDView::homeButtonObject)("cashZone", &HUDView::cashZone)("cashText", &HUDView::cashText);
  f.Method("ResetLevel", &HUDView::ResetLevel)
      .Method("SkipLevel", &HUDView::SkipLevel)
      .Method("ForceWin", &HUDView::ForceWin)
      .Method("GoHome", &HUDView::GoHome)
      .Method("ShowDebugView", &HUDView::ShowDebugView);
}

namespace {
void SetObjectActive(const Platform::Handle<Platform::GameObject>& h, bool value) {
  if (Platform::GameObject* o = h.Get()) o->SetActive(value);
}
template <class T>
void SetComponentActive(const Platform::Handle<T>& h, bool value) {
  if (T* c = h.Get()) c->GetGameObject()->SetActive(value);
}
}  // namespace

void HUDView::OnLoaded() {
  UIView::OnLoaded();
  rectTransform = GetGameObject()->GetComponent<Platform::RectTransform>();
  // The callback holds a bare pointer to this view, so the icon must not fire it after the view is
  // gone.
  if (ResultIcon* r = resultIcon.Get()) r->OnFinishPlaying = [this] { OnEndResultIcon(); };
  isVisible = true;
  Engine::Current().SetService<Services::IHUD>(this);
}

void HUDView::OnUnloaded() {
  // Cleared only while it still points here, so a HUD that has taken over keeps its place.
  if (game && game->hud == this) game->hud = nullptr;
}

void HUDView::OnDestroy() {
  Engine& e = Engine::Current();
  if (e.GetService<Services::IHUD>() == this) e.SetService<Services::IHUD>(nullptr);
  // The game may already be gone at this point, so its address is compared with the live instance
  // before it is dereferenced; the order of the tests matters.
  if (game && Game::Instance() == game && game->hud == this) game->hud = nullptr;
}

// A component of another type leaves the game null, and the button handlers then return early.
void HUDView::Init(Platform::Component* gameComponent) { game = dynamic_cast<Game*>(gameComponent); }

void HUDView::SetupLevel(Base::Level* level) {
  bool shop = level && level->IsShopLevel();
  SetObjectActive(shopButtonGroup, shop);
  SetObjectActive(normalButtonGroup, !shop);
  SetComponentActive(cashZone, shop);
  titleTemplate = shop ? "[/s.LEVEL_BONUS_TITLE:U]" : "[/s.LEVEL_TITLE]";
  UI::SetTemplateText(nameTextContext.Get(), titleTemplate);
  if (shop) UpdateCash();
}

void HUDView::ClearProgress() {
  if (LevelProgressBar* p = progressBar.Get()) p->SetProgress(0);
}

void HUDView::SetProgress(float value) {
  // Animates towards the value, whereas ClearProgress jumps to 0 at once.
  if (LevelProgressBar* p = progressBar.Get()) p->SetNextProgress(value);
}

void HUDView::ShowInfo() { SetComponentActive(infoText, true); }
void HUDView::HideInfo() { SetComponentActive(infoText, false); }

std::string HUDView::FormatTime(float elapsedSeconds) {
  // Fractions are cut off and minutes are not turned into hours: 75.9 gives "01:15" and 3600 gives
  // "60:00".
  int s = static_cast<int>(elapsedSeconds);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d", s / 60, s % 60);
  return buf;
}

std::string HUDView::FormatTicks(int elapsedTicks) {
  char buf[32];
  // 1234 ticks give "12.34".
  std::snprintf(buf, sizeof buf, "%02d.%02d", elapsedTicks / 100, elapsedTicks % 100);
  return buf;
}

std::string HUDView::FormatDistance(float distance) { return std::to_string(static_cast<int>(distance)) + "m"; }

void HUDView::SetTimeInfo(float elapsedSeconds) {
  if (Platform::Text* t = infoText.Get()) t->text = FormatTime(elapsedSeconds);
}

void HUDView::SetTickInfo(int elapsedTicks) {
  if (Platform::Text* t = infoText.Get()) t->text = FormatTicks(elapsedTicks);
}

void HUDView::SetDistanceInfo(float distance) {
  if (Platform::Text* t = infoText.Get()) t->text = FormatDistance(distance);
}

void HUDView::ShowSecondaryProgress() { SetComponentActive(secondaryProgressBar, true); }
void HUDView::HideSecondaryProgress() { SetComponentActive(secondaryProgressBar, false); }
void HUDView::SetSecondaryProgress(float value) {
  if (ProgressBar* p = secondaryProgressBar.Get()) p->SetProgress(value);
}

void HUDView::ShowProgressText() {
  if (isVisible) SetComponentActive(progressText, true);
}

void HUDView::HideProgressText() { SetComponentActive(progressText, false); }

// The shown value is capped at the maximum, so 7 of 5 reads "5/5". Calls are ignored while the HUD
// is hidden.
void HUDView::SetProgressText(int value, int maxValue) {
  if (!isVisible) return;
  ProgressText* p = progressText.Get();
  if (!p) return;
  if (Platform::Text* t = p->text.Get())
    t->text = std::to_string(value < maxValue ? value : maxValue) + "/" + std::to_string(maxValue);
  if (p->animator && p->animator->IsActiveAndEnabled()) p->animator->SetTrigger("Show");
}

void HUDView::ShowHint(const std::string& textId) {
  if (LevelHint* h = hint.Get()) {
    // An id of "TAP" becomes "[/s.TAP]", the same form of binding that the title uses.
    h->hintTemplate = "[/s." + textId + "]";
    UI::SetTemplateText(h->hintContextText.Get(), h->hintTemplate);
  }
  ShowHint();
}

void HUDView::ShowHint() {
  if (LevelHint* h = hint.Get(); h && h->animator) h->animator->SetTrigger("Show");
}

void HUDView::ShowResultIcon(bool isWin) {
  ResultIcon* r = resultIcon.Get();
  if (!r) {
    // A HUD without an icon still ends the level.
    OnEndResultIcon();
    return;
  }
  // Activation comes first because it enables the animator that PlayAnimation triggers. Without an
  // animator the icon reports its end immediately, so OnEndResultIcon runs before this method
  // returns.
  r->SetActive(true);
  r->PlayAnimation(isWin);
}

void HUDView::OnEndResultIcon() {
  if (ResultIcon* r = resultIcon.Get()) r->SetActive(false);
  if (game) game->NotifyEndResult();
}

void HUDView::AddCash(Vector2 screenPos, int value) {
  if (HUDCashZone* z = cashZone.Get()) z->AddCash(screenPos, value);
}

void HUDView::UpdateCash() {
  GameApplication* app = GameApplication::Find();
  if (Platform::Text* t = cashText.Get()) t->text = std::to_string(app ? app->GetCashAmount() : 0);
}

Platform::GameObject* HUDView::AddAttachmentObject(const Platform::ObjectTemplate& t) {
  Platform::GameObject* root = attachmentRoot.Get();
  // Without an attachment root the new object goes directly under the HUD. Init passes on the view
  // that Follow needs; the caller still has to set the target and camera.
  Platform::GameObject* o = Engine::Current().Instantiate(t, root ? root : GetGameObject());
  if (AttachmentObject* a = o->GetComponent<AttachmentObject>()) a->Init(this);
  return o;
}

Vector2 HUDView::GetHUDPosition(Vector2 screenPos) const {
  return rectTransform ? rectTransform->ScreenToLocal(screenPos) : screenPos;
}

// Takes the node's local origin to screen pixels and from there into HUD units. A missing node or
// rectangle gives (0, 0).
Vector2 HUDView::GetUITransformPosition(Platform::GameObject* node) const {
  if (!node) return {};
  auto* r = node->GetComponent<Platform::RectTransform>();
  if (!r) return {};
  return GetHUDPosition(r->LocalToScreen().Apply({0, 0}));
}

void HUDView::SetHomeButtonVisible(bool value) { SetObjectActive(homeButtonObject, value); }

void HUDView::ShowDebugButton() { SetObjectActive(debugButton, true); }

void HUDView::CheckSkipButton() { SetObjectActive(skipButton, game && game->hasRewardedAds); }

// The buttons are faded through alpha, so their objects stay active. The progress counter is
// hidden with the HUD but not brought back with it; that takes another ShowProgressText.
void HUDView::SetVisible(bool value) {
  if (value == isVisible) return;
  isVisible = value;
  SetObjectActive(topPanel, value);
  if (!value) HideProgressText();
  if (Platform::CanvasGroup* g = buttonGroup.Get()) g->alpha = value ? 1.0f : 0.0f;
}

void HUDView::ResetLevel() {
  if (!game) return;
  Services::PlaySound("SFX_RETRY");
  game->ResetLevel(false);
}

void HUDView::SkipLevel() {
  if (!game) return;
  Services::PlaySound("SFX_SELECT");
  game->SkipLevel();
}

void HUDView::ForceWin() {
  if (!game) return;
  Services::PlaySound("SFX_SELECT");
  game->ForceWin();
}

void HUDView::GoHome() {
  if (!game) return;
  // Set before GoHome so that the location is in place when the game leaves the level.
  game->shopLocation = ShopLocation::GAME;
  game->GoHome(false);
}

void HUDView::ShowDebugView() {
  if (!game) return;
  UIManager* m = UIManager::Instance();
  if (!m || !m->HasView("UI/Views/Debug")) return;
  // A handle instead of a bare pointer, because the HUD may be gone when the debug view's callback
  // runs; the test on self then skips Init.
  Platform::Handle<HUDView> self = this;
  m->PushView("UI/Views/Debug", static_cast<int>(UILayer::FOREGROUND), [self](UIView* v) {
    if (auto* user = dynamic_cast<IHUDViewUser*>(v); user && self) user->Init(self.Get());
  });
}

void RegisterHUDComponents() {
  RegisterHUDParts();
  Platform::TypeRegistry::Global().Register<HUDView>("HUDView");
}
