#pragma once
// The headless back end: a fake clock that advances one frame at the target rate, no window,
// input only as scripted on the engine's Input, nothing drawn. Tests, CI and autoplay use it.
#include <string>
#include <vector>

#include "platform/engine/Backend.h"

namespace Platform {

class HeadlessBackend : public Backend {
 public:
  explicit HeadlessBackend(Vector2 size = {720, 1280}) : screen(size) {}
  const char* Name() const override { return "headless"; }
  bool PollEvents(Engine&) override { return true; }
  float FrameSeconds(Engine& engine) override;
  void Render(Engine&) override { ++framesRendered; }
  Vector2 ScreenSize() const override { return screen; }
  void ShowToast(Engine& engine, const std::string& text) override;
  Vector2 screen;
  int framesRendered = 0;
  std::vector<std::string> toasts;  // every toast shown, for tests
};

}  // namespace Platform
