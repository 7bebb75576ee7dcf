/*
 * Completes initialisation requests from a single frame pump, which marks the SDK ready before it
 * runs the waiting callbacks.
 */
#include "sdk/tracking/SocialSdk.h"

#include "platform/engine/Engine.h"

namespace Corvane::SDK {

SocialSdk& SocialSdk::Current() { return Platform::Engine::Current().Singleton<SocialSdk>(); }

void SocialSdk::Init(std::function<void()> onDone) {
  pendingInit.push_back(std::move(onDone));
  if (pumpInstalled) return;
  pumpInstalled = true;
  Platform::Engine::Current().AddFramePump([this] {
    if (pendingInit.empty()) return;
    initialized = true;
    // The list is emptied before the callbacks run, so an Init called from one of them waits for a
    // later pump.
    auto done = std::move(pendingInit);
    pendingInit.clear();
    for (auto& f : done)
      if (f) f();
  });
}

}  // namespace Corvane::SDK
