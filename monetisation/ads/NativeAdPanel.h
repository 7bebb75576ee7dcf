#pragma once
// The panel a native advert would fill. No ad source feeds it in this game; the cross-promotion
// button only hides it.
#include <string>

#include "platform/engine/Engine.h"
#include "platform/ui/UI.h"

namespace Monetisation {

// What a native advert carries.
struct NativeAd {
  std::string advertiserName, socialContext, body, sponsored, callToAction;
};

class NativeAdPanel : public Platform::Component {
 public:
  Platform::Handle<Platform::Text> advertiserName, socialContext, body, sponsored;
  Platform::Handle<Platform::GameObject> mediaView, iconImage, adChoices;
  Platform::Handle<Platform::Button> callToActionButton;
  static void Describe(Platform::Fields<NativeAdPanel>& f);
  // Copies the advert's texts into the labels (the call to action into the button's label).
  void Setup(const NativeAd* nativeAd);
};

// A pointer-down receiver for the native advert's clickable parts; it does nothing itself.
class NativeAdClickHandler : public Platform::Component {};

}  // namespace Monetisation
