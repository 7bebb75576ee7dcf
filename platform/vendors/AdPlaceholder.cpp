/*
 * Builds the two simulated adverts as trees of UI objects and returns the root of each. MakeCanvas
 * makes a root with its own canvas and raycaster, Child hangs anchored rectangles under a parent,
 * and Label puts text into such a rectangle. The cover's root is what SetPlaceholderCountdown
 * takes later; it finds the countdown text again by object name.
 */
#include "platform/vendors/AdPlaceholder.h"

#include "platform/ui/UI.h"

namespace Platform::Vendors {

namespace {

constexpr int PLACEHOLDER_ORDER = 1000;  // above every game canvas

Canvas* MakeCanvas(Engine& engine, const std::string& name) {
  GameObject* root = engine.CreateGameObject(name);
  // Keeps the advert in place when the game loads another scene.
  engine.DontDestroyOnLoad(root);
  auto* canvas = root->AddComponent<Canvas>();
  canvas->sortingOrder = PLACEHOLDER_ORDER;
  root->AddComponent<GraphicRaycaster>();
  return canvas;
}

RectTransform* Child(GameObject* parent, const std::string& name, Vector2 anchorMin, Vector2 anchorMax, Vector2 size) {
  GameObject* o = parent->GetEngine().CreateGameObject(name, parent);
  auto* r = o->AddComponent<RectTransform>();
  r->anchorMin = anchorMin;
  r->anchorMax = anchorMax;
  r->sizeDelta = size;
  return r;
}

Text* Label(GameObject* parent, const std::string& name, const std::string& text, Vector2 anchor, float size) {
  // Both anchors are the same point, so the box has a fixed size: 640 wide and 1.6 times the font
  // size high, 76.8 for size 48.
  auto* r = Child(parent, name, anchor, anchor, {640, size * 1.6f});
  auto* t = r->GetGameObject()->AddComponent<Text>();
  t->text = text;
  t->fontSize = size;
  return t;
}

}  // namespace

GameObject* CreateAdPlaceholder(Engine& engine, const std::string& title, std::function<void()> onClose,
                                std::function<void()> onClick) {
  Canvas* canvas = MakeCanvas(engine, "AdPlaceholder");
  GameObject* root = canvas->GetGameObject();
  // Anchors at opposite corners with no extra size make the cover fill the canvas at any
  // resolution.
  auto* cover = Child(root, "Cover", {0, 0}, {1, 1}, {0, 0});
  auto* coverImage = cover->GetGameObject()->AddComponent<Image>();
  coverImage->color = {0.08f, 0.09f, 0.12f, 1};
  auto* coverButton = cover->GetGameObject()->AddComponent<Button>();
  coverButton->onClick.AddListener(nullptr, std::move(onClick));
  Label(cover->GetGameObject(), "Title", title, {0.5f, 0.6f}, 48);
  Label(cover->GetGameObject(), "Caption", "Test advert", {0.5f, 0.52f}, 28);
  Label(cover->GetGameObject(), "Countdown", "", {0.5f, 0.4f}, 40);
  auto* close = Child(cover->GetGameObject(), "Close", {1, 1}, {1, 1}, {96, 96});
  close->anchoredPosition = {-70, -70};
  auto* closeImage = close->GetGameObject()->AddComponent<Image>();
  closeImage->color = {0.85f, 0.85f, 0.85f, 1};
  auto* closeButton = close->GetGameObject()->AddComponent<Button>();
  closeButton->onClick.AddListener(nullptr, std::move(onClose));
  auto* x = Label(close->GetGameObject(), "X", "X", {0.5f, 0.5f}, 48);
  x->color = {0.1f, 0.1f, 0.1f, 1};
  return root;
}

void SetPlaceholderCountdown(GameObject* placeholder, int seconds) {
  if (!placeholder) return;
  GameObject* label = placeholder->Find("Cover/Countdown");
  // The path must match the object names given in CreateAdPlaceholder. Zero or less blanks the
  // text, and a missing label is ignored.
  if (auto* t = label ? label->GetComponent<Text>() : nullptr) t->text = seconds > 0 ? std::to_string(seconds) : "";
}

GameObject* CreateBannerStrip(Engine& engine, float heightPixels, std::function<void()> onClick) {
  Canvas* canvas = MakeCanvas(engine, "AdBanner");
  GameObject* root = canvas->GetGameObject();
  // heightPixels is in screen pixels but rectangles use canvas units, so it is divided by the
  // scale: 100 pixels at scale 2 become 50 units. A scale of zero or less counts as 1, which
  // avoids dividing by zero.
  float scale = canvas->ScaleFactor() > 0 ? canvas->ScaleFactor() : 1;
  auto* strip = Child(root, "Strip", {0.5f, 0}, {0.5f, 0}, {320, heightPixels / scale});
  strip->pivot = {0.5f, 0};
  auto* image = strip->GetGameObject()->AddComponent<Image>();
  image->color = {0.95f, 0.8f, 0.2f, 1};
  strip->GetGameObject()->AddComponent<Button>()->onClick.AddListener(nullptr, std::move(onClick));
  auto* t = Label(strip->GetGameObject(), "Text", "Test banner", {0.5f, 0.5f}, 24);
  t->color = {0.1f, 0.1f, 0.1f, 1};
  return root;
}

}  // namespace Platform::Vendors
