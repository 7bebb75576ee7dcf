// The car wash played in the headless engine: data texts in the wash bays and shipped levels,
// driven by the same pointer input a player uses.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/levelcheck/LevelCheck.h"
#include "minigames/CarWash/CarWash.h"
#include "minigames/CarWash/model/LevelSet.h"
#include "tests/support/Levels.h"
#include "tests/support/TestSupport.h"

using namespace Platform;
using CarWash::Level;

namespace {
struct Haptics : Services::IHaptics {
  std::vector<Services::UIFeedbackType> pulses;
  void Pulse(Services::UIFeedbackType t) override { pulses.push_back(t); }
};

// A session on one car wash data text, driven frame by frame.
struct WashSession : TestSupport::LevelTextSession {
  Haptics haptics;
  explicit WashSession(const std::string& text, const std::string& scene = "CarWash")
      : LevelTextSession(scene, text) {
    E().SetService<Services::IHaptics>(&haptics);
  }
  ~WashSession() { E().SetService<Services::IHaptics>(nullptr); }
  Level* L() { return RunningLevel<Level>(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) session->Frame();
  }
  // A jet's hit on the body at a texture coordinate, as the ray cast answers it.
  RaycastHit BodyHit(Vector2 uv) {
    RaycastHit hit;
    hit.collider = L()->itemRenderer->GetGameObject()->GetComponent<MeshCollider>();
    hit.textureCoord = uv;
    hit.point = L()->itemRenderer->GetGameObject()->GetPosition();
    return hit;
  }
};

Vector2 CellCentre(int cell) {
  return {(static_cast<float>(cell % 10) + 0.5f) / 10, (static_cast<float>(cell / 10) + 0.5f) / 10};
}
}  // namespace

TEST(CarWash, TheAimMovesByTheFingersDisplacementStaysOnTheScreenAndIgnoresPointsOffIt) {
  WashSession s("60 Classic");
  Level* l = s.L();
  ASSERT_NE(l, nullptr);
  const Vector2 screen = s.E().ScreenSize();
  const Vector2 middle = screen * 0.5f;
  auto& input = s.E().GetInput();
  // Pressing far from the aim does not move it: the aim never jumps to the finger.
  input.Press({40, 60});
  s.Frames(1);
  EXPECT_TRUE(l->isDragging);
  EXPECT_FLOAT_EQ(l->screenPos.x, middle.x);
  input.Move({90, 40});
  s.Frames(1);
  EXPECT_FLOAT_EQ(l->screenPos.x, middle.x + 50);
  EXPECT_FLOAT_EQ(l->screenPos.y, middle.y - 20);
  // Off the screen nothing is hit: the aim stays, and moving on from there starts afresh.
  input.Move({-300, 40});
  s.Frames(1);
  EXPECT_FLOAT_EQ(l->screenPos.x, middle.x + 50);
  // However far the finger goes, the aim stops at the screen's edge.
  for (int i = 0; i < 3; ++i) {
    input.Release({90, 40});
    s.Frames(1);
    EXPECT_FALSE(l->isDragging);
    input.Press({5, 40});
    s.Frames(1);
    input.Move({screen.x - 5, 40});
    s.Frames(1);
  }
  EXPECT_FLOAT_EQ(l->screenPos.x, screen.x);
}

TEST(CarWash, EachNewCellScoresOnceTheBarFollowsAndTheWinComesTwoAndAHalfSecondsAfterTheLast) {
  WashSession s("60 Classic");
  Level* l = s.L();
  ASSERT_NE(l, nullptr);
  TestSupport::ProgressRecorder hud(l->game);
  l->game = &hud;
  CarWash::MousePainter* painter = l->mousePainter.Get();
  for (int cell = 0; cell < 30; ++cell) EXPECT_TRUE(painter->Process(s.BodyHit(CellCentre(cell))));
  // A second stamp in a marked cell paints but scores nothing.
  painter->Process(s.BodyHit({0.01f, 0.01f}));
  EXPECT_EQ(l->score, 30);
  EXPECT_EQ(l->Canvas()->GetTotalNumber(), 30);
  ASSERT_FALSE(hud.progress.empty());
  EXPECT_FLOAT_EQ(hud.progress.back(), 0.5f);
  EXPECT_EQ(std::count(s.haptics.pulses.begin(), s.haptics.pulses.end(), Services::UIFeedbackType::ImpactMedium), 30);
  for (int cell = 30; cell < 59; ++cell) painter->Process(s.BodyHit(CellCentre(cell)));
  EXPECT_EQ(l->state, Level::State::RUN);
  painter->Process(s.BodyHit(CellCentre(99)));
  EXPECT_EQ(l->state, Level::State::WAIT_WIN);
  EXPECT_FLOAT_EQ(hud.progress.back(), 1);
  EXPECT_FALSE(l->isDragging);
  // The bay's camera stays and it has no end animation: 0.5 s, then 2 s of the closing.
  int frames = 0;
  while (!l->winReported && frames < 400) {
    s.Frames(1);
    ++frames;
  }
  EXPECT_NEAR(frames, 150, 2);
  EXPECT_FALSE(l->Canvas()->layerShown);  // the car shows fully clean
  EXPECT_FALSE(l->autoRotate->IsEnabled());
  EXPECT_NEAR(l->autoRotate->GetGameObject()->GetLocalEulerAngles().y, 0, 0.5f);
}

TEST(CarWash, HoldingTheFingerSpraysTheJetWhereTheAimPointsAndCleansTheBodyThere) {
  WashSession s("60 Pickup");
  Level* l = s.L();
  ASSERT_NE(l, nullptr);
  const Vector2 middle = s.E().ScreenSize() * 0.5f;
  RaycastHit hit;
  ASSERT_TRUE(Raycast(l->_mainCamera->ScreenPointToRay(middle), hit, Level::HOSE_MAX_DIST, l->hitLayerMask));
  ASSERT_EQ(hit.GetGameObject(), l->itemRenderer->GetGameObject()) << "the bay's camera looks at the car's body";
  CarWash::Hose* hose = l->hose.Get();
  EXPECT_FALSE(hose->stream->IsActiveSelf());
  s.E().GetInput().Press(middle);
  s.Frames(2);
  EXPECT_TRUE(hose->isActive);
  EXPECT_TRUE(l->washSound->IsPlaying());
  EXPECT_GE(l->score, 1);
  // The body is clean under the aim (it turns a little between frames) and dirty elsewhere.
  ASSERT_TRUE(Raycast(l->_mainCamera->ScreenPointToRay(middle), hit, Level::HOSE_MAX_DIST, l->hitLayerMask));
  const PaintMask& mask = l->Canvas()->Mask();
  EXPECT_GT(mask.At(hit.textureCoord), 0.5f);
  EXPECT_LT(mask.PaintedFraction(), 0.05f);
  EXPECT_LT(Vector3::Distance(hose->splash->GetPosition(), hit.point), 0.2f);
  // The jet is stretched from the nozzle to the hit.
  EXPECT_NEAR(hose->stream->localScale.z, Vector3::Distance(hose->hole->GetPosition(), hose->splash->GetPosition()), 0.3f);
  s.E().GetInput().Release(middle);
  s.Frames(1);
  EXPECT_FALSE(hose->isActive);
  EXPECT_FALSE(l->washSound->IsPlaying());
}

TEST(CarWash, AWheelSpinsTowardsTheSideTheJetHitsAndSlowsByItsDrag) {
  TestSupport::TestEngine t;
  auto* w = t->CreateGameObject("wheel")->AddComponent<CarWash::Wheel>();
  w->radius = 0.2f;
  w->Hit({0, 0, 0.1f}, 0.1f);  // the front half
  EXPECT_NEAR(w->rotateSpeed, 0.5f * w->rotateAccel * 0.1f, 1e-4);
  for (int i = 0; i < 50; ++i) w->Hit({0, 0, -1}, 0.1f);  // the back half, past the rim
  EXPECT_FLOAT_EQ(w->rotateSpeed, -w->maxRotateSpeed);
  w->Update(0.1f);
  EXPECT_FLOAT_EQ(w->rotateSpeed, -w->maxRotateSpeed * (1 - 0.1f * w->rotateDrag));
}

// A target above the cells the car's texture coordinates cover can never be met: the checker
// computes those cells from the car's mesh and refuses the level.
TEST(CarWash, TheCheckerRefusesATargetTheBodysTextureCoordinatesCannotReach) {
  WashSession s("10 Sport");
  std::string problem;
  const int reachable = CarWash::ReachableCellsOfCar(s.E().GetResources(), "Sport", problem);
  ASSERT_EQ(problem, "");
  ASSERT_GT(reachable, 50);
  ASSERT_LT(reachable, 100);
  const LevelCheck::Game& game = LevelCheck::Games().at("CarWash");
  const LevelCheck::Result ok = game.check(s.E().GetResources(), "Levels/CarWash/T", std::to_string(reachable) + " Sport");
  EXPECT_TRUE(ok.ok) << ok.error;
  const LevelCheck::Result refused =
      game.check(s.E().GetResources(), "Levels/CarWash/T", std::to_string(reachable + 1) + " Sport");
  EXPECT_FALSE(refused.ok);
  EXPECT_NE(refused.error.find("can never be reached"), std::string::npos) << refused.error;
  const LevelCheck::Result missing = game.check(s.E().GetResources(), "Levels/CarWash/T", "10 Nope");
  EXPECT_NE(missing.error.find("no car template Prefabs/CarWash/Nope"), std::string::npos) << missing.error;
}

TEST(CarWash, TheGameRefusesWhatTheToolsRefuseWithTheSameMessage) {
  TestSupport::ExpectRefusedAlike("CarWash", {
      {"0 Classic", "token 0 '0': expected an integer from 1 to 100 for target cells"},
      {"10", "token 1: expected car template name, but the data ends here"},
      {"10 a//b", "token 1 'a//b': a car template name"},
      {"10 Classic 3", "token 2 '3': expected the data to end here"},
  });
}

TEST(CarWash, TheBotSweepsTheHoseOverTheCarAndWinsShippedLevels) {
  TestSupport::ExpectBotWins({"CarWash_01", "CarWash_12", "CarWash_24"}, 6000, 3);
}

// The night bay's end animation: its trigger fires half a second after the last point, the
// medal springs up, and the win follows a second later than in a bay without one.
TEST(CarWash, AnEndAnimationIsTriggeredAndWaitedForBeforeTheWin) {
  WashSession s("1 Classic", "CarWashNight");
  Level* l = s.L();
  ASSERT_NE(l, nullptr);
  ASSERT_NE(l->EndGameWaitAnimation.Get(), nullptr);
  GameObject* medal = l->EndGameWaitAnimation->GetGameObject();
  s.Frames(5);
  EXPECT_FLOAT_EQ(medal->localScale.x, 0);
  l->mousePainter->Process(s.BodyHit(CellCentre(42)));
  ASSERT_EQ(l->state, Level::State::WAIT_WIN);
  int frames = 0;
  while (!l->winReported && frames < 400) {
    s.Frames(1);
    ++frames;
    if (frames == 75) {
      EXPECT_GT(medal->localScale.x, 0.3f);  // 1.25 s: the medal is up
    }
  }
  EXPECT_NEAR(frames, 210, 2);  // 0.5 + 1 + 2 s
}
