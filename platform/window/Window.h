#pragma once
// The window back end: an SDL2 window with an OpenGL 3.3 core renderer. The game area keeps the
// portrait aspect the scenes were authored for (720 x 1280) and is centred in the window; the
// engine's screen is that area, in pixels. The scene is drawn over the whole window (a wider or
// taller window shows more scenery around the area), the UI and touches stay inside the area. The mouse acts as pointer -1, touches as
// pointers 0..n, Escape as the phone's back button; focus changes reach the game as
// application focus and pause, and closing the window pauses the game before the run ends.
#include <memory>
#include <string>

#include "platform/engine/Backend.h"
#include "platform/render/Bitmap.h"

namespace Platform {

struct WindowOptions {
  int width = 0, height = 0;  // window size in pixels; 0 fits 720 x 1280 to the desktop
  std::string title = "Minicars";
  bool fixedStep = false;  // every frame advances 1 / target rate (screenshots, tests, benchmarks)
  bool pace = true;        // wait to keep the target frame rate
  bool vsync = true;       // swap with the display's refresh when the driver offers it
  // Accept SDL's invisible "offscreen" video driver when no display answers (screenshots);
  // otherwise an unreachable display is an error rather than a game no one can see.
  bool allowOffscreen = false;
  // Multisampled anti-aliasing, samples per pixel (1 = off). Mesa's software renderer gets none
  // unless the environment's MINICARS_SAMPLES asks for them (it would cost most of the frame).
  int samples = 4;
};

// Whether a display server is named in the environment (X11 or Wayland).
bool DisplayAvailable();

class WindowBackend : public Backend {
 public:
  // Opens the window; throws std::runtime_error when no window or OpenGL 3.3 context can be made.
  explicit WindowBackend(const WindowOptions& options);
  ~WindowBackend() override;
  const char* Name() const override { return "window"; }
  void Attach(Engine& engine) override;
  bool PollEvents(Engine& engine) override;
  float FrameSeconds(Engine& engine) override;
  void Render(Engine& engine) override;
  Vector2 ScreenSize() const override;
  void Pace(Engine& engine) override;
  void ShowToast(Engine& engine, const std::string& text) override;

  // Draws the current state again and reads the game area back (rows top to bottom).
  Bitmap Capture(Engine& engine);
  // Capture() written as a PNG file.
  bool SaveScreenshot(Engine& engine, const std::string& path, std::string* error = nullptr);
  // OpenGL renderer and version strings, for logs and reports.
  std::string RendererInfo() const;
  int FramesRendered() const;
  // Draw calls of the last frame's 3D scene (0 before the first frame).
  int SceneDrawCalls() const;
  // Times the still frame (the kept picture of a still view) has been drawn anew so far.
  int StillFramesDrawn() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl;
};

}  // namespace Platform
