#pragma once
// The headless back end: a fake clock that advances one frame at the target rate, no window,
// input only as scripted on the engine's Input, nothing drawn. Tests, CI and autoplay use it.
// A test can close it as a user closes the window (RequestClose).
#include <string>
#include <vector>

#include "platform/engine/Backend.h"

namespace Platform {

class HeadlessBackend : public Backend {
 public:
  explicit HeadlessBackend(Vector2 size = {720, 1280}) : screen(size) {}
  const char* Name() const override { return "headless"; }
  // Reports a requested close once, as the window does: unfocused and paused first, then false.
  bool PollEvents(Engine& engine) override;
  float FrameSeconds(Engine& engine) override;
  void Render(Engine&) override { ++framesRendered; }
  Vector2 ScreenSize() const override { return screen; }
  void ShowToast(Engine& engine, const std::string& text) override;
  // The user closes the game: the next poll reports it.
  void RequestClose() { closeRequested = true; }
  Vector2 screen;
  int framesRendered = 0;
  bool closeRequested = false;
  std::vector<std::string> toasts;  // every toast shown, for tests
};

}  // namespace Platform
