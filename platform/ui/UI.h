#pragma once
// The canvas UI: a retained tree of rectangles on scene objects. A Canvas is the root of a UI
// tree; every UI object has a RectTransform that places it inside its parent's rectangle by
// anchors, pivot, position and size (canvas units; the canvas is scaled to the screen from a
// reference resolution). Rotation (z, degrees) and scale come from the object's transform.
// Graphics (images, texts) are drawn in hierarchy order, later ones in front; the window back
// end draws them from the draw list (UIDraw.h), headless tests read the same list.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Fields.h"
#include "platform/engine/Input.h"

namespace Platform {

class Canvas;
struct Bitmap;

// A 2D affine transform: canvas units of a rectangle's own space (origin at its pivot) to
// screen pixels.
struct Affine2 {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;  // x' = a x + c y + tx, y' = b x + d y + ty
  Vector2 Apply(Vector2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  Affine2 operator*(const Affine2& o) const;
  Affine2 Inverse() const;
};

class RectTransform : public Component {
 public:
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 anchoredPosition;  // pivot offset from the anchor reference point, canvas units
  Vector2 sizeDelta{100, 100};  // size minus the anchors' span, canvas units
  static void Describe(Fields<RectTransform>& f);

  // The rectangle in its own space: origin at the pivot, canvas units.
  Rect GetRect() const;
  Vector2 Size() const { return {GetRect().width, GetRect().height}; }
  // Own space to screen pixels (origin bottom-left).
  Affine2 LocalToScreen() const;
  // The four corners in screen pixels: bottom-left, top-left, top-right, bottom-right.
  void GetScreenCorners(Vector2 out[4]) const;
  // A screen point in own space (canvas units, origin at the pivot).
  Vector2 ScreenToLocal(Vector2 screen) const;
  // Whether a screen point lies inside the rectangle.
  bool ContainsScreenPoint(Vector2 screen) const;
  // Sets the size without changing the anchors.
  void SetSize(Vector2 size);
  // The canvas this rectangle is drawn on (nearest ancestor), or null.
  Canvas* GetCanvas() const;
  // The parent's rectangle in the parent's own space (the canvas's for a canvas child).
  Rect ParentRect() const;
  // Where the pivot sits in the parent's own space.
  Vector2 PivotInParent() const;
};

// Root of a UI tree: scaled so that the reference resolution fits the screen (matching width and
// height half and half), drawn over the 3D scene in sortingOrder.
class Canvas : public RectTransform {
 public:
  Canvas() { sizeDelta = {0, 0}; }
  Vector2 referenceResolution{720, 1280};
  float matchWidthOrHeight = 0.5f;  // 0 = match width, 1 = height
  int sortingOrder = 0;
  static void Describe(Fields<Canvas>& f);
  // Screen pixels per canvas unit.
  float ScaleFactor() const;
  Vector2 ScreenToCanvas(Vector2 screen) const { return screen * (1.0f / ScaleFactor()); }
  Vector2 CanvasToScreen(Vector2 canvas) const { return canvas * ScaleFactor(); }
  // The canvas size in canvas units.
  Vector2 CanvasSize() const;
};

// Fades a subtree and decides whether it takes input.
class CanvasGroup : public Component {
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
  static void Describe(Fields<CanvasGroup>& f);
};

// Something drawn on a canvas.
class Graphic : public Component {
 public:
  Color color{1, 1, 1, 1};
  bool raycastTarget = true;
  RectTransform* Rect() const { return GetGameObject()->GetComponent<RectTransform>(); }
  // Colour alpha times every canvas group above.
  float EffectiveAlpha() const;
};

class Image : public Graphic {
 public:
  enum Type { SIMPLE = 0, SLICED = 1, FILLED = 3 };
  enum FillMethod { HORIZONTAL = 0, VERTICAL = 1, RADIAL_360 = 4 };
  std::string sprite;  // resource path of a picture ("UI/Sprites/Button"); "" draws the colour
  Type type = SIMPLE;  // authored as "imageType": "type" names the component in content
  FillMethod fillMethod = HORIZONTAL;
  int fillOrigin = 0;  // horizontal: 0 left, 1 right; vertical: 0 bottom, 1 top; radial: 0 bottom, 1 right, 2 top, 3 left
  bool fillClockwise = true;
  float fillAmount = 1;  // 0..1
  bool preserveAspect = false;
  static void Describe(Fields<Image>& f);
};

// A picture made at run time (a downloaded campaign picture), or a window of it: uvRect is
// (scale x, scale y, offset x, offset y) in texture units with y up, so one frame of a sprite
// sheet can be shown. Without a picture it draws its colour.
class RawImage : public Graphic {
 public:
  std::shared_ptr<const Bitmap> texture;  // never changed in place: a new picture is a new Bitmap
  Vector4 uvRect{1, 1, 0, 0};
  static void Describe(Fields<RawImage>& f);
};

class Text : public Graphic {
 public:
  enum Alignment { UPPER_LEFT, UPPER_CENTER, UPPER_RIGHT, MIDDLE_LEFT, MIDDLE_CENTER, MIDDLE_RIGHT, LOWER_LEFT, LOWER_CENTER, LOWER_RIGHT };
  Text() { raycastTarget = false; }
  std::string text;          // UTF-8
  std::string font;          // font name; "" = the default font
  std::string materialName;  // the font material ("normal", "outline"); "" = plain
  float fontSize = 32;       // canvas units
  Alignment alignment = MIDDLE_CENTER;
  bool wrap = true;  // lines break between words (and between CJK characters), never inside one
  // Best fit: the largest size from maxFontSize (0: fontSize) down to minFontSize (canvas units)
  // at which the text fits its rectangle; below that it is drawn at minFontSize.
  bool bestFit = false;
  float minFontSize = 20;
  float maxFontSize = 0;
  static void Describe(Fields<Text>& f);
};

// A method named in content: the target object, optionally the component type, the method.
struct UICall {
  Handle<GameObject> target;
  std::string component;  // registered type name; "" = the first component that has the method
  std::string method;
  static void Describe(Fields<UICall>& f);
  // Calls it; false (and an error in the log) when the target or method is gone.
  bool Invoke() const;
};

// An event with authored calls (content) and listeners added by code.
class UIEvent {
 public:
  std::vector<UICall> calls;
  void AddListener(void* owner, std::function<void()> listener) { listeners.push_back({owner, std::move(listener)}); }
  void RemoveListeners(void* owner);
  void Invoke();
  size_t ListenerCount() const { return listeners.size(); }

 private:
  struct Listener {
    void* owner;
    std::function<void()> call;
  };
  std::vector<Listener> listeners;
};

// Authored as a list of calls: [{"target": "#id", "component": "HUDView", "method": "OnClose"}].
template <>
struct FieldCodec<UIEvent> {
  static void Load(const Json& v, UIEvent& out, LoadContext& ctx) { FieldCodec<std::vector<UICall>>::Load(v, out.calls, ctx); }
  static Json Save(const UIEvent& e) { return FieldCodec<std::vector<UICall>>::Save(e.calls); }
};

// Whether every canvas group above an object lets it take input.
bool IsInteractableInHierarchy(const GameObject* o);

class Button : public Component, public IPointerClickHandler {
 public:
  bool interactable = true;
  UIEvent onClick;
  static void Describe(Fields<Button>& f);
  void OnPointerClick(BaseEventData& e) override;
  // Presses the button as a click would (tests, keyboard, bots).
  void Click();
};

class Toggle : public Component, public IPointerClickHandler {
 public:
  bool interactable = true;
  Handle<GameObject> graphic;  // shown while on
  UIEvent onValueChanged;
  std::vector<std::function<void(bool)>> valueListeners;
  static void Describe(Fields<Toggle>& f);
  bool IsOn() const { return isOn; }
  void SetIsOn(bool value);  // notifies when it changes
  void SetIsOnWithoutNotify(bool value);
  void OnPointerClick(BaseEventData& e) override;
  void OnCreated() override;
  bool isOn = true;
};

// Clips the graphics below it to its rectangle.
class RectMask2D : public Component {
 public:
  static void Describe(Fields<RectMask2D>&) {}
};

// Shrinks a button a little while it is held and springs it back on release (real time, so it
// also works in a paused game). Sits next to the Button.
class ButtonPress : public Component, public IPointerDownHandler, public IPointerUpHandler {
 public:
  float pressedScale = 0.92f;  // of the authored scale
  float speed = 14;            // how fast the scale follows, per second
  static void Describe(Fields<ButtonPress>& f);
  void OnPointerDown(BaseEventData& e) override;
  void OnPointerUp(BaseEventData& e) override;
  void Update(float dt) override;
  void OnDisable() override;
  bool IsPressed() const { return pressed; }

 private:
  bool pressed = false;
  bool hasBase = false;
  Vector3 baseScale{1, 1, 1};
  float amount = 0;  // 0 released .. 1 fully pressed
};

// Turns a picture about its vertical axis, as a coin spinning in place (real time).
class UISpin : public Component {
 public:
  float turnsPerSecond = 0.5f;
  static void Describe(Fields<UISpin>& f);
  void Update(float dt) override;

 private:
  bool hasBase = false;
  float baseX = 1;
  double angle = 0;
};

// Drags its content inside its own rectangle (the viewport), with inertia.
class ScrollRect : public Component, public IDragHandler, public IPointerDownHandler, public IPointerUpHandler {
 public:
  Handle<RectTransform> content;
  bool horizontal = false;
  bool vertical = true;
  bool inertia = true;
  float decelerationRate = 0.135f;  // velocity kept after one second
  static void Describe(Fields<ScrollRect>& f);
  void OnDrag(BaseEventData& e) override;
  void OnPointerDown(BaseEventData& e) override;
  void OnPointerUp(BaseEventData& e) override;
  void Update(float dt) override;
  // 0..1 along each axis (0 = left / bottom).
  Vector2 GetNormalizedPosition() const;
  void SetNormalizedPosition(Vector2 p);
  Vector2 velocity;  // canvas units per second

 private:
  void ClampContent();
  bool held = false;
};

// Places its active children in a row, a column or a grid (top-left first).
class LayoutGroup : public Component {
 public:
  float paddingLeft = 0, paddingRight = 0, paddingTop = 0, paddingBottom = 0;
  float spacing = 0;
  virtual void Arrange() = 0;
};

class HorizontalLayoutGroup : public LayoutGroup {
 public:
  static void Describe(Fields<HorizontalLayoutGroup>& f);
  void Arrange() override;
};

class VerticalLayoutGroup : public LayoutGroup {
 public:
  static void Describe(Fields<VerticalLayoutGroup>& f);
  void Arrange() override;
};

class GridLayoutGroup : public LayoutGroup {
 public:
  Vector2 cellSize{100, 100};
  Vector2 cellSpacing;
  int columns = 0;  // 0 = as many as fit
  static void Describe(Fields<GridLayoutGroup>& f);
  void Arrange() override;
};

// On a canvas: finds the graphics under the pointer (front first) for the event system.
class GraphicRaycaster : public Component, public Raycaster {
 public:
  int Priority() const override { return 100; }
  void Raycast(const PointerEventData& e, std::vector<RaycastResult>& out) override;
  void OnEnable() override;
  void OnDisable() override;
  static void Describe(Fields<GraphicRaycaster>&) {}
};

// Runs every layout group of the active canvases (parents before children).
void UpdateCanvasLayout();

// Registers the UI component types by name (idempotent).
void RegisterUIComponents();

}  // namespace Platform
