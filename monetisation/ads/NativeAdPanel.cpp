/*
 * Fills a panel's labels from an advert's texts and makes its picture parts able to receive
 * clicks.
 */
#include "monetisation/ads/NativeAdPanel.h"

namespace Monetisation {

void NativeAdPanel::Describe(Platform::Fields<NativeAdPanel>& f) {
  f("advertiserName", &NativeAdPanel::advertiserName)("socialContext", &NativeAdPanel::socialContext)("body", &NativeAdPanel::body)(
      "sponsored", &NativeAdPanel::sponsored)("mediaView", &NativeAdPanel::mediaView)("iconImage", &NativeAdPanel::iconImage)(
      "adChoices", &NativeAdPanel::adChoices)("callToActionButton", &NativeAdPanel::callToActionButton);
}

void NativeAdPanel::Setup(const NativeAd* nativeAd) {
  // Without an advert the panel keeps its present texts.
  if (!nativeAd) return;
  // Labels not assigned in the template are skipped, so a panel may leave some out.
  auto set = [](Platform::Handle<Platform::Text>& label, const std::string& text) {
    if (auto* t = label.Get()) t->text = text;
  };
  set(advertiserName, nativeAd->advertiserName);
  set(socialContext, nativeAd->socialContext);
  set(body, nativeAd->body);
  set(sponsored, nativeAd->sponsored);
  // The button holds no text itself; its label is looked up among its children.
  if (auto* b = callToActionButton.Get())
    if (auto* t = b->GetGameObject()->GetComponentInChildren<Platform::Text>()) t->text = nativeAd->callToAction;
  for (auto* part : {mediaView.Get(), iconImage.Get()})
    if (part && !part->GetComponent<NativeAdClickHandler>()) part->AddComponent<NativeAdClickHandler>();
}

}  // namespace Monetisation
