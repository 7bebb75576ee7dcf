#pragma once
// Pointer input and the event system. The back end (or a test) queues raw pointer actions;
// each frame the engine turns them into touches and delivers pointer hooks to the object under
// the pointer, found by the registered ray casters in priority order (UI first, then colliders
// seen by a camera, then full-screen touch surfaces).
#include <memory>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/math/Math.h"

namespace Platform {

// Pointer ids: the mouse is -1, touches are 0..n.
constexpr int MOUSE_POINTER_ID = -1;

enum class TouchPhase { BEGAN, MOVED, STATIONARY, ENDED, CANCELED };

struct Touch {
  int fingerId = 0;
  Vector2 position;       // pixels, origin bottom-left
  Vector2 deltaPosition;  // pixels since the last frame
  TouchPhase phase = TouchPhase::BEGAN;
};

struct PointerAction {
  enum Kind { DOWN, MOVE, UP } kind = DOWN;
  int pointerId = MOUSE_POINTER_ID;
  Vector2 position;
};

class BaseEventData {
 public:
  virtual ~BaseEventData() = default;
  bool used = false;
};

struct RaycastResult {
  Handle<GameObject> gameObject;
  float distance = 0;
  Vector3 worldPosition;
  int priority = 0;  // of the ray caster that produced it
  int order = 0;     // draw order inside one caster (higher is in front)
};

class PointerEventData : public BaseEventData {
 public:
  int pointerId = MOUSE_POINTER_ID;
  Vector2 position;
  Vector2 delta;
  Vector2 pressPosition;
  Handle<GameObject> pointerPress;  // object that received the press
  Handle<GameObject> pointerDrag;   // object that receives drags
  RaycastResult pointerCurrentRaycast;
  RaycastResult pointerPressRaycast;
  bool dragging = false;
};

class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(BaseEventData& e) = 0;
};
class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(BaseEventData& e) = 0;
};
class IDragHandler {
 public:
  virtual ~IDragHandler() = default;
  virtual void OnDrag(BaseEventData& e) = 0;
};
class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(BaseEventData& e) = 0;
};

// Something that finds objects under a screen point.
class Raycaster {
 public:
  virtual ~Raycaster() = default;
  virtual int Priority() const = 0;  // UI 100, colliders 50, touch surfaces 0
  virtual void Raycast(const PointerEventData& e, std::vector<RaycastResult>& out) = 0;
};

class Input {
 public:
  // Queues an action; it is seen in the next frame.
  void Queue(PointerAction a) { queued.push_back(a); }
  // Scripted input (tests, bots): positions in pixels, origin bottom-left.
  void Press(Vector2 position, int pointerId = MOUSE_POINTER_ID) { Queue({PointerAction::DOWN, pointerId, position}); }
  void Move(Vector2 position, int pointerId = MOUSE_POINTER_ID) { Queue({PointerAction::MOVE, pointerId, position}); }
  void Release(Vector2 position, int pointerId = MOUSE_POINTER_ID) { Queue({PointerAction::UP, pointerId, position}); }
  // Touches of this frame; the mouse counts as the first finger while its button is down.
  int TouchCount() const { return static_cast<int>(touches.size()); }
  const Touch& GetTouch(int i) const { return touches.at(static_cast<size_t>(i)); }
  bool AnyPointerDown() const { return !touches.empty(); }
  Vector2 PointerPosition(int pointerId) const;
  // The phone's back button (Escape in a window): queued like pointer actions, seen next frame.
  void PressBack() { backQueued = true; }
  // True for the one frame after the back button was pressed.
  bool BackButtonPressed() const { return backPressed; }
  // The actions and back press queued for the next frame (a replay records or replaces them).
  std::vector<PointerAction>& Queued() { return queued; }
  bool& BackQueued() { return backQueued; }
  // Called by the engine at frame start: turns queued actions into touches; returns them.
  std::vector<PointerAction> BeginFrame();

 private:
  std::vector<PointerAction> queued;
  std::vector<Touch> touches;
  bool backQueued = false;
  bool backPressed = false;
};

class EventSystem {
 public:
  void AddRaycaster(Raycaster* r);
  void RemoveRaycaster(Raycaster* r);
  // Everything under the pointer, front first.
  void RaycastAll(const PointerEventData& e, std::vector<RaycastResult>& out);
  // Delivers this frame's pointer actions to handlers.
  void Process(const std::vector<PointerAction>& actions);
  // True while the pointer with this id is pressed on something.
  bool IsPointerOverObject(int pointerId) const;
  PointerEventData* GetPointer(int pointerId);

 private:
  std::vector<Raycaster*> raycasters;
  std::vector<std::unique_ptr<PointerEventData>> pointers;
  std::vector<RaycastResult> scratch;
};

}  // namespace Platform
