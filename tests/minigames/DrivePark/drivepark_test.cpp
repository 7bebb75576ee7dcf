// DrivePark played in the headless engine: levels from data texts and shipped levels, driven by
// the same pointer input a player uses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "app/Play.h"
#include "minigames/DrivePark/DrivePark.h"
#include "tests/support/Levels.h"
#include "tests/support/RecordedSounds.h"
#include "tests/support/TestSupport.h"

using namespace Platform;
using DrivePark::Car;

namespace {
// A session on one DrivePark data text, driven frame by frame.
struct ParkSession : TestSupport::LevelTextSession {
  TestSupport::RecordedSounds sounds;
  explicit ParkSession(const std::string& text, bool autoplay = false, uint64_t seed = 3)
      : LevelTextSession("DrivePark", text, autoplay, seed) {
    E().SetService<Services::ISound>(&sounds);
  }
  ~ParkSession() { E().SetService<Services::ISound>(nullptr); }
  DrivePark::Level* Level() { return RunningLevel<DrivePark::Level>(); }
  Car* TheCar() { return Level() ? Level()->GetCar() : nullptr; }
  Vector2 Middle() { return E().ScreenSize() * 0.5f; }
  void Press() { E().GetInput().Press(Middle()); }
  void Release() { E().GetInput().Release(Middle()); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) session->Frame();
  }
  template <class F>
  bool FramesUntil(int n, F done) {
    for (int i = 0; i < n; ++i) {
      if (done()) return true;
      session->Frame();
    }
    return done();
  }
};
}  // namespace

TEST(DrivePark, AShortPressCancelsTheDriftAndALateReleaseStillEndsIt) {
  ParkSession s("2 3 3");
  Car* car = s.TheCar();
  ASSERT_NE(car, nullptr);
  EXPECT_EQ(car->state, Car::State::RUN);
  // Shorter than the recover time: back to driving on.
  s.Press();
  s.Frames(1);
  EXPECT_EQ(car->state, Car::State::DRIFT);
  s.Frames(3);
  s.Release();
  s.Frames(1);
  EXPECT_EQ(car->state, Car::State::RUN);
  EXPECT_LT(std::fabs(car->GetPosition().x), 0.5f);
  // Released between the recover and the check time: the drift goes on until the check time.
  s.Press();
  s.Frames(1);
  ASSERT_EQ(car->state, Car::State::DRIFT);
  ASSERT_TRUE(s.FramesUntil(60, [&] { return car->driftTime > 0.2f; }));
  s.Release();
  s.Frames(1);
  EXPECT_EQ(car->state, Car::State::DRIFT);
  ASSERT_TRUE(s.FramesUntil(60, [&] { return car->state != Car::State::DRIFT; }));
  EXPECT_GE(car->driftTime, Car::DRIFT_CHECK_TIME - 0.02f);
  EXPECT_LT(car->driftTime, Car::DRIFT_CHECK_TIME + 0.05f);
}

TEST(DrivePark, ParkingEveryCarWinsAndCountsTheParkedCars) {
  ParkSession s("2 3 3", true);
  DrivePark::Level* l = s.Level();
  ASSERT_NE(l, nullptr);
  Car* first = s.TheCar();
  ASSERT_TRUE(s.FramesUntil(600, [&] { return l->state == DrivePark::Level::State::WAIT_CAR; }));
  EXPECT_EQ(l->carId, 1);
  EXPECT_EQ(s.session->GetGame()->GetLevelIntVariable("park", 0), 1);
  EXPECT_EQ(first->state, Car::State::END);
  EXPECT_FALSE(first->IsInNoParkingZone());
  EXPECT_GT(std::fabs(first->GetPosition().x), 2.5f);  // in the row of parked cars
  // The next car comes from behind the view, on the centre line.
  ASSERT_TRUE(s.FramesUntil(60, [&] { return s.TheCar() != first; }));
  EXPECT_LT(s.TheCar()->GetPosition().z, l->CameraZ());
  EXPECT_EQ(l->state, DrivePark::Level::State::RUN);
  ASSERT_TRUE(s.FramesUntil(900, [&] { return l->state == DrivePark::Level::State::WIN; }));
  EXPECT_EQ(l->carId, 2);
  EXPECT_EQ(s.sounds.Count("ITEM"), 2);
  EXPECT_EQ(s.sounds.Count("SFX_CRASH"), 0);
}

TEST(DrivePark, DriftingAtOnceEndsOnANoParkingCellOrAParkedCarAndLoses) {
  // Seed and gap chosen so the first block's gap lies well ahead of the start.
  for (uint64_t seed : {3u, 4u, 5u}) {
    ParkSession s("1 1", false, seed);
    DrivePark::Level* l = s.Level();
    ASSERT_NE(l, nullptr);
    Car* car = s.TheCar();
    s.Press();
    ASSERT_TRUE(s.FramesUntil(120, [&] { return l->state == DrivePark::Level::State::WAIT_LOSE; })) << seed;
    EXPECT_TRUE(car->state == Car::State::FAILED || (car->state == Car::State::END && car->IsInNoParkingZone())) << seed;
    if (car->state == Car::State::FAILED) {
      EXPECT_EQ(s.sounds.Count("SFX_CRASH"), 1) << seed;
    }
    s.Release();
    ASSERT_TRUE(s.FramesUntil(120, [&] { return l->state == DrivePark::Level::State::LOSE; })) << seed;
    EXPECT_EQ(l->carId, 0);
  }
}

TEST(DrivePark, ARetryKeepsTheParkedCarsAndGoesOnWithTheNextCarsGap) {
  ParkSession s("3 3 1 1", true);
  DrivePark::Level* l = s.Level();
  ASSERT_NE(l, nullptr);
  ASSERT_TRUE(s.FramesUntil(600, [&] { return l->state == DrivePark::Level::State::WAIT_CAR; }));
  EXPECT_EQ(l->GetParkGap(), 1);  // the second car's
  l->NotifyLose();
  // The loss reloads the level; the count survives and the street is laid out for car 1.
  s.Frames(200);
  ASSERT_EQ(s.session->Results().size(), 1u);
  EXPECT_FALSE(s.session->Results()[0].won);
  DrivePark::Level* again = nullptr;
  for (int i = 0; i < 600 && !again; ++i) {
    s.E().RunFrame();
    DrivePark::Level* running = s.Level();
    if (running && running->state == DrivePark::Level::State::RUN && running->GetCar()) again = running;
  }
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->carId, 1);
  EXPECT_EQ(again->state, DrivePark::Level::State::RUN);
  for (auto& h : again->blocks) {
    auto* b = dynamic_cast<DrivePark::RoadBlock*>(h.Get());
    ASSERT_NE(b, nullptr);
    // A one-cell gap: every cell but one on the gap's side has its parked car.
    EXPECT_EQ(b->parkingCells.size(), 1u);
    EXPECT_EQ(b->parkingCars.size(), static_cast<size_t>(2 * b->numCellPerSide - 1));
  }
}

// A detector keeps a handle to the car on its cell, and the physics reports the car leaving when
// it is destroyed there, so the detector forgets it rather than keeping a dead car.
TEST(DrivePark, ACarDestroyedOnANoParkingCellLeavesItsDetector) {
  ParkSession s("2 3 3");
  DrivePark::Level* l = s.Level();
  ASSERT_NE(l, nullptr);
  DrivePark::NoParkingDetector* detector = nullptr;
  for (auto* d : s.E().FindObjectsOfType<DrivePark::NoParkingDetector>())
    if (d->GetGameObject()->GetPosition().x > 0 && d->GetGameObject()->GetPosition().z > 10) detector = d;
  ASSERT_NE(detector, nullptr);
  // A car stood on the pavement side of the cell, clear of the parked car but on the detector.
  const Vector3 at = detector->GetGameObject()->GetPosition() + Vector3{1.0f, 0, 0};
  Car* car = l->SpawnPlayerCar(at);
  car->state = Car::State::END;  // standing still, outside the game flow
  s.Frames(2);
  ASSERT_EQ(detector->currentCar.Get(), car);
  ASSERT_TRUE(car->IsInNoParkingZone());
  s.E().Destroy(car->GetGameObject());
  s.Frames(2);
  EXPECT_TRUE(detector->currentCar == Handle<Car>()) << "the detector still holds the destroyed car";
  // A new car on the same cell becomes the detector's car.
  Car* next = l->SpawnPlayerCar(at);
  next->state = Car::State::END;
  s.Frames(2);
  EXPECT_EQ(detector->currentCar.Get(), next);
  EXPECT_TRUE(next->IsInNoParkingZone());
  // And a cell destroyed under a car releases it.
  s.E().Destroy(detector->GetGameObject());
  s.Frames(2);
  EXPECT_FALSE(next->IsInNoParkingZone());
}

TEST(DrivePark, ShippedLevelsFromTheFirstToTheHardestAreWonByTheBot) {
  TestSupport::ExpectBotWins({"DrivePark_01", "DrivePark_13", "DrivePark_22"}, 6000, 11);
}

// The game reads a level text with the model's reader, as `levels check` does: zero cars is
// refused in both, as a text that would leave no gap to look up.
TEST(DrivePark, TheGameRefusesWhatTheToolsRefuseWithTheSameMessage) {
  TestSupport::ExpectRefusedAlike("DrivePark", {
      {"0", "token 0 '0': expected an integer from 1 to 50 for cars to park"},
      {"2 3", "token 2: expected gap size in cells of car 1, but the data ends here"},
      {"1 3 3", "token 2 '3': expected the data to end here"},
      {"1 0", "token 1 '0': expected an integer from 1 to 16 for gap size in cells of car 0"},
  });
}
