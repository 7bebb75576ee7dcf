#include <gtest/gtest.h>

#include <sstream>

#include "app/LevelsTool.h"
#include "app/Play.h"
#include "minigames/Amaze/Amaze.h"
#include "platform/storage/Files.h"
#include "tests/core/Fakes.h"
#include "tests/support/Levels.h"
#include "tests/support/TestSupport.h"

using namespace Platform;
using Amaze::Level;

namespace {
struct Sounds : Services::ISound {
  std::vector<std::string> calls;
  void PlaySound(const std::string& id) override { calls.push_back("sound " + id); }
  void PlayGroup(const std::string& group) override { calls.push_back("group " + group); }
  void PlayMusic(const std::string& id) override { calls.push_back("music " + id); }
  int PlayLoop(const std::string& id, float volume) override {
    calls.push_back("loop " + id + " " + std::to_string(volume).substr(0, 3));
    return 7;
  }
  void StopLoop(int handle) override { calls.push_back("stop " + std::to_string(handle)); }
};

using TestSupport::ProgressRecorder;

// A session on one Amaze data text, driven frame by frame.
struct AmazeSession {
  TestSupport::TempDir folder;
  Sounds sounds;
  std::unique_ptr<App::PlaySession> session;
  AmazeSession(const std::string& text, bool autoplay = false) {
    session = TestSupport::SessionOnText("Amaze", JoinPath(folder.Path(), "level.txt"), text, autoplay, 5);
    EXPECT_TRUE(session->Start()) << session->Error();
    // The game's sound system registers itself with the "Game" scene; ours takes its place
    // before the level begins.
    for (int i = 0; i < 20 && !L(); ++i) {
      session->GetEngine().SetService<Services::ISound>(&sounds);
      session->Frame();
    }
  }
  ~AmazeSession() { session->GetEngine().SetService<Services::ISound>(nullptr); }
  Level* L() { return TestSupport::RunningLevel<Level>(*session); }
  Input& In() { return session->GetEngine().GetInput(); }
  Vector2 Screen(Vector3 w) {
    Vector3 s = L()->gameCamera->WorldToScreenPoint(w);
    return {s.x, s.y};
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) session->Frame();
  }
  // A swipe as a finger makes it: press on the car, move along the ground, release.
  void Swipe(int dir, int pointer = -1) {
    Vector2 press = Screen(L()->car->GetGameObject()->GetPosition());
    Vector3 g = L()->GetGroundPosition(press);
    Vector2 to = Screen(g + Vector3{static_cast<float>(Level::dx[dir]), 0, static_cast<float>(Level::dy[dir])});
    In().Press(press, pointer);
    Frames(1);
    In().Move(to, pointer);
    Frames(1);
    In().Release(to, pointer);  // the level may be won by now
    Frames(1);
  }
  void SwipeAndSettle(int dir) {
    Swipe(dir);
    for (int i = 0; i < 200 && L() && L()->state == Level::State::SLIDE; ++i) Frames(1);
  }
  bool Won() { return !session->Results().empty() && session->Results()[0].won; }
};

// 4 x 3 inside: a wall in the middle of the top row, the car in the bottom-left corner facing east.
const char* ROOM = "4 3 50 1 2 Decor/Tree 0 0 1\n0010\n0000\n0000\n";
}  // namespace

TEST(Amaze, LoadingBuildsTheWalledGridAndPaintsTheStartCell) {
  AmazeSession s(ROOM);
  Level* l = s.L();
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->width, 6);
  EXPECT_EQ(l->height, 5);
  EXPECT_EQ(l->totalFillBlocks, 11);  // 12 inner cells, one wall
  EXPECT_EQ(l->numFillBlocks, 1);
  EXPECT_EQ(l->x, 1);
  EXPECT_EQ(l->y, 1);
  EXPECT_TRUE(l->IsWall(0, 2) && l->IsWall(5, 4) && l->IsWall(3, 3));
  EXPECT_FALSE(l->IsWall(3, 2));
  EXPECT_TRUE(l->IsPainted(1, 1));
  EXPECT_FLOAT_EQ(l->gameCamera->fieldOfView, 50);
  EXPECT_NE(l->fillColor, (Color{1, 1, 1, 1}));  // a colour of the level's list
  EXPECT_NEAR(l->car->GetGameObject()->GetPosition().x, 1.5f, 1e-5);
  EXPECT_NEAR(l->car->angle, 90, 1e-5);
  // Corner 2 is the far corner of the walled grid.
  Vector3 corner = l->objectRoot->GetChildren().front()->GetPosition();
  EXPECT_NEAR(corner.x, 6, 1e-5);
  EXPECT_NEAR(corner.z, 5, 1e-5);
  // 30 wall and floor blocks, and the start cell's paint.
  EXPECT_EQ(l->blockRoot->GetChildren().size(), 31u);
  EXPECT_EQ(s.sounds.calls, std::vector<std::string>{"loop AMBIENCE_CITY 1.0"});
}

TEST(Amaze, ASwipeSlidesTheCarToTheNextWallPaintingTheWayAndReportingProgress) {
  AmazeSession s(ROOM);
  Level* l = s.L();
  ProgressRecorder hud(l->game);
  l->game = &hud;
  s.Swipe(1);
  EXPECT_EQ(l->state, Level::State::SLIDE);
  EXPECT_EQ(l->slideDistance, 3);
  EXPECT_TRUE(l->car->isRunning);
  EXPECT_EQ(s.sounds.calls.back(), "group SWIPE");
  for (int i = 0; i < 60 && l->state == Level::State::SLIDE; ++i) s.Frames(1);
  EXPECT_EQ(l->state, Level::State::IDLE);
  EXPECT_FALSE(l->car->isRunning);
  EXPECT_EQ(l->x, 4);
  EXPECT_EQ(l->numFillBlocks, 4);
  EXPECT_NEAR(l->car->GetGameObject()->GetPosition().x, 4.5f, 1e-4);
  for (int gx = 2; gx <= 4; ++gx) {
    ASSERT_TRUE(l->IsPainted(gx, 1)) << gx;
    EXPECT_NEAR(l->fillBlocks[static_cast<size_t>(gx)][1]->fillDisplay->localScale.z, 1, 1e-5);
  }
  ASSERT_EQ(hud.progress.size(), 3u);
  EXPECT_NEAR(hud.progress.back(), 4.0f / 11, 1e-5);
  // Back west over painted cells: no new paint, no progress.
  s.SwipeAndSettle(3);
  EXPECT_EQ(l->x, 1);
  EXPECT_EQ(l->numFillBlocks, 4);
  EXPECT_EQ(hud.progress.size(), 3u);
  EXPECT_NEAR(l->car->angle, 270, 1e-3);  // turned the short way round, via 180
  l->game = hud.inner;
}

TEST(Amaze, PaintGrowsFromTheRearEdgeOfTheCellInTheDirectionOfTravel) {
  AmazeSession s(ROOM);
  Level* l = s.L();
  l->slideSpeed = 0.5f;  // a cell every two seconds
  s.Swipe(0);
  s.Frames(30);
  Amaze::FillBlock* b = l->fillBlocks[1][2].Get();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(l->curFillBlock.Get(), b);
  float v = l->slideBlockProgress;
  EXPECT_GT(v, 0.1f);
  EXPECT_LT(v, 0.9f);
  EXPECT_NEAR(b->fillDisplay->localScale.z, v, 1e-5);
  EXPECT_NEAR(b->fillDisplay->localPosition.z, v * 0.5f - 0.5f, 1e-5);
  // Facing north, the painted part starts at the cell's south edge.
  Vector3 rear = b->fillDisplay->TransformPoint({0, 0, -0.5f});
  EXPECT_NEAR(rear.z, 2.0f, 1e-4);
  EXPECT_NEAR(l->car->GetGameObject()->GetPosition().z, 1.5f + v, 1e-4);
}

TEST(Amaze, ASlideOverSeveralCellsInOneFrameCarriesTheTimeLeftOver) {
  AmazeSession s("5 1 50 0 0 0 1 00000");
  Level* l = s.L();
  l->slideSpeed = 2.5f / s.session->GetEngine().GetTime().deltaTime;  // two and a half cells a frame
  l->Slide(1);
  s.Frames(1);
  EXPECT_EQ(l->slideBlock, 2);
  EXPECT_NEAR(l->slideBlockProgress, 0.5f, 1e-3);
  EXPECT_EQ(l->numFillBlocks, 4);  // the start, two cells done and the one being entered
  s.Frames(1);
  EXPECT_EQ(l->state, Level::State::END);
  EXPECT_EQ(l->x, 5);
}

TEST(Amaze, ASwipeIntoAWallIsSilentAndRestsAgainAtTheNextUpdate) {
  AmazeSession s(ROOM);
  Level* l = s.L();
  s.sounds.calls.clear();
  Vector2 press = s.Screen(l->car->GetGameObject()->GetPosition());
  Vector3 g = l->GetGroundPosition(press);
  s.In().Press(press);
  s.Frames(1);
  s.In().Move(s.Screen(g + Vector3{-1, 0, 0}));  // west: the border wall
  s.Frames(1);  // the pointer hooks run before the level's update in the same frame
  EXPECT_EQ(l->slideDistance, 0);
  EXPECT_EQ(l->state, Level::State::IDLE);
  EXPECT_TRUE(s.sounds.calls.empty());
  EXPECT_EQ(l->x, 1);
}

TEST(Amaze, SwipeDirectionFollowsTheLargerGroundAxisAndDiagonalsGoNorthOrSouth) {
  struct Case {
    float x, z;
    int dir;  // -1: under the swipe threshold
  } cases[] = {{0.5f, 0.25f, 1}, {-0.5f, 0.25f, 3}, {0.25f, 0.5f, 0}, {0.25f, -0.5f, 2},
               {0.5f, 0.5f, 0},  {0.5f, -0.5f, 2},  {-0.5f, 0.5f, 0}, {0.375f, 0.125f, -1}};
  for (const Case& c : cases) {
    AmazeSession s("3 3 50 0 1 1 0 000 000 000");
    Level* l = s.L();
    // A drag to the ground point (3, 0, 3); the press point is set so the difference is exact.
    Vector2 at = s.Screen({3, 0, 3});
    Vector3 g = l->GetGroundPosition(at);
    PointerEventData down, drag;
    l->ProcessPointerDown(down);
    l->startDragPosition = {g.x - c.x, 0, g.z - c.z};
    drag.position = at;
    l->ProcessDrag(drag);
    if (c.dir < 0) {
      EXPECT_EQ(l->state, Level::State::IDLE) << c.x << "," << c.z;
    } else {
      EXPECT_EQ(l->state, Level::State::SLIDE) << c.x << "," << c.z;
      EXPECT_EQ(l->slideDir, c.dir) << c.x << "," << c.z;
    }
  }
}

TEST(Amaze, CrossingTheStartCellAgainDoesNotCountItTwice) {
  // Bottom row open, one cell above its right end; the car starts in the middle.
  AmazeSession s("3 2 50 0 1 0 1 110 000");
  Level* l = s.L();
  s.SwipeAndSettle(1);
  s.SwipeAndSettle(3);  // back over the start cell to the left end
  EXPECT_EQ(l->numFillBlocks, 3);
  EXPECT_EQ(l->state, Level::State::IDLE);
  s.Frames(5);
  EXPECT_FALSE(s.Won());
  s.SwipeAndSettle(1);
  s.SwipeAndSettle(0);
  EXPECT_EQ(l->state, Level::State::END);
  s.Frames(2);
  EXPECT_TRUE(s.Won());
}

TEST(Amaze, AMazeOfOnlyTheStartCellIsWonByOneSwipe) {
  AmazeSession s("3 3 50 0 1 1 2 111 101 111");
  s.Frames(10);
  EXPECT_EQ(s.L()->state, Level::State::IDLE);
  EXPECT_TRUE(s.session->Results().empty());
  s.Swipe(2);
  s.Frames(2);
  EXPECT_TRUE(s.Won());
}

TEST(Amaze, AHeldFingerSlidesAgainOnceTheCarRestsAndASecondFingerIsIgnored) {
  AmazeSession s(ROOM);
  Level* l = s.L();
  s.Swipe(0, 1);
  EXPECT_EQ(l->state, Level::State::IDLE);
  EXPECT_EQ(l->y, 1);
  Vector2 press = s.Screen(l->car->GetGameObject()->GetPosition());
  Vector3 g = l->GetGroundPosition(press);
  s.In().Press(press);
  s.Frames(1);
  s.In().Move(s.Screen(g + Vector3{1, 0, 0.2f}));
  s.Frames(1);
  for (int i = 0; i < 60 && l->state == Level::State::SLIDE; ++i) s.Frames(1);
  EXPECT_EQ(l->x, 4);
  // Still down and pointing the same way from the press point: the car has nowhere to go east.
  s.In().Move(s.Screen(g + Vector3{1, 0, 0.8f}));
  s.Frames(2);
  EXPECT_EQ(l->x, 4);
  s.In().Move(s.Screen(g + Vector3{0.2f, 0, 2}));  // now north of the press point
  s.Frames(1);
  EXPECT_EQ(l->slideDir, 0);
  for (int i = 0; i < 60 && l->state == Level::State::SLIDE; ++i) s.Frames(1);
  EXPECT_EQ(l->y, 3);
  s.In().Release(s.Screen(g));
  s.Frames(1);
  EXPECT_FALSE(l->isDragging);
}

TEST(Amaze, TheAmbienceStopsWhenTheLevelEnds) {
  AmazeSession s("2 1 50 0 0 0 1 00");
  Level* l = s.L();
  s.SwipeAndSettle(1);
  EXPECT_TRUE(s.Won());
  l->EndLevel(false);
  EXPECT_EQ(s.sounds.calls.back(), "stop 7");
}

TEST(Amaze, ShortRowsAndAStartOutsideStopTheLoadNamingTheToken) {
  struct Case {
    const char* text;
    const char* words;
  } cases[] = {{"3 2 50 0 0 0 1 000 00", "token 8 '00'"}, {"3 2 50 0 3 0 1 000 000", "token 4"},
               {"3 2 50 0 0 0 1 000", "ends"}};
  for (const Case& c : cases) {
    TestSupport::TempDir dir;
    std::string file = JoinPath(dir.Path(), "bad.txt");
    WriteFileAtomically(file, c.text);
    App::PlayOptions o;
    o.headless = true;
    o.levelDataScene = "Amaze";
    o.levelDataFile = file;
    o.frames = 30;
    App::PlaySession session(o);
    std::string log;
    session.GetEngine().GetLog().SetSink([&](LogLevel, const std::string& m) { log += m + "\n"; });
    std::ostringstream out;
    const int code = session.Start() ? session.Run(out) : 1;
    EXPECT_NE(code, 0) << c.text;
    EXPECT_NE((log + session.Error()).find(c.words), std::string::npos) << c.text << "\n" << log << session.Error();
  }
}

// The game reads a level with the checker's reader: it refuses the same texts with the same words.
TEST(Amaze, TheGameRefusesWhatTheToolsRefuseWithTheSameMessage) {
  TestSupport::ExpectRefusedAlike(
      "Amaze", {
                   {"3 1 50 0 0 0 1 110", "car start (0, 0) at token 4: stands on a wall"},  // one swipe would win
                   {"65 1 50 0 0 0 1 " + std::string(65, '0'), "token 0 '65': expected an integer from 1 to 64 for inner width"},
                   {"2 2 50 0 0 0 0 000 00", "row 0 (token 7): 3 cells, the maze is 2 wide"},
                   {"2 2 50 0 0 0 7 00 00", "direction 7 is not 0, 1, 2 or 3"},
                   {"2 2 50 17 0 0 0 00 00", "token 3 '17': expected an integer from 0 to 16 for number of decorations"},
               });
}

// The win is checked when a slide ends, so the solver counts the one swipe the game needs.
TEST(Amaze, TheSolverCountsTheSwipeThatWinsAMazeOfOnlyTheStartCell) {
  TestSupport::TempDir dir;
  std::string file = JoinPath(dir.Path(), "one.txt");
  WriteFileAtomically(file, "3 3 50 0 1 1 2 111 101 111");
  std::ostringstream out, err;
  ASSERT_EQ(App::RunLevels({"solve", "--game", "Amaze", file, "--json"}, out, err), 0) << err.str();
  const auto j = nlohmann::json::parse(out.str());
  EXPECT_EQ(j["moves"], 1);
  EXPECT_EQ(j["solution"].size(), 1u);
  AmazeSession s("3 3 50 0 1 1 2 111 101 111", true);
  for (int i = 0; i < 200 && s.session->Results().empty(); ++i) s.Frames(1);
  EXPECT_TRUE(s.Won());
}

TEST(Amaze, TheFirstMazeOpensWithItsHintAndASwipeHandForEachOfItsTwoSlides) {
  const TestSupport::ShippedText first = TestSupport::ShippedLevelTexts("Amaze").front();
  Fakes::Views views;
  AmazeSession s(first.text);
  s.session->GetEngine().SetService<Services::IViewManager>(&views);
  Level* l = s.L();
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->hintId, "HINT_AMAZE");
  ASSERT_EQ(l->tutorialData, "Levels/Amaze/" + first.name);
  l->LoadTutorial(l->tutorialName);  // again, now that a view stack exists
  s.Frames(1);
  ASSERT_NE(views.lastView, nullptr);
  EXPECT_EQ(views.lastView->calls, std::vector<std::string>{"swipe"});
  s.Frames(10);  // the hand waits while the car stands
  EXPECT_EQ(views.lastView->calls, std::vector<std::string>{"swipe"});
  s.SwipeAndSettle(1);
  s.Frames(1);
  EXPECT_EQ(views.lastView->calls, (std::vector<std::string>{"swipe", "hide", "swipe"}));
  s.SwipeAndSettle(3);  // the second slide paints the last cell: the level ends with its tutorial
  EXPECT_TRUE(s.Won());
  s.session->GetEngine().SetService<Services::IViewManager>(nullptr);
}

TEST(Amaze, TheBotWinsTheFirstAMiddleAndTheHardestShippedLevel) {
  TestSupport::ExpectBotWins({"Amaze_01", "Amaze_12", "Amaze_24"}, 5000, 11);
}

TEST(Amaze, LevelsSolveAnswersWithSwipeDirections) {
  TestSupport::TempDir dir;
  auto run = [&](const char* text, bool json) {
    std::string file = JoinPath(dir.Path(), "maze.txt");
    WriteFileAtomically(file, text);
    std::vector<std::string> args{"solve", "--game", "Amaze", file};
    if (json) args.push_back("--json");
    std::ostringstream out, err;
    int code = App::RunLevels(args, out, err);
    return std::make_tuple(code, out.str(), err.str());
  };
  auto [ok, okOut, okErr] = run("3 2 50 0 1 0 1 110 000", true);
  ASSERT_EQ(ok, 0) << okErr;
  auto j = nlohmann::json::parse(okOut);
  EXPECT_TRUE(j["solvable"].get<bool>());
  EXPECT_EQ(j["moves"], 3);
  EXPECT_EQ(j["solution"], (nlohmann::json{"west", "east", "north"}));
  // The car can only run up and down the left column.
  auto [stuck, stuckOut, stuckErr] = run("3 3 50 0 0 0 0 010 000 010", true);
  EXPECT_EQ(stuck, 0) << stuckErr;
  EXPECT_FALSE(nlohmann::json::parse(stuckOut)["solvable"].get<bool>());
  auto [bad, badOut, badErr] = run("3 2 50 0 1 0 1 110 0x", false);
  EXPECT_EQ(bad, 2);
  EXPECT_NE(badErr.find("token 8 '0x'"), std::string::npos) << badErr;
}
