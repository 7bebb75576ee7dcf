#include "core/level/Framing.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"

namespace Base {

using Platform::Vector3;

namespace {

std::array<Vector3, 8> Corners(const Bounds& b) {
  std::array<Vector3, 8> c;
  for (int i = 0; i < 8; ++i)
    c[static_cast<size_t>(i)] = {(i & 1) ? b.max.x : b.min.x, (i & 2) ? b.max.y : b.min.y, (i & 4) ? b.max.z : b.min.z};
  return c;
}

// The box's projection in view fractions; `behind` is set when a corner is not in front.
struct Extent {
  float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
  bool behind = false;
};

Extent Project(const Platform::Camera& camera, const Bounds& b) {
  const Platform::Vector2 screen = Platform::Engine::Current().ScreenSize();
  Extent e;
  for (const Vector3& c : Corners(b)) {
    const Vector3 s = camera.WorldToScreenPoint(c);
    if (s.z <= camera.nearClipPlane) e.behind = true;
    const float fx = s.x / screen.x, fy = s.y / screen.y;
    e.x0 = std::min(e.x0, fx);
    e.x1 = std::max(e.x1, fx);
    e.y0 = std::min(e.y0, fy);
    e.y1 = std::max(e.y1, fy);
  }
  return e;
}

}  // namespace

SafeArea HudSafeArea() {
  // In the 720 x 1280 layout the title bar and its buttons reach 170 px down from the top and the
  // hint banner reaches 305 px up from the bottom; 20 px more on each side keep the board clear.
  return {0.03f, 0.97f, 325.0f / 1280.0f, 1.0f - 190.0f / 1280.0f};
}

void FrameBounds(Platform::Camera& camera, const Bounds& bounds, const SafeArea& area) {
  Platform::GameObject* o = camera.GetGameObject();
  const Platform::Vector2 screen = Platform::Engine::Current().ScreenSize();
  const float aspect = screen.y > 0 ? screen.x / screen.y : 1;
  const float tanHalf = std::tan(camera.fieldOfView * 0.5f * 3.14159265f / 180.0f);
  const Vector3 fwd = o->Forward(), right = o->Right(), up = o->Up();
  const Vector3 centre = (bounds.min + bounds.max) * 0.5f;
  const Vector3 size = bounds.max - bounds.min;
  float distance = std::max({size.x, size.y, size.z, 1.0f}) / tanHalf;
  Vector3 p = centre - fwd * distance;
  const float aw = area.right - area.left, ah = area.top - area.bottom;
  const float acx = (area.left + area.right) * 0.5f, acy = (area.bottom + area.top) * 0.5f;
  // The projection is not linear in the camera's position, so a few corrections converge on it:
  // each one scales the distance by how much too big the picture is and slides the camera in its
  // own plane by how far the picture is off centre.
  for (int i = 0; i < 60; ++i) {
    o->SetPosition(p);
    const Extent e = Project(camera, bounds);
    if (e.behind) {
      p = p - fwd * distance;
      distance *= 2;
      continue;
    }
    const float scale = std::max((e.x1 - e.x0) / aw, (e.y1 - e.y0) / ah);
    const float dx = (e.x0 + e.x1) * 0.5f - acx, dy = (e.y0 + e.y1) * 0.5f - acy;
    p = p + right * (dx * 2 * distance * tanHalf * aspect) + up * (dy * 2 * distance * tanHalf);
    p = p - fwd * (distance * (scale - 1));
    distance *= scale;
  }
  o->SetPosition(p);
  // Whatever the corrections left, the box ends up inside: back off until it is.
  for (int i = 0; i < 40 && !ProjectsInside(camera, bounds, area, 0); ++i) {
    p = p - fwd * (distance * 0.02f);
    distance *= 1.02f;
    o->SetPosition(p);
  }
}

bool ProjectsInside(const Platform::Camera& camera, const Bounds& bounds, const SafeArea& area, float slack) {
  const Extent e = Project(camera, bounds);
  return !e.behind && e.x0 >= area.left - slack && e.x1 <= area.right + slack && e.y0 >= area.bottom - slack &&
         e.y1 <= area.top + slack;
}

}  // namespace Base
