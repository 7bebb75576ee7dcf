#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "app/LevelsTool.h"
#include "app/Play.h"
#include <nlohmann/json.hpp>
#include "minigames/RoadFill/RoadFill.h"
#include "platform/storage/Files.h"
#include "tests/support/Levels.h"
#include "tests/support/TestSupport.h"

using namespace Platform;
using RoadFill::Level;
using RoadFill::RoadBlock;
using Cell = RoadFill::Puzzle::Cell;

namespace {

// A session on one RoadFill data text, driven frame by frame.
struct RoadFillSession {
  TestSupport::TempDir dir;
  std::unique_ptr<App::PlaySession> session;
  RoadFillSession(const std::string& text, bool autoplay = false) {
    session = TestSupport::SessionOnText("RoadFill", JoinPath(dir.Path(), "level.txt"), text, autoplay, 3, 5000);
    EXPECT_TRUE(session->Start()) << session->Error();
    for (int i = 0; i < 20 && !L() && !session->Over(); ++i) session->Frame();
  }
  Level* L() { return TestSupport::RunningLevel<Level>(*session); }
  Engine& E() { return session->GetEngine(); }
  Vector2 Screen(Cell c) {
    Vector3 s = L()->gameCamera->WorldToScreenPoint({c.x + 0.5f, 0, c.y + 0.5f});
    return {s.x, s.y};
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) session->Frame();
  }
  // One stroke: press on the first cell, drag through the others' centres, release.
  void Stroke(const std::vector<Cell>& cells, int pointer = MOUSE_POINTER_ID) {
    E().GetInput().Press(Screen(cells.front()), pointer);
    Frames(1);
    for (size_t i = 1; i < cells.size(); ++i) {
      E().GetInput().Move(Screen(cells[i]), pointer);
      Frames(1);
    }
    E().GetInput().Release(Screen(cells.back()), pointer);
    Frames(1);
  }
  void Tap(Cell c) { Stroke({c}); }
  std::vector<Cell> Road() {
    std::vector<Cell> cells;
    for (auto& e : L()->path) cells.push_back(e.cell);
    return cells;
  }
};

// 4x3: the start at (1, 0), the end at (0, 0), two empty cells in the middle row.
//   1 1 1 1   y = 2
//   1 0 0 1   y = 1
//   2 1 1 1   y = 0
const char* LOOP = "4 3 45.0\n1\n5 Decor/TreesTop\n1 0\n1111\n1001\n2111\n";
const std::vector<Cell> LOOP_ROAD{{1, 0}, {2, 0}, {3, 0}, {3, 1}, {3, 2}, {2, 2}, {1, 2}, {0, 2}, {0, 1}, {0, 0}};

// The same ring driven clockwise from the top left, so every turn is a right turn.
const char* CLOCKWISE = "3 3 45.0\n0\n0 2\n111\n001\n211\n";
const std::vector<Cell> CLOCKWISE_ROAD{{0, 2}, {1, 2}, {2, 2}, {2, 1}, {2, 0}, {1, 0}, {0, 0}};

template <class T>
int CountLive(Engine& e) {
  return static_cast<int>(e.FindObjectsOfType<T>().size());
}

Vector3 Centre(Cell c) { return {c.x + 0.5f, 0, c.y + 0.5f}; }
Vector3 Between(Cell a, Cell b) { return (Centre(a) + Centre(b)) * 0.5f; }

void ExpectNear(Vector3 a, Vector3 b, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, 1e-3) << what;
  EXPECT_NEAR(a.y, b.y, 1e-3) << what;
  EXPECT_NEAR(a.z, b.z, 1e-3) << what;
}

}  // namespace

TEST(RoadFill, LoadingLaysOutTheBoard) {
  RoadFillSession s(LOOP);
  Level* l = s.L();
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->width, 4);
  EXPECT_EQ(l->height, 3);
  EXPECT_EQ(l->totalBlocks, 10);
  EXPECT_EQ(l->Mark(1, 0), 1);   // the start
  EXPECT_EQ(l->Mark(1, 1), -1);  // empty
  EXPECT_EQ(l->Mark(0, 0), 0);   // the end
  EXPECT_EQ(l->endPos, (Cell{0, 0}));
  EXPECT_EQ(l->blockRoot->GetChildren().size(), 12u);  // a tile on every cell
  EXPECT_EQ(l->itemRoot->GetChildren().size(), 2u);    // scenery on the empty cells
  EXPECT_EQ(l->barrierRoot->GetChildren().size(), 4u);
  // Every road cell but the start and the end carries a coin.
  EXPECT_EQ(CountLive<RoadFill::BlockItem>(s.E()), 8);
  ASSERT_EQ(l->objectRoot->GetChildren().size(), 1u);
  ExpectNear(l->objectRoot->GetChildren().front()->GetPosition(), {2, 0, 3}, "anchor TOP");
  ExpectNear(l->car->GetGameObject()->GetPosition(), {1.5f, 0, 0.5f}, "car on the start cell");
  EXPECT_FLOAT_EQ(l->gameCamera->fieldOfView, 45);
  EXPECT_EQ(l->path.size(), 1u);
  EXPECT_EQ(l->state, Level::State::WORKING);
}

// Text the game used to load as it stood: a long row wrote past the grid, an unknown character
// made a cell that could be skipped and the level still won. Now the level is refused.
TEST(RoadFill, MalformedLevelDataIsAContentErrorNamingTheToken) {
  struct Case {
    const char* text;
    const char* words;
  } cases[] = {
      {"4 3 45 0 1 0 1111 10011 2111", "token 7 '10011': row y = 1 has 5 cells, expected 4"},
      {"4 3 45 0 1 0 1111 1x01 2111", "token 7 '1x01': unknown cell character 'x'"},
      {"4 3 45 0 1 0 1111 1001", "token 8: expected row 2"},
      {"4 3 45 0 1 0 1111 1001 2111 1111", "token 9 '1111': expected the data to end here"},
      {"4 3 45 0 1 1 1111 1001 2111", "token 4 '1': start cell (1, 1) is a '0' cell"},
      {"4 3 45 0 7 0 1111 1001 2111", "token 4 '7': start cell (7, 0) lies outside"},
      {"4 3 45 0 +-1 0 1111 1001 2111", "token 4 '+-1': expected an integer for start cell x"},
      // 27 bytes that once asked for 10 GB before a row was read.
      {"100000 100000 45.0 0 0 0 1", "token 0 '100000': expected an integer from 1 to 16 for width"},
      {"4 46341 45 0 1 0 1111 1001 2111", "token 1 '46341': expected an integer from 1 to 16 for height"},
  };
  for (const Case& c : cases) {
    RoadFillSession s(c.text);
    for (int i = 0; i < 30 && !s.session->Over(); ++i) s.Frames(1);
    EXPECT_EQ(s.L(), nullptr) << c.text;
    EXPECT_NE(s.session->Error().find(c.words), std::string::npos) << c.text << " -> " << s.session->Error();
  }
}

// The game and `levels check` read with one reader: the same texts are refused with the same words.
TEST(RoadFill, TheGameRefusesWhatTheToolsRefuseWithTheSameMessage) {
  TestSupport::ExpectRefusedAlike(
      "RoadFill", {
                      {"4 3 45 0 +-1 0 1111 1001 2111", "token 4 '+-1': expected an integer for start cell x"},
                      {"4 3 +-45 0 1 0 1111 1001 2111", "token 2 '+-45': expected a decimal number"},
                      {"100000 100000 45.0 0 0 0 1", "token 0 '100000': expected an integer from 1 to 16 for width"},
                      {"4 46341 45 0 1 0 1111 1001 2111", "token 1 '46341': expected an integer from 1 to 16 for height"},
                      {"4 3 45 0 1 0 1111 10011 2111", "token 7 '10011': row y = 1 has 5 cells, expected 4"},
                  });
}

TEST(RoadFill, DraggingPavesEachCellWithAPieceJoiningTheWayInToTheWayOut) {
  RoadFillSession s(LOOP);
  Level* l = s.L();
  RoadFill::Car* car = l->car.Get();
  s.Stroke({{1, 0}, {2, 0}, {3, 0}, {3, 1}, {3, 2}, {2, 2}});
  ASSERT_EQ(s.Road(), (std::vector<Cell>{{1, 0}, {2, 0}, {3, 0}, {3, 1}, {3, 2}, {2, 2}}));
  ASSERT_EQ(l->roadBlocks.size(), 5u);
  struct Piece {
    RoadBlock::RoadType type;
    int dir;
    bool reverse;
  } expected[] = {
      {RoadBlock::RoadType::END, 1, false},      // leaves the start towards +x
      {RoadBlock::RoadType::STRAIGHT, 1, false},
      {RoadBlock::RoadType::CURVE, 0, true},     // +x then +y: a left turn
      {RoadBlock::RoadType::STRAIGHT, 0, false},
      {RoadBlock::RoadType::CURVE, 3, true},     // +y then -x: a left turn
  };
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(l->roadBlocks[i]->roadType, expected[i].type) << i;
    EXPECT_EQ(l->roadBlocks[i]->GetDirection(), expected[i].dir) << i;
    EXPECT_EQ(l->roadBlocks[i]->reverse, expected[i].reverse) << i;
    ExpectNear(l->roadBlocks[i]->GetGameObject()->GetPosition(), Centre(s.Road()[i]), "piece on its cell");
  }
  ASSERT_NE(l->endRoadBlock, nullptr);
  EXPECT_EQ(l->endRoadBlock->GetDirection(), 1);  // op[3]: back the way the road came
  EXPECT_TRUE(l->endRoadBlock->reverse);
  EXPECT_EQ(l->Mark(2, 2), 6);
  EXPECT_EQ(car->lockDir, 1);
  EXPECT_EQ(car->dir, 1);
  // The new end piece grows in: 1 / 3.5 s.
  s.Frames(30);
  EXPECT_FLOAT_EQ(l->endRoadBlock->curScale, 1);
  EXPECT_FALSE(l->endRoadBlock->isShowingAnimation);
}

TEST(RoadFill, IgnoredTouchesLeaveTheRoadAlone) {
  RoadFillSession s(LOOP);
  Level* l = s.L();
  s.Tap({2, 1});                      // an empty cell
  s.Tap({3, 0});                      // not next to the start
  s.Stroke({{1, 0}, {2, 0}}, 1);      // a second finger
  s.Tap({1, 0});                      // the road's own last cell
  EXPECT_EQ(l->path.size(), 1u);
  EXPECT_TRUE(l->roadBlocks.empty());
  // A drag that jumps a cell adds nothing until it is next to the last cell again.
  s.Stroke({{1, 0}, {3, 0}, {2, 0}, {3, 0}});
  EXPECT_EQ(s.Road(), (std::vector<Cell>{{1, 0}, {2, 0}, {3, 0}}));
}

TEST(RoadFill, TouchingThePavedRoadCutsItBackAndTheStartFreesTheCar) {
  RoadFillSession s(LOOP);
  Level* l = s.L();
  RoadFill::Car* car = l->car.Get();
  s.Stroke({{1, 0}, {2, 0}, {3, 0}, {3, 1}, {3, 2}});
  std::vector<RoadBlock*> cut(l->roadBlocks.begin() + 2, l->roadBlocks.end());
  s.Tap({3, 0});
  EXPECT_EQ(s.Road(), (std::vector<Cell>{{1, 0}, {2, 0}, {3, 0}}));
  EXPECT_EQ(l->roadBlocks.size(), 2u);
  EXPECT_EQ(l->Mark(3, 1), 0);
  EXPECT_EQ(l->Mark(3, 2), 0);
  EXPECT_EQ(l->Mark(3, 0), 3);
  EXPECT_EQ(l->curDir, 1);
  for (RoadBlock* b : cut)
    EXPECT_FALSE(b->GetGameObject()->IsActiveSelf());  // back in its pool
  ASSERT_NE(l->endRoadBlock, nullptr);
  ExpectNear(l->endRoadBlock->GetGameObject()->GetPosition(), Centre({3, 0}), "end piece on the touched cell");
  EXPECT_EQ(l->endRoadBlock->GetDirection(), 3);  // pointing back the way the road came
  EXPECT_TRUE(l->endRoadBlock->reverse);
  EXPECT_FALSE(l->endRoadBlock->isShowingAnimation);  // shown at full size at once
  EXPECT_FLOAT_EQ(l->endRoadBlock->scaledDisplay->localScale.z, 1);
  // The road grows on again from the cut.
  s.Stroke({{3, 0}, {3, 1}});
  EXPECT_EQ(s.Road().size(), 4u);
  // Back to the start: no pieces, and the idle car turns on the spot again.
  s.Tap({1, 0});
  EXPECT_EQ(s.Road(), (std::vector<Cell>{{1, 0}}));
  EXPECT_TRUE(l->roadBlocks.empty());
  EXPECT_EQ(l->endRoadBlock, nullptr);
  EXPECT_EQ(car->lockDir, -1);
  const int dirBefore = car->dir;
  s.Frames(25);  // 0.1 s wait + 0.25 s turn
  EXPECT_NE(car->dir, dirBefore);
  // The pools hand out the same pieces again: drawing never makes more than it needs.
  const size_t pieces = s.E().FindObjectsOfType<RoadBlock>(true).size();
  EXPECT_EQ(CountLive<RoadBlock>(s.E()), 0);
  s.Stroke({{1, 0}, {2, 0}, {3, 0}});
  EXPECT_EQ(s.E().FindObjectsOfType<RoadBlock>(true).size(), pieces);  // none created
  EXPECT_EQ(CountLive<RoadBlock>(s.E()), 3);                            // two on the road and the end piece
}

TEST(RoadFill, PassingTheEndOrCoveringEverythingElsewhereStartsNothing) {
  // A corridor with the end third: reaching it early, then covering all cells past it.
  RoadFillSession s("4 1 45 0 0 0 1121");
  Level* l = s.L();
  s.Stroke({{0, 0}, {1, 0}, {2, 0}});
  EXPECT_EQ(l->state, Level::State::WORKING);
  s.Stroke({{2, 0}, {3, 0}});
  EXPECT_EQ(l->path.size(), 4u);
  EXPECT_EQ(l->state, Level::State::WORKING);
}

TEST(RoadFill, TheCarDrivesTheRoadCollectingEveryCoinAndTheLevelIsWon) {
  RoadFillSession s(LOOP);
  Level* l = s.L();
  s.Stroke(LOOP_ROAD);
  ASSERT_EQ(l->state, Level::State::RUN);
  ASSERT_EQ(l->roadBlocks.size(), LOOP_ROAD.size());  // the end piece joined the list
  EXPECT_EQ(l->roadBlocks.back(), l->endRoadBlock);
  RoadFill::Car* car = l->car.Get();
  EXPECT_EQ(car->state, RoadFill::Car::State::RUN);
  EXPECT_EQ(car->roadBlocks, &l->roadBlocks);
  s.Tap({1, 0});  // touches are ignored from now on
  EXPECT_EQ(l->path.size(), LOOP_ROAD.size());
  for (int i = 0; i < 600 && s.session->Results().empty(); ++i) s.Frames(1);
  ASSERT_EQ(s.session->Results().size(), 1u);
  EXPECT_TRUE(s.session->Results()[0].won);
  EXPECT_EQ(CountLive<RoadFill::BlockItem>(s.E()), 0);
}

TEST(RoadFill, EveryPieceJoinsTheOneBeforeAndFacesTheWayTheCarDrives) {
  for (auto [text, road] : {std::pair{LOOP, LOOP_ROAD}, std::pair{CLOCKWISE, CLOCKWISE_ROAD}}) {
    RoadFillSession s(text);
    Level* l = s.L();
    s.Stroke(road);
    ASSERT_EQ(l->state, Level::State::RUN) << text;
    const size_t n = road.size();
    for (size_t k = 0; k < n; ++k) {
      SCOPED_TRACE(std::string(text) + " piece " + std::to_string(k));
      Vector3 p0, p1;
      Quaternion r0, r1;
      l->roadBlocks[k]->GetTransform(0, p0, r0);
      l->roadBlocks[k]->GetTransform(1, p1, r1);
      ExpectNear(p0, k == 0 ? Centre(road[0]) : Between(road[k - 1], road[k]), "start of the piece");
      ExpectNear(p1, k + 1 == n ? Centre(road[k]) : Between(road[k], road[k + 1]), "end of the piece");
      // The car faces the way it moves at both ends of the piece.
      const Cell in = k == 0 ? road[0] : road[k - 1], out = k + 1 == n ? road[k] : road[k + 1];
      const Vector3 entering = k == 0 ? Centre(road[1]) - Centre(road[0]) : Centre(road[k]) - Centre(in);
      const Vector3 leaving = k + 1 == n ? Centre(road[k]) - Centre(road[k - 1]) : Centre(out) - Centre(road[k]);
      ExpectNear(r0 * Vector3{0, 0, 1}, entering, "heading in");
      ExpectNear(r1 * Vector3{0, 0, 1}, leaving, "heading out");
      EXPECT_GT(l->roadBlocks[k]->pathLength, 0.49f);
    }
  }
}

TEST(RoadFill, ALongFrameCarriesTheCarOverSeveralPieces) {
  RoadFillSession s(LOOP);
  Level* l = s.L();
  s.Stroke(LOOP_ROAD);
  RoadFill::Car* car = l->car.Get();
  ASSERT_EQ(car->state, RoadFill::Car::State::RUN);
  // Start half piece (0.5) + straight (1) + a quarter of the curve: one step of that length.
  const float curve = l->roadBlocks[2]->pathLength;
  car->SetSegmentProgress(0);
  car->segmentId = 0;
  car->UpdateLevel((0.5f + 1.0f + curve * 0.25f) / car->speed);
  EXPECT_EQ(car->segmentId, 2);
  EXPECT_NEAR(car->GetSegmentProgress(), 0.25f, 1e-4);
  // Far beyond the end: the car stops on the end cell's centre and the level is won.
  car->UpdateLevel(1000);
  EXPECT_EQ(car->state, RoadFill::Car::State::FINISH);
  EXPECT_EQ(car->segmentId, static_cast<int>(l->roadBlocks.size()) - 1);
  ExpectNear(car->GetGameObject()->GetPosition(), Centre({0, 0}), "car on the end cell");
  EXPECT_EQ(l->state, Level::State::END);
}

TEST(RoadFill, TheIdleCarTurnsInQuarterTurnsUntilARoadLeavesTheStart) {
  RoadFillSession s(LOOP);
  RoadFill::Car* car = s.L()->car.Get();
  const int start = car->dir;
  // A pause of 0.1 s and a quarter turn of 0.25 s: about three turns in a second.
  s.Frames(60);
  EXPECT_NE(car->dir, start);
  s.Stroke({{1, 0}, {2, 0}});
  EXPECT_EQ(car->lockDir, 1);
  s.Frames(60);
  EXPECT_EQ(car->dir, 1);
  EXPECT_NEAR(car->GetGameObject()->GetLocalEulerAngles().y, 90, 1e-3);
}

TEST(RoadFill, TheTargetTurnsOnTheSpotUntilItsDirectionIsHeld) {
  RoadFillSession s(LOOP);
  Level* l = s.L();
  auto t = l->GetTemplate("Target");
  ASSERT_NE(t, nullptr);
  auto* target = dynamic_cast<RoadFill::Target*>(l->SpawnItem(*t, nullptr));
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(target->dir, 0);
  s.Frames(1);
  EXPECT_TRUE(target->isRotating);  // the first turn starts in the first frame
  s.Frames(30);
  EXPECT_GE(target->dir, 1);
  target->SetLockDir(2);
  s.Frames(30);
  EXPECT_EQ(target->dir, 2);
  EXPECT_NEAR(target->GetGameObject()->GetLocalEulerAngles().y, 180, 1e-3);
}

TEST(RoadFill, ShippedLevelsIncludingTheHardestAreWonByTheBot) {
  TestSupport::ExpectBotWins({"RoadFill_01", "RoadFill_12", "RoadFill_24"}, 5000, 11);
}

TEST(RoadFill, TheBotDrawsTheRoadThroughPointerInput) {
  RoadFillSession s(CLOCKWISE, true);
  for (int i = 0; i < 1000 && s.session->Results().empty(); ++i) s.Frames(1);
  ASSERT_EQ(s.session->Results().size(), 1u);
  EXPECT_TRUE(s.session->Results()[0].won);
}

TEST(RoadFill, LevelsToolSolvesChecksAndNamesTheBadToken) {
  TestSupport::TempDir dir;
  auto levels = [](std::vector<std::string> args, std::string& out, std::string& err) {
    std::ostringstream o, e;
    int code = App::RunLevels(args, o, e);
    out = o.str();
    err = e.str();
    return code;
  };
  auto file = [&](const char* name, const char* text) {
    std::string path = JoinPath(dir.Path(), name);
    WriteFileAtomically(path, text);
    return path;
  };
  std::string out, err;
  ASSERT_EQ(levels({"solve", "--game", "RoadFill", file("loop.txt", LOOP), "--json"}, out, err), 0) << err;
  auto j = nlohmann::json::parse(out);
  EXPECT_TRUE(j["solvable"].get<bool>());
  EXPECT_EQ(j["moves"], 9);
  EXPECT_TRUE(j["unique"].get<bool>());
  ASSERT_EQ(j["solution"].size(), LOOP_ROAD.size());
  for (size_t i = 0; i < LOOP_ROAD.size(); ++i)
    EXPECT_EQ(j["solution"][i], (nlohmann::json{LOOP_ROAD[i].x, LOOP_ROAD[i].y})) << i;
  // Unsolvable boards are an answer, not a failure.
  ASSERT_EQ(levels({"solve", "--game", "RoadFill", file("stuck.txt", "3 1 45 0 1 0 112"), "--json"}, out, err), 0);
  EXPECT_FALSE(nlohmann::json::parse(out)["solvable"].get<bool>());
  EXPECT_EQ(levels({"solve", "--game", "RoadFill", file("bad.txt", "3 1 45 0 1 0 11z")}, out, err), 2);
  EXPECT_NE(err.find("token 6 '11z'"), std::string::npos) << err;
  // The shipped levels pass the check, each with its road length and whether it is the only road.
  ASSERT_EQ(levels({"check", "--json"}, out, err), 0) << out;
  std::istringstream lines(out);
  int seen = 0;
  for (std::string line; std::getline(lines, line);) {
    auto r = nlohmann::json::parse(line, nullptr, false);
    if (r.is_discarded() || !r.contains("level") || r["level"].get<std::string>().rfind("RoadFill_", 0) != 0) continue;
    ++seen;
    EXPECT_TRUE(r["ok"].get<bool>()) << line;
    EXPECT_GT(r["moves"].get<int>(), 0) << line;
    EXPECT_TRUE(r.contains("unique")) << line;
  }
  EXPECT_GE(seen, 20);
}

TEST(RoadFill, EachPavedCellClicksCutsAreSilentAndEachCoinRings) {
  struct FakeSound : Services::ISound {
    std::vector<std::string> played;
    void PlaySound(const std::string& id) override { played.push_back(id); }
    void PlayGroup(const std::string& group) override { played.push_back("group " + group); }
    void PlayMusic(const std::string&) override {}
    int PlayLoop(const std::string& id, float) override {
      played.push_back("loop " + id);
      return 7;
    }
    void StopLoop(int handle) override { played.push_back("stop " + std::to_string(handle)); }
  } sound;
  RoadFillSession s(LOOP);
  s.E().SetService<Services::ISound>(&sound);
  s.Stroke({{1, 0}, {2, 0}, {3, 0}});
  EXPECT_EQ(sound.played, (std::vector<std::string>{"SFX_SELECT", "SFX_SELECT"}));
  s.Tap({2, 0});
  s.Tap({1, 0});
  EXPECT_EQ(sound.played.size(), 2u);
  sound.played.clear();
  s.Stroke(LOOP_ROAD);
  for (int i = 0; i < 600 && s.session->Results().empty(); ++i) s.Frames(1);
  const auto count = [&](const std::string& what) { return std::count(sound.played.begin(), sound.played.end(), what); };
  EXPECT_EQ(count("SFX_SELECT"), 9);
  EXPECT_EQ(count("group ITEM"), 8);  // one per coin
  s.E().SetService<Services::ISound>(nullptr);
}
