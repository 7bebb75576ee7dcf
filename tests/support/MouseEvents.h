#pragma once
// The real mouse for window tests: SDL button and motion events of the left button at window
// coordinates (y runs down), queued as the desktop would deliver them.
#include <SDL.h>

#include "platform/math/Math.h"

namespace TestSupport {

// SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP or SDL_MOUSEMOTION (with the button held) at `window`.
inline void PushMouse(Uint32 type, Platform::Vector2 window) {
  SDL_Event e{};
  e.type = type;
  if (type == SDL_MOUSEMOTION) {
    e.motion.which = 0;
    e.motion.state = SDL_BUTTON_LMASK;
    e.motion.x = static_cast<Sint32>(window.x);
    e.motion.y = static_cast<Sint32>(window.y);
  } else {
    e.button.which = 0;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = static_cast<Sint32>(window.x);
    e.button.y = static_cast<Sint32>(window.y);
  }
  SDL_PushEvent(&e);
}

}  // namespace TestSupport
