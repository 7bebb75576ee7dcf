/*
 * Turns queued pointer actions into per-frame touches and into hook calls on scene objects.
 * BeginFrame runs first in a frame: it updates the touches and returns the actions, which Process
 * then takes. A DOWN casts rays, picks the press and drag targets with FindHandler and stores them
 * in a PointerEventData; MOVE and UP use those stored targets until UP removes the record.
 * RaycastAll decides which object is in front, and Send delivers a hook to the matching active
 * components of one object.
 */
#include "platform/engine/Input.h"

#include <algorithm>

namespace Platform {

// Ended touches are dropped here, at the start of the next frame, so a press and release queued
// together still show for one frame, as ENDED.
std::vector<PointerAction> Input::BeginFrame() {
  // Touches that ended last frame go away; the rest become stationary until they move.
  touches.erase(std::remove_if(touches.begin(), touches.end(),
                               [](const Touch& t) { return t.phase == TouchPhase::ENDED || t.phase == TouchPhase::CANCELED; }),
                touches.end());
  for (auto& t : touches) {
    t.phase = TouchPhase::STATIONARY;
    t.deltaPosition = {};
  }
  backPressed = backQueued;
  backQueued = false;
  std::vector<PointerAction> actions = std::move(queued);
  queued.clear();
  for (auto& a : actions) {
    auto it = std::find_if(touches.begin(), touches.end(), [&](const Touch& t) { return t.fingerId == a.pointerId; });
    switch (a.kind) {
      case PointerAction::DOWN:
        if (it == touches.end()) touches.push_back({a.pointerId, a.position, {}, TouchPhase::BEGAN});
        break;
      case PointerAction::MOVE:
        if (it != touches.end()) {
          // Several moves in one frame add up: from x 10 to 14 and then 20 gives a delta of 10.
          // BEGAN is kept, so a new touch that moves at once is still seen as new.
          it->deltaPosition = it->deltaPosition + (a.position - it->position);
          it->position = a.position;
          if (it->phase != TouchPhase::BEGAN) it->phase = TouchPhase::MOVED;
        }
        break;
      case PointerAction::UP:
        if (it != touches.end()) {
          it->position = a.position;
          it->phase = TouchPhase::ENDED;
        }
        break;
    }
  }
  return actions;
}

Vector2 Input::PointerPosition(int pointerId) const {
  for (auto& t : touches)
    if (t.fingerId == pointerId) return t.position;
  return {};
}

void EventSystem::AddRaycaster(Raycaster* r) {
  // The list holds plain pointers and owns nothing, so a ray caster must be removed before it is
  // destroyed. A duplicate entry would report its hits twice.
  if (std::find(raycasters.begin(), raycasters.end(), r) == raycasters.end()) raycasters.push_back(r);
}

void EventSystem::RemoveRaycaster(Raycaster* r) {
  raycasters.erase(std::remove(raycasters.begin(), raycasters.end(), r), raycasters.end());
}

void EventSystem::RaycastAll(const PointerEventData& e, std::vector<RaycastResult>& out) {
  out.clear();
  // Copy: a caster's ray cast must not invalidate the iteration if it unregisters something.
  auto casters = raycasters;
  for (Raycaster* r : casters) {
    size_t before = out.size();
    r->Raycast(e, out);
    for (size_t i = before; i < out.size(); ++i) out[i].priority = r->Priority();
  }
  // Higher priority wins first, then higher order, then shorter distance: priority 100 at distance
  // 9 precedes priority 50 at distance 1. Full ties keep the order in which they were collected.
  std::stable_sort(out.begin(), out.end(), [](const RaycastResult& a, const RaycastResult& b) {
    if (a.priority != b.priority) return a.priority > b.priority;
    if (a.order != b.order) return a.order > b.order;
    return a.distance < b.distance;
  });
}

PointerEventData* EventSystem::GetPointer(int pointerId) {
  // Records exist from DOWN to UP; the unique_ptr keeps their address fixed while the vector
  // grows.
  for (auto& p : pointers)
    if (p->pointerId == pointerId) return p.get();
  return nullptr;
}

bool EventSystem::IsPointerOverObject(int pointerId) const {
  for (auto& p : pointers)
    if (p->pointerId == pointerId && p->pointerPress) return true;
  return false;
}

namespace {
// The nearest object from the hit upwards that has a handler of type H.
template <class H>
GameObject* FindHandler(GameObject* from, H*& handler) {
  for (GameObject* o = from; o; o = o->GetParent()) {
    // A destroyed object ends the climb, so its ancestors are not considered.
    if (o->IsDestroyed()) return nullptr;
    for (auto& c : o->GetComponents()) {
      if (c->IsDestroyed() || !c->IsActiveAndEnabled()) continue;
      if (auto* h = dynamic_cast<H*>(c.get())) {
        handler = h;
        return o;
      }
    }
  }
  return nullptr;
}

template <class H, class F>
void Send(GameObject* target, F&& call) {
  if (!target || target->IsDestroyed()) return;
  // Every matching component on the object receives the hook.
  std::vector<H*> hs;
  // Collected before the first call, because a hook may add components and so invalidate this
  // loop.
  for (auto& c : target->GetComponents())
    if (!c->IsDestroyed() && c->IsActiveAndEnabled())
      if (auto* h = dynamic_cast<H*>(c.get())) hs.push_back(h);
  for (H* h : hs) call(*h);
}
}  // namespace

void EventSystem::Process(const std::vector<PointerAction>& actions) {
  for (auto& a : actions) {
    PointerEventData* p = GetPointer(a.pointerId);
    if (a.kind == PointerAction::DOWN) {
      if (!p) {
        pointers.push_back(std::make_unique<PointerEventData>());
        p = pointers.back().get();
      }
      *p = PointerEventData{};
      p->pointerId = a.pointerId;
      p->position = p->pressPosition = a.position;
      RaycastAll(*p, scratch);
      p->pointerCurrentRaycast = scratch.empty() ? RaycastResult{} : scratch.front();
      p->pointerPressRaycast = p->pointerCurrentRaycast;
      GameObject* hit = p->pointerCurrentRaycast.gameObject.Get();
      IPointerDownHandler* down = nullptr;
      IDragHandler* drag = nullptr;
      // Looked up separately, so a button can take the press while a panel above it in the tree
      // takes the drags.
      GameObject* downTarget = FindHandler(hit, down);
      GameObject* dragTarget = FindHandler(hit, drag);
      p->pointerPress = downTarget;
      p->pointerDrag = dragTarget;
      Send<IPointerDownHandler>(downTarget, [&](IPointerDownHandler& h) { h.OnPointerDown(*p); });
      if (!p->pointerPress) {
        // Up and click go to the object that could take them even without a down handler.
        IPointerClickHandler* click = nullptr;
        p->pointerPress = FindHandler(hit, click);
      }
      if (!p->pointerPress) {
        IPointerUpHandler* up = nullptr;
        p->pointerPress = FindHandler(hit, up);
      }
    } else if (a.kind == PointerAction::MOVE) {
      // Without a DOWN there is no record, so hovering is ignored.
      if (!p) continue;
      p->delta = a.position - p->position;
      p->position = a.position;
      if (p->pointerDrag && (p->delta.x != 0 || p->delta.y != 0)) {
        p->dragging = true;
        Send<IDragHandler>(p->pointerDrag.Get(), [&](IDragHandler& h) { h.OnDrag(*p); });
      }
    } else {
      if (!p) continue;
      p->delta = a.position - p->position;
      p->position = a.position;
      if (p->delta.x != 0 || p->delta.y != 0)
        Send<IDragHandler>(p->pointerDrag.Get(), [&](IDragHandler& h) { h.OnDrag(*p); });
      GameObject* press = p->pointerPress.Get();
      Send<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(*p); });
      // A click is a release over the object that took the press.
      RaycastAll(*p, scratch);
      GameObject* over = scratch.empty() ? nullptr : scratch.front().gameObject.Get();
      IPointerClickHandler* click = nullptr;
      GameObject* clickTarget = FindHandler(over, click);
      // Pressing one child and releasing over another still clicks if both climbs end at the same
      // parent; ending at different objects gives no click.
      if (clickTarget && clickTarget == press)
        Send<IPointerClickHandler>(clickTarget, [&](IPointerClickHandler& h) { h.OnPointerClick(*p); });
      // The hooks above receive *p, so the record is freed only after they return.
      pointers.erase(std::remove_if(pointers.begin(), pointers.end(), [&](auto& q) { return q.get() == p; }),
                     pointers.end());
    }
  }
}

}  // namespace Platform
