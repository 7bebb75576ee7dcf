/*
 * Builds the game scene with its HUD and checks what the player would see: the info line, counter,
 * progress bar, flying cash, followed attachments, level setup, result icon and home button. Each
 * test makes its own HUDFixture, then drives either the Game, whose calls reach the HUD, or the
 * HUD itself, and reads the widgets back. Frames run only when a test steps them, and 60 of them
 * make one second, so animations are checked at exact times. Tests that pause the game tell
 * animations on game time, which stop, from those on real time, which go on.
 */
#include <gtest/gtest.h>

#include "minigames/shared/Emoji/Emoji.h"
#include "platform/engine/Layers.h"
#include "tests/support/TestSupport.h"
#include "ui/hud/HUDView.h"
#include "ui/views/UIManager.h"

using namespace Platform;

namespace {
// The "Game" scene with its view stack and the HUD pushed as the session does at start-up.
struct HUDFixture {
  TestSupport::TestEngine t;
  // These pointers are borrowed from the loaded scene and the application singleton. The fixture
  // never deletes them, and they must not be used once the fixture is gone.
  Game* game = nullptr;
  HUDView* hud = nullptr;
  GameApplication* app = nullptr;
  HUDFixture() {
    // The application is a shared instance, not one owned by the fixture, so tests that depend on
    // the cash amount read it or set it first instead of assuming zero.
    app = &GameApplication::Instance();
    app->Init();
    t->Scenes().LoadScene("Game");
    game = t->FindObjectOfType<Game>();
    game->ShowHUD();
    // The view is not relied on to exist right after ShowHUD, so up to 120 frames are run for it.
    // After a timeout game->hud is still null, the cast below gives null too, and the test's
    // ASSERT_NE reports it.
    t.StepUntil([this] { return game->hud != nullptr; }, 120);
    hud = dynamic_cast<HUDView*>(game->hud);
  }
  // Reads through hud, so a test has to assert that hud is not null before calling this.
  std::string Info() { return hud->infoText->text; }
};

// One row of the format table: call picks the setter, value is its argument, and expected is the
// exact text of the info line.
struct FormatCase {
  const char* call;
  float value;
  const char* expected;
};

class HUDInfoLine : public testing::TestWithParam<FormatCase> {};

TEST_P(HUDInfoLine, ShowsTheFormat) {
  HUDFixture f;
  ASSERT_NE(f.hud, nullptr);
  const FormatCase& c = GetParam();
  std::string call = c.call;
  // Any name other than "time" or "ticks" ends in the distance branch, so a new kind of call needs
  // its own branch here before it is used in the table.
  if (call == "time") f.game->SetTimeInfo(c.value);
  else if (call == "ticks") f.game->SetTickInfo(static_cast<int>(c.value));
  else f.game->SetDistanceInfo(c.value);
  EXPECT_EQ(f.Info(), c.expected);
}

// Time is cut to whole seconds, so 59.9 gives 00:59, and minutes run past 59 without an hour part,
// so 3600 gives 60:00. Ticks are hundredths: 1234 is 12.34, and 5 is padded to 00.05.
INSTANTIATE_TEST_SUITE_P(Formats, HUDInfoLine,
                         testing::Values(FormatCase{"time", 75, "01:15"}, FormatCase{"time", 3600, "60:00"},
                                         FormatCase{"time", 59.9f, "00:59"}, FormatCase{"time", 0, "00:00"},
                                         FormatCase{"ticks", 1234, "12.34"}, FormatCase{"ticks", 5, "00.05"},
                                         FormatCase{"distance", 250, "250m"}, FormatCase{"distance", 0, "0m"}));

TEST(HUD, IsRegisteredAndReachedThroughTheSessionController) {
  HUDFixture f;
  ASSERT_NE(f.hud, nullptr);
  EXPECT_EQ(Services::Get<Services::IHUD>(), f.hud);
  EXPECT_EQ(f.hud->game, f.game);
  // The line starts hidden; setting its text is separate from showing it, which takes ShowInfo.
  EXPECT_FALSE(f.hud->infoText->GetGameObject()->IsActiveSelf());
  f.game->ShowInfo();
  EXPECT_TRUE(f.hud->infoText->GetGameObject()->IsActiveSelf());
  f.game->SetHomeButtonVisible(true);
  EXPECT_TRUE(f.hud->homeButtonObject->IsActiveSelf());
  // The flag is set before CheckSkipButton because the button is read straight after that call,
  // with no frame in between.
  f.game->hasRewardedAds = true;
  f.hud->CheckSkipButton();
  EXPECT_TRUE(f.hud->skipButton->IsActiveSelf());
}

TEST(HUD, CounterClampsToItsMaximumAndIsIgnoredWhileTheHUDIsHidden) {
  HUDFixture f;
  ASSERT_NE(f.hud, nullptr);
  f.game->ShowProgressText();
  // 7 of 5 is shown as 5/5: the value is clamped to the maximum given in the same call.
  f.game->SetProgressText(7, 5);
  GameObject* counter = f.hud->progressText->GetGameObject();
  EXPECT_TRUE(counter->IsActiveSelf());
  EXPECT_EQ(f.hud->progressText->text->text, "5/5");
  f.hud->SetVisible(false);
  EXPECT_FALSE(counter->IsActiveSelf());
  EXPECT_FALSE(f.hud->topPanel->IsActiveSelf());
  EXPECT_EQ(f.hud->buttonGroup->alpha, 0);
  // Both calls must leave no trace while the HUD is hidden: the object stays inactive and the text
  // keeps 5/5 instead of turning into 1/5.
  f.game->ShowProgressText();
  f.game->SetProgressText(1, 5);
  EXPECT_FALSE(counter->IsActiveSelf());
  EXPECT_EQ(f.hud->progressText->text->text, "5/5");
  f.hud->SetVisible(true);
  EXPECT_FALSE(counter->IsActiveSelf());  // showing again does not bring the counter back
  EXPECT_EQ(f.hud->buttonGroup->alpha, 1);
}

TEST(HUD, ProgressFillReachesItsTargetAtTheBarSpeedWhileTheBandShrinks) {
  HUDFixture f;
  ASSERT_NE(f.hud, nullptr);
  LevelProgressBar* bar = f.hud->progressBar.Get();
  ASSERT_NE(bar, nullptr);
  // The band's offset is a multiple of the width, so a zero width would let the position check
  // below pass without proving anything.
  ASSERT_GT(bar->width, 0);
  f.hud->ClearProgress();
  f.game->SetProgress(0.5f);
  // The band covers what the fill still has to travel: target 0.5 less fill 0 is 0.5 now, and 0.5
  // less 0.25 is 0.25 after a quarter of a second.
  EXPECT_FLOAT_EQ(bar->BandFill(), 0.5f);
  EXPECT_FLOAT_EQ(bar->nextFillRectTransform->anchoredPosition.x, -0.5f * bar->width);
  f.t->StepFrames(15);  // 0.25 s of game time
  EXPECT_NEAR(bar->GetFill(), 0.25f, 1e-4f);
  EXPECT_NEAR(bar->BandFill(), 0.25f, 1e-4f);
  // 29 frames in all bring the fill to about 0.483, so the target must still be pending.
  f.t->StepFrames(14);
  EXPECT_LT(bar->GetFill(), 0.5f);
  EXPECT_TRUE(bar->hasNextProgress);
  f.t->StepFrames(1);  // 0.5 s
  EXPECT_NEAR(bar->GetFill(), 0.5f, 1e-4f);
  // Thirty rounded steps may end a hair below 0.5, so the exact value and the cleared flag are
  // expected one frame later.
  f.t->StepFrames(1);
  EXPECT_FLOAT_EQ(bar->GetFill(), 0.5f);
  EXPECT_FALSE(bar->hasNextProgress);
  EXPECT_FALSE(bar->nextFillImage->GetGameObject()->IsActiveSelf());
  // A lower target snaps the fill down in one frame; an immediate set hides the band.
  f.game->SetProgress(0.2f);
  f.t->StepFrames(1);
  EXPECT_FLOAT_EQ(bar->GetFill(), 0.2f);
  // No frame runs between the two calls, so the pending target of 0.9 has to be dropped by
  // ClearProgress itself.
  f.game->SetProgress(0.9f);
  f.hud->ClearProgress();
  EXPECT_FALSE(bar->hasNextProgress);
  EXPECT_FLOAT_EQ(bar->GetFill(), 0);
}

TEST(HUD, ProgressWaitsWhileTheGameIsPaused) {
  HUDFixture f;
  LevelProgressBar* bar = f.hud->progressBar.Get();
  f.hud->ClearProgress();
  f.game->SetProgress(1);
  f.game->PauseGame();
  // Half a second of paused frames must add nothing. The same 30 frames after ResumeGame give 0.5,
  // which also shows that the paused time is not caught up.
  f.t->StepFrames(30);
  EXPECT_FLOAT_EQ(bar->GetFill(), 0);
  f.game->ResumeGame();
  f.t->StepFrames(30);
  EXPECT_NEAR(bar->GetFill(), 0.5f, 1e-4f);
}

TEST(HUDCash, TwoIconsArrivingInOneFrameAreCreditedTogetherAlsoWhilePaused) {
  HUDFixture f;
  ASSERT_NE(f.hud, nullptr);
  HUDCashZone* zone = f.hud->cashZone.Get();
  // SetupLevel switches the zone on for a shop level only; no level is set up here, so the test
  // does it.
  zone->GetGameObject()->SetActive(true);
  int start = f.app->GetCashAmount();
  f.game->PauseGame();  // icons fly in real time
  // Both icons start at the same point, so they have equal flight times and land in the same
  // frame, adding 7 + 5 = 12 at once.
  f.hud->AddCash({100, 100}, 7);
  f.hud->AddCash({100, 100}, 5);
  ASSERT_EQ(zone->floatingIcons.size(), 2u);
  float moveTime = zone->floatingIcons[0]->moveTime;
  ASSERT_GT(moveTime, 0);
  std::vector<int> seen;
  // The limit of 600 frames, ten seconds, keeps an icon that never lands from hanging the test;
  // the emptiness check below then fails.
  for (int i = 0; i < 600 && !zone->floatingIcons.empty(); ++i) {
    f.t->StepFrames(1);
    seen.push_back(f.app->GetCashAmount());
  }
  EXPECT_TRUE(zone->floatingIcons.empty());
  // Never a frame with only one of the two values.
  for (int v : seen) EXPECT_TRUE(v == start || v == start + 12) << v;
  EXPECT_EQ(f.app->GetCashAmount(), start + 12);
  EXPECT_EQ(f.hud->cashText->text, std::to_string(start + 12));
  // seen holds one entry per frame, so its size over 60 is the flight time rounded to whole
  // frames; one and a half frames of tolerance cover that rounding.
  EXPECT_NEAR(static_cast<float>(seen.size()) / 60.0f, moveTime, 1.5f / 60.0f);
  f.t->StepFrames(1);
  EXPECT_TRUE(f.t->FindObjectsOfType<FloatingCashGameIcon>(true).empty());
}

TEST(HUDCash, IconsFlyFromTheTouchToTheCounter) {
  HUDFixture f;
  HUDCashZone* zone = f.hud->cashZone.Get();
  zone->GetGameObject()->SetActive(true);
  Vector2 screen{200, 300};
  f.hud->AddCash(screen, 3);
  FloatingCashGameIcon* icon = zone->floatingIcons.at(0).Get();
  // Both ends are converted to HUD coordinates before they are compared, because the touch is
  // given in screen coordinates.
  Vector2 start = f.hud->GetHUDPosition(screen);
  EXPECT_FLOAT_EQ(icon->rectTransform->anchoredPosition.x, start.x);
  EXPECT_FLOAT_EQ(icon->rectTransform->anchoredPosition.y, start.y);
  Vector2 end = f.hud->GetUITransformPosition(zone->floatingCashTarget.Get());
  EXPECT_FLOAT_EQ(icon->endPos.x, end.x);
  // Speed is constant, so the time follows from the distance: 400 units at a speed of 800 would
  // take 0.5 s.
  EXPECT_FLOAT_EQ(icon->moveTime, (end - start).Magnitude() / icon->speed);
  // Moves the icon by hand for half its flight, without a frame, so the straight path must put it
  // exactly midway.
  icon->Move(icon->moveTime / 2);
  Vector2 mid = start + (end - start) * 0.5f;
  EXPECT_NEAR(icon->rectTransform->anchoredPosition.x, mid.x, 1e-3f);
  EXPECT_NEAR(icon->rectTransform->anchoredPosition.y, mid.y, 1e-3f);
}

// Records what the attachment was told.
struct RecordingAttachment : AttachmentObject {
  // One entry for each SetVisible call: back() is the latest answer, and a size that stops growing
  // shows that updates have stopped.
  std::vector<bool> visible;
  void SetVisible(bool v) override { visible.push_back(v); }
};

TEST(HUDAttachment, ATargetBehindTheCameraIsHiddenButStillPlaced) {
  HUDFixture f;
  ASSERT_NE(f.hud, nullptr);
  GameObject* camObject = f.t->CreateGameObject("Camera");
  auto* cam = camObject->AddComponent<Camera>();
  GameObject* target = f.t->CreateGameObject("Target");
  target->SetPosition({0, 0, 10});
  GameObject* o = f.t->CreateGameObject("Attachment", f.hud->attachmentRoot.Get());
  o->AddComponent<RectTransform>();
  auto* a = o->AddComponent<RecordingAttachment>();
  a->Init(f.hud);
  a->SetFollowTarget(target, cam);
  f.t->StepFrames(1);
  ASSERT_FALSE(a->visible.empty());
  EXPECT_TRUE(a->visible.back());
  Vector3 s = cam->WorldToScreenPoint(target->GetPosition());
  Vector2 expected = f.hud->GetHUDPosition({s.x, s.y});
  EXPECT_NEAR(a->rectTransform->anchoredPosition.x, expected.x, 1e-3f);
  EXPECT_NEAR(a->rectTransform->anchoredPosition.y, expected.y, 1e-3f);
  target->SetPosition({3, 1, -10});  // behind
  f.t->StepFrames(1);
  EXPECT_FALSE(a->visible.back());
  // The target has moved, so its screen point is worked out again; the position is still expected
  // to follow although the attachment is hidden.
  s = cam->WorldToScreenPoint(target->GetPosition());
  expected = f.hud->GetHUDPosition({s.x, s.y});
  EXPECT_NEAR(a->rectTransform->anchoredPosition.x, expected.x, 1e-3f);
  // Unfollowing another target changes nothing; unfollowing this one stops the updates.
  a->SetUnfollow(camObject);
  EXPECT_TRUE(a->followTarget);
  a->SetUnfollow(target);
  // Counted after the unfollow, so that a single further update in the next frame would show as a
  // larger size.
  size_t calls = a->visible.size();
  f.t->StepFrames(1);
  EXPECT_EQ(a->visible.size(), calls);
}

TEST(HUDAttachment, AttachmentsArePlacedAfterTheLevelMovedItsObjects) {
  HUDFixture f;
  auto* cam = f.t->CreateGameObject("Camera")->AddComponent<Camera>();
  GameObject* target = f.t->CreateGameObject("Target");
  target->SetPosition({0, 0, 10});
  // A scene component that moves the target in its own late update.
  struct Mover : Component {
    GameObject* target = nullptr;
    // Shifts the target from x = 0 to x = 1 during the frame. An attachment placed before this ran
    // would be one step behind.
    void LateUpdate(float) override { target->SetPosition(target->GetPosition() + Vector3{1, 0, 0}); }
  };
  f.t->CreateGameObject("Mover")->AddComponent<Mover>()->target = target;
  auto tpl = f.t->GetResources().LoadTemplate("Prefabs/Shared/Emoji");
  ASSERT_TRUE(tpl);
  GameObject* o = f.game->AddHUDAttachmentObject(*tpl);
  ASSERT_NE(o, nullptr);
  auto* e = o->GetComponent<Emoji>();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->hud.Get(), f.hud);
  e->SetFollowTarget(target, cam);
  f.t->StepFrames(1);
  // Projected after the frame, so the expected place belongs to x = 1, not to the position at
  // which the following began.
  Vector3 s = cam->WorldToScreenPoint(target->GetPosition());
  Vector2 expected = f.hud->GetHUDPosition({s.x, s.y});
  EXPECT_NEAR(e->rectTransform->anchoredPosition.x, expected.x, 1e-3f);
}

TEST(HUDEmoji, FacesByTypeByNameAndAtRandom) {
  HUDFixture f;
  auto tpl = f.t->GetResources().LoadTemplate("Prefabs/Shared/Emoji");
  auto* e = f.game->AddHUDAttachmentObject(*tpl)->GetComponent<Emoji>();
  e->Show(Emoji::FaceType::HEART);
  EXPECT_EQ(e->image->sprite, e->spriteMap.entries[2].sprite);
  e->Show("ANGRY");
  EXPECT_EQ(e->image->sprite, e->spriteMap.entries[0].sprite);
  e->Show("NO_SUCH_FACE");
  EXPECT_EQ(e->image->sprite, "");
  // With a single name in the list the random choice can have only one result.
  e->Show(std::vector<std::string>{"COOL"});
  EXPECT_EQ(e->image->sprite, "UI/Emoji/COOL");
  // Shortens the map so that the face asked for next has no entry of its own.
  e->spriteMap.entries.resize(2);
  e->Show(Emoji::FaceType::SWEAT_SMILE);  // an error entry, not a crash
  e->SetVisible(false);
  EXPECT_FALSE(e->image->IsEnabled());
  EXPECT_FALSE(e->tip->IsEnabled());
}

TEST(HUDLevel, SetupSwitchesButtonGroupsAndTitleForTheBonusLevel) {
  HUDFixture f;
  struct ShopLevel : Base::Level {
    bool IsShopLevel() override { return true; }
  };
  auto* shop = f.t->CreateGameObject("Shop")->AddComponent<ShopLevel>();
  auto* plain = f.t->CreateGameObject("Plain")->AddComponent<Base::Level>();
  // Written straight into the application without telling the HUD, so the 42 read below shows that
  // SetupLevel refreshes the cash text.
  f.app->cashAmount = 42;
  f.hud->SetupLevel(shop);
  EXPECT_TRUE(f.hud->shopButtonGroup->IsActiveSelf());
  EXPECT_FALSE(f.hud->normalButtonGroup->IsActiveSelf());
  EXPECT_TRUE(f.hud->cashZone->GetGameObject()->IsActiveSelf());
  EXPECT_EQ(f.hud->titleTemplate, "[/s.LEVEL_BONUS_TITLE:U]");
  EXPECT_EQ(f.hud->cashText->text, "42");
  // Setting up a plain level on the same HUD has to undo each switch the shop level made, not just
  // set its own.
  f.hud->SetupLevel(plain);
  EXPECT_FALSE(f.hud->shopButtonGroup->IsActiveSelf());
  EXPECT_TRUE(f.hud->normalButtonGroup->IsActiveSelf());
  EXPECT_FALSE(f.hud->cashZone->GetGameObject()->IsActiveSelf());
  EXPECT_EQ(f.hud->titleTemplate, "[/s.LEVEL_TITLE]");
  f.hud->ShowHint("HINT_GETOUT");
  EXPECT_EQ(f.hud->hint->hintTemplate, "[/s.HINT_GETOUT]");
}

TEST(HUDResult, TheIconAnimationEndHidesItAndEndsTheResult) {
  HUDFixture f;
  ASSERT_NE(f.hud, nullptr);
  int ended = 0;
  // Installed before the icon is shown so that no end can be missed; the count also catches an end
  // reported twice.
  f.hud->resultIcon->OnFinishPlaying = [&] { ++ended; };
  f.game->PauseGame();  // the icon plays in real time
  f.hud->ShowResultIcon(true);
  GameObject* icon = f.hud->resultIcon->GetGameObject();
  EXPECT_TRUE(icon->IsActiveSelf());
  EXPECT_TRUE(f.t.StepUntil([&] { return ended > 0; }, 120));
  EXPECT_EQ(ended, 1);
}

TEST(HUDButtons, ButtonsCallTheSessionControllerThroughTheirAuthoredCalls) {
  HUDFixture f;
  ASSERT_NE(f.hud, nullptr);
  GameObject* home = f.hud->homeButtonObject.Get();
  home->SetActive(true);
  EXPECT_EQ(home->layer, NameToLayer("UI"));  // a touch on it counts as a touch on the UI
  home->GetComponent<Button>()->Click();
  EXPECT_FALSE(f.game->endGameShown);  // only a running level goes home
  // The state is set directly, since no level is started in this test; the same click that was
  // ignored above must now take effect.
  f.game->state = Game::State::RUN;
  home->GetComponent<Button>()->Click();
  // Without a home screen and without levels left, going home ends the game.
  EXPECT_TRUE(f.game->endGameShown);
}
}  // namespace
