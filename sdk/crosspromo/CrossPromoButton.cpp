/*
 * Plays a campaign's sprite sheet on a UI image and reports taps on it. SetContent pulls texture,
 * name and grid from CrossPromo, resets the clock and draws frame 0; Update then advances the
 * frame, and ShowFrame turns it into a texture window. hasContent gates both animation and taps
 * until Hide clears it.
 */
#include "sdk/crosspromo/CrossPromoButton.h"

#include <cmath>

#include "core/services/Services.h"
#include "sdk/crosspromo/CrossPromo.h"

namespace Corvane {

void CrossPromoButton::Describe(Platform::Fields<CrossPromoButton>& f) {
  f("GameName", &CrossPromoButton::GameName)("image", &CrossPromoButton::image)("animator", &CrossPromoButton::animator)(
      "normalPanel", &CrossPromoButton::normalPanel)("nativeAdPanel", &CrossPromoButton::nativeAdPanel)(
      "replacementObject", &CrossPromoButton::replacementObject);
  f.Method("OnButtonPressed", &CrossPromoButton::OnButtonPressed);
}

void CrossPromoButton::SetContent(int contentIndex) {
  GetGameObject()->SetActive(true);
  if (auto* r = replacementObject.Get()) r->SetActive(false);
  if (auto* n = nativeAdPanel.Get()) n->SetActive(false);
  if (auto* p = normalPanel.Get()) p->SetActive(true);
  index = contentIndex;
  CrossPromo* promo = CrossPromo::Instance();
  if (auto* raw = image.Get()) raw->texture = promo ? promo->GetTexture(contentIndex) : nullptr;
  if (auto* label = GameName.Get()) label->text = promo ? promo->GetGameName(contentIndex) : "";
  Platform::Vector2 grid = promo ? promo->GetGridSize(contentIndex) : Platform::Vector2{0, 0};
  // The grid comes as x = columns, y = rows; without a CrossPromo it is 0 by 0, and the whole
  // texture is shown as one still picture.
  crossPromoRow = static_cast<int>(std::lround(grid.y));
  crossPromoCol = static_cast<int>(std::lround(grid.x));
  if (crossPromoRow <= 0 || crossPromoCol <= 0)
    crossPromoScale = {1, 1};
  else
    crossPromoScale = {1.0f / static_cast<float>(crossPromoCol), 1.0f / static_cast<float>(crossPromoRow)};
  crossPromoTime = 0;
  crossPromoFrame = 0;
  hasContent = true;
  ShowFrame(0);
  if (auto* a = animator.Get()) a->SetTrigger("show");
}

void CrossPromoButton::Hide() {
  if (auto* a = animator.Get()) a->SetTrigger("hide");
  GetGameObject()->SetActive(false);
  if (auto* r = replacementObject.Get()) r->SetActive(true);
  hasContent = false;
  if (auto* raw = image.Get()) raw->texture.reset();
}

void CrossPromoButton::Update(float) {
  if (!hasContent || index == NATIVE_AD_INDEX) return;
  crossPromoTime += GetGameObject()->GetEngine().GetTime().unscaledDeltaTime;
  int frame = crossPromoFrame;
  // Catches up after a slow frame and keeps the remainder: 0.12 s advances two frames and carries
  // 0.02 s over.
  while (crossPromoTime > CROSS_PROMO_FRAME_TIME) {
    crossPromoTime -= CROSS_PROMO_FRAME_TIME;
    ++frame;
  }
  int frames = crossPromoRow * crossPromoCol;
  // Wraps to loop the sheet; the check avoids a modulo by zero.
  if (frames > 0) frame %= frames;
  if (frame != crossPromoFrame) {
    crossPromoFrame = frame;
    ShowFrame(frame);
  }
}

void CrossPromoButton::ShowFrame(int frame) {
  // Rows count from the bottom of the texture, so the first frame gets the highest row. With 4
  // columns and 2 rows, frame 5 is column 1, row 0: scale 0.25 by 0.5, offset 0.25, 0.
  float col = crossPromoCol > 0 ? static_cast<float>(frame % crossPromoCol) : 0;
  float row = crossPromoCol > 0 ? static_cast<float>(crossPromoRow - 1 - frame / crossPromoCol) : 0;
  textureST = {crossPromoScale.x, crossPromoScale.y, crossPromoScale.x * col, crossPromoScale.y * row};
  if (auto* raw = image.Get()) raw->uvRect = textureST;
}

void CrossPromoButton::OnButtonPressed() {
  if (!hasContent || index == NATIVE_AD_INDEX) return;
  Services::PlaySound("SFX_SELECT");
  if (auto* promo = CrossPromo::Instance()) promo->OnCrossPromoTap(index);
}

}  // namespace Corvane
