/*
 * Each shorthand looks its service up again on every call and does nothing when none is
 * registered, so callers need no null check.
 */
#include "core/services/Services.h"

namespace Services {

void PlaySound(const std::string& soundId) {
  if (auto* s = Get<ISound>()) s->PlaySound(soundId);
}

void PlayGroup(const std::string& group) {
  if (auto* s = Get<ISound>()) s->PlayGroup(group);
}

void SendTrackingEvent(const std::string& name, const std::string& value) {
  if (auto* t = Get<ITracking>()) t->SendEvent(name, value);
}

void Haptic(UIFeedbackType type) {
  if (auto* h = Get<IHaptics>()) h->Pulse(type);
}

}  // namespace Services
