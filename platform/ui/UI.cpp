/*
 * Computes where UI rectangles land on the screen and runs the widgets, scrolling, layouts and hit
 * tests built on that. Sizes and positions are worked out on demand by walking up the parents to a
 * Canvas, which sets the screen scale; nothing is cached, so a changed anchor shows in the next
 * query. A ray cast first lets the layout groups write their children's rectangles, then maps the
 * screen point back into the space of each candidate graphic. Pointer handlers change widget state
 * or fire events, and the Update methods carry on the motion in unscaled time.
 */
#include "platform/ui/UI.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"

namespace Platform {

// The product applies o first and then this transform, so parent * local takes a point from child
// space through the parent. Swapping the operands gives a different result.
Affine2 Affine2::operator*(const Affine2& o) const {
  return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d, a * o.tx + c * o.ty + tx,
          b * o.tx + d * o.ty + ty};
}

Affine2 Affine2::Inverse() const {
  float det = a * d - b * c;
  if (std::fabs(det) < 1e-12f) return {0, 0, 0, 0, 0, 0};  // a collapsed rectangle hits nothing
  float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
  // The translation is undone in the inverted axes: the inverse must send (tx, ty) back to the
  // origin.
  return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

// ---- RectTransform ----

void RectTransform::Describe(Fields<RectTransform>& f) {
  f("anchorMin", &RectTransform::anchorMin)("anchorMax", &RectTransform::anchorMax)("pivot", &RectTransform::pivot)(
      "anchoredPosition", &RectTransform::anchoredPosition)("sizeDelta", &RectTransform::sizeDelta);
}

namespace {
// Looks at the direct parent only. A plain object in between ends the chain, and the rectangle
// below it is then placed in screen space.
RectTransform* ParentRectTransform(const GameObject* o) {
  GameObject* p = o->GetParent();
  return p ? p->GetComponent<RectTransform>() : nullptr;
}
}  // namespace

// A canvas has no outer rectangle to fit into, so it reports its own.
Rect RectTransform::ParentRect() const {
  if (auto* canvas = dynamic_cast<const Canvas*>(this)) {
    Vector2 s = canvas->CanvasSize();
    return {-s.x * pivot.x, -s.y * pivot.y, s.x, s.y};
  }
  if (RectTransform* p = ParentRectTransform(GetGameObject())) return p->GetRect();
  // A rectangle outside any canvas is placed in a screen-sized space.
  Vector2 s = Engine::Current().ScreenSize();
  return {0, 0, s.x, s.y};
}

Rect RectTransform::GetRect() const {
  if (auto* canvas = dynamic_cast<const Canvas*>(this)) {
    Vector2 s = canvas->CanvasSize();
    return {-s.x * pivot.x, -s.y * pivot.y, s.x, s.y};
  }
  Rect pr = ParentRect();
  float w = pr.width * (anchorMax.x - anchorMin.x) + sizeDelta.x;
  float h = pr.height * (anchorMax.y - anchorMin.y) + sizeDelta.y;
  return {-w * pivot.x, -h * pivot.y, w, h};
}

// The reference point lies between the two anchors at the pivot's share. In a parent 720 wide with
// its pivot at 0.5, pr.x is -360; anchors 0 to 1 and pivot 0.5 give -360 + 360 = 0, and
// anchoredPosition is added to that.
Vector2 RectTransform::PivotInParent() const {
  Rect pr = ParentRect();
  Vector2 aMin{pr.x + pr.width * anchorMin.x, pr.y + pr.height * anchorMin.y};
  Vector2 aMax{pr.x + pr.width * anchorMax.x, pr.y + pr.height * anchorMax.y};
  return Vector2{aMin.x + (aMax.x - aMin.x) * pivot.x, aMin.y + (aMax.y - aMin.y) * pivot.y} + anchoredPosition;
}

// Recurses through the parents until it meets a canvas or a rectangle without a parent rectangle.
// Each level scales, then rotates about its pivot, then moves the pivot to its place in the
// parent.
Affine2 RectTransform::LocalToScreen() const {
  const GameObject* o = GetGameObject();
  float rad = o->GetLocalEulerAngles().z * 3.14159265358979f / 180.0f;
  float cs = std::cos(rad), sn = std::sin(rad);
  Vector3 sc = o->localScale;
  Affine2 local{cs * sc.x, sn * sc.x, -sn * sc.y, cs * sc.y, 0, 0};
  if (auto* canvas = dynamic_cast<const Canvas*>(this)) {
    // The canvas fills the screen: its pivot sits at the pivot's share of the screen.
    float k = canvas->ScaleFactor();
    Vector2 s = Engine::Current().ScreenSize();
    // Only the scale factor and the pivot go in here; the canvas object's own rotation and scale,
    // already in local, are not used.
    return Affine2{k, 0, 0, k, s.x * pivot.x, s.y * pivot.y};
  }
  Vector2 at = PivotInParent();
  local.tx = at.x;
  local.ty = at.y;
  if (RectTransform* p = ParentRectTransform(o)) return p->LocalToScreen() * local;
  // Without a parent rectangle the parent space is the screen itself, matching the screen-sized
  // rectangle that ParentRect returns in this case.
  return local;
}

void RectTransform::GetScreenCorners(Vector2 out[4]) const {
  Rect r = GetRect();
  Affine2 m = LocalToScreen();
  out[0] = m.Apply({r.x, r.y});
  out[1] = m.Apply({r.x, r.y + r.height});
  out[2] = m.Apply({r.x + r.width, r.y + r.height});
  out[3] = m.Apply({r.x + r.width, r.y});
}

Vector2 RectTransform::ScreenToLocal(Vector2 screen) const { return LocalToScreen().Inverse().Apply(screen); }

// Testing in the rectangle's own space handles rotation and scale with plain comparisons. The
// edges count as inside, so two rectangles that share an edge both contain a point on it.
bool RectTransform::ContainsScreenPoint(Vector2 screen) const {
  Vector2 p = ScreenToLocal(screen);
  Rect r = GetRect();
  return p.x >= r.x && p.y >= r.y && p.x <= r.x + r.width && p.y <= r.y + r.height;
}

// Solves GetRect's size formula for sizeDelta: in a parent 720 wide with anchors 0 to 1, a width
// of 700 stores -20. The result holds for the parent's current size, so a stretched rectangle
// still follows the parent when it resizes later.
void RectTransform::SetSize(Vector2 size) {
  Rect pr = ParentRect();
  sizeDelta = {size.x - pr.width * (anchorMax.x - anchorMin.x), size.y - pr.height * (anchorMax.y - anchorMin.y)};
}

Canvas* RectTransform::GetCanvas() const { return GetGameObject()->GetComponentInParent<Canvas>(); }

// ---- Canvas ----

void Canvas::Describe(Fields<Canvas>& f) {
  f("referenceResolution", &Canvas::referenceResolution)("matchWidthOrHeight", &Canvas::matchWidthOrHeight)(
      "sortingOrder", &Canvas::sortingOrder);
}

float Canvas::ScaleFactor() const {
  Vector2 s = Engine::Current().ScreenSize();
  // Zero or negative sizes have no usable logarithm. Falling back to 1 also keeps the division in
  // CanvasSize valid.
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || s.x <= 0 || s.y <= 0) return 1;
  // Blend the width and height ratios in log space, so a screen twice as wide and half as tall
  // keeps the same scale.
  float lw = std::log2(s.x / referenceResolution.x), lh = std::log2(s.y / referenceResolution.y);
  // With reference 720 x 1280, a 1440 x 1280 screen gives lw = 1 and lh = 0. A match of 0.5 blends
  // them to 0.5, so the scale is 2^0.5, about 1.41.
  return std::exp2(Lerp(lw, lh, Clamp01(matchWidthOrHeight)));
}

Vector2 Canvas::CanvasSize() const {
  Vector2 s = Engine::Current().ScreenSize();
  float k = ScaleFactor();
  return {s.x / k, s.y / k};
}

// ---- groups, graphics ----

void CanvasGroup::Describe(Fields<CanvasGroup>& f) {
  f("alpha", &CanvasGroup::alpha)("interactable", &CanvasGroup::interactable)("blocksRaycasts",
                                                                                &CanvasGroup::blocksRaycasts);
}

// The walk starts at the graphic's own object, so a group beside the graphic counts too. Each
// group's alpha is clamped before it multiplies, so no group can brighten what another has faded.
float Graphic::EffectiveAlpha() const {
  float a = color.a;
  for (const GameObject* o = GetGameObject(); o; o = o->GetParent())
    if (auto* g = o->GetComponent<CanvasGroup>(); g && g->IsEnabled()) a *= Clamp01(g->alpha);
  return a;
}

void Image::Describe(Fields<Image>& f) {
  f("color", &Image::color)("raycastTarget", &Image::raycastTarget)("sprite", &Image::sprite)("imageType", &Image::type)(
      "fillMethod", &Image::fillMethod)("fillOrigin", &Image::fillOrigin)("fillClockwise", &Image::fillClockwise)(
      "fillAmount", &Image::fillAmount)("preserveAspect", &Image::preserveAspect);
}

void RawImage::Describe(Fields<RawImage>& f) {
  f("color", &RawImage::color)("raycastTarget", &RawImage::raycastTarget)("uvRect", &RawImage::uvRect);
}

void Text::Describe(Fields<Text>& f) {
  f("color", &Text::color)("raycastTarget", &Text::raycastTarget)("text", &Text::text)("font", &Text::font)(
      "materialName", &Text::materialName)("fontSize", &Text::fontSize)("alignment", &Text::alignment)("wrap",
                                                                                                      &Text::wrap)(
      "bestFit", &Text::bestFit)("minFontSize", &Text::minFontSize)("maxFontSize", &Text::maxFontSize);
}

// ---- events ----

void UICall::Describe(Fields<UICall>& f) {
  f("target", &UICall::target)("component", &UICall::component)("method", &UICall::method);
}

// Tries the components in order and calls the first match. Destroyed components and types missing
// from the registry are passed over. A component whose name matches but lacks the method does not
// end the search, since a later one may have it.
bool UICall::Invoke() const {
  GameObject* o = target.Get();
  if (!o) {
    // With the target gone there is no object to reach an engine through, so the current one is
    // asked for; if there is none either, the call just returns false.
    if (auto* e = Engine::CurrentOrNull()) e->GetLog().Error("UI call " + method + ": its target object is gone");
    return false;
  }
  for (auto& c : o->GetComponents()) {
    if (c->IsDestroyed()) continue;
    const Component& held = *c;  // typeid of a plain reference, so nothing is evaluated for it
    // The lookup uses the object's dynamic type, so a component name in content has to be the
    // exact registered type, not a base class.
    const TypeInfo* t = TypeRegistry::Global().Find(std::type_index(typeid(held)));
    if (!t || (!component.empty() && t->name != component)) continue;
    if (const MethodInfo* m = t->fields->FindMethod(method)) {
      m->call(c.get());
      return true;
    }
  }
  o->GetEngine().GetLog().Error("UI call on '" + o->name + "': no component " +
                                (component.empty() ? std::string("") : component + " ") + "with a method " + method);
  return false;
}

// Owners are compared by address, and every listener added under that owner goes at once.
void UIEvent::RemoveListeners(void* owner) {
  std::erase_if(listeners, [owner](const Listener& l) { return l.owner == owner; });
}

// Authored calls run before the listeners added by code. Since both run from copies, a listener
// removed during the event still gets this call, and one added during it waits for the next.
void UIEvent::Invoke() {
  // Copies: a listener may remove itself or others, or destroy the button.
  auto callsNow = calls;
  auto listenersNow = listeners;
  for (auto& c : callsNow) c.Invoke();
  for (auto& l : listenersNow) l.call();
}

// The object's own group counts as well as those above it. One enabled group with interactable off
// is enough to refuse input, whatever the groups nearer the root say.
bool IsInteractableInHierarchy(const GameObject* o) {
  for (; o; o = o->GetParent())
    if (auto* g = o->GetComponent<CanvasGroup>(); g && g->IsEnabled() && !g->interactable) return false;
  return true;
}

void Button::Describe(Fields<Button>& f) {
  // onClick is stored through FieldCodec<UIEvent>, which covers the authored calls only; listeners
  // added by code must be added again after a load.
  f("interactable", &Button::interactable)("onClick", &Button::onClick);
}

void Button::OnPointerClick(BaseEventData&) { Click(); }

// Clicks from the pointer and from code share these checks, so a disabled or blocked button stays
// silent for both.
void Button::Click() {
  if (!interactable || !IsActiveAndEnabled() || !IsInteractableInHierarchy(GetGameObject())) return;
  onClick.Invoke();
}

void ButtonPress::Describe(Fields<ButtonPress>& f) {
  f("pressedScale", &ButtonPress::pressedScale)("speed", &ButtonPress::speed);
}

void ButtonPress::OnPointerDown(BaseEventData&) {
  auto* b = GetGameObject()->GetComponent<Button>();
  if (b && (!b->interactable || !IsInteractableInHierarchy(GetGameObject()))) return;
  // A press can arrive while the last one is still springing back. Reading the scale again then
  // would take the shrunken size as the base, and the button would get smaller with repeated
  // presses.
  if (!hasBase) {
    baseScale = GetGameObject()->localScale;
    hasBase = true;
  }
  pressed = true;
}

void ButtonPress::OnPointerUp(BaseEventData&) { pressed = false; }

void ButtonPress::Update(float) {
  if (!hasBase) return;
  float dt = Engine::Current().GetTime().unscaledDeltaTime;
  float target = pressed ? 1.0f : 0.0f;
  // Capped at 1 so that a long frame lands on the target instead of overshooting it. At speed 14,
  // a frame of 0.1 s would otherwise step by 1.4.
  float step = std::min(1.0f, dt * speed);
  amount += (target - amount) * step;
  // Easing only approaches zero, so the tail is cut off here. With amount exactly 0, k is 1 and
  // the base scale comes back unchanged.
  if (!pressed && amount < 0.01f) amount = 0;
  // With pressedScale 0.92, an amount of 0.5 gives k = 1 - 0.08 * 0.5 = 0.96.
  float k = 1 + (pressedScale - 1) * amount;
  GetGameObject()->localScale = {baseScale.x * k, baseScale.y * k, baseScale.z};
  if (amount == 0) hasBase = false;  // back at rest: the next press reads the scale again
}

// Puts the base scale back at once, so that an object disabled in mid-press does not keep its
// shrunken size, and clears the state so it starts at rest when enabled again.
void ButtonPress::OnDisable() {
  if (hasBase) GetGameObject()->localScale = baseScale;
  hasBase = pressed = false;
  amount = 0;
}

void UISpin::Describe(Fields<UISpin>& f) { f("turnsPerSecond", &UISpin::turnsPerSecond); }

void UISpin::Update(float) {
  if (!hasBase) {
    // Read once, on the first update, and kept from then on. Later changes to localScale.x by
    // other code are overwritten each update.
    baseX = GetGameObject()->localScale.x;
    hasBase = true;
  }
  angle += Engine::Current().GetTime().unscaledDeltaTime * turnsPerSecond * 2 * 3.14159265358979;
  // Wrapping to one turn keeps the angle small, so its precision does not fade over a long run.
  angle = std::fmod(angle, 2 * 3.14159265358979);
  // The face narrows to an edge and widens again; never quite zero so the coin stays visible.
  float w = static_cast<float>(std::cos(angle));
  // The sign is kept so the back half of the turn is mirrored: a cosine of -0.02 becomes -0.08,
  // not 0.08.
  float k = std::copysign(std::max(0.08f, std::fabs(w)), w);
  GetGameObject()->localScale.x = baseX * k;
}

void Toggle::Describe(Fields<Toggle>& f) {
  f("interactable", &Toggle::interactable)("isOn", &Toggle::isOn)("graphic", &Toggle::graphic)("onValueChanged",
                                                                                               &Toggle::onValueChanged);
}

// Brings the graphic in line with the initial isOn without telling any listener.
void Toggle::OnCreated() { SetIsOnWithoutNotify(isOn); }

// Sets the graphic even when the value is unchanged, which OnCreated relies on.
void Toggle::SetIsOnWithoutNotify(bool value) {
  isOn = value;
  if (GameObject* g = graphic.Get()) g->SetActive(value);
}

void Toggle::SetIsOn(bool value) {
  if (value == isOn) return;
  // The new state is stored before anyone is told, so a listener that reads IsOn sees it, and one
  // that sets the same value again returns at the check above instead of looping.
  SetIsOnWithoutNotify(value);
  auto listenersNow = valueListeners;
  for (auto& l : listenersNow) l(value);
  onValueChanged.Invoke();
}

void Toggle::OnPointerClick(BaseEventData&) {
  if (!interactable || !IsInteractableInHierarchy(GetGameObject())) return;
  SetIsOn(!isOn);
}

// ---- scroll view ----

void ScrollRect::Describe(Fields<ScrollRect>& f) {
  f("content", &ScrollRect::content)("horizontal", &ScrollRect::horizontal)("vertical", &ScrollRect::vertical)(
      "inertia", &ScrollRect::inertia)("decelerationRate", &ScrollRect::decelerationRate);
}

// Touching the view stops a running glide, and held keeps Update from moving the content under the
// finger.
void ScrollRect::OnPointerDown(BaseEventData&) {
  held = true;
  velocity = {};
}

void ScrollRect::OnPointerUp(BaseEventData&) { held = false; }

void ScrollRect::OnDrag(BaseEventData& e) {
  auto& p = static_cast<PointerEventData&>(e);
  RectTransform* c = content.Get();
  Canvas* canvas = c ? c->GetCanvas() : nullptr;
  if (!c || !canvas) return;
  // The pointer delta is in screen pixels and anchoredPosition in canvas units: at a scale factor
  // of 2, a 10 pixel drag moves the content by 5.
  Vector2 d = p.delta * (1.0f / canvas->ScaleFactor());
  if (!horizontal) d.x = 0;
  if (!vertical) d.y = 0;
  c->anchoredPosition = c->anchoredPosition + d;
  float dt = Engine::Current().GetTime().unscaledDeltaTime;
  // The latest drag sets the speed of the glide after release. This comes before ClampContent,
  // which zeroes the velocity on an axis that hit its limit.
  if (dt > 0) velocity = d * (1.0f / dt);
  ClampContent();
}

void ScrollRect::Update(float) {
  float dt = Engine::Current().GetTime().unscaledDeltaTime;  // scroll views move while the game is paused
  RectTransform* c = content.Get();
  if (held || !c || !inertia || dt <= 0) return;
  if (velocity.Magnitude() < 1) {
    velocity = {};
    return;
  }
  c->anchoredPosition = c->anchoredPosition + velocity * dt;
  // Raising the rate to dt makes the decay independent of frame rate: two steps of 0.5 s at 0.135
  // keep about 0.367 each, together 0.135. The clamp rules out a negative base, which gives NaN
  // for a fractional power.
  velocity = velocity * std::pow(Platform::Clamp(decelerationRate, 0.0f, 1.0f), dt);
  ClampContent();
}

void ScrollRect::ClampContent() {
  RectTransform* c = content.Get();
  auto* view = GetGameObject()->GetComponent<RectTransform>();
  if (!c || !view) return;
  // Keep the content covering the viewport: it may not leave a gap on either side.
  Rect vr = view->GetRect();
  Rect cr = c->GetRect();
  // Content space goes to the screen and back into the view's space, so both rectangles can be
  // compared there. The shift found is added straight to anchoredPosition, which assumes the
  // content's parent has the view's scale and rotation.
  Affine2 toView = view->LocalToScreen().Inverse() * c->LocalToScreen();
  Vector2 lo = toView.Apply({cr.x, cr.y}), hi = toView.Apply({cr.x + cr.width, cr.y + cr.height});
  Vector2 shift;
  // For a view from -200 to 200 and content from -350 to 150, the top end falls short by 50, so
  // the shift is 50 and the content ends at -300 to 200. The short case must come first, because
  // short content could satisfy either gap test.
  auto axis = [](float cLo, float cHi, float vLo, float vHi) {
    if (cHi - cLo <= vHi - vLo) return vHi - cHi;  // shorter than the view: pinned to its top / right
    if (cLo > vLo) return vLo - cLo;
    if (cHi < vHi) return vHi - cHi;
    return 0.0f;
  };
  shift.x = axis(lo.x, hi.x, vr.x, vr.x + vr.width);
  shift.y = axis(lo.y, hi.y, vr.y, vr.y + vr.height);
  if (shift.x != 0) velocity.x = 0;
  if (shift.y != 0) velocity.y = 0;
  c->anchoredPosition = c->anchoredPosition + shift;
}

// Measures how far the content's low edge lies below the view's, as a share of the hidden length.
// With a view 400 long from -200 and content 500 long from -250, that is 50 / 100 = 0.5. Content
// that fits gives 0.
Vector2 ScrollRect::GetNormalizedPosition() const {
  RectTransform* c = content.Get();
  auto* view = GetGameObject()->GetComponent<RectTransform>();
  if (!c || !view) return {};
  Rect vr = view->GetRect(), cr = c->GetRect();
  Affine2 toView = view->LocalToScreen().Inverse() * c->LocalToScreen();
  Vector2 lo = toView.Apply({cr.x, cr.y});
  auto norm = [](float cLo, float cLen, float vLo, float vLen) {
    float range = cLen - vLen;
    return range <= 0 ? 0.0f : Clamp01((vLo - cLo) / range);
  };
  return {norm(lo.x, cr.width, vr.x, vr.width), norm(lo.y, cr.height, vr.y, vr.height)};
}

void ScrollRect::SetNormalizedPosition(Vector2 n) {
  RectTransform* c = content.Get();
  auto* view = GetGameObject()->GetComponent<RectTransform>();
  if (!c || !view) return;
  Rect vr = view->GetRect(), cr = c->GetRect();
  Affine2 toView = view->LocalToScreen().Inverse() * c->LocalToScreen();
  Vector2 lo = toView.Apply({cr.x, cr.y});
  // Inverts GetNormalizedPosition: 0.5 with 100 units hidden puts the low edge at -200 - 50 =
  // -250.
  Vector2 want{vr.x - Clamp01(n.x) * std::max(0.0f, cr.width - vr.width),
               vr.y - Clamp01(n.y) * std::max(0.0f, cr.height - vr.height)};
  c->anchoredPosition = c->anchoredPosition + (want - lo);
  // A leftover glide would carry the content away from the position just set.
  velocity = {};
}

// ---- layouts ----

namespace {
// Inactive children and those without a rectangle take no slot, so the following ones close up.
// Child order is kept.
std::vector<RectTransform*> LaidOutChildren(const GameObject* o) {
  std::vector<RectTransform*> out;
  for (auto& ch : o->GetChildren())
    if (ch->IsActiveSelf() && !ch->IsDestroyed())
      if (auto* r = ch->GetComponent<RectTransform>()) out.push_back(r);
  return out;
}

// Places a child's top-left corner at (x, y) below the parent's top-left corner.
void PlaceTopLeft(RectTransform* child, const Rect& parent, float x, float y, Vector2 size) {
  // Both anchors sit on the parent's top-left corner, so sizeDelta becomes the full size. This
  // replaces the child's authored anchors.
  child->anchorMin = child->anchorMax = {0, 1};
  child->sizeDelta = size;
  // Layouts count y downwards but the UI counts it upwards, hence the minus signs. A 100 x 50
  // child with a centred pivot at (10, 20) gets the position (10 + 50, -20 - 25) = (60, -45).
  Vector2 pivotFromTopLeft{size.x * child->pivot.x, -size.y * (1 - child->pivot.y)};
  child->anchoredPosition = Vector2{x, -y} + pivotFromTopLeft;
  (void)parent;
}
}  // namespace

void HorizontalLayoutGroup::Describe(Fields<HorizontalLayoutGroup>& f) {
  f("paddingLeft", &HorizontalLayoutGroup::paddingLeft)("paddingRight", &HorizontalLayoutGroup::paddingRight)(
      "paddingTop", &HorizontalLayoutGroup::paddingTop)("paddingBottom", &HorizontalLayoutGroup::paddingBottom)(
      "spacing", &HorizontalLayoutGroup::spacing);
}

void HorizontalLayoutGroup::Arrange() {
  auto* self = GetGameObject()->GetComponent<RectTransform>();
  if (!self) return;
  Rect r = self->GetRect();
  float x = paddingLeft;
  for (RectTransform* c : LaidOutChildren(GetGameObject())) {
    // The size has to be read before PlaceTopLeft changes the anchors. Afterwards sizeDelta holds
    // that same size, so arranging again gives the same row.
    Vector2 s = c->Size();
    PlaceTopLeft(c, r, x, paddingTop, s);
    x += s.x + spacing;
  }
}

void VerticalLayoutGroup::Describe(Fields<VerticalLayoutGroup>& f) {
  f("paddingLeft", &VerticalLayoutGroup::paddingLeft)("paddingRight", &VerticalLayoutGroup::paddingRight)(
      "paddingTop", &VerticalLayoutGroup::paddingTop)("paddingBottom", &VerticalLayoutGroup::paddingBottom)(
      "spacing", &VerticalLayoutGroup::spacing);
}

// Same scheme as the row, with y growing downwards from the top padding.
void VerticalLayoutGroup::Arrange() {
  auto* self = GetGameObject()->GetComponent<RectTransform>();
  if (!self) return;
  Rect r = self->GetRect();
  float y = paddingTop;
  for (RectTransform* c : LaidOutChildren(GetGameObject())) {
    Vector2 s = c->Size();
    PlaceTopLeft(c, r, paddingLeft, y, s);
    y += s.y + spacing;
  }
}

void GridLayoutGroup::Describe(Fields<GridLayoutGroup>& f) {
  // Arrange takes its gaps from cellSpacing, so the inherited spacing is not listed.
  f("paddingLeft", &GridLayoutGroup::paddingLeft)("paddingRight", &GridLayoutGroup::paddingRight)(
      "paddingTop", &GridLayoutGroup::paddingTop)("paddingBottom", &GridLayoutGroup::paddingBottom)(
      "cellSize", &GridLayoutGroup::cellSize)("cellSpacing", &GridLayoutGroup::cellSpacing)("columns",
                                                                                            &GridLayoutGroup::columns);
}

void GridLayoutGroup::Arrange() {
  auto* self = GetGameObject()->GetComponent<RectTransform>();
  if (!self) return;
  Rect r = self->GetRect();
  int cols = columns;
  if (cols <= 0) {
    // n cells need only n - 1 gaps, so one gap is added to the width before dividing. At width 320
    // with cells of 100 and gaps of 10, 330 / 110 gives 3 columns, where 320 / 110 would give 2.
    float avail = r.width - paddingLeft - paddingRight + cellSpacing.x;
    float step = cellSize.x + cellSpacing.x;
    // At least one column, even when the parent is narrower than a cell, so the division and
    // remainder below never use zero.
    cols = step > 0 ? std::max(1, static_cast<int>(std::floor(avail / step))) : 1;
  }
  int i = 0;
  for (RectTransform* c : LaidOutChildren(GetGameObject())) {
    // Fills row by row: with 3 columns, child 4 (counting from 0) goes to column 1, row 1.
    // Children get cellSize whatever size they had.
    int col = i % cols, row = i / cols;
    PlaceTopLeft(c, r, paddingLeft + col * (cellSize.x + cellSpacing.x), paddingTop + row * (cellSize.y + cellSpacing.y),
                 cellSize);
    ++i;
  }
}

// The order matters because a group writes its children's sizes, and a nested group reads its own
// rectangle from them.
void UpdateCanvasLayout() {
  // Parents arrange before children: FindObjectsOfType walks the hierarchy top-down.
  for (LayoutGroup* g : Engine::Current().FindObjectsOfType<LayoutGroup>())
    if (g->IsEnabled()) g->Arrange();
}

// ---- ray casts ----

void GraphicRaycaster::OnEnable() { Engine::Current().Events().AddRaycaster(this); }
// Undoes OnEnable, which handed the event system a bare pointer to this object.
void GraphicRaycaster::OnDisable() { Engine::Current().Events().RemoveRaycaster(this); }

namespace {
// The graphic's own object is included, unlike in InsideMasks.
bool BlocksRaycasts(const GameObject* o) {
  for (; o; o = o->GetParent())
    if (auto* g = o->GetComponent<CanvasGroup>(); g && g->IsEnabled() && !g->blocksRaycasts) return false;
  return true;
}

// Starts at the parent, so a mask does not clip a graphic on its own object. With nested masks the
// point has to lie inside each enabled one.
bool InsideMasks(const GameObject* o, Vector2 screen) {
  for (const GameObject* p = o->GetParent(); p; p = p->GetParent())
    if (auto* m = p->GetComponent<RectMask2D>(); m && m->IsEnabled())
      if (auto* r = p->GetComponent<RectTransform>(); r && !r->ContainsScreenPoint(screen)) return false;
  return true;
}
}  // namespace

void GraphicRaycaster::Raycast(const PointerEventData& e, std::vector<RaycastResult>& out) {
  auto* canvas = GetGameObject()->GetComponent<Canvas>();
  if (!canvas) return;
  // Layouts run first so that the hit test uses current positions rather than those from before
  // the last change.
  UpdateCanvasLayout();
  std::vector<Graphic*> graphics;
  GetGameObject()->GetComponentsInChildren(graphics);
  int order = 0;
  std::vector<RaycastResult> hits;
  for (Graphic* g : graphics) {
    // Counted before the filters, so a graphic's number follows its place in the hierarchy and
    // does not depend on which others are hit. Alpha is not among the filters: a fully faded
    // graphic can still be hit.
    ++order;
    if (!g->raycastTarget || !g->IsActiveAndEnabled()) continue;
    RectTransform* r = g->Rect();
    if (!r || !r->ContainsScreenPoint(e.position)) continue;
    if (!BlocksRaycasts(g->GetGameObject()) || !InsideMasks(g->GetGameObject(), e.position)) continue;
    RaycastResult hit;
    hit.gameObject = g->GetGameObject();
    hit.priority = Priority();
    // Later canvases and later graphics are in front.
    hit.order = canvas->sortingOrder * 100000 + order;
    hits.push_back(hit);
  }
  // Only this canvas's hits are sorted; they are then appended behind whatever out already holds.
  // The third graphic on a canvas with sortingOrder 2 has order 200003 and comes ahead of one with
  // 200001.
  std::sort(hits.begin(), hits.end(), [](const RaycastResult& a, const RaycastResult& b) { return a.order > b.order; });
  out.insert(out.end(), hits.begin(), hits.end());
}

// UICall::Invoke matches its component name against these strings and skips unregistered types, so
// renaming or dropping an entry breaks the content that refers to it.
void RegisterUIComponents() {
  auto& r = TypeRegistry::Global();
  r.Register<RectTransform>("RectTransform");
  r.Register<Canvas>("Canvas");
  r.Register<CanvasGroup>("CanvasGroup");
  r.Register<Image>("Image");
  r.Register<RawImage>("RawImage");
  r.Register<Text>("Text");
  r.Register<Button>("Button");
  r.Register<ButtonPress>("ButtonPress");
  r.Register<UISpin>("UISpin");
  r.Register<Toggle>("Toggle");
  r.Register<RectMask2D>("RectMask2D");
  r.Register<ScrollRect>("ScrollRect");
  r.Register<HorizontalLayoutGroup>("HorizontalLayoutGroup");
  r.Register<VerticalLayoutGroup>("VerticalLayoutGroup");
  r.Register<GridLayoutGroup>("GridLayoutGroup");
  r.Register<GraphicRaycaster>("GraphicRaycaster");
}

}  // namespace Platform
