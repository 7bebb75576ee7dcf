#pragma once
// Camera framing for board levels: moves a level's camera so the board (a world-space box) fits
// the part of the screen the HUD leaves free, whatever the board's size. The camera keeps its
// authored tilt and field of view; only its position changes.
#include "platform/engine/Components.h"
#include "platform/math/Math.h"

namespace Base {

// A screen rectangle in fractions of the view (0..1, origin bottom-left).
struct SafeArea {
  float left = 0, right = 1, bottom = 0, top = 1;
};

// What the in-level HUD leaves free: below the title bar and its buttons, above the hint banner,
// with a margin at the sides.
SafeArea HudSafeArea();

// A world-space box (the board with its edge pieces and roads).
struct Bounds {
  Platform::Vector3 min, max;
};

// Places `camera` (keeping its rotation and field of view) so every corner of `bounds` projects
// inside `area` and the box fills it as far as its shape allows, centred in it.
void FrameBounds(Platform::Camera& camera, const Bounds& bounds, const SafeArea& area);

// Whether every corner of `bounds` projects inside `area` (in front of the camera), with
// `slack` (view fractions) of tolerance.
bool ProjectsInside(const Platform::Camera& camera, const Bounds& bounds, const SafeArea& area, float slack = 1e-3f);

}  // namespace Base
