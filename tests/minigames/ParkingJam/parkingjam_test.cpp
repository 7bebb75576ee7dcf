#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include <nlohmann/json.hpp>
#include <sstream>

#include "app/LevelsTool.h"
#include "app/Play.h"
#include "minigames/ParkingJam/Bot.h"
#include "minigames/ParkingJam/ParkingJam.h"
#include "platform/storage/Files.h"
#include "tests/core/Fakes.h"
#include "tests/support/Levels.h"
#include "tests/support/TestSupport.h"

using namespace Platform;
using ParkingJam::Car;
using Command = ParkingJam::Car::MoveCommand;

namespace {
// Records sound groups and what the level reports to its host.
struct Sounds : Services::ISound {
  std::vector<std::string> groups;
  void PlaySound(const std::string&) override {}
  void PlayGroup(const std::string& g) override { groups.push_back(g); }
  void PlayMusic(const std::string&) override {}
  int PlayLoop(const std::string&, float) override { return 0; }
  void StopLoop(int) override {}
  int Count(const std::string& g) const { return static_cast<int>(std::count(groups.begin(), groups.end(), g)); }
};

struct Host : Base::LevelHost {
  std::vector<float> progress;
  int wins = 0;
  void PauseGame() override {}
  void ResumeGame() override {}
  void SetWin() override { ++wins; }
  void SetLose() override {}
  bool IsRunning() const override { return true; }
  float GetDeltaTime() const override { return 1.0f / 60; }
  void SetProgress(float v) override { progress.push_back(v); }
  void ShowProgressText() override {}
  void SetProgressText(int, int) override {}
  void AddCash(Vector2) override {}
  void SetLevelVariable(const std::string&, int) override {}
  int GetLevelIntVariable(const std::string&, int d) const override { return d; }
  GameObject* AddHUDAttachmentObject(const ObjectTemplate&) override { return nullptr; }
};

// A session on one ParkingJam data text, frame by frame.
struct Session : TestSupport::LevelTextSession {
  Sounds sounds;
  Host host;
  Services::ISound* realSound = nullptr;

  Session(const std::string& text, bool autoplay) : LevelTextSession("ParkingJam", text, autoplay, 5) {}
  ~Session() {
    if (realSound) session->GetEngine().SetService<Services::ISound>(realSound);
  }
  // Sounds and host reports go to the recorders from here on.
  void Record() {
    realSound = session->GetEngine().GetService<Services::ISound>();
    session->GetEngine().SetService<Services::ISound>(&sounds);
    Level()->game = &host;
  }
  ParkingJam::Level* Level() { return RunningLevel<ParkingJam::Level>(); }
  Vector2 Screen(Vector3 w) {
    Vector3 s = Level()->gameCamera->WorldToScreenPoint(w);
    return {s.x, s.y};
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) session->Frame();
  }
  // Runs frames until the predicate holds; false if it never does within the limit.
  template <class F>
  bool Until(F f, int limit = 3000) {
    for (int i = 0; i < limit; ++i) {
      if (f()) return true;
      session->Frame();
    }
    return f();
  }
  // Presses on the car's roof, moves the finger `distance` world units along world axis `axis`
  // and releases.
  void Swipe(Car& car, Vector3 offset) {
    Vector3 f = car.GetMoveVector();
    Vector2 press = Screen(car.position - f * (car.height * 0.5f) + Vector3{0, 0.4f, 0});
    Vector3 ground = Level()->GetGroundPosition(press);
    E().GetInput().Press(press);
    Frames(1);
    E().GetInput().Move(Screen(ground + offset));
    Frames(1);
    E().GetInput().Release(Screen(ground + offset));
    Frames(1);
  }
};

bool AllStanding(ParkingJam::Level& l) {
  for (auto& h : l.cars)
    if (Car* c = h.Get(); c && !c->IsStanding()) return false;
  return true;
}

// 5x4 lot: car 0 faces north in column 1 (rows 0-1), car 1 faces east in row 3 (columns 0-1),
// a cone at (4, 3), an "Empty" placeholder record of four tokens, car 2 faces west at row 0
// (columns 3-4), and a planter lies east-west at row 2 (columns 1-2).
const char* LOT = "5 4 50.0\n1\n0 Decor/Lamp\n1 0 0 Car Car2\n0 3 1 Car Car2\n4 3 0 Obstacle Obstacles/Cone\n"
                  "2 2 0 Empty\n4 0 3 Car Car2\n1 2 1 Obstacle Obstacles/Planter\n";
}  // namespace

TEST(ParkingJam, LoadingPlacesPiecesOnTheGridAndLaysTheRoad) {
  Session s(LOT, false);
  ParkingJam::Level* l = s.Level();
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->cars.size(), 3u);  // the Empty record took four tokens, so car 2 was read whole
  EXPECT_EQ(l->numCars, 3);
  EXPECT_EQ(l->markers.size(), 7u * 6u);
  Car* north = l->GetCar(0);
  Car* east = l->GetCar(1);
  Car* west = l->GetCar(2);
  EXPECT_EQ(l->ItemAt(1, 0), north);
  EXPECT_EQ(l->ItemAt(1, 1), north);
  EXPECT_EQ(l->ItemAt(0, 3), east);
  EXPECT_EQ(l->ItemAt(1, 3), east);
  EXPECT_EQ(l->ItemAt(3, 0), west);
  EXPECT_EQ(l->ItemAt(4, 0), west);
  EXPECT_NE(dynamic_cast<ParkingJam::Obstacle*>(l->ItemAt(4, 3)), nullptr);
  auto* planter = dynamic_cast<ParkingJam::Obstacle*>(l->ItemAt(1, 2));
  ASSERT_NE(planter, nullptr);
  EXPECT_EQ(l->ItemAt(2, 2), planter);  // its zone follows its rotation
  EXPECT_EQ(l->ItemAt(3, 2), nullptr);
  EXPECT_EQ(l->ItemAt(0, 2), nullptr);
  EXPECT_EQ(l->ItemAt(-1, -1), nullptr);
  // Pivots sit at the middle of the front edge.
  EXPECT_NEAR(north->position.x, 1.5f, 1e-5);
  EXPECT_NEAR(north->position.z, 2.0f, 1e-5);
  EXPECT_NEAR(east->position.x, 2.0f, 1e-5);
  EXPECT_NEAR(east->position.z, 3.5f, 1e-5);
  EXPECT_NEAR(west->position.x, 3.0f, 1e-5);
  EXPECT_EQ(l->GetExitDistance(), 6 - 2);
  // Road: 4 corners; bottom 3, right 2, top round(5 - 3.2) = 2, left round(1.2 + 4 + 4) + 3 = 12, exit lane 4.
  EXPECT_EQ(l->roadRoot->GetChildren().size(), 4u + 3 + 2 + 2 + 12 + 4);
  EXPECT_EQ(l->objectRoot->GetChildren().size(), 1u);
  EXPECT_NEAR(l->parkingLotObject->localScale.x, 5, 1e-5);
  EXPECT_NEAR(l->parkingLotTopObject->GetPosition().z, 4, 1e-5);
}

TEST(ParkingJam, ASwipeMustPassTheLimitAlongTheCar) {
  Session s(LOT, false);
  s.Record();
  Car* west = s.Level()->GetCar(2);  // faces west at row 0, columns 3-4; free ahead up to column 2
  s.Swipe(*west, {-0.39f, 0, 0});
  EXPECT_TRUE(west->IsStanding());
  s.Swipe(*west, {0, 0, -2.0f});  // across the car: not along its axis
  EXPECT_TRUE(west->IsStanding());
  EXPECT_EQ(s.sounds.Count("SWIPE"), 0);
  s.Swipe(*west, {-0.41f, 0, 0});
  EXPECT_EQ(s.sounds.Count("SWIPE"), 1);
  EXPECT_FALSE(west->IsStanding());
}

TEST(ParkingJam, ACarBumpsIntoANeighbourAtOnceOrDrivesOnUntilItHitsSomething) {
  // Column 0: car 0 faces north at rows 0-1 with car 1 right ahead (rows 2-3); car 2 faces east
  // in row 5 with a cone three cells ahead.
  Session s("5 6 50.0\n0\n0 0 0 Car Car2\n0 2 0 Car Car2\n0 5 1 Car Car2\n4 5 0 Obstacle Obstacles/Cone\n", false);
  s.Record();
  ParkingJam::Level* l = s.Level();
  Car* blocked = l->GetCar(0);
  s.Swipe(*blocked, {0, 0, 1.0f});
  EXPECT_TRUE(blocked->IsStanding());
  EXPECT_EQ(s.sounds.Count("IMPACT"), 1);
  EXPECT_EQ(blocked->HeldZone(), (ParkingJam::Zone{0, 0, 0, 1}));
  Car* driver = l->GetCar(2);
  s.Swipe(*driver, {1.0f, 0, 0});
  ASSERT_TRUE(s.Until([&] { return driver->IsStanding(); }));
  EXPECT_EQ(driver->HeldZone(), (ParkingJam::Zone{2, 5, 3, 5}));  // nose against the cone
  EXPECT_NEAR(driver->position.x, 4.0f, 1e-4);
  EXPECT_EQ(s.sounds.Count("IMPACT"), 2);
  EXPECT_EQ(l->ItemAt(0, 5), nullptr);
  EXPECT_EQ(l->ItemAt(3, 5), driver);
}

TEST(ParkingJam, ACarInTheTopRowDrivesTheWholeRingToTheExitAndWins) {
  Session s("4 3 50.0\n0\n3 1 0 Car Car2\n", false);
  s.Record();
  ParkingJam::Level* l = s.Level();
  Car* car = l->GetCar(0);
  s.Swipe(*car, {0, 0, 1.0f});
  // It turns east onto the top road, then south, west and north round the corners.
  std::vector<int> headings{car->dir};
  bool leftGrid = false;
  ASSERT_TRUE(s.Until([&] {
    if (car->dir != headings.back()) headings.push_back(car->dir);
    if (!car->hasCollision) leftGrid = true;
    return car->IsStanding() && !car->hasCollision;
  }));
  EXPECT_EQ(headings, (std::vector<int>{0, 1, 2, 3, 0}));
  EXPECT_TRUE(leftGrid);
  for (auto& cell : l->markers) EXPECT_EQ(cell.Get(), nullptr);  // it holds nothing any more
  EXPECT_GT(car->position.z, l->roadSize + 3 + l->GetExitDistance());
  EXPECT_EQ(s.host.wins, 1);
  EXPECT_EQ(s.host.progress, std::vector<float>{1.0f});
  EXPECT_TRUE(l->HasFinished());
  EXPECT_EQ(s.sounds.Count("ITEM"), 1);
  // Once the level is won the cars no longer answer to the finger.
  EXPECT_TRUE(car->IsStanding());
}

TEST(ParkingJam, ProgressCountsExitedCarsAndBackwardsExitsSwingIntoTheTraffic) {
  // Car 0 faces north in the bottom row and reverses out; car 1 faces east and drives out forwards.
  Session s("4 4 50.0\n0\n0 0 0 Car Car2\n2 3 1 Car Car2\n", false);
  s.Record();
  ParkingJam::Level* l = s.Level();
  Car* reverser = l->GetCar(0);
  s.Swipe(*reverser, {0, 0, -1.0f});
  // A north-facing car backs out and swings round to face west on the bottom road.
  ASSERT_TRUE(s.Until([&] { return reverser->dir == 3; }));
  EXPECT_EQ(reverser->HeldZone().y0, -1);
  ASSERT_TRUE(s.Until([&] { return !reverser->hasCollision && reverser->IsStanding(); }));
  EXPECT_EQ(s.host.progress, std::vector<float>{0.5f});
  EXPECT_EQ(s.host.wins, 0);
  s.Swipe(*l->GetCar(1), {1.0f, 0, 0});
  ASSERT_TRUE(s.Until([&] { return AllStanding(*l) && !l->GetCar(1)->hasCollision; }));
  EXPECT_EQ(s.host.progress, (std::vector<float>{0.5f, 1.0f}));
  EXPECT_EQ(s.host.wins, 1);
}

TEST(ParkingJam, ACarWaitsWithStillWheelsWhileTheRoadAheadIsHeldThenGoesOnByItself) {
  // Two east-facing cars in the right-hand column's rows leave onto the same road stretch.
  Session s("3 3 50.0\n0\n1 1 1 Car Car2\n1 0 1 Car Car2\n", false);
  ParkingJam::Level* l = s.Level();
  Car* first = l->GetCar(0);
  Car* second = l->GetCar(1);
  first->Move(true);
  s.Frames(2);
  second->Move(true);
  // The lower car takes the road first; the upper one waits behind it for the road cells.
  ASSERT_TRUE(s.Until([&] { return first->isWaiting || second->isWaiting; }));
  Car* waiter = first->isWaiting ? first : second;
  EXPECT_EQ(waiter, first);
  const Quaternion before = waiter->wheels[0]->localRotation;
  s.Frames(1);
  ASSERT_TRUE(waiter->isWaiting);
  const Quaternion after = waiter->wheels[0]->localRotation;
  EXPECT_EQ(std::make_tuple(before.x, before.y, before.z, before.w), std::make_tuple(after.x, after.y, after.z, after.w));
  ASSERT_TRUE(s.Until([&] { return l->HasFinished(); }));
  EXPECT_FALSE(first->hasCollision);
  EXPECT_FALSE(second->hasCollision);
  EXPECT_TRUE(l->HasFinished());
}

TEST(ParkingJam, AMergingCarWaitsForTheRoadCarsItWouldCut) {
  // Car 0 leaves north from column 0 and drives east along the top road; car 1 leaves north from
  // column 2 just as car 0 is about to pass it, so it waits at the lot's edge.
  Session s("5 2 50.0\n0\n0 0 0 Car Car2\n2 0 0 Car Car2\n", false);
  ParkingJam::Level* l = s.Level();
  Car* onRoad = l->GetCar(0);
  Car* merging = l->GetCar(1);
  onRoad->Move(true);
  ASSERT_TRUE(s.Until([&] { return onRoad->moveCommand == Command::FORWARD_OUT && onRoad->NextZone().x1 == 1; }));
  merging->Move(true);
  EXPECT_TRUE(merging->isWaiting);
  EXPECT_EQ(merging->moveCommand, Command::TURN);
  ASSERT_TRUE(s.Until([&] { return l->HasFinished(); }, 2000));
}

// Sending every car out at once fills the road. The queue must never close round the whole ring:
// the first car on the left-hand road would then wait for a car merging at the top left corner,
// which waits for the queue ahead of it, which waits for that first car, and the level could
// never be won.
TEST(ParkingJam, TheRoadNeverJamsWhenEveryCarIsSentOutAtOnce) {
  std::string text = "6 6 50.0\n0\n";
  for (int x = 0; x < 6; ++x)
    for (int y = 0; y < 6; y += 2) text += std::to_string(x) + " " + std::to_string(y) + " 0 Car Car2\n";
  Session s(text, false);
  ParkingJam::Level* l = s.Level();
  ASSERT_EQ(l->cars.size(), 18u);
  int maxLoad = 0;
  ASSERT_TRUE(s.Until(
      [&] {
        int load = 0;
        for (auto& h : l->cars) {
          Car* c = h.Get();
          if (c->isOnRoad) load += c->height;
          if (c->IsStanding() && c->hasCollision) c->Move(true);
        }
        maxLoad = std::max(maxLoad, load);
        return l->HasFinished();
      },
      8000))
      << "the road jammed";
  EXPECT_LE(maxLoad, 12);
}

TEST(ParkingJam, TheRoadAdmitsNoMoreCarsThanItCanClear) {
  // A 2x2 lot: its ring holds at most four cells' worth of cars (width + height).
  Session s("2 2 50.0\n0\n0 0 0 Car Car2\n1 0 0 Car Car2\n", false);
  ParkingJam::Level* l = s.Level();
  Car* a = l->GetCar(0);
  Car* b = l->GetCar(1);
  EXPECT_TRUE(l->RoadHasRoomFor(*a));
  a->isOnRoad = true;
  EXPECT_TRUE(l->RoadHasRoomFor(*b));  // 2 + 2 cells
  a->height = 3;
  EXPECT_FALSE(l->RoadHasRoomFor(*b));  // 3 + 2 cells
  a->height = 2;
  a->isOnRoad = false;
  a->Move(true);
  b->Move(true);
  ASSERT_TRUE(s.Until([&] { return l->HasFinished(); }));
}

TEST(ParkingJam, TheBotWinsShippedLevelsThroughPointerInput) {
  TestSupport::ExpectBotWins({"ParkingJam_01", "ParkingJam_12", "ParkingJam_24"}, 4000);
}

TEST(ParkingJam, TheBotSeesTheLotAsItStands) {
  Session s(LOT, false);
  std::vector<int> indices;
  ParkingJam::Puzzle::Lot lot = ParkingJam::LotOf(*s.Level(), &indices);
  EXPECT_EQ(ParkingJam::Puzzle::Validate(lot), "");
  ASSERT_EQ(lot.Cars().size(), 3u);
  EXPECT_EQ(indices, (std::vector<int>{0, 1, 2}));
  const auto cars = lot.Cars();
  EXPECT_EQ(cars[2].x, 4);
  EXPECT_EQ(cars[2].y, 0);
  EXPECT_EQ(cars[2].dir, 3);
}

TEST(ParkingJamLevelsTool, SolveAnswersInJsonAndFailsOnlyOnMalformedData) {
  TestSupport::TempDir dir;
  auto run = [&](const char* text, bool json) {
    std::string path = JoinPath(dir.Path(), "lot.txt");
    WriteFileAtomically(path, text);
    std::vector<std::string> args{"solve", "--game", "ParkingJam", path};
    if (json) args.push_back("--json");
    std::ostringstream out, err;
    int code = App::RunLevels(args, out, err);
    return std::make_tuple(code, out.str(), err.str());
  };
  auto [code, out, err] = run("4 4 50.0 0 1 1 0 Car Car2 1 3 1 Car Car2", true);
  ASSERT_EQ(code, 0) << err;
  auto j = nlohmann::json::parse(out);
  EXPECT_TRUE(j["solvable"].get<bool>());
  EXPECT_EQ(j["moves"], 2);
  // One swipe per car, each naming the car and the way it drives.
  ASSERT_EQ(j["solution"].size(), 2u);
  EXPECT_NE(j["solution"][0]["car"], j["solution"][1]["car"]);
  for (auto& swipe : j["solution"]) {
    const std::string way = swipe["direction"].get<std::string>();
    EXPECT_TRUE(way == "forward" || way == "backward") << way;
  }
  auto [stuckCode, stuckOut, stuckErr] =
      run("3 4 50.0 0 1 1 0 Car Car2 1 0 0 Obstacle Obstacles/Cone 1 3 0 Obstacle Obstacles/Cone", true);
  EXPECT_EQ(stuckCode, 0) << stuckErr;
  EXPECT_FALSE(nlohmann::json::parse(stuckOut)["solvable"].get<bool>());
  auto [badCode, badOut, badErr] = run("4 4 50.0 0 1 1 north Car Car2", false);
  EXPECT_EQ(badCode, 2);
  EXPECT_NE(badErr.find("token 6 'north'"), std::string::npos) << badErr;
}

namespace {
struct Outcome {
  int code;
  std::string out, err;
};

Outcome RunLevels(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int code = App::RunLevels(args, out, err);
  return {code, out.str(), err.str()};
}
}  // namespace

// The game loads a lot through the same reader as `levels check`: each lot the tools refuse, the
// game refuses too, with the same message naming the file and the record.
TEST(ParkingJam, ABrokenLotIsAContentErrorInTheGameAndTheToolsAlike) {
  TestSupport::ExpectRefusedAlike("ParkingJam", {
      {"4 4 50.0 0 3 0 1 Car Car2", "record 0 (token 4): lies outside the 4x4 lot (columns 3..4, rows 0..0)"},
      {"4 4 50.0 0 0 0 0 Car Car2 0 1 0 Obstacle Obstacles/Cone", "record 1 (token 9): overlaps record 0 at cell (0, 1)"},
      {"4 4 50.0 0 0 0 0 Car Bus", "record 0 (token 4): unknown car group 'Bus', expected Car2 or Car3"},
      {"4 4 50.0 0 0 0 4 Car Car2", "record 0 (token 4): direction 4 is not 0, 1, 2 or 3"},
      {"4 4 50.0 0 1 1 -1 Car Car2", "record 0 (token 4): direction -1 is not 0, 1, 2 or 3"},
      // Only a leaving car wins, so a lot without one would never end.
      {"4 4 50.0 0 1 1 0 Obstacle Obstacles/Cone", "the lot has no car"},
      // Bounded before anything is sized by it.
      {"50000 50000 50.0 0 0 0 0 Car Car2", "token 0 '50000': expected an integer from 1 to 14 for lot width"},
  });
}

TEST(ParkingJamLevelsTool, ASearchThatRunsOutOfItsBudgetSaysItGaveUp) {
  // Four cars that need one swipe to make room, beside nine columns of three cars that can leave
  // in tens of millions of orders: every one of them is searched before the extra swipe.
  std::ostringstream text;
  text << "14 14 50.0 0 1 3 1 Car Car2 3 3 0 Car Car2 3 2 3 Car Car2 1 1 0 Car Car2 0 3 0 Obstacle Obstacles/Cone "
          "3 6 0 Obstacle Obstacles/Cone 4 2 0 Obstacle Obstacles/Cone 1 0 0 Obstacle Obstacles/Cone";
  for (int x = 5; x < 14; ++x)
    for (int y = 8; y < 14; y += 2) text << ' ' << x << ' ' << y << " 0 Car Car2";
  TestSupport::TempDir dir;
  const std::string path = JoinPath(dir.Path(), "lot.txt");
  WriteFileAtomically(path, text.str());
  const Outcome json = RunLevels({"solve", "--game", "ParkingJam", path, "--json"});
  EXPECT_EQ(json.code, 3) << json.err;
  const auto j = nlohmann::json::parse(json.out);
  EXPECT_TRUE(j["gaveUp"].get<bool>());
  EXPECT_FALSE(j["solvable"].get<bool>());
  const Outcome plain = RunLevels({"solve", "--game", "ParkingJam", path});
  EXPECT_EQ(plain.code, 3);
  EXPECT_EQ(plain.out.rfind("gave up after ", 0), 0u) << plain.out;
}

TEST(ParkingJam, TheFirstLotOpensWithASwipeHandThatGoesOnceTheCarDrives) {
  const TestSupport::ShippedText first = TestSupport::ShippedLevelTexts("ParkingJam").front();
  Fakes::Views views;
  Session s(first.text, false);
  s.E().SetService<Services::IViewManager>(&views);
  ParkingJam::Level* l = s.Level();
  EXPECT_EQ(l->hintId, "HINT_PARKINGJAM");
  ASSERT_EQ(l->tutorialData, "Levels/ParkingJam/" + first.name);
  l->LoadTutorial(l->tutorialName);  // again, now that a view stack exists
  s.Frames(1);
  ASSERT_NE(views.lastView, nullptr);
  EXPECT_EQ(views.lastView->calls, std::vector<std::string>{"swipe"});
  Car* car = l->GetCar(0);
  s.Swipe(*car, car->GetMoveVector() * 1.0f);
  s.Frames(1);
  EXPECT_EQ(views.lastView->calls, (std::vector<std::string>{"swipe", "hide"}));
  s.E().SetService<Services::IViewManager>(nullptr);
}

TEST(ParkingJam, LeavingCarsShrinkAwayAtTheEndOfTheRoadInsteadOfPilingUp) {
  // Two cars leave one after the other up the same exit.
  Session s("4 4 50 0 0 0 0 Car Car2 2 0 0 Car Car2", true);
  ParkingJam::Level* l = s.Level();
  ASSERT_TRUE(s.Until([&] { return l->HasFinished(); }, 6000));
  s.Frames(60);
  for (auto& h : l->cars) {
    Car* c = h.Get();
    ASSERT_NE(c, nullptr);
    // Shrunk away by the step on which it counts as out; the last car too, though the level
    // stops there.
    EXPECT_LT(c->GetGameObject()->localScale.x, 1e-3f) << "an exited car stays on the road";
    // It vanished on asphalt: the left road runs past where its front went.
    EXPECT_LE(c->position.z, l->LotBounds().max.z);
  }
}
