/*
 * Checks the shop's rules as plain functions and one small struct, without an engine, a scene or a
 * save. Paging, item status and skin naming are compared with tables of inputs and expected
 * results. The turntable keeps state between calls, so its tests follow one object through
 * presses, drags, releases and ticks, and each expected number builds on the step before.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ui/shop/ShopLogic.h"

using namespace Shop;

TEST(ShopPagingTest, ItemsPerRowAndPages) {
  // 1000 wide, 20 padding in total, spacing 20, cells 300: three per row, six per page.
  int perRow = ItemsPerRow(1000, 20, 20, 300);
  EXPECT_EQ(perRow, 3);
  // 13 items at 6 per page fill two pages and leave one item for a third.
  EXPECT_EQ(PageCount(13, 2 * perRow), 3);
  EXPECT_EQ(ItemsPerRow(100, 0, 10, 300), 1);  // never fewer than one
  EXPECT_EQ(PageCount(0, 6), 0);
}

TEST(ShopPagingTest, OpeningPage) {
  struct Case {
    int count, active;
    std::optional<int> remembered;
    int page;
  };
  // The active item decides first: index 12 at 6 per page gives page 2 although page 0 was
  // remembered. Without one (-1) the remembered page is clamped to the existing pages, so 9
  // becomes 2 and -4 becomes 0.
  for (const Case& c : {Case{13, 7, std::nullopt, 1}, Case{13, 12, 0, 2}, Case{13, -1, 2, 2}, Case{13, -1, 9, 2},
                        Case{13, -1, -4, 0}, Case{13, -1, std::nullopt, 0},
                        // An empty category opens page 0, never -1.
                        Case{0, -1, 3, 0}, Case{0, -1, std::nullopt, 0}})
    EXPECT_EQ(OpeningPage(c.count, 6, c.active, c.remembered), c.page) << c.count << " " << c.active;
}

TEST(ShopStatusTest, Statuses) {
  struct Case {
    bool owned;
    const char* currency;
    int cash, cost;
    bool selected;
    StatusType status;
  };
  // Cash equal to the cost is enough, and 99 against 100 is not. An owned item ignores the cash.
  for (const Case& c : {Case{true, "cash", 0, 100, false, StatusType::OWNED},
                        Case{true, "cash", 0, 100, true, StatusType::OWNED_SELECTED},
                        Case{false, "gem", 1000, 100, false, StatusType::NONE},
                        Case{false, "cash", 100, 100, false, StatusType::CASH},
                        Case{false, "cash", 99, 100, false, StatusType::CASH_NOT_ENOUGH},
                        Case{false, "cash", 100, 100, true, StatusType::CASH_SELECTED},
                        Case{false, "cash", 99, 100, true, StatusType::CASH_NOT_ENOUGH_SELECTED}})
    EXPECT_EQ(GetStatusType(c.owned, c.currency, c.cash, c.cost, c.selected), c.status);
}

TEST(ShopStatusTest, SkinCategoryOfACar) {
  EXPECT_EQ(GetSkinCategory("car_taxi"), "skin_taxi");
  EXPECT_EQ(GetSkinCategory("taxi"), "skin_taxi");
  EXPECT_EQ(GetSkinCategory("car_big_rig"), "skin_big_rig");
}

TEST(TurntableTest, SpinsSlowsDownAndFollowsDrags) {
  TurntableMotion m;
  m.dragSpeed = 100;
  m.Tick(0.1f);  // slows by 18 deg/s, turns by 8.2 deg against the direction
  // The slowdown comes before the turn: 100 - 18 = 82, and 82 x 0.1 s = 8.2 degrees.
  EXPECT_FLOAT_EQ(m.dragSpeed, 82);
  EXPECT_NEAR(m.cameraAngle, -8.2f, 1e-4);
  m.Press(0.5f, 1.0f);
  m.Drag(0.4f, 1.1f);  // 0.1 screen widths to the left: 36 deg in 0.1 s = 360 deg/s, the maximum
  EXPECT_EQ(m.autoRotateDirection, 1);
  EXPECT_NEAR(m.cameraAngle, -8.2f - 36, 1e-3);
  EXPECT_FLOAT_EQ(m.dragSpeed, 360);
  m.Drag(0.41f, 1.2f);  // slow drag right: 3.6 deg in 0.1 s
  EXPECT_EQ(m.autoRotateDirection, -1);
  // 0.01 screen widths x 360 = 3.6 degrees, and 3.6 / 0.1 s = 36.
  EXPECT_NEAR(m.dragSpeed, 36, 1e-3);
  m.Release();
  for (int i = 0; i < 100; ++i) m.Tick(0.1f);
  EXPECT_FLOAT_EQ(m.dragSpeed, m.draggingRotateSpeedMin);
}

TEST(TurntableTest, NoTimeBetweenDragsNeverGivesNaN) {
  TurntableMotion m;
  m.Press(0.5f, 2.0f);
  m.Drag(0.5f, 2.0f);
  EXPECT_FALSE(std::isnan(m.dragSpeed));
  // Movement in zero time would divide by zero, so the speed must end at its maximum.
  m.Drag(0.6f, 2.0f);
  EXPECT_FALSE(std::isnan(m.dragSpeed));
  EXPECT_FLOAT_EQ(m.dragSpeed, m.draggingRotateSpeedMax);
  m.Release();
  m.Tick(0);
  EXPECT_FALSE(std::isnan(m.cameraAngle));
}
