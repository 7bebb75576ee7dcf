/*
 * Works out the shop's paging, item statuses and turntable motion without touching any object on
 * screen. The free functions keep no state; the turntable does: Press starts a drag, Drag turns
 * the angle and derives a spin speed from the pointer, and Tick spins on from that speed once
 * Release has ended the drag.
 */
#include "ui/shop/ShopLogic.h"

#include <algorithm>
#include <cmath>

namespace Shop {

int ItemsPerRow(float width, float horizontalPadding, float spacingX, float cellWidth) {
  float step = spacingX + cellWidth;
  if (!(step > 0)) return 1;
  // A row of n cells has only n - 1 gaps, so one spacing is added before dividing. Width 310,
  // padding 20, spacing 10 and cells of 90 give 300.001 / 100, so 3; the small extra keeps an
  // exact fit from rounding down to 2.
  int n = static_cast<int>(std::floor((spacingX + (width - horizontalPadding) + 0.001f) / step));
  return std::max(1, n);
}

int PageCount(int count, int perPage) {
  if (count <= 0 || perPage <= 0) return 0;
  return (count + perPage - 1) / perPage;
}

int OpeningPage(int count, int perPage, int activeIndex, std::optional<int> remembered) {
  int pages = PageCount(count, perPage);
  if (pages == 0) return 0;
  if (activeIndex >= 0 && activeIndex < count) return activeIndex / perPage;
  if (remembered) return std::clamp(*remembered, 0, pages - 1);
  return 0;
}

StatusType GetStatusType(bool owned, const std::string& currency, int cash, int cost, bool selected) {
  if (owned) return selected ? StatusType::OWNED_SELECTED : StatusType::OWNED;
  if (currency != "cash") return StatusType::NONE;
  bool shortOfCash = cash < cost;
  if (selected) return shortOfCash ? StatusType::CASH_NOT_ENOUGH_SELECTED : StatusType::CASH_SELECTED;
  return shortOfCash ? StatusType::CASH_NOT_ENOUGH : StatusType::CASH;
}

bool IsCashStatus(StatusType s) {
  return s == StatusType::CASH || s == StatusType::CASH_NOT_ENOUGH || s == StatusType::CASH_SELECTED ||
         s == StatusType::CASH_NOT_ENOUGH_SELECTED;
}

std::string GetSkinCategory(const std::string& name) {
  size_t u = name.find('_');
  return "skin_" + (u == std::string::npos ? name : name.substr(u + 1));
}

void TurntableMotion::Tick(float dt) {
  if (isDragging) return;
  dragSpeed = std::max(dragSpeed - dt * dragSpeedDecel, draggingRotateSpeedMin);
  // Direction 1 lowers the angle, which is why Drag picks it for a move to the left.
  cameraAngle = std::fmod(cameraAngle - dt * dragSpeed * static_cast<float>(autoRotateDirection), 360.0f);
}

void TurntableMotion::Press(float x, float realTime) {
  isDragging = true;
  lastDraggingX = x;
  lastDraggingTime = realTime;
}

void TurntableMotion::Rotate(float delta) { cameraAngle = std::fmod(cameraAngle + rotateScale * delta, 360.0f); }

void TurntableMotion::Drag(float x, float realTime) {
  if (!isDragging) return;
  float d = x - lastDraggingX;
  autoRotateDirection = d < 0 ? 1 : -1;
  Rotate(d);
  float dt = realTime - lastDraggingTime;
  float moved = std::fabs(d * rotateScale);
  // Two drag events in the same instant (no time between them) never divide by zero: a move
  // counts as the fastest spin, no move keeps the speed.
  if (!(dt > 0)) {
    // A move of 0.1 screen widths is 36 degrees: within 0.05 s it is capped at 360 per second,
    // within 0.2 s it gives 180.
    if (moved > 0) dragSpeed = draggingRotateSpeedMax;
  } else if (moved > dt * draggingRotateSpeedMax) {
    dragSpeed = draggingRotateSpeedMax;
  } else {
    dragSpeed = moved / dt;
  }
  lastDraggingTime = realTime;
  lastDraggingX = x;
}

}  // namespace Shop
