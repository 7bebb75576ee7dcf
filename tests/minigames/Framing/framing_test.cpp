// Every shipped board of a framed game fits, headless, between the HUD's bars with a margin:
// nothing of the board, its edge pieces or its roads projects under the title bar, under the
// hint banner or off a side. A game that frames its board joins the table with one line.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/level/Framing.h"
#include "tests/support/Levels.h"

namespace {

// The games whose levels frame their boards: the level collection's game and its scene.
struct FramedGame {
  const char* game;
  const char* scene;
};
const FramedGame FRAMED_GAMES[] = {
    {"GetOut", "GetOut"},
    {"ParkingJam", "ParkingJam"},
    {"Amaze", "Amaze"},
    {"RoadFill", "RoadFill"},
    {"RoadBuild", "RoadBuild"},
};

// The share of the safe area's width or height the board takes, whichever is larger.
float Fill(const Platform::Camera& camera, const Base::Bounds& b, const Base::SafeArea& a) {
  const Platform::Vector2 screen = Platform::Engine::Current().ScreenSize();
  float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
  for (int i = 0; i < 8; ++i) {
    const Platform::Vector3 c{(i & 1) ? b.max.x : b.min.x, (i & 2) ? b.max.y : b.min.y, (i & 4) ? b.max.z : b.min.z};
    const Platform::Vector3 s = camera.WorldToScreenPoint(c);
    x0 = std::min(x0, s.x / screen.x);
    x1 = std::max(x1, s.x / screen.x);
    y0 = std::min(y0, s.y / screen.y);
    y1 = std::max(y1, s.y / screen.y);
  }
  return std::max((x1 - x0) / (a.right - a.left), (y1 - y0) / (a.top - a.bottom));
}

TEST(Framing, EveryShippedBoardProjectsInsideTheHudSafeAreaAndFillsIt) {
  const Base::SafeArea area = Base::HudSafeArea();
  for (const FramedGame& g : FRAMED_GAMES) {
    const auto levels = TestSupport::ShippedLevelTexts(g.game);
    ASSERT_FALSE(levels.empty()) << g.game;
    for (const TestSupport::ShippedText& level : levels) {
      TestSupport::LevelTextSession s(g.scene, level.text);
      Base::Level* l = s.RunningLevel<Base::Level>();
      ASSERT_NE(l, nullptr) << level.name;
      Platform::Camera* camera = nullptr;
      Base::Bounds bounds;
      ASSERT_TRUE(l->GetFramedContent(camera, bounds)) << level.name << " frames no board";
      ASSERT_NE(camera, nullptr) << level.name;
      EXPECT_TRUE(Base::ProjectsInside(*camera, bounds, area)) << level.name << " reaches out of the safe area";
      // Framed, not merely pushed far away: the board spans the free area in one direction.
      EXPECT_GT(Fill(*camera, bounds, area), 0.95f) << level.name;
    }
  }
}

}  // namespace
