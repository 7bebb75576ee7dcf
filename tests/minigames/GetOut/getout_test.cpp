#include <gtest/gtest.h>

#include <sstream>

#include "app/Play.h"
#include "minigames/GetOut/GetOut.h"
#include "platform/storage/Files.h"
#include "tests/core/Fakes.h"
#include "tests/support/Levels.h"
#include "tests/support/TestSupport.h"

using namespace Platform;

namespace {
// A session on one GetOut data text, driven frame by frame.
struct GetOutSession {
  // Declared before the session so that it is destroyed after it, and the level file stays in
  // place for as long as the session lives.
  TestSupport::TempDir dir;
  std::unique_ptr<App::PlaySession> session;
  GetOutSession(const std::string& text, bool autoplay) {
    std::string file = JoinPath(dir.Path(), "level.txt");
    WriteFileAtomically(file, text);
    App::PlayOptions o;
    o.headless = true;
    o.levelDataScene = "GetOut";
    o.levelDataFile = file;
    o.autoplay = autoplay;
    o.seed = 3;
    session = std::make_unique<App::PlaySession>(o);
    session->GetEngine().GetLog().SetSink([](LogLevel, const std::string&) {});
    EXPECT_TRUE(session->Start()) << session->Error();
    // The level needs some frames to load. After 20 without one, Level() is still null.
    for (int i = 0; i < 20 && !Level(); ++i) session->Frame();
  }
  // Null until a GetOut level is running. Screen relies on it without a check, so call that only
  // once the level is up.
  GetOut::Level* Level() {
    Game* g = session->GetGame();
    return g && g->IsRunning() ? dynamic_cast<GetOut::Level*>(g->GetLevel()) : nullptr;
  }
  Engine& E() { return session->GetEngine(); }
  Vector2 Screen(Vector3 w) {
    Vector3 s = Level()->gameCamera->WorldToScreenPoint(w);
    return {s.x, s.y};
  }
  void Frames(int n) {
    // Runs exactly n frames and, unlike the waiting loops in the tests, does not look at what
    // Frame returns.
    for (int i = 0; i < n; ++i) session->Frame();
  }
};

// 6x6, exit row 2, target car at column 0; a vertical car blocks column 3, another stands at column 5.
const char* BOARD = "none\n6 6 55\n1 0 Decor/Tree\n0 2\n3 2 0 Car2\n5 0 0 Car3\n";
}  // namespace

TEST(GetOut, TheBotWinsThroughPointerInput) {
  GetOutSession s(BOARD, true);
  // Stops at the first result, with 600 frames as the limit for a bot that gets stuck.
  for (int i = 0; i < 600 && s.session->Results().empty(); ++i) s.session->Frame();
  ASSERT_EQ(s.session->Results().size(), 1u);
  EXPECT_TRUE(s.session->Results()[0].won);
}

TEST(GetOut, LoadingLaysOutTheBoard) {
  GetOutSession s(BOARD, false);
  GetOut::Level* l = s.Level();
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->cars.size(), 2u);
  // The arguments are column, row, width and height, so this asks for columns 0 and 1 of row 2.
  EXPECT_TRUE(l->HasOccupiedCells(0, 2, 2, 1));   // the target car
  EXPECT_TRUE(l->HasOccupiedCells(3, 2, 1, 1));   // the blocker
  EXPECT_FALSE(l->HasOccupiedCells(2, 2, 1, 1));
  // 6 x 6 cells less the 6 of the exit row leaves 30.
  EXPECT_EQ(l->blockRoot->GetChildren().size(), 30u);  // every cell off the exit row
  EXPECT_EQ(l->barrierRoot->GetChildren().size(), 5u);
  // Row 2 spans z from 2 to 3, so the road's centre line is at 2.5.
  EXPECT_NEAR(l->road->GetPosition().z, 2.5f, 1e-5);
  EXPECT_FLOAT_EQ(l->gameCamera->fieldOfView, 55);
}

TEST(GetOut, ADragIsClampedToFreeCellsAndAHalfWayReleaseSettlesOnTheEvenCell) {
  GetOutSession s(BOARD, false);
  GetOut::Level* l = s.Level();
  GetOut::Car* car = l->GetCar(0);  // column 3, rows 2-3
  // Aims half a unit above the car's position. The ground point under that same pixel is the
  // origin for the drag, so the offsets below are true distances on the board.
  Vector2 press = s.Screen(car->position + Vector3{0, 0.5f, 0});
  Vector3 ground = l->GetGroundPosition(press);
  s.E().GetInput().Press(press);
  s.E().GetInput().Move(s.Screen(ground + Vector3{0, 0, -9}));  // far below the grid
  s.Frames(1);
  EXPECT_TRUE(car->isDragging);
  // The car covers two rows and its position is its middle, so resting on rows 0 and 1 puts it at
  // z = 1.
  EXPECT_NEAR(car->position.z, 1.0f, 1e-4);  // rows 0-1: stopped at the grid edge
  // Half-way between rows 0 and 1 from the start: v.z = 0.5 rounds to the even row 0.
  s.E().GetInput().Move(s.Screen(ground + Vector3{0, 0, -1.5f}));
  s.E().GetInput().Release(s.Screen(ground + Vector3{0, 0, -1.5f}));
  s.Frames(1);
  // The cell is taken at the release, while the car itself is still gliding towards it.
  EXPECT_EQ(car->y, 0);
  EXPECT_TRUE(car->isSnapping);
  s.Frames(30);
  EXPECT_TRUE(car->IsStayingAtPosition(3, 0));
  // The cell the car started on must be free again after the move.
  EXPECT_FALSE(l->HasOccupiedCells(3, 2, 1, 1));
  EXPECT_EQ(l->state, GetOut::Level::State::WORKING);  // the long car at column 5 still blocks
}

TEST(GetOut, APressDuringAGlideEndsTheGlide) {
  GetOutSession s(BOARD, false);
  GetOut::Level* l = s.Level();
  GetOut::Car* car = l->GetCar(1);  // column 5, rows 0-2, free above
  Vector2 press = s.Screen(car->position + Vector3{0, 0.5f, 0});
  Vector3 ground = l->GetGroundPosition(press);
  s.E().GetInput().Press(press);
  s.E().GetInput().Move(s.Screen(ground + Vector3{0, 0, 1.3f}));
  s.E().GetInput().Release(s.Screen(ground + Vector3{0, 0, 1.3f}));
  s.Frames(1);
  ASSERT_TRUE(car->isSnapping);
  // A drag of 1.3 from row 0 settles on row 1, the nearest one, and leaves 0.3 to glide back.
  EXPECT_EQ(car->y, 1);
  // Pressed, dragged and released in one frame mid-glide, exactly on the line of rows 2-4: it
  // stays where the drag left it instead of gliding on to the old target at row 1.
  Vector2 again = s.Screen(car->position + Vector3{0, 0.5f, 0});
  Vector3 g2 = l->GetGroundPosition(again);
  // The car is between cells in mid-glide, so the distance is worked out from where it is now: the
  // resting z for row 2, which is 2 plus the offset, less the current z.
  float toLine = 2.0f + car->offsetVector.z - car->position.z;
  s.E().GetInput().Press(again);
  s.E().GetInput().Move(s.Screen(g2 + Vector3{0, 0, toLine}));
  s.E().GetInput().Release(s.Screen(g2 + Vector3{0, 0, toLine}));
  s.Frames(1);
  EXPECT_FALSE(car->isSnapping);
  // Long enough for a leftover glide to pull the car back to row 1, which the checks below would
  // show.
  s.Frames(40);
  EXPECT_TRUE(car->IsStayingAtPosition(5, 2));
  EXPECT_NEAR(car->position.z, 2 + car->offsetVector.z, 1e-3);
  // The car is three cells long: on rows 2 to 4 it must hold row 4 and have given up row 1.
  EXPECT_TRUE(l->HasOccupiedCells(5, 4, 1, 1));
  EXPECT_FALSE(l->HasOccupiedCells(5, 1, 1, 1));
}

TEST(GetOut, ShippedLevelsIncludingTheHardestAreWonByTheBot) {
  TestSupport::ExpectBotWins({"GetOut_01", "GetOut_20", "GetOut_43"});
}

TEST(GetOut, BarriersLeaveAGapAtTheExitRowWhereverItIs) {
  struct Case {
    int row;
    // An exit row inside the grid has wall on both sides of its gap, while one at the edge, row 0
    // or 5, needs one barrier fewer.
    size_t barriers;
  } cases[] = {{0, 4}, {2, 5}, {5, 4}};
  for (auto& c : cases) {
    // The car is two cells long and starts on row 0, or on row 1 when the exit is row 0, so it
    // stays off the exit row in each case.
    std::string text = "none 6 6 55 1 7 Decor/Cone 0 " + std::to_string(c.row) + " 4 " + (c.row == 0 ? "1" : "0") + " 0 Car2";
    GetOutSession s(text, false);
    GetOut::Level* l = s.Level();
    ASSERT_NE(l, nullptr) << c.row;
    EXPECT_EQ(l->barrierRoot->GetChildren().size(), c.barriers) << c.row;
    // Corner ids other than 0, 1 and 2 stand at (width, 0, 0).
    Vector3 corner = l->objectRoot->GetChildren().front()->GetPosition();
    EXPECT_NEAR(corner.x, 6, 1e-5);
    EXPECT_NEAR(corner.z, 0, 1e-5);
  }
}

TEST(GetOut, AClearExitIsWonOnlyAfterARelease) {
  // The only other car stands on rows 3 and 4 of column 4, so exit row 2 is clear from the start.
  GetOutSession s("none 5 5 50 0 0 2 4 3 0 Car2", false);
  GetOut::Level* l = s.Level();
  // Idle frames must not win the level, even though nothing is in the way.
  s.Frames(30);
  EXPECT_EQ(l->state, GetOut::Level::State::WORKING);
  GetOut::Car* car = l->GetCar(0);
  Vector2 press = s.Screen(car->position + Vector3{0, 0.5f, 0});
  s.E().GetInput().Press(press);
  s.E().GetInput().Release(press);  // released where it started: same cells, finish test still runs
  s.Frames(1);
  EXPECT_TRUE(car->IsStayingAtPosition(4, 3) || car->isSnapping);
  EXPECT_NE(l->state, GetOut::Level::State::WORKING);
  for (int i = 0; i < 300 && s.session->Results().empty(); ++i) s.session->Frame();
  ASSERT_EQ(s.session->Results().size(), 1u);
}

TEST(GetOut, ASecondFingerIsIgnored) {
  GetOutSession s(BOARD, false);
  GetOut::Level* l = s.Level();
  GetOut::Car* car = l->GetCar(0);
  Vector2 press = s.Screen(car->position + Vector3{0, 0.5f, 0});
  Vector3 ground = l->GetGroundPosition(press);
  // Pointer 1 goes down with no other finger on the screen, so it is ignored for its number and
  // not for coming second.
  s.E().GetInput().Press(press, 1);
  s.E().GetInput().Move(s.Screen(ground + Vector3{0, 0, -2}), 1);
  s.E().GetInput().Release(s.Screen(ground + Vector3{0, 0, -2}), 1);
  s.Frames(1);
  EXPECT_FALSE(car->isDragging);
  EXPECT_TRUE(car->IsStayingAtPosition(3, 2));
  EXPECT_TRUE(l->HasOccupiedCells(3, 2, 1, 2));
}

TEST(GetOut, TutorialWaitsForTheCarToSettleOnItsCell) {
  Fakes::Views views;
  // The first word names the tutorial. The other boards say "none" there.
  GetOutSession s("GetOut_1 5 5 50 0 0 2 3 2 2 Car2", false);
  // The fake is a local of this test, so the service is set back to null at the end.
  s.E().SetService<Services::IViewManager>(&views);
  GetOut::Level* l = s.Level();
  l->LoadTutorial("GetOut_1");  // again, now that a view stack exists
  s.Frames(1);
  ASSERT_NE(views.lastView, nullptr);
  EXPECT_EQ(views.lastView->calls, std::vector<std::string>{"swipe"});
  GetOut::Car* car = l->GetCar(0);
  Vector2 press = s.Screen(car->position + Vector3{0, 0.5f, 0});
  Vector3 ground = l->GetGroundPosition(press);
  s.E().GetInput().Press(press);
  // From row 2 a drag of 1.7 leaves the car at 0.3, which settles on row 0 with a short glide
  // still to go.
  s.E().GetInput().Move(s.Screen(ground + Vector3{0, 0, -1.7f}));
  s.E().GetInput().Release(s.Screen(ground + Vector3{0, 0, -1.7f}));
  s.Frames(1);
  ASSERT_TRUE(car->isSnapping);
  EXPECT_EQ(views.lastView->calls.size(), 1u);  // still gliding onto row 0
  // Steps one frame at a time until the second call arrives, so the next check sees the car on the
  // very frame the hint is hidden.
  for (int i = 0; i < 30 && views.lastView->calls.size() < 2; ++i) s.Frames(1);
  EXPECT_FALSE(car->isSnapping);
  EXPECT_EQ(views.lastView->calls, (std::vector<std::string>{"swipe", "hide"}));
  s.E().SetService<Services::IViewManager>(nullptr);
}

TEST(GetOut, ATutorialWaitForACarOutsideTheListNeverCompletes) {
  GetOutSession s(BOARD, false);
  GetOut::Level* l = s.Level();
  ASSERT_NE(l, nullptr);
  // The list keeps its dropped last car in its spare room, so a read one past the end would find
  // a real car resting on (5, 0).
  l->cars.pop_back();
  ASSERT_EQ(l->cars.size(), 1u);
  // One below the list, one just past its end, and one far beyond it.
  for (const char* id : {"-1", "1", "1000"}) {
    std::vector<std::string> words{"Car", id, "5", "0"};
    int pos = 0;
    auto wait = l->CreateTutorialWaitCommand(words, pos);
    ASSERT_NE(wait, nullptr) << id;
    EXPECT_EQ(l->GetCar(std::stoi(id)), nullptr) << id;
    // The wait is still created for an id without a car, but a step must report it as unfinished.
    EXPECT_FALSE(wait->Step(0)) << id;
  }
}

TEST(GetOut, TheEngineRevsUpForTheDriveOutAndStopsAtTheEnd) {
  // Both a component and the sound service, so it can sit on a game object and log the calls in
  // order.
  struct FakeEngine : Component, Services::IEngineSound {
    std::vector<std::string> calls;
    void Play() override { calls.push_back("play"); }
    void Stop() override { calls.push_back("stop"); }
    // Keeps the first four characters, so 1.0 is logged as "1.00".
    void SetSpeedRatio(float r) override { calls.push_back("ratio " + std::to_string(r).substr(0, 4)); }
  };
  GetOutSession s("none 5 5 50 0 0 2 4 3 0 Car2", false);
  GetOut::Level* l = s.Level();
  GetOut::TargetCar* target = l->targetCar.Get();
  auto* engine = target->GetGameObject()->AddComponent<FakeEngine>();
  // The target finds its engine through this object, so the fake must be attached before the
  // release that starts the drive out.
  target->engineSound = target->GetGameObject();
  Vector2 press = s.Screen(l->GetCar(0)->position + Vector3{0, 0.5f, 0});
  s.E().GetInput().Press(press);
  s.E().GetInput().Release(press);
  for (int i = 0; i < 300 && s.session->Results().empty(); ++i) s.session->Frame();
  // The whole list is compared, so a "play" call or a second ratio during the drive would fail as
  // well.
  EXPECT_EQ(engine->calls, (std::vector<std::string>{"ratio 1.00", "stop"}));
}

// The game loads a level text through the same reader as `levels check`: each text the tools
// refuse, the game refuses too, with the same message naming the file and token.
TEST(GetOut, TheGameRefusesWhatTheToolsRefuseWithTheSameMessage) {
  TestSupport::ExpectRefusedAlike("GetOut", {
      {"none 50000 50000 55 0 0 2", "token 1 '50000': expected an integer from 1 to 32 for width"},
      {"none 6 6 55 0 0 2 3 2 0 Car2 3 3 0 Car2", "car 1 (token 11): overlaps car 0 at cell (3, 3)"},
      {"none 6 6 55 0 0 2 3 3 0 Car9", "car 0 (token 7): unknown group 'Car9', expected Car2 or Car3"},
      {"none 6 6 55 0 0 2 3 3 7 Car2", "car 0 (token 7): dir 7 is not 0, 1, 2 or 3"},
      {"none 6 6 55 0 9 2 3 3 0 Car2", "target car (token 5): lies outside the grid"},
  });
}
