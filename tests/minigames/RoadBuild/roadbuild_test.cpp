#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/LevelsTool.h"
#include "app/Play.h"
#include "minigames/RoadBuild/RoadBuild.h"
#include "platform/storage/Files.h"
#include "tests/core/Fakes.h"
#include "tests/support/Levels.h"
#include "tests/support/TestSupport.h"

using namespace Platform;

namespace {
// A session on one RoadBuild data text, driven frame by frame.
struct RoadBuildSession {
  TestSupport::TempDir dir;
  std::unique_ptr<App::PlaySession> session;
  explicit RoadBuildSession(const std::string& text, bool autoplay = false) {
    session = TestSupport::SessionOnText("RoadBuild", JoinPath(dir.Path(), "level.txt"), text, autoplay, 3);
    session->Start();
    for (int i = 0; i < 20 && !Level() && session->Error().empty(); ++i) session->Frame();
  }
  RoadBuild::Level* Level() { return TestSupport::RunningLevel<RoadBuild::Level>(*session); }
  Engine& E() { return session->GetEngine(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) session->Frame();
  }
  // Presses and releases on the block at (x, y) as a player's finger would.
  void Tap(int x, int y) {
    RoadBuild::BlockItem* b = Level()->GetBlock(x, y);
    Vector3 s = Level()->gameCamera->WorldToScreenPoint(b->cachedTransform->GetPosition() + Vector3{0, 0.1f, 0});
    E().GetInput().Press({s.x, s.y});
    Frames(1);
    E().GetInput().Release({s.x, s.y});
  }
  RoadBuild::RoadBlock* Road(int x, int y) { return dynamic_cast<RoadBuild::RoadBlock*>(Level()->GetBlock(x, y)); }
};

// 4x2: the red road runs east from the source, bends north at (2,0), east at (2,1) into the sink.
// The straight (1,0) needs one tap, the curve (2,0) two, the curve (2,1) one.
const char* BOARD = "none 4 2 50 1 0 Decor/Tree 0 0 1 Source 0 1 0 0 Straight 2 0 0 Curve 2 1 3 Curve 3 1 3 Sink 0";
const char* SOLVED = "none 4 2 50 0 0 0 1 Source 0 1 0 1 Straight 2 0 2 Curve 2 1 0 Curve 3 1 3 Sink 0";

Color PathColor(RoadBuild::BlockItem* b, int path) { return b->paths[static_cast<size_t>(path)]->renderers[0]->color; }
// How far a path's first road piece stands over its unmarked height.
float PathLift(RoadBuild::BlockItem* b, int path) {
  const RoadBuild::Path& p = *b->paths[static_cast<size_t>(path)].Get();
  return p.renderers[0]->GetGameObject()->localPosition.y - p.baseHeights[0];
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
}  // namespace

TEST(RoadBuild, LoadingLaysOutTheBoard) {
  RoadBuildSession s(BOARD);
  RoadBuild::Level* l = s.Level();
  ASSERT_NE(l, nullptr) << s.session->Error();
  EXPECT_EQ(l->sources.size(), 1u);
  EXPECT_EQ(l->sinks.size(), 1u);
  EXPECT_EQ(l->roadBlocks.size(), 3u);
  EXPECT_EQ(l->GetBlockDirection(2, 1), 3);
  EXPECT_EQ(l->GetBlockDirection(0, 1), -1);
  // Floor tiles under empty cells and road blocks only; four barriers; the camera's view.
  EXPECT_EQ(l->blockRoot->GetChildren().size(), 6u);
  EXPECT_EQ(l->barrierRoot->GetChildren().size(), 4u);
  EXPECT_EQ(l->objectRoot->GetChildren().front()->GetPosition().z, 0.0f);
  EXPECT_FLOAT_EQ(l->gameCamera->fieldOfView, 50);
  // Placing turns the links and the mask: the source faces east; the south-east curve at
  // direction 3 joins east and north.
  EXPECT_EQ(l->sources[0]->links[0].start, 1);
  EXPECT_EQ(l->GetBlock(2, 1)->neighbourMask, 0b0011);
  // Sources and sinks wear their colour; the road the red search reached is red, the rest is not.
  EXPECT_EQ(PathColor(l->sources[0].Get(), 0), l->colors[0]);
  EXPECT_EQ(PathColor(l->sinks[0].Get(), 0), l->colors[0]);
  EXPECT_NE(PathColor(s.Road(1, 0), 0), l->colors[0]);
  EXPECT_EQ(l->state, RoadBuild::Level::State::WORKING);
}

TEST(RoadBuild, ATapTurnsTheLogicAtOnceAndThePictureOverTime) {
  RoadBuildSession s(BOARD);
  RoadBuild::Level* l = s.Level();
  RoadBuild::RoadBlock* straight = s.Road(1, 0);
  s.Tap(1, 0);
  EXPECT_TRUE(straight->isTurning);
  EXPECT_EQ(l->turnCount, 1);
  EXPECT_EQ(straight->links[0].start, 3);  // already west-east
  EXPECT_EQ(straight->dir, 0);            // the direction changes when the turn ends
  // A second tap on the turning block does nothing; a tap on another block turns it too.
  s.Tap(1, 0);
  EXPECT_EQ(l->turnCount, 1);
  s.Tap(2, 0);
  EXPECT_EQ(l->turnCount, 2);
  EXPECT_NE(PathColor(straight, 0), l->colors[0]);  // the search waits for the last turn
  s.Frames(30);
  EXPECT_EQ(l->turnCount, 0);
  EXPECT_EQ(straight->dir, 1);
  EXPECT_EQ(l->GetBlockDirection(2, 0), 1);
  EXPECT_FALSE(straight->isTurning);
  EXPECT_NEAR(straight->cachedTransform->localRotation.EulerAngles().y, 90, 1e-3);
  EXPECT_EQ(PathColor(straight, 0), l->colors[0]);  // now the red road runs through it
  // A coloured road rises over the block's grey ones, so where a junction's roads overlap it never
  // flickers with them; it sinks back when the colour goes.
  EXPECT_NEAR(PathLift(straight, 0), RoadBuild::Path::MARK_LIFT, 1e-6);
  s.Tap(1, 0);
  s.Frames(30);
  EXPECT_NE(PathColor(straight, 0), l->colors[0]);
  EXPECT_NEAR(PathLift(straight, 0), 0, 1e-6);
  EXPECT_EQ(l->state, RoadBuild::Level::State::WORKING);
}

TEST(RoadBuild, SolvingLocksTheBoardAndTheCarDrivesHomeForTheWin) {
  RoadBuildSession s(BOARD);
  RoadBuild::Level* l = s.Level();
  for (auto [x, y] : {std::pair{1, 0}, {2, 0}, {2, 1}}) s.Tap(x, y);
  s.Frames(30);
  s.Tap(2, 0);
  EXPECT_EQ(l->state, RoadBuild::Level::State::WORKING);
  for (int i = 0; i < 30 && l->state == RoadBuild::Level::State::WORKING; ++i) s.Frames(1);
  ASSERT_EQ(l->state, RoadBuild::Level::State::RUN);
  // The waiting car left in the update that solved the board.
  EXPECT_TRUE(l->startSourceCars[0].Get() == nullptr);
  EXPECT_EQ(l->numStartCars, 1);
  ASSERT_EQ(l->carPaths[0].size(), 5u);  // source, three road blocks, sink
  EXPECT_EQ(l->carPaths[0].front().block->GetBlockType(), RoadBuild::BlockItem::BlockType::SOURCE);
  // A tap on a block of the locked board does nothing.
  s.Tap(1, 0);
  EXPECT_FALSE(s.Road(1, 0)->isTurning);
  for (int i = 0; i < 600 && s.session->Results().empty(); ++i) s.Frames(1);
  ASSERT_EQ(s.session->Results().size(), 1u);
  EXPECT_TRUE(s.session->Results()[0].won);
  EXPECT_EQ(l->numFinishedCars, 1);
}

TEST(RoadBuild, ABoardSolvedAtBeginDrivesAtOnce) {
  RoadBuildSession s(SOLVED);
  RoadBuild::Level* l = s.Level();
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->state, RoadBuild::Level::State::RUN);
  s.Frames(1);
  std::vector<RoadBuild::Car*> cars = s.E().FindObjectsOfType<RoadBuild::Car>();
  ASSERT_EQ(cars.size(), 1u);
  EXPECT_TRUE(cars[0]->isRunning);
  // The car drives along the road, at road height, towards the sink.
  Vector3 before = cars[0]->cachedTransform->GetPosition();
  s.Frames(10);
  EXPECT_GT(cars[0]->cachedTransform->GetPosition().x, before.x);
}

TEST(RoadBuild, CurvesAndBridgesGiveTheCarItsPose) {
  RoadBuildSession s("none 3 3 50 0 1 1 0 Curve 0 1 0 Cross 2 2 0 Sink 0 0 0 0 Source 0");
  RoadBuild::Level* l = s.Level();
  ASSERT_NE(l, nullptr) << s.session->Error();
  auto* curve = dynamic_cast<RoadBuild::CurvePath*>(l->GetBlock(1, 1)->paths[0].Get());
  ASSERT_NE(curve, nullptr);
  Vector3 p;
  float yaw = 0;
  curve->GetTransform(0, false, p, yaw);  // in from the south heading north
  EXPECT_NEAR(p.x, 1.5f, 1e-4);
  EXPECT_NEAR(p.z, 1.0f, 1e-4);
  EXPECT_NEAR(yaw, 0, 1e-3);
  curve->GetTransform(1, false, p, yaw);  // out to the east
  EXPECT_NEAR(p.x, 2.0f, 1e-4);
  EXPECT_NEAR(p.z, 1.5f, 1e-4);
  EXPECT_NEAR(yaw, 90, 1e-3);
  curve->GetTransform(0, true, p, yaw);  // driven back: in from the east heading west
  EXPECT_NEAR(p.x, 2.0f, 1e-4);
  EXPECT_NEAR(yaw, -90, 1e-3);
  EXPECT_NEAR(curve->pathLength, 0.5f * Platform::PI / 2, 1e-4);
  // The cross's west-east road is a bridge: up in the middle, level at both ends.
  RoadBuild::Path* bridge = l->GetBlock(0, 1)->paths[1].Get();
  Vector3 end, middle;
  bridge->GetTransform(0, false, end, yaw);
  bridge->GetTransform(0.5f, false, middle, yaw);
  EXPECT_NEAR(middle.y - end.y, 0.3f, 1e-4);
  EXPECT_NEAR(bridge->GetPitch(0.5f), 0, 1e-2);
  EXPECT_GT(std::fabs(bridge->GetPitch(0.25f)), 10);
  float progress = 0.9f, dt = 1;
  EXPECT_TRUE(bridge->Move(1, dt, progress));  // past the end: the time left over is returned
  EXPECT_NEAR(dt, 1 - 0.1f * bridge->pathLength, 1e-4);
  EXPECT_EQ(progress, 1);
}

// The game reads a level with the checker's reader: it refuses the same texts with the same
// words, before it lays out a single block.
TEST(RoadBuild, TheGameRefusesWhatTheToolsRefuseWithTheSameMessage) {
  TestSupport::ExpectRefusedAlike(
      "RoadBuild",
      {
          {"none 4 2 50 0 4 0 0 Straight 3 1 3 Sink 0", "block 0 (token 5): cell (4, 0) lies outside the 4x2 board"},
          {"none 4 2 50 0 1 -1 0 Straight 3 1 3 Sink 0", "block 0 (token 5): cell (1, -1) lies outside"},
          {"none 4 2 50 0 0 0 1 Source 7 3 1 3 Sink 0", "block 0 (token 5): colour id 7 lies outside the colour table (0..3)"},
          {"none 4 2 50 0 3 1 3 Sink -1", "colour id -1"},
          {"none 4 2 50 0 1 0 4 Straight 3 1 3 Sink 0", "block 0 (token 5): direction 4 is not 0, 1, 2 or 3"},
          {"none 4 2 50 0 1 0 -1 Curve 3 1 3 Sink 0", "block 0 (token 5): direction -1 is not 0, 1, 2 or 3"},
          {"none 4 2 50 0 1 0 0 Straight 1 0 1 Curve 3 1 3 Sink 0", "block 1 (token 9): overlaps block 0 at cell (1, 0)"},
          // 54 bytes whose cell count wraps an int; then a board far too large to play.
          {"none 65536 65537 50 0 0 0 0 Straight 1 0 0 Sink 0", "token 1 '65536': expected an integer from 1 to 16 for width"},
          {"none 1000 1000 50 0 0 0 0 Straight 1 0 0 Sink 0", "token 1 '1000': expected an integer from 1 to 16 for width"},
      });
}

TEST(RoadBuild, TheTutorialWaitsForTheBlockToShowItsDirection) {
  Fakes::Views views;
  RoadBuildSession s("RoadBuild_1 " + std::string(BOARD).substr(5));
  s.E().SetService<Services::IViewManager>(&views);
  RoadBuild::Level* l = s.Level();
  ASSERT_NE(l, nullptr);
  l->LoadTutorial("RoadBuild_1");  // again, now that a view stack exists
  // The script waits for the block at (1,1); a wait for another block's direction works the same way.
  std::vector<std::string> words{"Block", "1", "0", "1"};
  int pos = 0;
  auto wait = l->CreateTutorialWaitCommand(words, pos);
  ASSERT_NE(wait, nullptr);
  EXPECT_EQ(pos, 4);
  EXPECT_FALSE(wait->Step(0));
  s.Tap(1, 0);
  EXPECT_FALSE(wait->Step(0));  // still turning
  s.Frames(30);
  EXPECT_TRUE(wait->Step(0));
  std::vector<std::string> other{"Car", "1", "0", "1"};
  pos = 0;
  EXPECT_EQ(l->CreateTutorialWaitCommand(other, pos), nullptr);
  s.Frames(1);
  ASSERT_NE(views.lastView, nullptr);
  EXPECT_EQ(views.lastView->calls.front(), "tap");
  s.E().SetService<Services::IViewManager>(nullptr);
}

TEST(RoadBuild, ShippedLevelsFirstMiddleAndHardestAreWonByTheBot) {
  TestSupport::ExpectBotWins({"RoadBuild_01", "RoadBuild_12", "RoadBuild_24"}, 3000, 7);
}

TEST(RoadBuild, LevelsToolSolvesChecksAndRejectsMalformedText) {
  TestSupport::TempDir dir;
  auto run = [](std::vector<std::string> args, std::string& out, std::string& err) {
    std::ostringstream o, e;
    int code = App::RunLevels(args, o, e);
    out = o.str();
    err = e.str();
    return code;
  };
  std::string out, err;
  std::string good = JoinPath(dir.Path(), "good.txt");
  WriteFileAtomically(good, BOARD);
  ASSERT_EQ(run({"solve", "--game", "RoadBuild", good, "--json"}, out, err), 0) << err;
  auto j = nlohmann::json::parse(out);
  EXPECT_TRUE(j["solvable"].get<bool>());
  EXPECT_EQ(j["moves"], 4);
  ASSERT_EQ(j["solution"].size(), 4u);
  EXPECT_EQ(j["solution"][0], nlohmann::json::array({1, 0}));
  std::string stuck = JoinPath(dir.Path(), "stuck.txt");
  WriteFileAtomically(stuck, "none 3 1 50 0 0 0 1 Source 0 2 0 0 Sink 0");
  EXPECT_EQ(run({"solve", "--game", "RoadBuild", stuck, "--json"}, out, err), 0);
  EXPECT_FALSE(nlohmann::json::parse(out)["solvable"].get<bool>());
  std::string bad = JoinPath(dir.Path(), "bad.txt");
  WriteFileAtomically(bad, "none 4 2 50 0 0 0 1 Source red");
  EXPECT_EQ(run({"solve", "--game", "RoadBuild", bad}, out, err), 2);
  EXPECT_NE(err.find("token 9 'red'"), std::string::npos) << err;
  // The shipped set is what the generator writes.
  std::string level = ReadText(TestSupport::ContentDir() + "/Levels/RoadBuild/RoadBuild_05.txt");
  EXPECT_EQ(run({"generate", "--game", "RoadBuild", "--width", "5", "--height", "5", "--min-moves", "5", "--max-moves", "5",
                 "--min-route", "4", "--decoys", "30", "--tees", "15", "--seed", "5"},
                out, err),
            0)
      << err;
  EXPECT_EQ(out, level);
}
