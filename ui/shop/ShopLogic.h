#pragma once
// The home screen's shop rules without any UI: how many items a page holds, which page opens,
// an item button's status, a car's skin category and the turntable's motion.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace Shop {

// Items that fit in one row of the grid (at least 1): width and padding of the grid rectangle,
// spacing and cell width of its layout, canvas units.
int ItemsPerRow(float width, float horizontalPadding, float spacingX, float cellWidth);
// Pages needed for count items (0 for none).
int PageCount(int count, int perPage);
// The page that opens: the page of the equipped item when it is in the list (activeIndex >= 0),
// else the remembered page clamped to the pages there are, else 0. Never below 0, also for an
// empty category.
int OpeningPage(int count, int perPage, int activeIndex, std::optional<int> remembered);

// Status of an item button, indexing its status panels.
enum class StatusType : int32_t {
  NONE = -1,
  CASH = 0,
  CASH_NOT_ENOUGH = 1,
  OWNED = 2,
  CASH_SELECTED = 3,
  CASH_NOT_ENOUGH_SELECTED = 4,
  OWNED_SELECTED = 5,
  COUNT = 6
};
StatusType GetStatusType(bool owned, const std::string& currency, int cash, int cost, bool selected);
bool IsCashStatus(StatusType s);

// "skin_" + the part of a car item's name after its first "_" (the whole name without one).
std::string GetSkinCategory(const std::string& carItemName);

// The turntable: spins by itself, follows the primary pointer's drags and keeps spinning in
// the drag's direction after release, slowing to the minimum speed. Angles in degrees, speeds
// in degrees per second, x as a fraction of the screen width.
struct TurntableMotion {
  float cameraAngle = 0;
  int autoRotateDirection = 1;
  float draggingRotateSpeedMax = 360;
  float draggingRotateSpeedMin = 15;
  float dragSpeed = 15;
  float dragSpeedDecel = 180;  // per second
  float rotateScale = 360;     // degrees per screen width
  bool isDragging = false;
  float lastDraggingX = 0;
  float lastDraggingTime = 0;

  // One frame of game time while not dragging.
  void Tick(float dt);
  void Press(float xFraction, float realTime);
  void Drag(float xFraction, float realTime);
  void Release() { isDragging = false; }
  void Rotate(float delta);
};

}  // namespace Shop
