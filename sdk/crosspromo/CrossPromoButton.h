#pragma once
// The cross-promotion button: a campaign's picture shown frame by frame (a sprite sheet read
// left to right, then top to bottom, 0.05 s a frame in real time) with the game's name; a tap
// opens the promoted game's store page. Hidden, it shows its replacement object instead.
#include <string>

#include "platform/animation/Animator.h"
#include "platform/engine/Engine.h"
#include "platform/ui/UI.h"

namespace Corvane {

class CrossPromoButton : public Platform::Component {
 public:
  static constexpr int NATIVE_AD_INDEX = -2;
  static constexpr float CROSS_PROMO_FRAME_TIME = 0.05f;  // seconds a frame

  Platform::Handle<Platform::Text> GameName;
  Platform::Handle<Platform::RawImage> image;  // shows the picture; may be absent
  Platform::Handle<Platform::Animator> animator;  // may be absent
  int index = -1;
  Platform::Vector2 crossPromoScale{1, 1};
  int crossPromoRow = 0, crossPromoCol = 0;
  float crossPromoTime = 0;
  int crossPromoFrame = 0;
  bool hasContent = false;
  Platform::Handle<Platform::GameObject> normalPanel;
  Platform::Handle<Platform::GameObject> nativeAdPanel;
  Platform::Handle<Platform::GameObject> replacementObject;

  // The frame window (scale x, y, offset x, y in texture units), copied onto the image: the
  // window is the image's own, so its frames never move another element's picture.
  Platform::Vector4 textureST{1, 1, 0, 0};

  static void Describe(Platform::Fields<CrossPromoButton>& f);
  void SetContent(int contentIndex);
  void Hide();
  void Update(float dt) override;
  // Bound to the button: plays the select sound and opens the campaign.
  void OnButtonPressed();
  void ShowFrame(int frame);
};

}  // namespace Corvane
