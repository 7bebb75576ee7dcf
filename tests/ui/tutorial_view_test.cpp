/*
 * Tests the tutorial view's hand, guide text and attached displays in an engine with the Game
 * scene loaded. Each test builds a fresh fixture, which pushes the view onto layer 1 and steps
 * frames until the push callback delivers it. The gesture tests pass screen points to the view,
 * then read back the hand's anchored position, the gesture type and the Animator's AnimationType
 * parameter, in one test also how often it was written. Tests of motion step a counted number of
 * frames, at 60 to the second.
 */
#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"
#include "ui/tutorial/TutorialView.h"
#include "ui/views/UIManager.h"

using namespace Platform;

namespace {
struct ViewFixture {
  TestSupport::TestEngine t;
  UIManager* ui = nullptr;
  TutorialView* view = nullptr;
  ViewFixture() {
    t->Scenes().LoadScene("Game");
    ui = UIManager::Instance();
    // The view arrives through the callback, so it stays null until then, and a view of another
    // type leaves it null too. The callback holds this, so the fixture must stay where it was
    // built.
    ui->PushView("UI/Views/Tutorial", 1, [this](UIView* v) { view = dynamic_cast<TutorialView*>(v); });
    t.StepUntil([this] { return view != nullptr; }, 120);
  }
  // Turns a point in the view's own rect into the screen point the Show calls take, so expected
  // positions can be written in local units.
  Vector2 Screen(Vector2 local) { return view->rectTransform->LocalToScreen().Apply(local); }
  Animator* Hand() { return view->handAnimator.Get(); }
};

TEST(TutorialView, ASecondTapOnlyMovesTheHand) {
  ViewFixture f;
  ASSERT_NE(f.view, nullptr);
  // Counted as a difference, because the parameter may have been written before the test starts.
  int before = f.Hand()->WriteCount("AnimationType");
  f.view->ShowHandTap(f.Screen({10, 20}));
  f.view->ShowHandTap(f.Screen({-50, 70}));
  EXPECT_EQ(f.Hand()->WriteCount("AnimationType") - before, 1);
  EXPECT_EQ(f.Hand()->GetInteger("AnimationType"), 3);
  EXPECT_TRUE(f.view->IsHandShown());
  EXPECT_NEAR(f.view->hand->anchoredPosition.x, -50, 1e-3f);
  EXPECT_NEAR(f.view->hand->anchoredPosition.y, 70, 1e-3f);
}

struct HandCase {
  const char* call;
  int parameter;
  TutorialView::HandAnimationType type;
};

class TutorialHand : public testing::TestWithParam<HandCase> {};

TEST_P(TutorialHand, EachGestureWritesItsAnimationValue) {
  ViewFixture f;
  const HandCase& c = GetParam();
  std::string call = c.call;
  Vector2 p = f.Screen({0, 0});
  // A word other than tap and hold ends in the release branch, so a new gesture needs its own test
  // here.
  if (call == "tap") f.view->ShowHandTap(p);
  else if (call == "hold") f.view->ShowHandTapAndRun(p);
  else f.view->ShowHandRelease(p);
  EXPECT_EQ(f.view->handAnimationType, c.type);
  EXPECT_EQ(f.Hand()->GetInteger("AnimationType"), c.parameter);
  f.t->StepFrames(2);
  EXPECT_NE(f.Hand()->CurrentState(), "Idle");
}

INSTANTIATE_TEST_SUITE_P(Gestures, TutorialHand,
                         testing::Values(HandCase{"tap", 3, TutorialView::HandAnimationType::TAP},
                                         HandCase{"hold", 1, TutorialView::HandAnimationType::TAP_AND_HOLD},
                                         HandCase{"release", 2, TutorialView::HandAnimationType::RELEASE}));

TEST(TutorialView, ASwipeOf900UnitsTakesTwoSecondsOfRealTimeAlsoWhilePaused) {
  ViewFixture f;
  // Stops game time, so the hand can only advance if the slide runs on real time.
  f.t->GetTime().timeScale = 0;
  Vector2 from{-450, 0}, to{450, 0};
  f.view->ShowHandSwipe(f.Screen(from), f.Screen(to));
  // Read after the swipe has begun, so the later comparison covers only writes made while the hand
  // slides.
  int writes = f.Hand()->WriteCount("AnimationType");
  EXPECT_EQ(f.view->handAnimationType, TutorialView::HandAnimationType::SWIPE);
  EXPECT_NEAR(f.view->hand->anchoredPosition.x, -450, 1e-2f);
  f.t->StepFrames(60);  // 1 s: half way
  EXPECT_NEAR(f.view->hand->anchoredPosition.x, 0, 0.5f);
  // One frame short of the end: 119 of 120 frames cover 892.5 of the 900 units, which puts the
  // hand at 442.5.
  f.t->StepFrames(59);
  EXPECT_GT(f.view->hand->anchoredPosition.x, 440);
  f.t->StepFrames(1);  // 2 s: arrived, back to the start
  EXPECT_NEAR(f.view->hand->anchoredPosition.x, -450, 0.5f);
  // A quarter of the second pass: 30 of 120 frames are 225 units from -450, so the slide repeats
  // at the same pace.
  f.t->StepFrames(30);
  EXPECT_NEAR(f.view->hand->anchoredPosition.x, -225, 0.5f);
  EXPECT_EQ(f.Hand()->WriteCount("AnimationType"), writes);  // a swipe leaves the parameter alone
  // Hiding writes 0 and stops the slide.
  f.view->HideHand();
  EXPECT_EQ(f.Hand()->GetInteger("AnimationType"), 0);
  EXPECT_FALSE(f.view->IsHandShown());
  float x = f.view->hand->anchoredPosition.x;
  f.t->StepFrames(10);
  EXPECT_EQ(f.view->hand->anchoredPosition.x, x);
}

TEST(TutorialView, AttachingUnderAUsedNameReplacesTheDisplay) {
  ViewFixture f;
  f.view->AttachDisplay("arrow", "UI/Views/Parts/FloatingCash");
  GameObject* first = f.view->attachedDisplays["arrow"].Get();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetParent(), f.view->attachmentRoot.Get());
  f.view->AttachDisplay("arrow", "UI/Views/Parts/FloatingCash");
  GameObject* second = f.view->attachedDisplays["arrow"].Get();
  EXPECT_NE(second, nullptr);
  EXPECT_TRUE(first->IsDestroyed());
  EXPECT_EQ(f.view->attachedDisplays.size(), 1u);
  f.view->DetachDisplay("arrow");
  f.view->DetachDisplay("arrow");  // nothing left: nothing happens
  EXPECT_TRUE(second->IsDestroyed());
  EXPECT_TRUE(f.view->attachedDisplays.empty());
}

TEST(TutorialView, GuideTextShowsAndHides) {
  ViewFixture f;
  f.view->ShowGuideText("[/s.TUTORIAL_DRAG]");
  EXPECT_TRUE(f.view->guideText->GetGameObject()->IsActiveSelf());
  EXPECT_EQ(f.view->guideTemplate, "[/s.TUTORIAL_DRAG]");
  f.view->HideGuideText();
  EXPECT_FALSE(f.view->guideText->GetGameObject()->IsActiveSelf());
}

TEST(TutorialView, TheOverlayNeverTakesTouches) {
  ViewFixture f;
  f.view->ShowHandTap(f.Screen({0, 0}));
  f.t->StepFrames(20);
  PointerEventData e;
  e.position = f.Screen({0, 0});
  std::vector<RaycastResult> hits;
  f.t->Events().RaycastAll(e, hits);
  // A hit may be on a child of the view, so each one is followed up through its parents. No hits
  // at all passes as well.
  for (auto& h : hits)
    for (GameObject* o = h.gameObject.Get(); o; o = o->GetParent()) EXPECT_NE(o, f.view->GetGameObject());
}
}  // namespace
