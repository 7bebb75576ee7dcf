#pragma once
// What the simulated adverts draw on the canvas UI: a full-screen cover with a countdown and a
// close button, and the banner strip at the bottom of the screen.
#include <functional>
#include <string>

#include "platform/engine/Engine.h"

namespace Platform::Vendors {

// The full-screen cover; onClose runs on the close button, onClick on a tap elsewhere.
GameObject* CreateAdPlaceholder(Engine& engine, const std::string& title, std::function<void()> onClose,
                                std::function<void()> onClick);
// Shows the seconds left on a cover made by CreateAdPlaceholder.
void SetPlaceholderCountdown(GameObject* placeholder, int seconds);
// The banner: a strip of heightPixels at the bottom centre (320 canvas units wide at most).
GameObject* CreateBannerStrip(Engine& engine, float heightPixels, std::function<void()> onClick);

}  // namespace Platform::Vendors
