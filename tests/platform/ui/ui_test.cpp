/*
 * Drives canvas layout, pointer input and draw-list collection through an Engine on a headless
 * backend, so results are checked as plain numbers. The tests build a UIFixture, add rectangles
 * under its canvas, then either queue input and step frames or call the layout and draw-list
 * functions directly. Logged errors land in the fixture's list, which lets a test assert on
 * failure reports as well as on geometry. Screen y grows upwards, and at the default 720 by 1280
 * screen the canvas scale is 1, so canvas units and pixels agree there.
 */
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/HeadlessBackend.h"
#include "platform/ui/UIDraw.h"
#include "tests/support/TestSupport.h"

using namespace Platform;

namespace {
// Target for an authored button: Describe publishes Bump by name, which lets a click handler
// written in content reach it, and count shows how often that happened.
struct Counter : Component {
  int count = 0;
  void Bump() { ++count; }
  static void Describe(Fields<Counter>& f) { f.Method("Bump", &Counter::Bump); }
};

// Steps up from the content directory given by the build macro, so the engine loads the test
// fixtures instead of that directory.
std::string Fixtures() { return std::string(MINICARS_CONTENT_DIR) + "/../tests/fixtures/content"; }

// A canvas over a headless screen of the given size, with helpers to add rectangles.
struct UIFixture {
  // Component types are registered before the engine is built and before an object or prefab uses
  // them. The log sink captures this, so a fixture has to stay where it was built: moving it would
  // leave the sink writing to the old object.
  explicit UIFixture(Vector2 screen = {720, 1280}) {
    RegisterUIComponents();
    TypeRegistry::Global().Register<Counter>("Test.Counter");
    EngineOptions o;
    o.contentDir = Fixtures();
    o.backend = std::make_unique<HeadlessBackend>(screen);
    engine = std::make_unique<Engine>(std::move(o));
    engine->GetLog().SetSink([this](LogLevel l, const std::string& s) {
      // Other levels are dropped, so errors.size() counts error reports alone and a test can
      // demand exactly one.
      if (l == LogLevel::ERROR) errors.push_back(s);
    });
    GameObject* root = engine->CreateGameObject("Canvas");
    canvas = root->AddComponent<Canvas>();
    root->AddComponent<GraphicRaycaster>();
  }
  // With centred anchors and pivot, as the expected numbers in the tests assume, a pos of {0, 0}
  // puts the rectangle in the middle of its parent. A negative size makes sense once the anchors
  // are stretched, because sizeDelta is then added to the parent's size.
  RectTransform* Add(GameObject* parent, const std::string& name, Vector2 size, Vector2 pos = {}) {
    GameObject* o = engine->CreateGameObject(name);
    o->SetParent(parent, false);
    auto* r = o->AddComponent<RectTransform>();
    r->sizeDelta = size;
    r->anchoredPosition = pos;
    return r;
  }
  // Press and release are both queued before the single frame, so the whole click has to be
  // handled within it. The point is in screen pixels, not canvas units.
  void Click(Vector2 at) {
    engine->GetInput().Press(at);
    engine->GetInput().Release(at);
    engine->StepFrames(1);
  }
  std::unique_ptr<Engine> engine;
  Canvas* canvas = nullptr;
  std::vector<std::string> errors;
};

// Compares each axis with a hundredth of a pixel of slack for float rounding in scaling and
// rotation.
void ExpectNear(Vector2 a, Vector2 b) {
  EXPECT_NEAR(a.x, b.x, 0.01f);
  EXPECT_NEAR(a.y, b.y, 0.01f);
}
}  // namespace

TEST(CanvasUI, RectanglesFollowAnchorsPivotRotationAndCanvasScale) {
  // A screen half the reference size in both directions scales the canvas by one half.
  UIFixture f({360, 640});
  EXPECT_NEAR(f.canvas->ScaleFactor(), 0.5f, 1e-5f);
  GameObject* root = f.canvas->GetGameObject();
  RectTransform* box = f.Add(root, "Box", {200, 100}, {100, 0});
  // Corners start at the bottom left: 0 is bottom left, 1 top left, 2 top right, all in the
  // rectangle's own orientation.
  Vector2 c[4];
  box->GetScreenCorners(c);
  ExpectNear(c[0], {180 + 0, 320 - 25});  // centre (360+100, 640) in canvas units, halved
  ExpectNear(c[2], {180 + 100, 320 + 25});

  // Stretched over the parent with a margin, bottom-left pivot.
  RectTransform* fill = f.Add(box->GetGameObject(), "Fill", {-20, -20});
  // With anchors at opposite corners, the size is the parent's plus sizeDelta: 200 - 20 by 100 -
  // 20 gives 180 by 80. The pivot sits 10 units in from the parent's bottom left, (360, 590) in
  // canvas units, so the corners are (370, 600) and (550, 680), halved to (185, 300) and (275,
  // 340).
  fill->anchorMin = {0, 0};
  fill->anchorMax = {1, 1};
  fill->pivot = {0, 0};
  fill->anchoredPosition = {10, 10};
  fill->GetScreenCorners(c);
  ExpectNear(c[0], {185, 300});
  ExpectNear(c[2], {275, 340});

  // A quarter turn about the pivot.
  box->GetGameObject()->SetLocalEulerAngles({0, 0, 90});
  // A quarter turn maps the bottom-left offset (-50, -25) to (25, -50). The box is now 50 pixels
  // wide and 100 tall on screen, so the offset (20, 45) is inside and (45, 20) outside; the
  // unturned box would answer the other way round.
  box->GetScreenCorners(c);
  ExpectNear(c[0], {230 + 25, 320 - 50});
  EXPECT_TRUE(box->ContainsScreenPoint({230 + 20, 320 + 45}));
  EXPECT_FALSE(box->ContainsScreenPoint({230 + 45, 320 + 20}));
  // Local coordinates are measured from the pivot, which for this box is its centre at (230, 320).
  ExpectNear(box->ScreenToLocal({230, 320}), {0, 0});
}

TEST(CanvasUI, AButtonDipsWhileHeldAndSpringsBackInRealTime) {
  UIFixture f;
  RectTransform* r = f.Add(f.canvas->GetGameObject(), "Key", {200, 100});
  GameObject* key = r->GetGameObject();
  key->AddComponent<Image>();
  int clicks = 0;
  key->AddComponent<Button>()->onClick.AddListener(nullptr, [&] { ++clicks; });
  auto* press = key->AddComponent<ButtonPress>();
  // Set after ButtonPress is attached: the dip has to multiply the object's own scale, giving 2 *
  // pressedScale, and the release has to restore 2 rather than 1.
  key->localScale = {2, 2, 1};
  f.engine->GetTime().timeScale = 0;  // a paused game: the press still shows
  f.engine->GetInput().Press({360, 640});
  // The pointer is held for many frames so the animation can settle to within 0.01 before the
  // check.
  f.engine->StepFrames(30);
  EXPECT_TRUE(press->IsPressed());
  EXPECT_NEAR(key->localScale.x, 2 * press->pressedScale, 0.01f);
  EXPECT_NEAR(key->localScale.y, 2 * press->pressedScale, 0.01f);
  f.engine->GetInput().Release({360, 640});
  f.engine->StepFrames(60);
  EXPECT_FALSE(press->IsPressed());
  EXPECT_FLOAT_EQ(key->localScale.x, 2);
  EXPECT_FLOAT_EQ(key->localScale.y, 2);
  EXPECT_EQ(clicks, 1);  // the press animation leaves the click alone
  // A button that cannot be used does not dip.
  key->GetComponent<Button>()->interactable = false;
  f.engine->GetInput().Press({360, 640});
  f.engine->StepFrames(10);
  EXPECT_FLOAT_EQ(key->localScale.x, 2);
  f.engine->GetInput().Release({360, 640});
  f.engine->StepFrames(1);
}

TEST(CanvasUI, TheDrawListCarriesASlicedSpritesBorderAndTheLaidOutLines) {
  UIFixture f;
  GameObject* root = f.canvas->GetGameObject();
  RectTransform* panel = f.Add(root, "Panel", {300, 200});
  auto* img = panel->GetGameObject()->AddComponent<Image>();
  img->sprite = "UI/Sliced";  // the fixture content has UI/Sliced.border.json
  img->type = Image::SLICED;
  RectTransform* label = f.Add(root, "Label", {110, 200});
  auto* text = label->GetGameObject()->AddComponent<Text>();
  text->text = "Noch einmal";
  text->fontSize = 40;
  // At size 40 the six letters of "einmal" need 0.55 * 40 * 6 = 132 units, too wide for 110, so
  // best fit has to shrink the text. The largest size that fits is 110 / 3.3, about 33.3.
  text->bestFit = true;
  text->minFontSize = 10;
  std::vector<UIDrawItem> items;
  CollectUIDrawList(items);
  // Stops the test on a wrong count, since the lines below index the list. The panel comes first,
  // then the label, in sibling order.
  ASSERT_EQ(items.size(), 2u);
  EXPECT_FLOAT_EQ(items[0].border.x, 10);
  EXPECT_FLOAT_EQ(items[0].border.w, 16);
  EXPECT_FLOAT_EQ(items[0].borderScale, f.canvas->ScaleFactor());
  // A border file that is not four numbers is reported by name and the image drawn unsliced.
  EXPECT_TRUE(f.errors.empty());
  img->sprite = "UI/BadSliced";
  // A separate list keeps items intact, because its text entry is still checked further down.
  std::vector<UIDrawItem> again;
  CollectUIDrawList(again);
  EXPECT_FLOAT_EQ(again[0].border.x, 0);
  ASSERT_EQ(f.errors.size(), 1u);
  EXPECT_NE(f.errors[0].find("BadSliced.border.json"), std::string::npos) << f.errors[0];
  // Two words on two lines, each as large as fits the width (estimate: 0.55 x size a letter).
  EXPECT_EQ(items[1].lines, (std::vector<std::string>{"Noch", "einmal"}));
  EXPECT_TRUE(items[1].fits);
  EXPECT_LE(items[1].fontSize * 0.55f * 6, 110.5f);
  // The lower bound rejects text shrunk more than needed: over 100 units means a font size above
  // 30.3.
  EXPECT_GT(items[1].fontSize * 0.55f * 6, 100);
}

TEST(CanvasUI, ClicksReachTheFrontButtonUnlessAGroupBlocksIt) {
  UIFixture f;
  GameObject* root = f.canvas->GetGameObject();
  RectTransform* back = f.Add(root, "Back", {300, 300});
  back->GetGameObject()->AddComponent<Image>();
  int backClicks = 0, frontClicks = 0;
  back->GetGameObject()->AddComponent<Button>()->onClick.AddListener(nullptr, [&] { ++backClicks; });
  // Both rectangles are centred on (360, 640); the later sibling lies in front and takes the
  // click.
  RectTransform* front = f.Add(root, "Front", {100, 100});
  front->GetGameObject()->AddComponent<Image>();
  auto* button = front->GetGameObject()->AddComponent<Button>();
  button->onClick.AddListener(nullptr, [&] { ++frontClicks; });

  f.Click({360, 640});
  EXPECT_EQ(frontClicks, 1);
  EXPECT_EQ(backClicks, 0);

  auto* group = front->GetGameObject()->AddComponent<CanvasGroup>();
  group->interactable = false;  // still hit, but does nothing
  f.Click({360, 640});
  EXPECT_EQ(frontClicks, 1);
  EXPECT_EQ(backClicks, 0);

  group->blocksRaycasts = false;  // now the press falls through
  f.Click({360, 640});
  EXPECT_EQ(backClicks, 1);

  // Back spans 210 to 510 across and 490 to 790 up, so this point misses it, and the total stays
  // at one front click plus one back click.
  f.Click({100, 100});  // outside both
  EXPECT_EQ(frontClicks + backClicks, 2);
}

TEST(CanvasUI, DrawListMultipliesAlphaClipsToMasksAndSkipsHiddenGraphics) {
  UIFixture f;
  GameObject* root = f.canvas->GetGameObject();
  RectTransform* view = f.Add(root, "View", {200, 200});
  view->GetGameObject()->AddComponent<RectMask2D>();
  view->GetGameObject()->AddComponent<CanvasGroup>()->alpha = 0.5f;
  RectTransform* item = f.Add(view->GetGameObject(), "Item", {400, 50});
  auto* img = item->GetGameObject()->AddComponent<Image>();
  img->color = {1, 0, 0, 0.8f};
  img->type = Image::FILLED;
  // Beyond a full fill, to show that the draw list clamps it to 1.
  img->fillAmount = 1.5f;
  RectTransform* label = f.Add(item->GetGameObject(), "Label", {100, 40});
  auto* text = label->GetGameObject()->AddComponent<Text>();
  text->text = "Привет";
  text->fontSize = 30;
  RectTransform* hidden = f.Add(root, "Hidden", {10, 10});
  hidden->GetGameObject()->AddComponent<Image>();
  hidden->GetGameObject()->SetActive(false);

  std::vector<UIDrawItem> list;
  CollectUIDrawList(list);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].kind, UIDrawItem::QUAD);
  // The group's alpha reaches its descendants: 0.5 * 0.8 = 0.4.
  EXPECT_NEAR(list[0].color.a, 0.4f, 1e-5f);
  EXPECT_FLOAT_EQ(list[0].fillAmount, 1.0f);
  ASSERT_TRUE(list[0].clipped);
  // The clip is the mask's rectangle, not the item's: the 200-wide view starts at 360 - 100 = 260,
  // while the 400-wide item would start at 160.
  EXPECT_NEAR(list[0].clip.x, 260, 0.01f);
  EXPECT_NEAR(list[0].clip.width, 200, 0.01f);
  EXPECT_EQ(list[1].kind, UIDrawItem::TEXT);
  EXPECT_EQ(list[1].text, "Привет");
  EXPECT_FLOAT_EQ(list[1].fontSize, 30);

  img->fillAmount = 0;  // an empty fill draws nothing
  // The same vector is passed again and ends with one entry, so collecting replaces the old
  // contents instead of appending to them.
  CollectUIDrawList(list);
  EXPECT_EQ(list.size(), 1u);
  // The fallback measurer counts code points: six Cyrillic letters, not twelve bytes.
  EXPECT_NEAR(MeasureText("Привет", "", 10).x, 6 * 5.5f, 1e-4f);
}

TEST(CanvasUI, GridLayoutPlacesChildrenRowByRowFromTheTopLeft) {
  UIFixture f;
  RectTransform* panel = f.Add(f.canvas->GetGameObject(), "Panel", {330, 400});
  auto* grid = panel->GetGameObject()->AddComponent<GridLayoutGroup>();
  grid->cellSize = {100, 50};
  grid->cellSpacing = {10, 5};
  std::vector<RectTransform*> cells;
  for (int i = 0; i < 5; ++i) cells.push_back(f.Add(panel->GetGameObject(), "Cell", {1, 1}));
  cells[1]->GetGameObject()->SetActive(false);  // inactive children take no cell
  // Lays out the grid without stepping a frame, so the corners read below are the placed ones.
  UpdateCanvasLayout();
  Vector2 c[4];
  cells[4]->GetScreenCorners(c);
  // Panel top-left is (195, 840); columns fit: (330 + 10) / 110 = 3; cell 4 is the 4th active: row 1, col 0.
  ExpectNear(c[1], {195, 840 - 55});
  // Cell 3 is the third active child: row 0, column 2, two steps of 100 + 10 to the right.
  cells[3]->GetScreenCorners(c);
  ExpectNear(c[1], {195 + 220, 840});
}

TEST(CanvasUI, TogglesAndScrollViews) {
  UIFixture f;
  GameObject* root = f.canvas->GetGameObject();
  RectTransform* t = f.Add(root, "Toggle", {100, 100});
  t->GetGameObject()->AddComponent<Image>();
  RectTransform* check = f.Add(t->GetGameObject(), "Check", {50, 50});
  auto* toggle = t->GetGameObject()->AddComponent<Toggle>();
  toggle->graphic = check->GetGameObject();
  std::vector<bool> seen;
  toggle->valueListeners.push_back([&](bool on) { seen.push_back(on); });
  // The toggle starts on, so this click turns it off, hides its graphic and notifies the listener
  // with false.
  f.Click({360, 640});
  EXPECT_FALSE(toggle->IsOn());
  EXPECT_FALSE(check->GetGameObject()->IsActiveSelf());
  toggle->SetIsOnWithoutNotify(true);
  // The silent set adds no entry, so the click's false is still alone in the list.
  EXPECT_EQ(seen, std::vector<bool>{false});

  // A column of content twice the viewport's height: drags stop at either end.
  RectTransform* viewport = f.Add(root, "Viewport", {200, 200}, {0, -400});
  viewport->GetGameObject()->AddComponent<Image>();
  auto* scroll = viewport->GetGameObject()->AddComponent<ScrollRect>();
  // The viewport covers y 140 to 340. The content is centred at 140 and reaches from -60 to 340,
  // so the tops meet; its offset can run from -100 (top) to 100 (bottom).
  RectTransform* content = f.Add(viewport->GetGameObject(), "Content", {200, 400}, {0, -100});
  scroll->content = content;
  // Without inertia the content doesn't coast on after the release, so exact positions can be
  // checked.
  scroll->inertia = false;
  ExpectNear(scroll->GetNormalizedPosition(), {0, 1});  // showing the top
  Input& in = f.engine->GetInput();
  // The press gets a frame of its own, which fixes the point the drag is measured from.
  in.Press({360, 240});
  f.engine->StepFrames(1);
  in.Move({360, 340});
  f.engine->StepFrames(1);
  EXPECT_NEAR(content->anchoredPosition.y, 0, 0.01f);
  // Following the pointer another 400 pixels would put the offset at 400, but it stops at 100. The
  // pointer is outside the viewport by now and the drag still holds.
  in.Move({360, 740});
  f.engine->StepFrames(1);
  in.Release({360, 740});
  f.engine->StepFrames(1);
  EXPECT_NEAR(content->anchoredPosition.y, 100, 0.01f);  // bottom edge reached
  ExpectNear(scroll->GetNormalizedPosition(), {0, 0});
  // Vertical position is 1 at the top and 0 at the bottom, so 0.5 lies halfway between -100 and
  // 100.
  scroll->SetNormalizedPosition({0, 0.5f});
  EXPECT_NEAR(content->anchoredPosition.y, 0, 0.01f);
}

TEST(CanvasUI, AuthoredButtonsCallRegisteredMethodsAndReportUnknownOnes) {
  UIFixture f;
  auto t = f.engine->GetResources().LoadTemplate("Prefabs/UIPanel");
  ASSERT_TRUE(t);
  GameObject* panel = f.engine->Instantiate(*t, {}, Quaternion::Identity());
  f.engine->StepFrames(1);
  f.Click({360, 640});
  // The handler authored in the prefab was resolved by name to Counter::Bump on the panel.
  EXPECT_EQ(panel->GetComponent<Counter>()->count, 1);
  EXPECT_TRUE(f.errors.empty());
  // This button's handler names a method that can't be found: the click logs one error with that
  // name and doesn't stop the run.
  f.Click({360, 940});
  ASSERT_EQ(f.errors.size(), 1u);
  EXPECT_NE(f.errors[0].find("Missing"), std::string::npos);
  // An image's kind is authored as "imageType" ("type" names the component).
  auto* filled = panel->GetChildren()[1]->GetComponent<Image>();
  EXPECT_EQ(filled->type, Image::FILLED);
  EXPECT_FLOAT_EQ(filled->fillAmount, 0.5f);
}
