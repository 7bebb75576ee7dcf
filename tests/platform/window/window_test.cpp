// Frames drawn by the window back end, read back from the screen. The suite runs under a
// display (scripts/with_display.sh starts a virtual one when there is none).
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <set>
#include <tuple>

#include "app/Play.h"
#include "app/Registry.h"
#include "minigames/GetOut/GetOut.h"
#include "platform/console/DebugConsole.h"
#include "platform/engine/Effects.h"
#include "platform/engine/Engine.h"
#include "platform/render/Mesh.h"
#include "platform/storage/Files.h"
#include "platform/ui/UIDraw.h"
#include "platform/window/SceneRenderer.h"
#include "platform/window/Shading.h"
#include "platform/window/UIRenderer.h"
#include "platform/window/Window.h"
#include "tests/support/MouseEvents.h"
#include "tests/support/TestSupport.h"
#include "ui/views/UIManager.h"

using namespace Platform;

namespace {

// The variable counts as soon as it exists, whatever its value, and then DisplayAvailable is not
// asked at all.
bool NoDisplay() { return std::getenv("MINICARS_NO_DISPLAY") != nullptr || !DisplayAvailable(); }
// A macro and not a function, because GTEST_SKIP returns from the function it stands in; inside a
// helper the test itself would carry on. It has to come before the test opens a window.
#define SKIP_WITHOUT_DISPLAY() \
  if (NoDisplay()) GTEST_SKIP() << "no display and no xvfb-run: the window is not tested"

struct Rgb {
  float r, g, b;
};

Rgb PixelAt(const Bitmap& im, Vector2 screen) {
  // Screen points have their origin bottom-left; image rows run top to bottom.
  int x = Clamp(static_cast<int>(screen.x), 0, im.width - 1);
  // In an image 640 rows high, screen y 0 reads row 639 and y 639 reads row 0. A point off the
  // screen is clamped, so it silently reads the nearest edge pixel.
  int y = Clamp(im.height - 1 - static_cast<int>(screen.y), 0, im.height - 1);
  const uint8_t* p = &im.rgba[static_cast<size_t>((y * im.width + x) * 4)];
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f};
}

// The colour an upward face of this colour takes at a world point under the scene's light, seen
// from the eye (the scene shader's formula: linear light, sky ambient, a soft highlight).
Rgb LitTop(Color c, Light* light, Vector3 point, Vector3 eye, float specular) {
  // The normal is fixed at straight up, so the result holds for level faces such as roofs, road
  // and tiles, and not for a car's sides.
  Vector3 lit = Shading::Shade({c.r, c.g, c.b}, {0, 1, 0}, (eye - point).Normalized(), ShadingLight(*light), specular);
  return {lit.x, lit.y, lit.z};
}

float Specular(GameObject* o) {
  auto* r = o->GetComponentInChildren<MeshRenderer>();
  return r ? r->specular : 0;
}

// The middle of a mesh's highest flat face (a car's roof), in the mesh's own space.
Vector3 RoofCentre(Engine& engine, const std::string& mesh) {
  std::string file = engine.GetResources().FilePath(mesh + ".json");
  auto text = ReadFile(file);
  if (!text) return {};
  MeshData data = ParseMeshFile(*text, file);
  float top = -1e9f;
  // The height must be known before any vertex can be chosen, hence two passes over the positions.
  for (auto& p : data.positions) top = std::max(top, p.y);
  Vector3 sum{};
  int n = 0;
  for (auto& p : data.positions)
    if (p.y > top - 1e-3f) {
      // Flat shading repeats corners, but a rectangle of two triangles still averages to its
      // middle: the two corners on the diagonal count twice and lie opposite each other. For x
      // from 0 to 1 that is 3 / 6 = 0.5.
      sum += p;
      ++n;
    }
  return n ? sum * (1.0f / static_cast<float>(n)) : Vector3{};
}

void ExpectColour(Rgb actual, Rgb expected, const std::string& what) {
  // About 7 steps of 255, which leaves room for rounding in the shader and in the 8-bit picture.
  const float tolerance = 0.03f;
  EXPECT_NEAR(actual.r, expected.r, tolerance) << what;
  EXPECT_NEAR(actual.g, expected.g, tolerance) << what;
  EXPECT_NEAR(actual.b, expected.b, tolerance) << what;
}

// GetOut_01 played through the real "Game" scene in a 360 x 640 window.
struct WindowedGetOut {
  TestSupport::TempDir dir;
  std::unique_ptr<App::PlaySession> session;
  explicit WindowedGetOut(int width = 360, int height = 640) {
    App::PlayOptions o;
    o.level = "GetOut_01";
    o.window = true;
    o.windowWidth = width;
    o.windowHeight = height;
    o.steadyClock = true;
    o.dataDir = dir.Path();
    o.seed = 3;
    session = std::make_unique<App::PlaySession>(o);
    session->GetEngine().GetLog().SetSink([](LogLevel, const std::string&) {});
    EXPECT_TRUE(session->Start()) << session->Error();
    // The board as it first shows, without the loading card fading out over it.
    if (UIManager* ui = UIManager::Instance()) ui->backgroundFadeTime = 0;
    for (int i = 0; i < 30 && !Level(); ++i) session->Frame();
  }
  GetOut::Level* Level() {
    Game* g = session->GetGame();
    return g && g->IsRunning() ? dynamic_cast<GetOut::Level*>(g->GetLevel()) : nullptr;
  }
  Vector2 Screen(Vector3 w) {
    Vector3 s = Level()->gameCamera->WorldToScreenPoint(w);
    return {s.x, s.y};
  }
  WindowBackend& Window() { return *session->GetWindow(); }
};

Color RendererColour(GameObject* o) {
  auto* r = o->GetComponentInChildren<MeshRenderer>();
  return r ? r->color : Color{};
}

using TestSupport::PushMouse;

}  // namespace

TEST(Window, AGetOutBoardDrawsTheTargetCarRoadAndTilesWhereTheCameraProjectsThem) {
  SKIP_WITHOUT_DISPLAY();
  WindowedGetOut g;
  GetOut::Level* level = g.Level();
  ASSERT_NE(level, nullptr);
  Light* light = g.session->GetEngine().FindObjectOfType<Light>();
  ASSERT_NE(light, nullptr);
  Bitmap frame = g.Window().Capture(g.session->GetEngine());
  ASSERT_EQ(frame.width, 360);
  ASSERT_EQ(frame.height, 640);

  // The highlight depends on where the viewer stands, so the expected colours need the camera's
  // position as well as the light.
  Vector3 eye = level->gameCamera->GetGameObject()->GetPosition();
  // The target car: the middle of its roof.
  GameObject* body = level->targetCar->GetGameObject()->Find("Body");
  ASSERT_NE(body, nullptr);
  // The roof is found in the mesh's own space and placed by the body's transform, so the check
  // follows the car however the level turns or scales it.
  Vector3 roof = body->TransformPoint(RoofCentre(g.session->GetEngine(), body->GetComponent<MeshRenderer>()->mesh));
  ExpectColour(PixelAt(frame, g.Screen(roof)), LitTop(RendererColour(body), light, roof, eye, Specular(body)),
               "target car roof");

  // The road: the empty cell of the exit row, beside the stripe.
  int row = static_cast<int>(level->road->GetPosition().z);
  int freeColumn = -1;
  // Stops at the first free column. If cars fill the row, freeColumn stays -1 and the assertion
  // below ends the test.
  for (int x = 0; x < level->GetWidth() && freeColumn < 0; ++x)
    if (!level->HasOccupiedCells(x, row, 1, 1)) freeColumn = x;
  ASSERT_GE(freeColumn, 0);
  // For column 2 and row 3 this is (2.5, 0.015, 3.8): the middle of the cell, moved 0.3 along z to
  // miss the stripe.
  Vector3 roadWorld{freeColumn + 0.5f, 0.015f, row + 0.5f + 0.3f};
  ExpectColour(PixelAt(frame, g.Screen(roadWorld)),
               LitTop(RendererColour(level->road.Get()), light, roadWorld, eye, Specular(level->road.Get())), "road");

  // Every free tile shows its own colour at its centre: a checkerboard of two greys.
  int checked = 0;
  std::set<std::tuple<float, float, float>> tileColours;
  for (auto& tile : level->blockRoot->GetChildren()) {
    Vector3 p = tile->GetPosition();
    // The cast turns a tile's centre into its cell: 2.5 becomes 2.
    int cx = static_cast<int>(p.x), cy = static_cast<int>(p.z);
    // A car above the tile would hide its centre, and the pixel would show the car's colour.
    if (level->HasOccupiedCells(cx, cy, 1, 1)) continue;
    Color c = RendererColour(tile.get());
    tileColours.insert({c.r, c.g, c.b});
    ExpectColour(PixelAt(frame, g.Screen(p)), LitTop(c, light, p, eye, Specular(tile.get())),
                 "tile " + std::to_string(cx) + "," + std::to_string(cy));
    ++checked;
  }
  // Without this count the loop could skip its way through the board and still pass.
  EXPECT_GE(checked, 10);
  EXPECT_EQ(tileColours.size(), 2u);

  // Cars cast soft shadows: the tile just beside a parked car's body is darker than in the open.
  int shadows = 0;
  // Cars are numbered without gaps, and the first null marks the end of the list.
  for (int i = 0; level->GetCar(i); ++i) {
    GameObject* car = level->GetCar(i)->GetGameObject();
    GameObject* carBody = car->Find("Body");
    ASSERT_NE(carBody, nullptr);
    for (float side : {-1.0f, 1.0f}) {
      // Just outside the body's side, halfway along the car.
      Vector3 ground = car->TransformPoint({side * (0.47f * carBody->localScale.x + 0.01f), 0.006f, 0});
      // Floor and not a bare cast, since the point may lie off the board: -0.3 must become cell -1
      // and be rejected, whereas a cast would make it 0.
      int cx = static_cast<int>(std::floor(ground.x)), cy = static_cast<int>(std::floor(ground.z));
      // The exit row is left out because the road lies over its tiles, so a tile's colour is not
      // what shows there.
      if (cx < 0 || cy < 0 || cx >= level->GetWidth() || cy >= level->GetHeight() || cy == row) continue;
      GameObject* under = nullptr;
      for (auto& tile : level->blockRoot->GetChildren())
        if (static_cast<int>(tile->GetPosition().x) == cx && static_cast<int>(tile->GetPosition().z) == cy) under = tile.get();
      if (!under) continue;
      Rgb open = LitTop(RendererColour(under), light, ground, eye, Specular(under));
      Rgb seen = PixelAt(frame, g.Screen(ground));
      // The three channels together must be at least 15 percent darker than the same point worked
      // out without a shadow.
      EXPECT_LT(seen.r + seen.g + seen.b, 0.85f * (open.r + open.g + open.b))
          << "no shadow beside car " << i << " at " << cx << "," << cy;
      ++shadows;
    }
  }
  // Sides without a tile to look at are skipped above, so at least one must have been measured for
  // the test to mean anything.
  EXPECT_GE(shadows, 1);
}

TEST(Window, TheMouseDragsACarInTheWindow) {
  SKIP_WITHOUT_DISPLAY();
  WindowedGetOut g;
  GetOut::Level* level = g.Level();
  ASSERT_NE(level, nullptr);
  GetOut::Car* car = level->GetCar(0);
  ASSERT_NE(car, nullptr);
  Vector3 start = car->GetGameObject()->GetPosition();
  // Window coordinates: the game area fills the window, y runs down.
  auto toWindow = [&](Vector2 s) { return Vector2{s.x, 640 - s.y}; };
  // Aims half a unit above the car's origin, so that the press lands on the car.
  Vector2 press = g.Screen(start + Vector3{0, 0.5f, 0});
  // Targets are given as steps on the ground from the point under the press, so they stay on the
  // car's lane whatever the camera's angle.
  Vector3 ground = level->GetGroundPosition(press);
  PushMouse(SDL_MOUSEBUTTONDOWN, toWindow(press));
  // The press gets a frame of its own, so the drag has begun before the first motion arrives.
  g.session->Frame();
  float moved = 0;
  // Either direction may be blocked by another car or the edge. Both are tried, and the larger
  // distance counts.
  for (float dz : {-9.0f, 9.0f}) {
    PushMouse(SDL_MOUSEMOTION, toWindow(g.Screen(ground + Vector3{0, 0, dz})));
    for (int i = 0; i < 5; ++i) g.session->Frame();
    EXPECT_TRUE(car->isDragging);
    moved = std::max(moved, std::fabs(car->GetGameObject()->GetPosition().z - start.z));
  }
  EXPECT_GT(moved, 0.5f);  // the car followed the pointer along its lane
  // Car 0 of this level stands along z, so a drag must leave its x alone.
  EXPECT_NEAR(car->GetGameObject()->GetPosition().x, start.x, 1e-3f);
  PushMouse(SDL_MOUSEBUTTONUP, toWindow(g.Screen(ground + Vector3{0, 0, 9})));
  // Gives the car time to come to rest after the release before its state is read.
  for (int i = 0; i < 60; ++i) g.session->Frame();
  EXPECT_FALSE(car->isDragging);
}

namespace {
// Writes what reaches a component into one list, so that a test can compare the order of different
// notices and not just their number. The back button has no callback and is polled in Update.
struct Recorder : Component {
  std::vector<std::string> seen;
  bool backSeen = false;
  void Update(float) override {
    if (Engine::Current().GetInput().BackButtonPressed()) seen.push_back("back");
  }
  void OnApplicationFocus(bool f) override { seen.push_back(f ? "focus" : "blur"); }
  void OnApplicationPause(bool p) override { seen.push_back(p ? "pause" : "resume"); }
  void OnApplicationQuit() override { seen.push_back("quit"); }
};

// Builds an engine that draws into a real window of the given size. The engine owns the back end,
// so tests reach it through GetBackend and a cast. Component types are registered first, before
// anything can be created from them.
std::unique_ptr<Engine> WindowEngine(int w, int h, const std::string& contentDir = TestSupport::ContentDir()) {
  App::RegisterAllComponents();
  WindowOptions wo;
  wo.width = w;
  wo.height = h;
  wo.fixedStep = true;
  wo.pace = false;
  EngineOptions eo;
  eo.contentDir = contentDir;
  eo.seed = 1;
  eo.backend = std::make_unique<WindowBackend>(wo);
  auto e = std::make_unique<Engine>(std::move(eo));
  // Messages are swallowed, because some tests provoke errors on purpose, such as a mesh that does
  // not exist.
  e->GetLog().SetSink([](LogLevel, const std::string&) {});
  return e;
}

void PushWindowEvent(Uint8 kind) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = kind;
  SDL_PushEvent(&e);
}
}  // namespace

TEST(Window, EscapeIsTheBackButtonFocusReachesTheGameAndClosingPausesBeforeQuitting) {
  SKIP_WITHOUT_DISPLAY();
  auto engine = WindowEngine(180, 320);
  auto* rec = engine->CreateGameObject("rec")->AddComponent<Recorder>();
  engine->RunFrame();
  rec->seen.clear();  // whatever the window manager said on opening
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_ESCAPE;
  SDL_PushEvent(&key);
  engine->RunFrame();
  // The second frame shows that one key press counts once: a press still reported here would put
  // "back" into the list twice.
  engine->RunFrame();
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  engine->RunFrame();
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  engine->RunFrame();
  // The notices are mirrored: losing focus gives blur and then pause, gaining it gives resume and
  // then focus.
  EXPECT_EQ(rec->seen, (std::vector<std::string>{"back", "blur", "pause", "resume", "focus"}));
  rec->seen.clear();
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  // The frame that receives the quit event still delivers its notices, then returns false to end
  // the caller's loop.
  EXPECT_FALSE(engine->RunFrame());
  EXPECT_TRUE(engine->QuitRequested());
  engine->Quit();  // what the session does when the run ends: no second notice
  EXPECT_EQ(rec->seen, (std::vector<std::string>{"blur", "pause", "quit"}));
}

TEST(Window, TheBackquoteOpensTheDebugConsoleWhoseLineIsTypedAndRunInTheWindow) {
  SKIP_WITHOUT_DISPLAY();
  auto engine = WindowEngine(180, 320);
  auto* rec = engine->CreateGameObject("rec")->AddComponent<Recorder>();
  auto& console = DebugConsole::Install(*engine);
  // The two zeros are the least and greatest number of arguments. The lambda holds the console by
  // reference, which lasts as long as the engine in this test.
  console.RegisterCommand("whoami", 0, 0, "Get current level's name",
                          [&](const std::vector<std::string>&) { console.Print("GetOut_07"); });
  auto key = [](SDL_Keycode sym) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    SDL_PushEvent(&e);
  };
  auto text = [](const char* typed) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // SDL's text field has a fixed size; snprintf cuts a longer string and still ends it with a
    // null.
    std::snprintf(e.text.text, sizeof e.text.text, "%s", typed);
    SDL_PushEvent(&e);
  };
  engine->RunFrame();
  rec->seen.clear();
  key(SDLK_BACKQUOTE);  // not in debug mode: nothing opens
  engine->RunFrame();
  EXPECT_FALSE(console.IsOpen());

  console.enabled = true;
  key(SDLK_BACKQUOTE);
  engine->RunFrame();
  ASSERT_TRUE(console.IsOpen());
  text("who`");  // the backquote that opened it is not typed
  text("ami");
  // Text and Return wait in the queue together and are handled in order within one frame, so the
  // line is complete when it runs.
  key(SDLK_RETURN);
  engine->RunFrame();
  EXPECT_EQ(console.Entries().back().message, "GetOut_07");
  EXPECT_EQ(console.History(), (std::vector<std::string>{"whoami"}));
  // Up brings back the last line of the history; running it had emptied the input.
  key(SDLK_UP);
  engine->RunFrame();
  EXPECT_EQ(console.input, "whoami");
  key(SDLK_ESCAPE);  // closes the console; the game's back button stays untouched
  engine->RunFrame();
  // A second frame, in case the key would reach the game one frame after it closed the console.
  engine->RunFrame();
  EXPECT_FALSE(console.IsOpen());
  EXPECT_TRUE(rec->seen.empty());
}

TEST(Window, AWideWindowShowsTheSceneAroundTheGameAreaAndMapsTheMouseIntoIt) {
  SKIP_WITHOUT_DISPLAY();
  auto engine = WindowEngine(800, 640);
  EXPECT_EQ(engine->ScreenSize(), (Vector2{360, 640}));
  GameObject* cam = engine->CreateGameObject("cam");
  auto* camera = cam->AddComponent<Camera>();
  camera->clearFlags = Camera::SOLID_COLOR;
  camera->backgroundColor = {0, 1, 0, 1};
  // The game area starts 220 pixels in; window y runs down from the top.
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = 5;  // on the bar: not a touch
  e.button.y = 100;
  SDL_PushEvent(&e);
  engine->RunFrame();
  EXPECT_EQ(engine->GetInput().TouchCount(), 0);
  e.button.x = 230;
  e.button.y = 620;
  SDL_PushEvent(&e);
  engine->RunFrame();
  ASSERT_EQ(engine->GetInput().TouchCount(), 1);
  EXPECT_EQ(engine->GetInput().GetTouch(0).fingerId, MOUSE_POINTER_ID);
  EXPECT_EQ(engine->GetInput().GetTouch(0).position, (Vector2{10, 20}));
  auto* window = dynamic_cast<WindowBackend*>(&engine->GetBackend());
  ASSERT_NE(window, nullptr);
  // The scene fills the window beside the game area: no black bars.
  const Bitmap frame = window->Capture(*engine);
  ASSERT_EQ(frame.width, 800);
  ASSERT_EQ(frame.height, 640);
  for (int x : {5, 400, 795}) {
    const std::size_t i = (static_cast<std::size_t>(320) * 800 + static_cast<std::size_t>(x)) * 4;
    EXPECT_EQ(frame.rgba[i], 0) << x;
    EXPECT_GT(frame.rgba[i + 1], 200) << x;
  }
}

TEST(Window, AuthoredMeshesTexturesAndParticlesAreDrawn) {
  SKIP_WITHOUT_DISPLAY();
  // The engine gets a content folder of its own, holding just the two files written here, so the
  // shipped content cannot affect the result.
  TestSupport::TempDir content;
  ASSERT_TRUE(MakeFolders(JoinPath(content.Path(), "Meshes")));
  ASSERT_TRUE(MakeFolders(JoinPath(content.Path(), "Textures")));
  // There are no normals, so they come from the winding. For [0,2,1] the cross product of (2,2,0)
  // and (2,0,0) points along -z, towards the camera at z = -10.
  ASSERT_TRUE(WriteFileAtomically(JoinPath(content.Path(), "Meshes/Square.json"),
                                  R"({"vertices": [[-1,-1,0], [1,-1,0], [1,1,0], [-1,1,0]],
                                      "uvs": [[0,0], [1,0], [1,1], [0,1]],
                                      "triangles": [[0,2,1], [0,3,2]]})"));
  Bitmap green;
  green.width = green.height = 2;
  for (int i = 0; i < 4; ++i) green.rgba.insert(green.rgba.end(), {0, 200, 0, 255});
  ASSERT_TRUE(SavePng(JoinPath(content.Path(), "Textures/Green.png"), green));
  auto engine = WindowEngine(180, 320, content.Path());
  GameObject* cam = engine->CreateGameObject("cam");
  cam->tag = "MainCamera";
  cam->localPosition = {0, 0, -10};
  auto* camera = cam->AddComponent<Camera>();
  camera->backgroundColor = {0, 0, 0, 1};
  // Unlit test: a light with full ambient shows the colours as they are.
  engine->CreateGameObject("light")->AddComponent<Light>()->ambient = 1;
  GameObject* left = engine->CreateGameObject("square");
  left->localPosition = {-1.5f, 2, 0};
  auto* mr = left->AddComponent<MeshRenderer>();
  mr->mesh = "Meshes/Square";
  mr->texture = "Textures/Green";
  GameObject* bad = engine->CreateGameObject("missing");
  bad->AddComponent<MeshRenderer>()->mesh = "Meshes/None";  // reported, left out
  GameObject* fx = engine->CreateGameObject("fx");
  fx->localPosition = {1.5f, -2, 0};
  auto* ps = fx->AddComponent<ParticleSystem>();
  // No steady stream and no speed: the single particle from Emit stays at its object's place, and
  // its long life keeps it there for the capture.
  ps->rateOverTime = 0;
  ps->startSpeed = 0;
  ps->startSize = 1.5f;
  ps->startColor = ps->endColor = {1, 0, 0, 1};
  ps->startLifetime = 100;
  ps->Emit(1);
  engine->RunFrame();
  auto* window = dynamic_cast<WindowBackend*>(&engine->GetBackend());
  Bitmap frame = window->Capture(*engine);
  auto at = [&](Vector3 w) {
    Vector3 s = camera->WorldToScreenPoint(w);
    return PixelAt(frame, {s.x, s.y});
  };
  ExpectColour(at({-1.5f, 2, 0}), {0, 200 / 255.0f, 0}, "textured mesh");
  Rgb dot = at({1.5f, -2, 0});
  EXPECT_GT(dot.r, 0.8f);  // the particle's opaque centre
  EXPECT_LT(dot.g, 0.1f);
  // The object with the missing mesh stands at the origin, so a black pixel there also shows that
  // nothing was drawn in its place.
  ExpectColour(at({0, 0, 0}), {0, 0, 0}, "background");
}

namespace {
// A canvas over a black 3D background in a 360 x 640 window (half the reference resolution).
struct WindowUI {
  std::unique_ptr<Engine> engine = WindowEngine(360, 640);
  GameObject* root = nullptr;
  WindowUI() {
    RegisterUIComponents();
    GameObject* cam = engine->CreateGameObject("cam");
    // Black, so that a spot without user interface reads as zero in each channel.
    cam->AddComponent<Camera>()->backgroundColor = {0, 0, 0, 1};
    root = engine->CreateGameObject("Canvas");
    root->AddComponent<Canvas>();
  }
  // A rectangle centred on the canvas centre plus pos, in canvas units.
  GameObject* Add(GameObject* parent, Vector2 size, Vector2 pos) {
    GameObject* o = engine->CreateGameObject("ui");
    o->SetParent(parent, false);
    auto* r = o->AddComponent<RectTransform>();
    r->sizeDelta = size;
    r->anchoredPosition = pos;
    return o;
  }
  Image* AddImage(GameObject* parent, Vector2 size, Vector2 pos, Color c) {
    auto* img = Add(parent, size, pos)->AddComponent<Image>();
    img->color = c;
    return img;
  }
  // Runs one engine frame before it captures, so changes made to components since the last call
  // are in the picture.
  Bitmap Frame() {
    engine->RunFrame();
    return dynamic_cast<WindowBackend&>(engine->GetBackend()).Capture(*engine);
  }
};

// Screen pixel of a canvas point (canvas units from the centre; the canvas scale is 0.5).
Vector2 CanvasPixel(Vector2 canvas) { return {180 + canvas.x * 0.5f, 320 + canvas.y * 0.5f}; }

// Counts pixels whose channels add up to more than 1.5, half of full white. The rectangle is in
// screen points from the bottom left and should lie on the screen, because PixelAt would count
// edge pixels again for points outside.
int BrightPixels(const Bitmap& im, Rect r) {
  int n = 0;
  for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y)
    for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x) {
      Rgb p = PixelAt(im, {static_cast<float>(x), static_cast<float>(y)});
      n += p.r + p.g + p.b > 1.5f ? 1 : 0;
    }
  return n;
}
}  // namespace

TEST(WindowUI, QuadsAreFilledClippedRotatedAndFadedOverTheScene) {
  SKIP_WITHOUT_DISPLAY();
  WindowUI ui;
  ui.AddImage(ui.root, {100, 100}, {-200, 400}, {1, 0, 0, 1});
  // The bar runs from x = 0 to 200 and is filled up to 100, so the samples at 40 and 160 fall on
  // either side of the limit.
  Image* bar = ui.AddImage(ui.root, {200, 100}, {100, 400}, {0, 1, 0, 1});
  bar->type = Image::FILLED;
  bar->fillMethod = Image::HORIZONTAL;
  bar->fillAmount = 0.5f;
  // This one runs from y = 0 to 200 and fills from the top, so y = 150 is covered and y = 50 is
  // not.
  Image* top = ui.AddImage(ui.root, {100, 200}, {250, 100}, {0, 1, 1, 1});
  top->type = Image::FILLED;
  top->fillMethod = Image::VERTICAL;
  top->fillOrigin = 1;
  top->fillAmount = 0.5f;
  Image* dial = ui.AddImage(ui.root, {200, 200}, {-150, 0}, {0, 0, 1, 1});
  dial->type = Image::FILLED;
  dial->fillMethod = Image::RADIAL_360;
  dial->fillOrigin = 0;  // from the bottom, clockwise: the lower left quarter
  dial->fillAmount = 0.25f;
  GameObject* mask = ui.Add(ui.root, {100, 100}, {150, -100});
  mask->AddComponent<RectMask2D>();
  // The child is wider than its mask: it would reach from x = -50 to 350, while the mask ends at
  // 200. The sample at 230 is therefore inside the child but must stay black.
  ui.AddImage(mask, {400, 100}, {0, 0}, {1, 1, 0, 1});
  // Turned by 90 degrees, the 200 x 20 bar covers 20 x 200. A point 80 above its centre is then
  // inside and one 80 beside it is not, the reverse of the unturned bar.
  Image* turned = ui.AddImage(ui.root, {200, 20}, {0, -300}, {1, 1, 1, 1});
  turned->GetGameObject()->localRotation = Quaternion::Euler(0, 0, 90);
  GameObject* faded = ui.Add(ui.root, {100, 100}, {-200, -500});
  faded->AddComponent<CanvasGroup>()->alpha = 0.5f;
  ui.AddImage(faded, {100, 100}, {0, 0}, {1, 1, 1, 1});

  Bitmap f = ui.Frame();
  auto at = [&](Vector2 canvas) { return PixelAt(f, CanvasPixel(canvas)); };
  ExpectColour(at({-200, 400}), {1, 0, 0}, "plain image");
  ExpectColour(at({40, 400}), {0, 1, 0}, "filled half of the bar");
  ExpectColour(at({160, 400}), {0, 0, 0}, "empty half of the bar");
  ExpectColour(at({250, 150}), {0, 1, 1}, "vertical fill from the top");
  ExpectColour(at({250, 50}), {0, 0, 0}, "vertical fill, empty bottom");
  ExpectColour(at({-200, -50}), {0, 0, 1}, "radial fill, lower left");
  ExpectColour(at({-100, -50}), {0, 0, 0}, "radial fill, lower right");
  ExpectColour(at({-200, 50}), {0, 0, 0}, "radial fill, upper left");
  ExpectColour(at({150, -100}), {1, 1, 0}, "inside the mask");
  ExpectColour(at({230, -100}), {0, 0, 0}, "clipped by the mask");
  ExpectColour(at({0, -300 + 80}), {1, 1, 1}, "rotated bar, now upright");
  ExpectColour(at({80, -300}), {0, 0, 0}, "beside the rotated bar");
  Rgb half = at({-200, -500});
  // White at half alpha over the black background gives 0.5, although the image's own colour is
  // opaque.
  EXPECT_NEAR(half.r, 0.5f, 0.03f) << "faded by its canvas group";
}

TEST(WindowUI, TextsInLatinCyrillicVietnameseAndCjkAreDrawnAndMeasured) {
  SKIP_WITHOUT_DISPLAY();
  WindowUI ui;
  // Without fonts there is no measuring service, and neither the drawn letters nor their widths
  // could be checked.
  if (!ui.engine->GetService<ITextMeasurer>()) GTEST_SKIP() << "no font files installed (fonts-dejavu-core)";
  const char* lines[] = {"Minicars", "Привет", "Tiếng Việt", "你好世界"};
  for (int i = 0; i < 4; ++i) {
    // The rows are 200 canvas units apart, so their middles lie at pixel heights 470, 370, 270 and
    // 170 and the search areas do not overlap.
    auto* t = ui.Add(ui.root, {700, 100}, {0, 300 - 200.0f * i})->AddComponent<Text>();
    t->text = lines[i];
    t->fontSize = 60;
    t->color = {1, 1, 1, 1};
  }
  Bitmap f = ui.Frame();
  for (int i = 0; i < 4; ++i) {
    Vector2 c = CanvasPixel({0, 300 - 200.0f * i});
    // 60 of 17000 pixels is a low bar: it shows that something was drawn in the row, not that the
    // letters are right.
    EXPECT_GT(BrightPixels(f, {c.x - 170, c.y - 25, 340, 50}), 60) << lines[i];
  }
  // Outside the text rows nothing is drawn.
  EXPECT_EQ(BrightPixels(f, {0, 0, 360, 40}), 0);
  // Chinese glyphs are square: the CJK font answered, not boxes from the Latin one.
  Vector2 cjk = MeasureText("你好", "", 40);
  // Two square glyphs at size 40 make 80.
  EXPECT_NEAR(cjk.x, 80, 8);
  Vector2 latin = MeasureText("iiii", "", 40);
  // The fixed estimate would give 4 x 0.55 x 40 = 88, far above the limit.
  EXPECT_LT(latin.x, 50);  // proportional, not the fixed estimate of 0.55 x size a letter
}

TEST(WindowUI, ARawImageShowsOneFrameOfARunTimeSpriteSheet) {
  SKIP_WITHOUT_DISPLAY();
  WindowUI ui;
  // 2 x 2 frames of 8 pixels, rows top to bottom: red, green / blue, white.
  auto sheet = std::make_shared<Bitmap>();
  sheet->width = sheet->height = 16;
  sheet->rgba.resize(16 * 16 * 4);
  const uint8_t colours[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      // Integer division picks the frame: x = 12, y = 3 gives 0 x 2 + 1, green; x = 3, y = 12
      // gives 1 x 2 + 0, blue.
      const uint8_t* c = colours[(y / 8) * 2 + x / 8];
      uint8_t* p = &sheet->rgba[static_cast<size_t>(y * 16 + x) * 4];
      p[0] = c[0], p[1] = c[1], p[2] = c[2], p[3] = 255;
    }
  auto* raw = ui.Add(ui.root, {200, 200}, {0, 0})->AddComponent<RawImage>();
  raw->texture = sheet;
  raw->uvRect = {0.5f, 0.5f, 0.5f, 0.5f};  // top right: green
  ExpectColour(PixelAt(ui.Frame(), CanvasPixel({0, 0})), {0, 1, 0}, "top right frame");
  // The first two numbers are the size of the part shown, the last two its offset from the bottom
  // left, although the bitmap's rows start at the top.
  raw->uvRect = {0.5f, 0.5f, 0, 0};  // bottom left: blue
  ExpectColour(PixelAt(ui.Frame(), CanvasPixel({0, 0})), {0, 0, 1}, "bottom left frame");
  // A new picture replaces the old one's texture; without one the colour shows.
  auto plain = std::make_shared<Bitmap>(*sheet);
  // Alpha is left at 255; just the three colour bytes of each pixel change.
  for (size_t i = 0; i < plain->rgba.size(); i += 4) plain->rgba[i] = plain->rgba[i + 1] = plain->rgba[i + 2] = 40;
  raw->texture = plain;
  // The component already holds the new picture, so the test's last hold on the old bitmap ends
  // here and the next frame has to do without it.
  sheet.reset();
  ExpectColour(PixelAt(ui.Frame(), CanvasPixel({0, 0})), {40 / 255.0f, 40 / 255.0f, 40 / 255.0f}, "new picture");
  raw->texture.reset();
  raw->color = {1, 0, 1, 1};
  ExpectColour(PixelAt(ui.Frame(), CanvasPixel({0, 0})), {1, 0, 1}, "no picture");
}

TEST(WindowUI, ASlicedImageKeepsItsCornersAtAnySizeAndShrinksThemInASmallBox) {
  // Geometry only: a 64 x 64 sprite with a 24-pixel border, drawn at 1.5 screen pixels per unit.
  UIDrawItem item;
  item.imageType = Image::SLICED;
  item.sprite = "UI/Sprites/Panel";
  item.border = {24, 24, 24, 24};
  item.borderScale = 1.5f;
  // Lays the image out as a w x h box at (10, 20) and returns the distinct x and u values in
  // rising order, which are the column edges on the screen and in the picture. The corners go
  // bottom left, top left, top right, bottom right.
  auto columns = [&](float w, float h) {
    item.corners[0] = {10, 20};
    item.corners[1] = {10, 20 + h};
    item.corners[2] = {10 + w, 20 + h};
    item.corners[3] = {10 + w, 20};
    std::vector<UIRenderer::Vertex> v;
    UIRenderer::QuadGeometry(item, 1, v, 64, 64);
    std::set<float> xs, us;
    for (auto& p : v) {
      xs.insert(p.x);
      us.insert(p.u);
    }
    // Nine quads of two triangles make 9 x 6 = 54 vertices. The count holds for the narrow box
    // too, where some quads have no width.
    EXPECT_EQ(v.size(), 54u);  // nine quads
    return std::make_pair(std::vector<float>(xs.begin(), xs.end()), std::vector<float>(us.begin(), us.end()));
  };
  auto [xs, us] = columns(400, 120);
  // The edges lie at 10, 46, 374 and 410: two fixed corners of 36 and a middle that takes the
  // remaining 328.
  ASSERT_EQ(xs.size(), 4u);
  EXPECT_NEAR(xs[1] - xs[0], 36, 1e-3f);  // 24 sprite pixels x 1.5
  EXPECT_NEAR(xs[3] - xs[2], 36, 1e-3f);
  ASSERT_EQ(us.size(), 4u);
  EXPECT_NEAR(us[1], 24.0f / 64, 1e-4f);  // the corner's part of the picture, whatever the size
  EXPECT_NEAR(us[2], 40.0f / 64, 1e-4f);
  // A box narrower than its two borders: the corners share the width and stay round.
  auto [small, smallUs] = columns(48, 120);
  // The two borders ask for 72 but the box has 48, so each side gets 24 and the inner edges fall
  // together.
  ASSERT_EQ(small.size(), 3u);  // the middle column has no width
  EXPECT_NEAR(small[1] - small[0], 24, 1e-3f);
  // Without a border the image is one quad.
  item.border = {0, 0, 0, 0};
  std::vector<UIRenderer::Vertex> plain;
  UIRenderer::QuadGeometry(item, 1, plain, 64, 64);
  EXPECT_EQ(plain.size(), 6u);
}

TEST(WindowUI, ARadialFillCoversItsShareOfTheSquare) {
  // Geometry only: no drawing involved.
  UIDrawItem item;
  item.corners[0] = {0, 0};
  item.corners[1] = {0, 100};
  item.corners[2] = {100, 100};
  item.corners[3] = {100, 0};
  item.imageType = Image::FILLED;
  item.fillMethod = Image::RADIAL_360;
  for (int origin = 0; origin < 4; ++origin)
    for (float amount : {0.1f, 0.25f, 0.4f, 0.5f, 0.8f, 1.0f}) {
      item.fillOrigin = origin;
      item.fillAmount = amount;
      std::vector<UIRenderer::Vertex> v;
      // With no texture size given, the fill has to work from the corners alone.
      UIRenderer::QuadGeometry(item, 0, v);
      float area = 0;
      // Adds up the triangles by half their cross product. The absolute value makes the winding
      // irrelevant, and overlapping triangles would count twice, which the upper limit below would
      // catch at a full sweep.
      for (size_t i = 0; i + 2 < v.size(); i += 3)
        area += std::fabs((v[i + 1].x - v[i].x) * (v[i + 2].y - v[i].y) - (v[i + 2].x - v[i].x) * (v[i + 1].y - v[i].y)) / 2;
      // Sweeps that end on a corner or an edge middle cover exactly their share.
      if (amount == 0.25f || amount == 0.5f || amount == 1.0f) {
        // For other amounts the share of the angle is not the share of the area: 0.1 sweeps 36
        // degrees from an edge's middle and covers about 908 of 10000, not 1000.
        EXPECT_NEAR(area, 10000 * amount, 1) << origin;
      }
      EXPECT_GT(area, 0);
      EXPECT_LE(area, 10000 * 1.001f);
      for (auto& p : v) {
        // The sweep is cut at the square's border, so no texture coordinate may leave 0 to 1.
        EXPECT_GE(p.u, 0);
        EXPECT_LE(p.u, 1);
        EXPECT_NEAR(p.x, p.u * 100, 1e-3f);  // texture follows the geometry
      }
    }
}

TEST(Window, ATrailIsDrawnAlongThePathOfItsObject) {
  SKIP_WITHOUT_DISPLAY();
  auto engine = WindowEngine(180, 320);
  GameObject* cam = engine->CreateGameObject("cam");
  cam->localPosition = {0, 0, -10};
  auto* camera = cam->AddComponent<Camera>();
  camera->backgroundColor = {0, 0, 0, 1};
  GameObject* car = engine->CreateGameObject("car");
  auto* trail = car->AddComponent<TrailRenderer>();
  // Long enough for the first part of the stroke to remain when the picture is taken.
  trail->time = 10;
  trail->startWidth = trail->endWidth = 0.6f;
  trail->startColor = trail->endColor = {1, 0, 1, 1};
  // One step per frame, because a trail is built from the places its object is at as frames pass;
  // a single jump would not give it this path.
  for (int i = 0; i <= 30; ++i) {
    car->localPosition = {-2 + i * 0.1f, -1 + i * 0.1f, 0};  // a diagonal stroke up to (1, 2)
    engine->RunFrame();
  }
  Bitmap frame = dynamic_cast<WindowBackend&>(engine->GetBackend()).Capture(*engine);
  auto at = [&](Vector3 w) {
    Vector3 s = camera->WorldToScreenPoint(w);
    return PixelAt(frame, {s.x, s.y});
  };
  ExpectColour(at({-1.5f, -0.5f, 0}), {1, 0, 1}, "near the start of the stroke");
  ExpectColour(at({0.5f, 1.5f, 0}), {1, 0, 1}, "near the object");
  ExpectColour(at({1, -1, 0}), {0, 0, 0}, "off the path");
  // This point lies on the same straight line, y = x + 1, but before the first position, so the
  // stroke must not extend backwards.
  ExpectColour(at({-2.5f, -1.5f, 0}), {0, 0, 0}, "before the start");
}

TEST(Window, CamerasDrawInDepthOrderAndClearAsTheirFlagsSay) {
  SKIP_WITHOUT_DISPLAY();
  auto engine = WindowEngine(180, 320);
  engine->CreateGameObject("light")->AddComponent<Light>()->ambient = 1;
  auto addCamera = [&](float depth) {
    GameObject* o = engine->CreateGameObject("cam");
    o->localPosition = {0, 0, -10};
    auto* c = o->AddComponent<Camera>();
    c->depth = depth;
    return c;
  };
  // Created in the opposite order to its depth, so the test fails if cameras are drawn in the
  // order they were made.
  Camera* overlay = addCamera(5);  // listed first, drawn last
  overlay->orthographic = true;
  overlay->orthographicSize = 5;
  // Clears depth but keeps the colours, so the picture of the camera below shows wherever the
  // overlay draws nothing.
  overlay->clearFlags = Camera::DEPTH;
  Camera* base = addCamera(0);
  base->backgroundColor = {1, 0, 0, 1};
  GameObject* box = engine->CreateGameObject("box");
  box->localPosition = {2, 3, 0};
  box->AddComponent<MeshRenderer>()->color = {0, 1, 0, 1};
  auto* window = dynamic_cast<WindowBackend*>(&engine->GetBackend());
  // Runs a frame first, so that flags changed just before the call take effect. The camera is a
  // parameter because the two projections put the same world point on different pixels.
  auto pixel = [&](Camera* c, Vector3 w) {
    engine->RunFrame();
    Bitmap f = window->Capture(*engine);
    Vector3 s = c->WorldToScreenPoint(w);
    return PixelAt(f, {s.x, s.y});
  };
  // The overlay keeps the base camera's picture and adds the box where its own projection puts it.
  ExpectColour(pixel(overlay, {2, 3, 0}), {0, 1, 0}, "box through the orthographic overlay");
  ExpectColour(pixel(overlay, {-2, -3, 0}), {1, 0, 0}, "the base camera's background");
  overlay->clearFlags = Camera::SOLID_COLOR;
  overlay->backgroundColor = {0, 0, 1, 1};
  ExpectColour(pixel(overlay, {-2, -3, 0}), {0, 0, 1}, "the overlay now clears the picture");
  overlay->SetEnabled(false);
  ExpectColour(pixel(base, {2, 3, 0}), {0, 1, 0}, "box through the perspective camera");
  ExpectColour(pixel(base, {-2, -3, 0}), {1, 0, 0}, "base background again");
}

TEST(Window, StillPiecesAreDrawnMergedAndAMovedOrRecolouredOneShowsAtOnce) {
  SKIP_WITHOUT_DISPLAY();
  auto engine = WindowEngine(180, 320);
  engine->CreateGameObject("light")->AddComponent<Light>()->ambient = 1;
  GameObject* eye = engine->CreateGameObject("cam");
  eye->localPosition = {0, 0, -10};
  Camera* camera = eye->AddComponent<Camera>();
  camera->clearFlags = Camera::SOLID_COLOR;
  camera->backgroundColor = {1, 0, 0, 1};
  auto addBox = [&](Vector3 at, Color c) {
    GameObject* o = engine->CreateGameObject("box");
    o->localPosition = at;
    o->AddComponent<MeshRenderer>()->color = c;
    return o;
  };
  GameObject* left = addBox({-2, 0, 0}, {0, 1, 0, 1});
  GameObject* right = addBox({2, 0, 0}, {0, 0, 1, 1});
  auto* window = dynamic_cast<WindowBackend*>(&engine->GetBackend());
  Bitmap frame;
  // Captures after the last of the frames, so the draw call count read next belongs to the frame
  // that at() looks into.
  auto run = [&](int frames) {
    for (int i = 0; i < frames; ++i) engine->RunFrame();
    frame = window->Capture(*engine);
  };
  auto at = [&](Vector3 w) {
    Vector3 s = camera->WorldToScreenPoint(w);
    return PixelAt(frame, {s.x, s.y});
  };
  run(1);
  EXPECT_EQ(window->SceneDrawCalls(), 2);  // new pieces are drawn one by one
  run(StaticBatches::SETTLE_FRAMES + 2);
  EXPECT_EQ(window->SceneDrawCalls(), 0);  // merged, and held in the still frame
  ExpectColour(at({-2, 0, 0}), {0, 1, 0}, "still left box");
  ExpectColour(at({2, 0, 0}), {0, 0, 1}, "still right box");
  right->localPosition = {2, 3, 0};
  run(2);
  EXPECT_EQ(window->SceneDrawCalls(), 1);  // the moved box alone over the new still frame
  ExpectColour(at({2, 3, 0}), {0, 0, 1}, "moved box at its new place");
  // The red background must come back here: the box has to vanish from the held picture as well as
  // appear at its new place.
  ExpectColour(at({2, 0, 0}), {1, 0, 0}, "background where it was");
  ExpectColour(at({-2, 0, 0}), {0, 1, 0}, "left box kept");
  run(StaticBatches::SETTLE_FRAMES + 2);
  EXPECT_EQ(window->SceneDrawCalls(), 0);  // back in the batch
  ExpectColour(at({2, 3, 0}), {0, 0, 1}, "moved box once merged again");
  ExpectColour(at({2, 0, 0}), {1, 0, 0}, "background once merged again");
  left->GetComponent<MeshRenderer>()->color = {1, 1, 0, 1};
  // One frame has to be enough; a changed piece must not keep its old look until it has settled
  // again.
  run(1);
  ExpectColour(at({-2, 0, 0}), {1, 1, 0}, "recoloured box");
  left->SetActive(false);
  run(1);
  ExpectColour(at({-2, 0, 0}), {1, 0, 0}, "hidden box");
}

// A camera that follows a body stepped at 50 Hz holds still for one frame in six at 60 fps: that
// frame is drawn as usual, and only a view that holds longer is kept as a still frame.
TEST(Window, AViewHeldForOneFrameIsDrawnAsUsualAndOneHeldLongerComesFromTheStillFrame) {
  SKIP_WITHOUT_DISPLAY();
  auto engine = WindowEngine(180, 320);
  engine->CreateGameObject("light")->AddComponent<Light>()->ambient = 1;
  GameObject* eye = engine->CreateGameObject("cam");
  eye->localPosition = {0, 0, -10};
  Camera* camera = eye->AddComponent<Camera>();
  camera->clearFlags = Camera::SOLID_COLOR;
  camera->backgroundColor = {1, 0, 0, 1};
  GameObject* box = engine->CreateGameObject("box");
  box->AddComponent<MeshRenderer>()->color = {0, 1, 0, 1};
  auto* window = dynamic_cast<WindowBackend*>(&engine->GetBackend());
  Bitmap frame;
  auto run = [&](int frames) {
    for (int i = 0; i < frames; ++i) engine->RunFrame();
    frame = window->Capture(*engine);
  };
  auto boxShows = [&](const char* what) {
    Vector3 s = camera->WorldToScreenPoint({0, 0, 0});
    ExpectColour(PixelAt(frame, {s.x, s.y}), {0, 1, 0}, what);
  };
  run(StaticBatches::SETTLE_FRAMES + 2);
  ASSERT_EQ(window->SceneDrawCalls(), 0);  // merged, and held in the still frame
  int made = window->StillFramesDrawn();
  // Frames only: a capture draws the frame once more.
  for (int i = 0; i < 3; ++i) {
    eye->localPosition.x += 0.05f;
    engine->RunFrame();
    engine->RunFrame();
    EXPECT_EQ(window->SceneDrawCalls(), 1);  // the batch, drawn directly
  }
  EXPECT_EQ(window->StillFramesDrawn(), made) << "a view held for one frame is drawn as usual";
  engine->RunFrame();
  EXPECT_EQ(window->StillFramesDrawn(), made + 1);  // held for a second frame: kept from now on
  run(1);
  EXPECT_EQ(window->SceneDrawCalls(), 0);
  EXPECT_EQ(window->StillFramesDrawn(), made + 1);
  boxShows("box in the still frame");
  eye->localPosition.x += 0.05f;
  run(0);  // the capture's frame is the moved view's first
  EXPECT_EQ(window->SceneDrawCalls(), 1);
  boxShows("box under a moved view");
}

TEST(Window, APieceLeavingOrJoiningABatchUnderAStillCameraRepaintsOnlyWhereItWasAndIs) {
  SKIP_WITHOUT_DISPLAY();
  auto engine = WindowEngine(180, 320);
  engine->CreateGameObject("light")->AddComponent<Light>()->ambient = 0.4f;
  GameObject* eye = engine->CreateGameObject("cam");
  eye->localPosition = {0, 6, -10};
  eye->localRotation = Quaternion::Euler(30, 0, 0);
  Camera* camera = eye->AddComponent<Camera>();
  camera->clearFlags = Camera::SKYBOX;
  camera->backgroundColor = {0.3f, 0.5f, 0.8f, 1};
  // A lit floor and a grid of boxes in a few colours, one of which is dragged away and back.
  GameObject* floor = engine->CreateGameObject("floor");
  // The floor lies half a unit down, right under the boxes, which are one unit high.
  floor->localPosition = {0, -0.5f, 0};
  floor->AddComponent<MeshRenderer>()->mesh = "plane";
  std::vector<GameObject*> boxes;
  for (int i = 0; i < 12; ++i) {
    GameObject* o = engine->CreateGameObject("box");
    // Four columns and three rows, 1.5 apart. Box 5 is in column 1 and row 1, at x = -0.75 and z =
    // 0.
    o->localPosition = {static_cast<float>(i % 4) * 1.5f - 2.25f, 0, static_cast<float>(i / 4) * 1.5f - 1.5f};
    o->localRotation = Quaternion::Euler(0, static_cast<float>(i) * 17, 0);
    auto* r = o->AddComponent<MeshRenderer>();
    r->color = {i % 3 == 0 ? 1.0f : 0.2f, i % 3 == 1 ? 1.0f : 0.3f, i % 3 == 2 ? 1.0f : 0.1f, 1};
    r->specular = 0.3f;
    boxes.push_back(o);
  }
  GameObject* dragged = boxes[5];
  // A copy of the position, since the object itself is about to move. The other place lies outside
  // the grid, whose largest x is 2.25 and largest z is 1.5.
  const Vector3 home = dragged->localPosition, away{3.5f, 0, 2.5f};
  auto* window = dynamic_cast<WindowBackend*>(&engine->GetBackend());
  auto run = [&](int frames) {
    for (int i = 0; i < frames; ++i) engine->RunFrame();
    return window->Capture(*engine);
  };
  // The same scene drawn in full: a camera that has just moved (here: moved and put back) draws
  // every piece straight to the screen.
  auto drawnInFull = [&] {
    // The nudge ends where it began, so the picture can be compared pixel by pixel. It costs two
    // engine frames, which also count as still frames for the boxes, and the still picture has to
    // be made anew afterwards.
    eye->localPosition = eye->localPosition + Vector3{0, 0.01f, 0};
    run(1);
    eye->localPosition = eye->localPosition - Vector3{0, 0.01f, 0};
    return run(1);
  };
  auto differing = [](const Bitmap& a, const Bitmap& b) {
    int n = 0;
    // A pixel counts as different when its three channel differences add up to more than 6, so
    // being off by 2 in each is still accepted. The sum is formed before the comparison, so n
    // grows by one per pixel.
    for (size_t i = 0; i + 3 < a.rgba.size() && i + 3 < b.rgba.size(); i += 4)
      n += std::abs(a.rgba[i] - b.rgba[i]) + std::abs(a.rgba[i + 1] - b.rgba[i + 1]) +
                   std::abs(a.rgba[i + 2] - b.rgba[i + 2]) >
           6;
    return n;
  };
  auto at = [&](const Bitmap& f, Vector3 w) {
    Vector3 sc = camera->WorldToScreenPoint(w);
    return PixelAt(f, {sc.x, sc.y});
  };
  Bitmap settled = run(StaticBatches::SETTLE_FRAMES + 3);
  ASSERT_EQ(window->SceneDrawCalls(), 0);  // all merged and held in the still frame
  const Rgb floorNearHome = at(drawnInFull(), home + Vector3{0, -0.5f, 0});
  // The nudged camera has drawn in full, and these frames let it come to rest so that the held
  // picture is in use again before the box moves.
  run(2);
  ASSERT_EQ(window->SceneDrawCalls(), 0);

  dragged->localPosition = away;  // leaves its batch
  Bitmap left = run(1);
  EXPECT_EQ(window->SceneDrawCalls(), 1);  // drawn alone over the still frame, redrawn in part
  // The partly redrawn picture was captured first, and the full drawing of the same scene follows.
  // No differing pixel means the repaint covered all that the departure changed, shading around
  // the box included.
  EXPECT_EQ(differing(left, drawnInFull()), 0) << "just after the piece left its batch";
  Rgb where = at(left, home + Vector3{0, -0.5f, 0});
  ExpectColour(where, floorNearHome, "the floor where the box stood");
  for (GameObject* o : boxes)
    if (o != dragged)
      ExpectColour(at(left, o->localPosition), at(settled, o->localPosition), "another box kept");

  run(StaticBatches::SETTLE_FRAMES + 1);  // still again: it rejoins
  EXPECT_EQ(window->SceneDrawCalls(), 0);
  Bitmap joined = run(1);
  EXPECT_EQ(differing(joined, drawnInFull()), 0) << "once the piece joined again";
  run(2);
  dragged->localPosition = home;  // and back to where it was
  run(1);
  // Taken one frame later than the move, while the box is still loose, so the return is checked
  // before merging can hide a mistake.
  EXPECT_EQ(differing(run(1), drawnInFull()), 0) << "the piece back home, loose";
  run(StaticBatches::SETTLE_FRAMES + 2);
  EXPECT_EQ(window->SceneDrawCalls(), 0);
  // Compared with the very first settled picture: after the round trip no trace of the other place
  // may be left.
  EXPECT_EQ(differing(run(1), settled), 0) << "the piece back home, merged again";
}

TEST(Window, PlayWritesTheLastFrameAsAScreenshotAndReportsTheFrameRate) {
  SKIP_WITHOUT_DISPLAY();
  TestSupport::TempDir dir;
  std::string shot = JoinPath(dir.Path(), "getout.png");
  std::ostringstream out, err;
  // Goes through the same entry as the command line. The frame limit ends the run, so no quit
  // event is needed.
  int code = App::RunPlay({"--level", "GetOut_01", "--data-dir", dir.Path(), "--frames", "5", "--window-size", "180x320",
                           "--screenshot", shot, "--fps-report"},
                          out, err);
  ASSERT_EQ(code, 0) << err.str();
  EXPECT_NE(out.str().find("fps: 5 frames in "), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("180x320"), std::string::npos) << out.str();
  auto image = LoadPng(shot);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 180);
  EXPECT_EQ(image->height, 320);

  std::ostringstream out2, err2;
  // A screenshot needs a window, so together with --headless it is refused with code 1 and a
  // message, not ignored.
  EXPECT_EQ(App::RunPlay({"--headless", "--screenshot", shot}, out2, err2), 1);
  EXPECT_NE(err2.str().find("--screenshot draws in a window"), std::string::npos);
  EXPECT_EQ(App::RunPlay({"--window-size", "wide"}, out2, err2), 1);
  // Both failed runs write to err2; the two texts differ, so the earlier message cannot satisfy
  // this search.
  EXPECT_NE(err2.str().find("--window-size takes WIDTHxHEIGHT"), std::string::npos);
}

TEST(Window, TouchesArePointersFromZeroAndAFreedIdIsReused) {
  SKIP_WITHOUT_DISPLAY();
  auto engine = WindowEngine(180, 320);
  // SDL reports fingers in fractions of the window, unlike the mouse, whose events are in pixels.
  auto finger = [](Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;  // window fractions, y down
    e.tfinger.y = y;
    SDL_PushEvent(&e);
  };
  // Finds a touch by its pointer number, since its place in the list may change. The result points
  // into the input state and is to be used before the next frame.
  auto touch = [&](int pointer) -> const Touch* {
    Input& in = engine->GetInput();
    for (int i = 0; i < in.TouchCount(); ++i)
      if (in.GetTouch(i).fingerId == pointer) return &in.GetTouch(i);
    return nullptr;
  };
  finger(SDL_FINGERDOWN, 70, 0.25f, 0.75f);
  finger(SDL_FINGERDOWN, 71, 0.5f, 0.5f);
  engine->RunFrame();
  ASSERT_NE(touch(0), nullptr);
  ASSERT_NE(touch(1), nullptr);
  // 0.25 x 180 = 45 across, and (1 - 0.75) x 320 = 80 up from the bottom. SDL's ids 70 and 71 have
  // become 0 and 1.
  EXPECT_EQ(touch(0)->position, (Vector2{45, 80}));
  EXPECT_EQ(touch(1)->position, (Vector2{90, 160}));
  finger(SDL_FINGERMOTION, 71, 0.5f, 0.25f);
  finger(SDL_FINGERUP, 70, 0.25f, 0.75f);
  engine->RunFrame();
  EXPECT_EQ(touch(1)->phase, TouchPhase::MOVED);
  EXPECT_EQ(touch(1)->position, (Vector2{90, 240}));
  // A lifted finger stays listed for the frame in which it ended; the next frame is the one that
  // can give its number away.
  EXPECT_EQ(touch(0)->phase, TouchPhase::ENDED);
  finger(SDL_FINGERDOWN, 72, 0.75f, 0.75f);  // a new finger takes the free id 0
  engine->RunFrame();
  ASSERT_NE(touch(0), nullptr);
  EXPECT_EQ(touch(0)->phase, TouchPhase::BEGAN);
  EXPECT_EQ(touch(0)->position, (Vector2{135, 80}));
  EXPECT_EQ(touch(MOUSE_POINTER_ID), nullptr);  // touches do not also act as the mouse
}

TEST(WindowUI, FontMaterialsDrawADarkOutlineOrShadow) {
  SKIP_WITHOUT_DISPLAY();
  WindowUI ui;
  if (!ui.engine->GetService<ITextMeasurer>()) GTEST_SKIP() << "no font files installed (fonts-dejavu-core)";
  ui.AddImage(ui.root, {720, 1280}, {0, 0}, {1, 1, 1, 1});  // white paper: only dark pixels show
  const char* materials[] = {"DejaVuSans Normal", "DejaVuSans Outline", "DejaVuSans Shadow"};
  for (int i = 0; i < 3; ++i) {
    auto* t = ui.Add(ui.root, {700, 120}, {0, 300 - 300.0f * i})->AddComponent<Text>();
    t->text = "Minicars";
    t->font = "DejaVu Sans";
    t->materialName = materials[i];
    t->fontSize = 80;
  }
  Bitmap f = ui.Frame();
  auto dark = [&](int i) {
    Vector2 c = CanvasPixel({0, 300 - 300.0f * i});
    int n = 0;
    for (int y = static_cast<int>(c.y) - 30; y < static_cast<int>(c.y) + 30; ++y)
      for (int x = 20; x < 340; ++x) {
        Rgb p = PixelAt(f, {static_cast<float>(x), static_cast<float>(y)});
        n += p.r + p.g + p.b < 1.5f ? 1 : 0;
      }
    return n;
  };
  EXPECT_EQ(dark(0), 0) << "white letters on white paper";
  EXPECT_GT(dark(1), 150) << "outline";
  EXPECT_GT(dark(2), 150) << "shadow";
}

#include "tests/support/Levels.h"
#include "ui/result/EndGameView.h"

namespace {

// A player sees the end-of-game view (with its cross promotion) until closing the window; a
// headless run ends there.
TEST(WindowPlay, TheEndOfGameViewStaysUntilTheWindowIsClosed) {
  SKIP_WITHOUT_DISPLAY();
  TestSupport::TempDir dir;
  // Every level finished (the headless run that plays them all is the play suite's).
  ASSERT_TRUE(TestSupport::WriteFinishedSave(dir.Path()));

  App::PlayOptions o;
  o.window = true;
  o.windowWidth = 180;
  o.windowHeight = 320;
  o.steadyClock = true;
  o.offline = true;
  o.autoplay = true;
  o.dataDir = dir.Path();
  App::PlaySession session(o);
  session.GetEngine().GetLog().SetSink([](LogLevel, const std::string&) {});
  ASSERT_TRUE(session.Start()) << session.Error();
  auto endShown = [&] { return session.GetGame() && session.GetGame()->endGameShown; };
  for (int i = 0; i < 60 * 10 && !endShown(); ++i) ASSERT_TRUE(session.Frame());
  ASSERT_TRUE(endShown());
  for (int i = 0; i < 60 * 5; ++i) ASSERT_TRUE(session.Frame()) << "frame " << i << " after the end";
  auto views = UIManager::Instance()->Views(static_cast<int>(UILayer::FOREGROUND));
  ASSERT_FALSE(views.empty());
  EXPECT_NE(dynamic_cast<EndGameView*>(views.back()), nullptr);

  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  EXPECT_FALSE(session.Frame());
  EXPECT_TRUE(session.Over());
}

}  // namespace

TEST(Window, F3ShowsColliderWireframesOverTheScene) {
  SKIP_WITHOUT_DISPLAY();
  auto engine = WindowEngine(180, 320);
  GameObject* cam = engine->CreateGameObject("cam");
  cam->localPosition = {0, 0, -10};
  auto* camera = cam->AddComponent<Camera>();
  camera->backgroundColor = {0, 0, 0, 1};
  GameObject* box = engine->CreateGameObject("box");
  box->AddComponent<BoxCollider>()->size = {4, 4, 0.1f};  // no renderer: only the debug view shows it
  auto* window = dynamic_cast<WindowBackend*>(&engine->GetBackend());
  // The left edge of the box: x = -2, where the wireframe's vertical line runs.
  auto edgeLit = [&] {
    engine->RunFrame();
    Bitmap f = window->Capture(*engine);
    // The collider is 4 wide and 0.1 deep around the origin, so this is the middle of its left
    // edge on the face towards the camera.
    Vector3 s = camera->WorldToScreenPoint({-2, 0, -0.05f});
    float most = 0;
    // The line is thin and may land a pixel beside the computed place, so the strongest green of
    // five neighbouring pixels counts.
    for (int dx = -2; dx <= 2; ++dx) {
      Rgb p = PixelAt(f, {s.x + float(dx), s.y});
      most = std::max(most, p.g);
    }
    return most;
  };
  EXPECT_LT(edgeLit(), 0.1f);
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_F3;
  SDL_PushEvent(&key);
  // The key was only queued above; the frame that edgeLit runs is what handles it.
  EXPECT_GT(edgeLit(), 0.5f);  // static colliders are green
  // The same key switches the view off again.
  SDL_PushEvent(&key);
  EXPECT_LT(edgeLit(), 0.1f);
}
