/*
 * Opens an SDL window with an OpenGL 3.3 core context and runs the engine's input, timing and
 * drawing through it. The constructor brings up video, window and context, while Attach builds the
 * texture, scene, font and UI objects that drawing needs, so it has to come before the first
 * Render or Capture. PollEvents turns SDL events into pointer presses, back presses, console keys
 * and pause or focus changes. Each drawn frame recomputes the game area, a centred 720:1280
 * rectangle that pointer positions and the UI are measured in, while the 3D scene covers the whole
 * drawable. FrameSeconds starts the clock that Pace later measures against.
 */
#include "platform/window/Window.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <stdexcept>

#include "platform/engine/Engine.h"
#include "platform/window/ConsoleOverlay.h"
#include "platform/window/GL.h"
#include "platform/window/GLCommon.h"
#include "platform/window/Fonts.h"
#include "platform/window/SceneRenderer.h"
#include "platform/window/UIRenderer.h"

namespace Platform {

namespace {
// The aspect the scenes were authored for: portrait 720 x 1280.
constexpr float AUTHORED_WIDTH = 720, AUTHORED_HEIGHT = 1280;
}  // namespace

// Looks only at the environment and connects to nothing, so true means a display is named, not
// that it answers. A variable set to an empty string counts as not set.
bool DisplayAvailable() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 && *x11) || (wayland && *wayland);
}

struct WindowBackend::Impl {
  WindowOptions options;
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  // True only when vsync was asked for and SDL accepted the swap interval; RendererInfo reports
  // it.
  bool vsyncOn = false;
  int samples = 0;  // samples per pixel of the window (0: single-sampled)
  std::unique_ptr<TextureCache> textures;
  std::unique_ptr<SceneRenderer> scene;
  std::unique_ptr<Fonts> fonts;
  std::unique_ptr<FontTextMeasurer> measurer;
  std::unique_ptr<UIRenderer> ui;
  std::vector<UIDrawItem> uiItems;
  struct Toast {
    std::string text;
    uint64_t until;  // performance counter
  };
  std::vector<Toast> toasts;
  // The game area inside the drawable, in pixels (origin bottom-left).
  int vx = 0, vy = 0, vw = 720, vh = 1280, dw = 720, dh = 1280;
  // Performance counter at the last FrameSeconds call, or at construction before the first; the
  // next frame's length is measured from it.
  uint64_t lastCounter = 0;
  uint64_t frameStart = 0;
  // Set only by a left press inside the game area. Motion and release are ignored without it, so a
  // press that began outside never reaches the engine halfway through.
  bool mouseDown = false;
  bool paused = false;
  bool focused = true;
  std::map<SDL_FingerID, int> fingers;  // SDL finger -> pointer id 0..n
  int framesRendered = 0;
  // Borrowed, and null until Attach; Console() finds nothing before then.
  Engine* attached = nullptr;
  bool textInput = false;  // SDL text input runs while the debug console is open

  DebugConsole* Console() const { return attached ? DebugConsole::Find(*attached) : nullptr; }
  // Starts or stops SDL text input only when the console's open state differs from textInput.
  // PollEvents calls it before reading events, which catches a console opened or closed elsewhere,
  // and again after each key the console takes.
  void SyncTextInput() {
    DebugConsole* c = Console();
    bool want = c && c->IsOpen();
    if (want == textInput) return;
    textInput = want;
    if (want) SDL_StartTextInput();
    else SDL_StopTextInput();
  }
  // The console's keys while it is open (and the backquote that opens it); true when taken.
  bool ConsoleKeyDown(const SDL_KeyboardEvent& key) {
    DebugConsole* c = Console();
    if (!c) return false;
    SDL_Keycode k = key.keysym.sym;
    // Repeats are refused, otherwise holding the key would flip the console open and shut.
    if (k == SDLK_BACKQUOTE) return !key.repeat && ConsoleOverlayKey(*c, ConsoleKey::TOGGLE);
    if (!c->IsOpen()) return false;
    switch (k) {
      case SDLK_RETURN:
      case SDLK_KP_ENTER: return ConsoleOverlayKey(*c, ConsoleKey::ENTER);
      case SDLK_BACKSPACE: return ConsoleOverlayKey(*c, ConsoleKey::BACKSPACE);
      case SDLK_UP: return ConsoleOverlayKey(*c, ConsoleKey::HISTORY_BACK);
      case SDLK_DOWN: return ConsoleOverlayKey(*c, ConsoleKey::HISTORY_FORWARD);
      case SDLK_PAGEUP: return ConsoleOverlayKey(*c, ConsoleKey::PAGE_UP);
      case SDLK_PAGEDOWN: return ConsoleOverlayKey(*c, ConsoleKey::PAGE_DOWN);
      // A held Escape closes the console once. Its repeats come back as not taken, and PollEvents
      // ignores repeated Escapes too, so closing the console does not also press Back in the game.
      case SDLK_ESCAPE: return !key.repeat && ConsoleOverlayKey(*c, ConsoleKey::CLOSE);
      // Reported as taken so that keys such as F3 do nothing in the game while someone is typing.
      default: return true;  // typed keys arrive as text
    }
  }

  // Fits the largest 720:1280 rectangle into the drawable and centres it. A 1920 x 1080 drawable
  // is wider than that shape, so vh = 1080, vw = 607.5 rounded to 608 and vx = 656. A 1080 x 2400
  // one is narrower, so vw = 1080, vh = 1920 and vy = 240.
  void UpdateViewport() {
    SDL_GL_GetDrawableSize(window, &dw, &dh);
    // At least one pixel each way, since both sizes serve as divisors and a window may report
    // zero.
    dw = std::max(dw, 1);
    dh = std::max(dh, 1);
    float aspect = AUTHORED_WIDTH / AUTHORED_HEIGHT;
    if (static_cast<float>(dw) / static_cast<float>(dh) > aspect) {
      vh = dh;
      vw = std::max(1, static_cast<int>(std::lround(static_cast<float>(dh) * aspect)));
    } else {
      vw = dw;
      vh = std::max(1, static_cast<int>(std::lround(static_cast<float>(dw) / aspect)));
    }
    vx = (dw - vw) / 2;
    vy = (dh - vh) / 2;
  }

  // Window coordinates (top-left origin, window units) to game-area pixels (bottom-left origin).
  Vector2 ToScreen(float wx, float wy) const {
    // Window units and drawable pixels differ on high-density displays, so positions are scaled by
    // their ratio before the game area's offset is taken off. With a 360 x 640 window, a 720 x
    // 1280 drawable and no offset, the point (90, 160) becomes (180, 960): x doubles, and y is
    // first flipped to 480. dw, dh, vx and vy are those of the last UpdateViewport.
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window, &ww, &wh);
    float sx = static_cast<float>(dw) / static_cast<float>(std::max(ww, 1));
    float sy = static_cast<float>(dh) / static_cast<float>(std::max(wh, 1));
    return {wx * sx - static_cast<float>(vx), (static_cast<float>(wh) - wy) * sy - static_cast<float>(vy)};
  }
  bool InGameArea(Vector2 p) const {
    return p.x >= 0 && p.y >= 0 && p.x < static_cast<float>(vw) && p.y < static_cast<float>(vh);
  }

  // Tells the engine about changes only. Losing focus and being minimised can both ask for a
  // pause, and the engine then hears of it once.
  void SetPaused(Engine& engine, bool value) {
    if (paused == value) return;
    paused = value;
    engine.SetApplicationPause(value);
  }
  void SetFocused(Engine& engine, bool value) {
    if (focused == value) return;
    focused = value;
    engine.SetApplicationFocus(value);
  }

  // Draws a complete frame into the back buffer without showing it; Render swaps afterwards,
  // Capture reads the pixels instead. The viewport is worked out again each time, so a resize
  // takes effect even before its event is handled.
  void DrawFrame(Engine& engine) {
    SDL_GL_MakeCurrent(window, context);
    UpdateViewport();
    glViewport(0, 0, dw, dh);
    // glClear obeys the scissor box, so a test left enabled would clear only part of the window.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The scene fills the whole window: a window of another shape than the authored one shows
    // more of the scenery around the game area instead of bars. Touches and the UI stay inside
    // the game area.
    const int area[4] = {vx, vy, vw, vh};
    scene->Draw(engine, 0, 0, dw, dh, area);
    CollectUIDrawList(uiItems);
    AddToasts();
    if (DebugConsole* c = Console())
      AddConsoleOverlay(*c, static_cast<float>(vw), static_cast<float>(vh), uiItems);
    // The list now holds the UI, then the toasts, then the console, all in game-area pixels; vx
    // and vy place it in the window.
    ui->Draw(uiItems, vx, vy, vw, vh);
  }

  // Toasts: a dark strip with the message low on the screen, newest lowest, for a few seconds.
  void AddToasts() {
    uint64_t now = SDL_GetPerformanceCounter();
    toasts.erase(std::remove_if(toasts.begin(), toasts.end(), [&](const Toast& t) { return t.until <= now; }),
                 toasts.end());
    // Sizes follow the height of the game area. At vh = 1280 the text is about 36 pixels high, the
    // first strip starts at 128 and is about 72 high, and the next one begins about 86 further up,
    // leaving a gap of some 14.
    float w = static_cast<float>(vw), h = static_cast<float>(vh), size = h * 0.028f;
    float y = h * 0.1f;
    // New toasts are appended at the back, so walking backwards gives the newest the lowest place
    // and pushes older ones up.
    for (auto it = toasts.rbegin(); it != toasts.rend(); ++it, y += size * 2.4f) {
      UIDrawItem back;
      back.kind = UIDrawItem::QUAD;
      back.color = {0, 0, 0, 0.7f};
      float x0 = w * 0.08f, x1 = w * 0.92f, y0 = y, y1 = y + size * 2;
      back.corners[0] = {x0, y0};
      back.corners[1] = {x0, y1};
      back.corners[2] = {x1, y1};
      back.corners[3] = {x1, y0};
      // Copying the strip hands its corners to the text, which is centred in them. The strip goes
      // into the list before its text.
      UIDrawItem text = back;
      text.kind = UIDrawItem::TEXT;
      text.color = {1, 1, 1, 1};
      text.text = it->text;
      text.fontSize = size;
      text.alignment = Text::MIDDLE_CENTER;
      uiItems.push_back(back);
      uiItems.push_back(text);
    }
  }
};

// The destructor does not run when a constructor throws, so the failure paths after a successful
// SDL start shut the subsystems down themselves before throwing.
WindowBackend::WindowBackend(const WindowOptions& options) : impl(std::make_unique<Impl>()) {
  impl->options = options;
  // Touches arrive as touches only; the mouse is a pointer of its own.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  // A busy display server now and then refuses a connection; SDL then falls back to its
  // invisible drivers, so a few more tries are made before giving up on the display.
  const char* chosen = std::getenv("SDL_VIDEODRIVER");
  // A driver named in the environment is accepted even if it is an invisible one; the retries are
  // for a fallback nobody asked for.
  bool pickedByUser = chosen && *chosen;
  for (int attempt = 0;; ++attempt) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
      throw std::runtime_error(std::string("cannot start the video system: ") + SDL_GetError());
    const char* driver = SDL_GetCurrentVideoDriver();
    bool invisible = driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
    if (!invisible || options.allowOffscreen || pickedByUser) break;
    // SDL counts subsystem starts, so without this shutdown the next try would keep the invisible
    // driver instead of choosing again. Attempts 0 to 4 make five tries with four waits of 200 ms,
    // about 0.8 seconds of waiting.
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    if (attempt == 4) {
      const char* display = std::getenv("DISPLAY");
      throw std::runtime_error(std::string("no display answers (DISPLAY=") + (display ? display : "") + ")");
    }
    SDL_Delay(200);
  }
  // SDL reads these attributes when the window and context are created, so they must be set before
  // open runs.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  // Multisampled edges. MINICARS_SAMPLES overrides the count (1 = off).
  int samples = options.samples;
  const char* forced = std::getenv("MINICARS_SAMPLES");
  // Text that is not a number gives 0 here, which means single-sampled just as 1 does.
  if (forced && *forced) samples = std::atoi(forced);
  int w = options.width, h = options.height;
  // One missing dimension replaces both, which keeps the authored shape.
  if (w <= 0 || h <= 0) {
    // 720 x 1280, shrunk to fit the desktop with a margin for the title bar and panels.
    SDL_Rect usable{0, 0, 720, 1280};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = {0, 0, 720, 1280};
    // The tighter direction decides, and the window is never enlarged beyond 720 x 1280. For a
    // usable area of 1920 x 1080 the height gives 0.92 * 1080 / 1280 = 0.776 and the width 2.45,
    // so the window becomes 558 x 993.
    float scale = std::min({1.0f, 0.92f * static_cast<float>(usable.h) / AUTHORED_HEIGHT,
                            0.92f * static_cast<float>(usable.w) / AUTHORED_WIDTH});
    w = static_cast<int>(AUTHORED_WIDTH * scale);
    h = static_cast<int>(AUTHORED_HEIGHT * scale);
  }
  // A window and its context with that many samples per pixel; false (nothing kept) when either fails.
  auto open = [&](int n) {
    // Attributes persist between attempts, so both are set every time; otherwise the
    // single-sampled fallback would inherit the count of the multisampled try.
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, n > 1 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, n > 1 ? n : 0);
    impl->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                    SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!impl->window) return false;
    impl->context = SDL_GL_CreateContext(impl->window);
    if (impl->context) return true;
    SDL_DestroyWindow(impl->window);
    impl->window = nullptr;
    return false;
  };
  auto closeWindow = [&] {
    SDL_GL_DeleteContext(impl->context);
    SDL_DestroyWindow(impl->window);
    impl->context = nullptr;
    impl->window = nullptr;
  };
  // A count of 1 or less skips this attempt and goes straight to the single-sampled open below.
  bool opened = samples > 1 && open(samples);
  if (opened) {
    // Mesa's software renderer resolves every sample on the processor, which costs it three to
    // four times the frame time: there the edges stay single-sampled unless asked for.
    const char* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // The renderer's name can be asked for only once a context is current, hence a window is
    // opened first and, on a software renderer, closed and opened again.
    std::string renderer = r ? r : "";
    bool software = renderer.find("llvmpipe") != std::string::npos || renderer.find("softpipe") != std::string::npos ||
                    renderer.find("swrast") != std::string::npos;
    if (software && !(forced && *forced)) {
      closeWindow();
      opened = false;
    }
  }
  if (opened) {
    impl->samples = samples;
    glEnable(GL_MULTISAMPLE);
  } else if (!open(0)) {
    // Copied before the shutdown, as later SDL calls may replace the message.
    std::string e = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    throw std::runtime_error("cannot open a window with an OpenGL 3.3 core context: " + e);
  }
  // SDL returns 0 when the interval is accepted. If vsync is refused or unwanted, the interval is
  // set to 0 so that swaps do not wait.
  impl->vsyncOn = options.vsync && SDL_GL_SetSwapInterval(1) == 0;
  if (!impl->vsyncOn) SDL_GL_SetSwapInterval(0);
  impl->UpdateViewport();
  impl->lastCounter = SDL_GetPerformanceCounter();
  impl->frameStart = impl->lastCounter;
}

// The GL objects are released while their context still exists and is current. Users go before
// what they refer to: the UI before textures and fonts, the scene before textures, the measurer
// before fonts. Context, window and SDL follow last.
WindowBackend::~WindowBackend() {
  if (impl->context) SDL_GL_MakeCurrent(impl->window, impl->context);
  impl->ui.reset();
  impl->scene.reset();
  impl->textures.reset();
  impl->measurer.reset();
  impl->fonts.reset();
  if (impl->context) SDL_GL_DeleteContext(impl->context);
  if (impl->window) SDL_DestroyWindow(impl->window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

// Builds the drawing objects in order of need: textures before the scene, fonts before the
// measurer and the UI. The engine is kept by pointer, here and in the texture cache's error
// callback, so it must remain alive while those are used.
void WindowBackend::Attach(Engine& engine) {
  Engine* e = &engine;
  impl->attached = e;
  // Starts from SDL's actual state, so that if text input is already running with no console open,
  // the next SyncTextInput stops it.
  impl->textInput = SDL_IsTextInputActive() == SDL_TRUE;
  impl->textures = std::make_unique<TextureCache>(engine.GetResources(), [e](const std::string& m) { e->GetLog().Error(m); });
  impl->scene = std::make_unique<SceneRenderer>(engine, *impl->textures);
  impl->fonts = std::make_unique<Fonts>(engine.GetResources().FilePath("Fonts"));
  // Without usable fonts the engine gets a warning and no measurer service from here, but the UI
  // renderer is still made. The service is a plain pointer; the measurer itself stays owned by the
  // window.
  if (impl->fonts->Available()) {
    impl->measurer = std::make_unique<FontTextMeasurer>(*impl->fonts);
    engine.SetService<ITextMeasurer>(impl->measurer.get());
  } else {
    engine.GetLog().Warning("window: " + impl->fonts->Describe());
  }
  impl->ui = std::make_unique<UIRenderer>(*impl->textures, *impl->fonts);
}

// Empties the event queue and returns false if a quit was among the events. Events queued behind
// the quit are still handled in the same call.
bool WindowBackend::PollEvents(Engine& engine) {
  Input& input = engine.GetInput();
  bool keepRunning = true;
  SDL_Event ev;
  impl->SyncTextInput();
  while (SDL_PollEvent(&ev)) {
    switch (ev.type) {
      case SDL_QUIT:
        // As on a phone: the game goes to the background first, then the run ends.
        impl->SetFocused(engine, false);
        impl->SetPaused(engine, true);
        keepRunning = false;
        break;
      case SDL_WINDOWEVENT:
        switch (ev.window.event) {
          // Coming back resumes first and then gives focus; leaving takes the focus first and then
          // pauses, the mirror image.
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            impl->SetPaused(engine, false);
            impl->SetFocused(engine, true);
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            impl->SetFocused(engine, false);
            impl->SetPaused(engine, true);
            break;
          case SDL_WINDOWEVENT_MINIMIZED:
            impl->SetPaused(engine, true);
            break;
          case SDL_WINDOWEVENT_RESTORED:
            impl->SetPaused(engine, false);
            break;
          // Updated at once so that pointer events later in the same queue are converted with the
          // new size.
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            impl->UpdateViewport();
            break;
          default:
            break;
        }
        break;
      case SDL_KEYDOWN:
        if (impl->ConsoleKeyDown(ev.key)) {
          // The key may have opened or closed the console, so text input must follow before the
          // next event is read.
          impl->SyncTextInput();
          break;
        }
        if (!ev.key.repeat && (ev.key.keysym.sym == SDLK_ESCAPE || ev.key.keysym.sym == SDLK_AC_BACK)) input.PressBack();
        if (!ev.key.repeat && ev.key.keysym.sym == SDLK_F3) impl->scene->showPhysics = !impl->scene->showPhysics;
        break;
      case SDL_TEXTINPUT:
        if (DebugConsole* c = impl->Console()) ConsoleOverlayText(*c, ev.text.text);
        break;
      case SDL_MOUSEWHEEL:
        if (DebugConsole* c = impl->Console(); c && c->IsOpen()) c->Scroll(ev.wheel.y * 3);
        break;
      case SDL_MOUSEBUTTONDOWN:
        // SDL marks mouse events it makes out of touches with this id; skipping them keeps one
        // finger from pressing twice.
        if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) break;
        if (Vector2 p = impl->ToScreen(static_cast<float>(ev.button.x), static_cast<float>(ev.button.y));
            impl->InGameArea(p)) {
          impl->mouseDown = true;
          input.Press(p, MOUSE_POINTER_ID);
        }
        break;
      case SDL_MOUSEMOTION:
        if (ev.motion.which == SDL_TOUCH_MOUSEID || !impl->mouseDown) break;
        // Not limited to the game area: a drag that leaves it keeps reporting, with coordinates
        // that may be negative or beyond the screen size.
        input.Move(impl->ToScreen(static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y)), MOUSE_POINTER_ID);
        break;
      case SDL_MOUSEBUTTONUP:
        if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT || !impl->mouseDown) break;
        impl->mouseDown = false;
        input.Release(impl->ToScreen(static_cast<float>(ev.button.x), static_cast<float>(ev.button.y)), MOUSE_POINTER_ID);
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        int ww = 1, wh = 1;
        SDL_GetWindowSize(impl->window, &ww, &wh);
        // Finger positions come as fractions of the window, so they are scaled to window units
        // first: 0.25 across a 400-unit window is 100.
        Vector2 p = impl->ToScreen(ev.tfinger.x * static_cast<float>(ww), ev.tfinger.y * static_cast<float>(wh));
        auto it = impl->fingers.find(ev.tfinger.fingerId);
        if (ev.type == SDL_FINGERDOWN) {
          // A finger that lands outside the game area gets no entry, and its later motion and
          // lifting are therefore ignored.
          if (it != impl->fingers.end() || !impl->InGameArea(p)) break;
          // The lowest pointer id no other finger holds.
          int id = 0;
          // Tries 0, 1, 2 and so on until one is free. With ids 0 and 2 held, 0 is taken and 1 is
          // not; the break leaves before the increment, so the new finger gets 1.
          for (bool taken = true; taken; ++id) {
            taken = false;
            for (auto& [f, pid] : impl->fingers) taken = taken || pid == id;
            if (!taken) break;
          }
          impl->fingers[ev.tfinger.fingerId] = id;
          input.Press(p, id);
        } else if (it != impl->fingers.end()) {
          if (ev.type == SDL_FINGERMOTION) {
            input.Move(p, it->second);
          } else {
            // Released before the entry is erased, because the pointer id is read from it. The id
            // is then free for the next finger.
            input.Release(p, it->second);
            impl->fingers.erase(it);
          }
        }
        break;
      }
      default:
        break;
    }
  }
  return keepRunning;
}

// Call once per frame: every call restarts both the frame-length clock and the one Pace uses. With
// fixedStep the real time is ignored and the step is 1 / targetFrameRate, or 1/60 when no positive
// rate is set. Otherwise the measured time is returned uncapped, so a long stall comes back as one
// long frame.
float WindowBackend::FrameSeconds(Engine& engine) {
  uint64_t now = SDL_GetPerformanceCounter();
  double real = static_cast<double>(now - impl->lastCounter) / static_cast<double>(SDL_GetPerformanceFrequency());
  impl->lastCounter = now;
  impl->frameStart = now;
  if (impl->options.fixedStep) return 1.0f / static_cast<float>(engine.targetFrameRate > 0 ? engine.targetFrameRate : 60);
  return static_cast<float>(std::max(real, 0.0));
}

void WindowBackend::Render(Engine& engine) {
  impl->DrawFrame(engine);
  SDL_GL_SwapWindow(impl->window);
  ++impl->framesRendered;
}

// The game area rather than the window, matching the pixel space of pointer positions and UI
// items.
Vector2 WindowBackend::ScreenSize() const { return {static_cast<float>(impl->vw), static_cast<float>(impl->vh)}; }

void WindowBackend::Pace(Engine& engine) {
  if (!impl->options.pace || engine.targetFrameRate <= 0) return;
  // With a blocking vsync the swap already waited; this only sleeps off what is left of the
  // frame when it did not (no vsync, or a driver that returns at once).
  double frame = 1.0 / engine.targetFrameRate;
  double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  double spent = static_cast<double>(SDL_GetPerformanceCounter() - impl->frameStart) / freq;
  // The comparison also keeps a negative remainder out of the unsigned conversion. At 60 fps with
  // 10 ms spent, 6.67 ms are left and the cast cuts that to a 6 ms delay.
  if (spent < frame) SDL_Delay(static_cast<Uint32>((frame - spent) * 1000));
}

void WindowBackend::ShowToast(Engine& engine, const std::string& text) {
  Backend::ShowToast(engine, text);
  // Expiry is stored in counter ticks, three seconds' worth from now, and AddToasts drops the
  // toast once that moment is reached.
  impl->toasts.push_back({text, SDL_GetPerformanceCounter() + 3 * SDL_GetPerformanceFrequency()});
}

// Draws a fresh frame because the back buffer's contents are undefined after a swap. Nothing is
// swapped and framesRendered does not change, so a capture is not counted as a frame shown.
Bitmap WindowBackend::Capture(Engine& engine) {
  impl->DrawFrame(engine);
  glFinish();
  Bitmap image;
  image.width = impl->dw;
  image.height = impl->dh;
  image.rgba.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4);
  // Rows must be written without padding to fit the buffer of width * height * 4 bytes. With an
  // alignment of 8, a row of 3 pixels would take 16 bytes instead of 12.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
  // OpenGL delivers the bottom row first, hence the flip.
  FlipRows(image);
  for (size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;  // the screen is opaque
  return image;
}

bool WindowBackend::SaveScreenshot(Engine& engine, const std::string& path, std::string* error) {
  return SavePng(path, Capture(engine), error);
}

// Needs the context to be current. Null answers become "?", since a null pointer must not be
// turned into a string. A result may read "?, OpenGL ?, x11, vsync, 4x MSAA".
std::string WindowBackend::RendererInfo() const {
  const char* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const char* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  const char* video = SDL_GetCurrentVideoDriver();
  return std::string(r ? r : "?") + ", OpenGL " + (v ? v : "?") + ", " + (video ? video : "?") +
         (impl->vsyncOn ? ", vsync" : "") + (impl->samples > 1 ? ", " + std::to_string(impl->samples) + "x MSAA" : "");
}

int WindowBackend::FramesRendered() const { return impl->framesRendered; }
// Zero until Attach has made the scene renderer.
int WindowBackend::SceneDrawCalls() const { return impl->scene ? impl->scene->DrawCalls() : 0; }

int WindowBackend::StillFramesDrawn() const { return impl->scene ? impl->scene->StillFramesDrawn() : 0; }

}  // namespace Platform
