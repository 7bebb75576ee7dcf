/*
 * Switches a busy object from a raised flag, then hands the same value to the base listener.
 */
#include "monetisation/ads/AdLoadingOverlay.h"

namespace Monetisation {

void AdLoadingOverlay::Describe(Platform::Fields<AdLoadingOverlay>& f) {
  f("Event", &AdLoadingOverlay::Event)("Response", &AdLoadingOverlay::Response)("overlay", &AdLoadingOverlay::overlay);
}

void AdLoadingOverlay::OnEventRaised(const bool& value) {
  // An overlay handle that resolves to nothing is skipped.
  if (auto* o = overlay.Get()) o->SetActive(value);
  Events::BoolEventListener::OnEventRaised(value);
}

}  // namespace Monetisation
