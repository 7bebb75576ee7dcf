#pragma once
// The busy overlay over a rewarded video's wait: a listener of the ad mediation's LoadingEvent
// that shows its `overlay` object on true and hides it on false (the authored response runs too).
#include "events/Events.h"

namespace Monetisation {

class AdLoadingOverlay : public Events::BoolEventListener {
 public:
  Platform::Handle<Platform::GameObject> overlay;
  static void Describe(Platform::Fields<AdLoadingOverlay>& f);
  void OnEventRaised(const bool& value) override;
};

}  // namespace Monetisation
