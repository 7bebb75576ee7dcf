#pragma once
// What the engine needs from a back end: a clock, input, a screen and drawing. The headless
// back end (tests, CI, autoplay) and the window back end implement it.
#include <string>

#include "platform/math/Math.h"

namespace Platform {

class Engine;

class Backend {
 public:
  virtual ~Backend() = default;
  virtual const char* Name() const = 0;
  // Called once the engine exists.
  virtual void Attach(Engine&) {}
  // Queues this frame's input on the engine and reports focus changes; false when the user asked to quit.
  virtual bool PollEvents(Engine& engine) = 0;
  // Real seconds since the previous frame (headless: one frame at the target rate).
  virtual float FrameSeconds(Engine& engine) = 0;
  // Draws the frame.
  virtual void Render(Engine& engine) = 0;
  // Screen size in pixels.
  virtual Vector2 ScreenSize() const = 0;
  // Waits to keep the target frame rate (headless: no wait).
  virtual void Pace(Engine&) {}
  // Shows a short message over the game (toasts); headless it is logged.
  virtual void ShowToast(Engine& engine, const std::string& text);
  // Whether the machine can reach the internet (headless: a setting).
  virtual bool InternetReachable() const { return internetReachable; }
  bool internetReachable = false;
};

}  // namespace Platform
