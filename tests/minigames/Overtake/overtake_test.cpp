// Overtake played in the headless engine: levels from data texts and shipped levels, driven by
// the same pointer input a player uses.
#include <gtest/gtest.h>

#include <sstream>

#include "app/Play.h"
#include "minigames/Overtake/Overtake.h"
#include "minigames/Overtake/road/LevelSet.h"
#include "minigames/shared/Emoji/Emoji.h"
#include "platform/storage/Files.h"
#include "tests/support/Levels.h"
#include "tests/support/RecordedSounds.h"
#include "tests/support/TestSupport.h"

using namespace Platform;
namespace Road = Overtake::Road;

namespace {
using Sounds = TestSupport::RecordedSounds;

struct Haptics : Services::IHaptics {
  std::vector<Services::UIFeedbackType> pulses;
  void Pulse(Services::UIFeedbackType t) override { pulses.push_back(t); }
  int Count(Services::UIFeedbackType t) const { return static_cast<int>(std::count(pulses.begin(), pulses.end(), t)); }
};

// A session on one Overtake data text, driven frame by frame.
struct OvertakeSession : TestSupport::LevelTextSession {
  TestSupport::RecordedSounds sounds;
  Haptics haptics;
  OvertakeSession(const std::string& text, bool autoplay = false, uint64_t seed = 5,
                  const std::string& scene = "Overtake")
      : LevelTextSession(scene, text, autoplay, seed) {
    E().SetService<Services::ISound>(&sounds);
    E().SetService<Services::IHaptics>(&haptics);
  }
  ~OvertakeSession() {
    E().SetService<Services::ISound>(nullptr);
    E().SetService<Services::IHaptics>(nullptr);
  }
  Overtake::Level* Level() { return RunningLevel<Overtake::Level>(); }
  Overtake::Car* Car() { return Level() ? Level()->playerCar.Get() : nullptr; }
  int CountTraffic(int direction) {
    int n = 0;
    for (auto& h : Level()->trafficCars)
      if (Overtake::TrafficCar* c = h.Get(); c && c->direction == direction) ++n;
    return n;
  }
};
}  // namespace

TEST(Overtake, LanesWithANegativeGapGetNoCarsAndTheOthersAreSpacedByTheirGaps) {
  // After the name come the number of cars to pass, the smallest and largest gap in the right
  // lane, and the same pair for the oncoming lane. In the first text these are 50, then 20 to 30,
  // and no oncoming traffic.
  struct Case {
    const char* text;
    bool right, left;
  } cases[] = {{"none 50 20 30 -1 -1", true, false}, {"none 50 -1 -1 30 40", false, true}, {"none 50 -1 -1 -1 -1", false, false}};
  for (auto& c : cases) {
    OvertakeSession s(c.text);
    ASSERT_NE(s.Level(), nullptr) << c.text;
    s.Frames(400);
    EXPECT_EQ(s.CountTraffic(1) > 0, c.right) << c.text;
    EXPECT_EQ(s.CountTraffic(-1) > 0, c.left) << c.text;
    // Right-lane cars follow each other at least the smallest gap plus the level's carGap apart.
    std::vector<float> d;
    for (auto& h : s.Level()->trafficCars)
      if (auto* t = h.Get(); t && t->direction == 1) d.push_back(t->GetPathDistance());
    // Relies on the list holding the cars by rising path distance. With the first text a neighbour
    // must be at least 19.5 plus carGap further on; without right-lane cars the loop has nothing
    // to compare.
    for (size_t i = 1; i < d.size(); ++i) EXPECT_GE(d[i] - d[i - 1], 20 + s.Level()->carGap - 0.5f) << c.text;
    // Every car keeps to the middle of its lane, on the road, facing its way.
    for (auto& h : s.Level()->trafficCars) {
      Overtake::TrafficCar* t = h.Get();
      if (!t) continue;
      EXPECT_FALSE(t->isHit);
      // The lane argument is 0 for the right lane and 1 for the oncoming lane, and the last one
      // turns the pose round for cars coming the other way.
      Road::Pose lane = s.Level()->GetPieceTransform(t->pieceId, t->pieceDistance, t->direction == -1 ? 1.0f : 0.0f,
                                                     t->direction == -1);
      Vector3 at = t->body->GetPosition();
      EXPECT_LT(Vector3::Distance(at, lane.position), 0.3f) << c.text;
      EXPECT_NEAR(at.y, 0, 0.1f) << c.text;
      EXPECT_NEAR(Road::DeltaAngle(t->body->GetRotation().EulerAngles().y, lane.rotationY), 0, 3.0f) << c.text;
    }
  }
}

// Traffic is created 150 ahead of the player, so a scene's speeds decide how long a level opens
// on an empty road; in every scene a car is in plain view within three seconds of the start.
TEST(Overtake, EverySceneBringsItsFirstCarIntoViewWithinThreeSeconds) {
  for (const std::string& scene : Road::SceneNames()) {
    OvertakeSession s("none 50 28 38 -1 -1", false, 5, scene);
    ASSERT_NE(s.Level(), nullptr) << scene;
    auto inView = [&] {
      for (auto& h : s.Level()->trafficCars)
        if (Overtake::TrafficCar* t = h.Get();
            t && t->GetPathDistance() - s.Car()->GetPathDistance() <= Road::VIEW_DISTANCE)
          return true;
      return false;
    };
    EXPECT_TRUE(s.FramesUntil(static_cast<int>(Road::MAX_FIRST_CAR_SECONDS * 60), inView)) << scene;
  }
}

TEST(Overtake, HoldingSwingsOutAtFullSpeedAndReleasingSlowsBehindTheCarAhead) {
  OvertakeSession s("none 50 30 40 -1 -1");
  Overtake::Level* l = s.Level();
  Overtake::Car* car = s.Car();
  ASSERT_NE(car, nullptr);
  EXPECT_FLOAT_EQ(car->speed, car->maxSpeed);  // it starts at full speed
  // Released, it catches up with the first right-lane car and follows it at the traffic speed.
  ASSERT_TRUE(s.FramesUntil(1500, [&] { return l->nearRightTrafficCar.Get() && l->nearRightTrafficCarGap < l->slowDistance; }));
  s.Frames(200);
  EXPECT_NEAR(car->speed, l->trafficCarSpeed, 1.0f);
  EXPECT_GT(l->nearRightTrafficCarGap, 0);
  EXPECT_LE(l->nearRightTrafficCarGap, l->brakeDistance + 0.5f);
  EXPECT_FLOAT_EQ(car->overtakeProgress, 0);
  EXPECT_FALSE(car->windPS->GetComponent<ParticleSystem>()->IsPlaying());
  Animator* driver = car->driverAnimator.Get();
  ASSERT_NE(driver, nullptr);
  // Held: into the left lane at full speed, the driver leaning left.
  s.Press();
  s.Frames(3);
  EXPECT_TRUE(l->IsPressing());
  EXPECT_EQ(driver->GetInteger("Turn"), -1);
  ASSERT_TRUE(s.FramesUntil(120, [&] { return car->speed == car->maxSpeed; }));
  EXPECT_FLOAT_EQ(car->overtakeProgress, 1);
  EXPECT_FLOAT_EQ(car->targetSpeed, car->maxSpeed);
  EXPECT_FLOAT_EQ(car->speed, car->maxSpeed);
  EXPECT_TRUE(car->windPS->GetComponent<ParticleSystem>()->IsPlaying());
  EXPECT_EQ(l->curOvertake, 1);  // passed the car
  EXPECT_EQ(s.sounds.Count("CAR_PASS"), 1);
  EXPECT_EQ(s.haptics.Count(Services::UIFeedbackType::ImpactLight), 1);
  EXPECT_EQ(s.session->GetGame()->GetLevelIntVariable("overtake", 0), 1);
  s.Release();
  s.Frames(3);
  EXPECT_EQ(driver->GetInteger("Turn"), 1);
  s.Frames(60);
  EXPECT_FLOAT_EQ(car->overtakeProgress, 0);
}

TEST(Overtake, ReleasingAlongsideARightLaneCarKeepsTheCarOutAndStopsIt) {
  OvertakeSession s("none 50 30 40 -1 -1");
  Overtake::Level* l = s.Level();
  Overtake::Car* car = s.Car();
  // Following the car ahead at its speed, then out and alongside at a small speed difference.
  ASSERT_TRUE(s.FramesUntil(1500, [&] {
    return l->nearRightTrafficCar.Get() && l->nearRightTrafficCarGap <= l->brakeDistance + 0.5f &&
           std::abs(car->speed - l->trafficCarSpeed) < 1;
  }));
  s.Press();
  // Alongside: the gap to the near car is negative.
  ASSERT_TRUE(s.FramesUntil(200, [&] { return car->overtakeProgress >= 1 && l->HasNearRightCar(); }));
  s.Release();
  s.Frames(10);
  EXPECT_TRUE(l->HasNearRightCar() || l->curOvertake == 1);
  if (l->HasNearRightCar()) {
    EXPECT_FLOAT_EQ(car->overtakeProgress, 1);
    EXPECT_FLOAT_EQ(car->targetSpeed, 0);
  }
  // Once the right-lane car has gone past, it swings back in.
  ASSERT_TRUE(s.FramesUntil(600, [&] { return car->overtakeProgress == 0; }));
  EXPECT_EQ(l->curOvertake, 0);  // it fell back behind the car instead of passing it
}

TEST(Overtake, ReachingTheTargetPlacesTheFinishAndDrivingPastItWins) {
  OvertakeSession s("none 1 30 40 -1 -1");
  Overtake::Level* l = s.Level();
  Overtake::Car* car = s.Car();
  s.Press();
  ASSERT_TRUE(s.FramesUntil(1500, [&] { return l->state == Overtake::Level::State::WAIT_WIN; }));
  ASSERT_TRUE(l->finishSign);
  float at = car->GetPathDistance();
  // The win lies 15 beyond the sign, so the car drives past it before the level ends.
  EXPECT_NEAR(l->targetWin, at + 195, 1.0f);
  // The sign stands 180 ahead on the centre line.
  Vector3 sign = l->finishSign->GetPosition();
  // This is the straight line between the two, while the 180 runs along the road, so bends and the
  // car's place across the road make them differ; hence the wide tolerance.
  EXPECT_NEAR(Vector3::Distance(sign, car->cachedTransform->GetPosition()), 180, 12.0f);
  s.Release();
  s.Frames(2000);
  ASSERT_EQ(s.session->Results().size(), 1u);
  EXPECT_TRUE(s.session->Results()[0].won);
}

TEST(Overtake, TouchingOncomingTrafficCrashesAndLosesAfterTheWait) {
  OvertakeSession s("none 50 -1 -1 20 30");
  Overtake::Level* l = s.Level();
  Overtake::Car* car = s.Car();
  s.Press();  // straight into the oncoming lane and stay there
  ASSERT_TRUE(s.FramesUntil(1500, [&] { return car->isHit; }));
  EXPECT_EQ(l->state, Overtake::Level::State::WAIT_LOSE);
  EXPECT_GE(s.sounds.Count("SFX_CRASH"), 1);
  EXPECT_GE(s.sounds.Count("IMPACT"), 1);
  EXPECT_GE(s.haptics.Count(Services::UIFeedbackType::ImpactHeavy), 2);
  EXPECT_GE(s.haptics.Count(Services::UIFeedbackType::ImpactMedium), 1);
  EXPECT_FALSE(car->windPS->GetComponent<ParticleSystem>()->IsPlaying());
  Emoji* face = car->GetEmoji();
  if (face) {
    EXPECT_TRUE(face->GetGameObject()->IsActiveInHierarchy());
  }
  // The other car was knocked up into the air.
  bool flying = false;
  for (auto& h : l->trafficCars)
    if (auto* t = h.Get(); t && t->isHit && t->body->GetPosition().y > 0.3f) flying = true;
  // The push may need a few frames to lift the car, so the height is looked at both before and
  // after them.
  s.Frames(5);
  for (auto& h : l->trafficCars)
    if (auto* t = h.Get(); t && t->isHit && t->body->GetPosition().y > 0.3f) flying = true;
  EXPECT_TRUE(flying);
  // The camera stays where it was.
  Vector3 rig = l->gameCamera->GetGameObject()->GetPosition();
  s.Frames(30);
  EXPECT_EQ(l->gameCamera->GetGameObject()->GetPosition(), rig);
  s.Frames(200);
  ASSERT_EQ(s.session->Results().size(), 1u);
  EXPECT_FALSE(s.session->Results()[0].won);
}

TEST(Overtake, TheRoadMovesItsOldestSegmentToTheFrontAndKeepsItsDistancesContinuous) {
  OvertakeSession s("none 50 -1 -1 -1 -1");
  Overtake::Level* l = s.Level();
  size_t pieces = l->pieces.size();
  Overtake::RoadSegment* first = l->segments.front().Get();
  int firstPieces = first->GetPieceCount();
  ASSERT_TRUE(s.FramesUntil(3000, [&] { return l->pieceOffset > 0; }));
  // pieceOffset is the id of the first piece still held; it grows by the size of the segment that
  // moved, while the number of pieces stays the same.
  EXPECT_EQ(l->pieceOffset, firstPieces);
  EXPECT_EQ(l->pieces.size(), pieces);
  EXPECT_EQ(l->segments.back().Get(), first);  // the first segment went round to the front of the road
  EXPECT_GT(first->pathDistance, l->playerCar->GetPathDistance() + 200);
  ASSERT_TRUE(s.FramesUntil(3000, [&] { return l->pieceOffset >= 12; }));
  // By now at least twelve pieces have moved, so the walk crosses joints made by moving segments
  // too. Each piece must begin where the one before it ends, in distance, place and heading.
  for (size_t i = 1; i < l->pieces.size(); ++i) {
    Overtake::RoadPiece* a = l->pieces[i - 1].Get();
    Overtake::RoadPiece* b = l->pieces[i].Get();
    EXPECT_NEAR(b->pathDistance, a->pathDistance + a->length, 1e-2) << i;
    Road::Pose aEnd = a->GetTransform(a->length, 0, false);
    Road::Pose bStart = b->GetTransform(0, 0, false);
    EXPECT_LT(Vector3::Distance(aEnd.position, bStart.position), 0.05f) << i;
    EXPECT_NEAR(Overtake::Road::DeltaAngle(aEnd.rotationY, bStart.rotationY), 0, 0.1f) << i;
  }
  // Ids before the first held piece map to its start, ids past the last to the end of the last.
  Road::Pose before = l->GetPieceTransform(l->pieceOffset - 3, 5, 0.5f, false);
  Road::Pose start = l->pieces.front()->GetTransform(0, 0, false);
  EXPECT_LT(Vector3::Distance(before.position, start.position), 1e-3f);
  // The last held id is pieceOffset + pieces - 1, so this one lies three past it. The lane value
  // 0.5 is the centre line, the same as an offset of 0 in the piece's own GetTransform.
  Road::Pose beyond = l->GetPieceTransform(l->pieceOffset + static_cast<int>(pieces) + 2, 0, 0.5f, false);
  Overtake::RoadPiece* last = l->pieces.back().Get();
  EXPECT_LT(Vector3::Distance(beyond.position, last->GetTransform(last->length, 0, false).position), 1e-3f);
}

TEST(Overtake, TheTutorialWaitsForATap) {
  OvertakeSession s("Overtake_1 3 28 38 -1 -1");
  Overtake::Level* l = s.Level();
  ASSERT_TRUE(l->tutorial);
  // The cast is null for other kinds of command, so the frames run on until the tutorial is
  // waiting for a tap in particular.
  ASSERT_TRUE(s.FramesUntil(600, [&] {
    return dynamic_cast<Overtake::TutorialWaitTapCommand*>(l->tutorial->waitCommand.get()) != nullptr;
  }));
  s.Frames(30);
  EXPECT_TRUE(l->tutorial->waitCommand);  // nothing happens without a touch
  s.Press();
  s.Frames(2);
  EXPECT_FALSE(l->tutorial->waitCommand);
  EXPECT_TRUE(l->tutorial->IsFinished());
}

TEST(Overtake, ShippedLevelsFromTheFirstToTheHardestAreWonByTheBot) {
  TestSupport::ExpectBotWins({"Overtake_01", "Overtake_12", "Overtake_24"}, 30000, 11);
}

// The game reads a level text with the road model's reader, as `levels check` does: a text the
// tools refuse, the game refuses with the same message.
TEST(Overtake, TheGameRefusesWhatTheToolsRefuseWithTheSameMessage) {
  TestSupport::ExpectRefusedAlike("Overtake", {
      {"none 3 28 38 -1 -1 7", "token 6 '7': expected the data to end here"},
      {"none 3 28 38 -1", "token 5: expected maximum left-lane gap, but the data ends here"},
      {"none 3 38 28 -1 -1", "tokens 2-3 (right lane): the minimum gap is above the maximum"},
      {"none 3 28 38 -1 60", "tokens 4-5 (left lane): one bound is negative"},
      {"none 0 28 38 -1 -1", "token 1: the target must be at least 1 overtake"},
      {"none 3 28 1e39 -1 -1", "token 3 '1e39': expected a decimal number with '.' for maximum right-lane gap"},
  });
}

TEST(Overtake, ARetryWithTheTargetAlreadyMetHeadsStraightForTheFinish) {
  OvertakeSession s("none 3 20 30 40 60");
  Overtake::Level* first = s.Level();
  ASSERT_NE(first, nullptr);
  s.session->GetGame()->SetLevelVariable("overtake", 3);  // as if three cars were passed before a crash
  // Reports the crash directly instead of steering into a car, so the count set above is what the
  // lost level leaves behind.
  first->NotifyHit();
  s.Frames(200);
  ASSERT_EQ(s.session->Results().size(), 1u);
  EXPECT_FALSE(s.session->Results()[0].won);
  // The game loads the level again as a retry; the count survives it.
  Overtake::Level* again = nullptr;
  // Frames and FramesUntil stop once a result exists, and the loss is already in the list, so the
  // engine is stepped directly from here on.
  for (int i = 0; i < 600 && !again; ++i) {
    s.E().RunFrame();
    Overtake::Level* l = s.Level();
    if (l && l->playerCar) again = l;  // the old level no longer runs
  }
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->curOvertake, 3);
  EXPECT_EQ(again->state, Overtake::Level::State::WAIT_WIN);
  ASSERT_TRUE(again->finishSign);
  EXPECT_NEAR(again->targetWin, again->playerCar->GetPathDistance() + 195, 1.0f);
  for (int i = 0; i < 120; ++i) s.E().RunFrame();
  EXPECT_TRUE(again->trafficCars.empty());  // no traffic once the target is met
}

TEST(Overtake, LayingTheSegmentsAgainFromTheirTemplatesGivesTheAuthoredRoad) {
  OvertakeSession s("none 3 -1 -1 -1 -1");
  Overtake::Level* l = s.Level();
  std::vector<Vector3> ends;
  for (auto& h : l->pieces) ends.push_back(h->GetEndPosition());
  l->SetupSegments();
  // The sizes must agree first, or the index into both lists below could run past the end.
  ASSERT_EQ(l->pieces.size(), ends.size());
  for (size_t i = 0; i < ends.size(); ++i)
    EXPECT_LT(Vector3::Distance(l->pieces[i]->GetEndPosition(), ends[i]), 0.01f) << i;
}
