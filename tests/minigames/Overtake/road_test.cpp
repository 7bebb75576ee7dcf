// Overtake's road maths and level data, without the engine.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "minigames/Overtake/Overtake.h"
#include "minigames/Overtake/road/LevelSet.h"
#include "minigames/Overtake/road/Road.h"
#include "tests/support/Levels.h"
#include "tests/support/Near.h"
#include "tests/support/TestSupport.h"

using namespace Overtake::Road;
using Platform::Vector3;

using TestSupport::ExpectNear;

// Results lie above -180 and up to +180, so a half turn comes out as +180 whichever way it is
// written. Inputs need no normalising: -90 to 270 is 0, and 350 to 10 is 20.
TEST(OvertakeRoad, DeltaAngleIsTheShortestSignedTurn) {
  struct Case {
    float from, to, expected;
  } cases[] = {{0, 90, 90}, {90, 0, -90}, {170, -170, 20}, {-170, 170, -20}, {0, 180, 180}, {0, -180, 180},
               {10, 370, 0}, {-90, 270, 0}, {350, 10, 20}};
  for (auto& c : cases) EXPECT_NEAR(DeltaAngle(c.from, c.to), c.expected, 1e-4) << c.from << " -> " << c.to;
  // The blend takes the short way and leaves the result unwrapped: 350 + 20 * 0.5 = 360, not 0.
  EXPECT_NEAR(LerpAngle(350, 10, 0.5f), 360, 1e-4);
  EXPECT_NEAR(LerpAngle(0, 90, 2), 90, 1e-4);  // t is clamped
}

TEST(OvertakeRoad, AStraightPieceMapsDistancesToPosesAndBack) {
  StraightShape s;
  s.Init({0, 0, 0}, {10, 2, 10});  // north-east, climbing 2
  float length = s.CalculateLength();
  EXPECT_NEAR(length, std::sqrt(200.0f), 1e-4);  // the horizontal length
  EXPECT_NEAR(s.angle, 45, 1e-4);
  EXPECT_LT(s.pitch, 0);  // nose up going uphill
  // Height follows the distance, so halfway up a climb of 2 gives y = 1.
  Pose mid = s.GetTransform(length / 2, length, 1, false);
  // Offset 1 lies to the right of the direction of travel: south-east of the centre line.
  ExpectNear(mid.position, Vector3{5 + 0.7071f, 1, 5 - 0.7071f});
  // The last argument turns the pose round for travel against the piece: yaw 45 + 180 = 225, and
  // the pitch changes sign because the nose now points downhill.
  Pose back = s.GetTransform(length / 2, length, 0, true);
  EXPECT_NEAR(back.rotationY, 225, 1e-4);
  EXPECT_NEAR(back.rotationX, -s.pitch, 1e-4);
  ExpectNear(s.GetTransform(length * 3, length, 0, false).position, {10, 2, 10});  // clamped to the end
  // Distances are horizontal, so the first point's height of 9 changes nothing. Off the ends they
  // run on unclamped: (-1, -1) is sqrt(2) behind the start and comes out negative, while (11, 11)
  // gives the length plus sqrt(2).
  struct Case {
    Vector3 p;
    int side;
    float distance;
  } cases[] = {{{5, 9, 5}, ON, length / 2}, {{-1, 0, -1}, BEFORE, -std::sqrt(2.0f)}, {{11, 0, 11}, BEYOND, length + std::sqrt(2.0f)},
               {{6, 0, 4}, ON, length / 2}};  // sideways of the centre line: the same distance
  for (auto& c : cases) {
    float d = 0;
    EXPECT_EQ(s.GetPieceDistance(c.p, length, d), c.side);
    EXPECT_NEAR(d, c.distance, 1e-3);
  }
}

TEST(OvertakeRoad, CurvesTurnTheRightWayAndGiveBackTheirDistances) {
  // A quarter turn of radius 10 both ways, starting at the origin heading north (+z).
  struct Case {
    // Yaw grows clockwise seen from above, so the counter-clockwise turn has its centre on the
    // left (-x) and ends at -90.
    bool ccw;
    Vector3 center, end;
    float endYaw;
  } cases[] = {{true, {-10, 0, 0}, {-10, 0, 10}, -90}, {false, {10, 0, 0}, {10, 0, 10}, 90}};
  for (auto& c : cases) {
    CurveShape s;
    s.Init(c.center, {0, 0, 0}, c.end, c.ccw);
    float length = s.CalculateLength();
    EXPECT_NEAR(length, 10 * Platform::PI / 2, 1e-3) << c.ccw;
    Pose start = s.GetTransform(0, length, 0, false);
    // Yaws are compared through DeltaAngle because the same heading may come back a full turn
    // away, such as 270 for -90.
    EXPECT_NEAR(DeltaAngle(0, start.rotationY), 0, 1e-3) << c.ccw;
    Pose end = s.GetTransform(length, length, 0, false);
    ExpectNear(end.position, c.end);
    EXPECT_NEAR(DeltaAngle(c.endYaw, end.rotationY), 0, 1e-3) << c.ccw;
    EXPECT_NEAR(DeltaAngle(c.endYaw, s.EndYaw()), 0, 1e-3) << c.ccw;
    // Positive offsets lie to the right of travel at the start: +x.
    ExpectNear(s.GetTransform(0, length, 1.5f, false).position, {1.5f, 0, 0});
    // The round trip uses offset 1, which puts the point on radius 11 in the counter-clockwise
    // turn and on radius 9 in the clockwise one. The distance must still be the one along the
    // centre line of radius 10.
    for (float d : {0.5f, 5.0f, 12.0f}) {
      float back = 0;
      EXPECT_EQ(s.GetPieceDistance(s.GetTransform(d, length, 1, false).position, back), ON);
      EXPECT_NEAR(back, d, 1e-3) << c.ccw << " " << d;
    }
    float d = 0;
    EXPECT_EQ(s.GetPieceDistance({0, 0, -2}, d), BEFORE) << c.ccw;
    // Two units straight on from the end: travel there heads towards -x after the
    // counter-clockwise turn and +x after the clockwise one.
    Vector3 past = c.end + Vector3{c.ccw ? -2.0f : 2.0f, 0, 0};
    EXPECT_EQ(s.GetPieceDistance(past, d), BEYOND) << c.ccw;
    EXPECT_GT(d, length);
  }
}

namespace {
// A piece whose answers are scripted; counts the questions it is asked.
struct FakePiece : PieceQuery {
  // Returns the side and writes the distance through its reference, the same contract as
  // QueryPieceDistance.
  std::function<int(float&)> answer;
  float len = 10;
  // One counter shared by all pieces of a case, owned by the test. It must be set before the first
  // query, which increments through it.
  int* asked = nullptr;
  int QueryPieceDistance(Vector3, float& d) const override {
    ++*asked;
    // A search that never stops would hang the test: past a thousand questions every piece
    // gives in, and the count below fails instead.
    if (*asked > 1000) {
      d = 0;
      return ON;
    }
    return answer(d);
  }
  float QueryLength() const override { return len; }
};
}  // namespace

// Answers of BEYOND and BEFORE point the search forwards and backwards, so two neighbours that
// point at each other could bounce it for ever. In such a seam the piece with the smaller miss
// wins: in the last case the first piece overshoots its length of 10 by 0.05 and the second falls
// short by 0.02, so index 1 is expected.
TEST(OvertakeRoad, ThePieceSearchEndsAtTheEndsAndInSeamsAndTakesTheNearestPiece) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, float>> answers;  // side, distance per piece
    int start;
    int expectedIndex;
    bool onPiece;
  } cases[] = {
      {"on the second piece", {{BEYOND, 12}, {ON, 3}, {BEFORE, -7}}, 0, 1, true},
      {"beyond the last piece", {{BEYOND, 30.5f}, {BEYOND, 20.5f}, {BEYOND, 10.5f}}, 0, 2, false},
      {"before the first piece", {{BEFORE, -0.3f}, {BEFORE, -10.3f}, {BEFORE, -20.3f}}, 2, 0, false},
      // Rounding at a seam: the first says beyond (by 0.01), the second before (by 0.02).
      {"in the seam between two pieces", {{BEYOND, 10.01f}, {BEFORE, -0.02f}, {BEFORE, -10.02f}}, 0, 0, false},
      {"in the seam, searched from the far side", {{BEYOND, 10.05f}, {BEFORE, -0.02f}, {BEFORE, -10.02f}}, 2, 1, false},
  };
  for (auto& c : cases) {
    int asked = 0;
    // Keeps the pieces alive while LocatePiece works on the raw pointers in the other vector.
    std::vector<std::unique_ptr<FakePiece>> owned;
    std::vector<const PieceQuery*> pieces;
    for (auto [side, d] : c.answers) {
      auto p = std::make_unique<FakePiece>();
      p->asked = &asked;
      // The init-captures copy the pair into the lambda, which outlives this loop step; before
      // C++20 structured bindings can't be captured by plain name.
      p->answer = [side = side, d = d](float& out) {
        out = d;
        return side;
      };
      // The pointer has to be taken before the move below, which leaves p null.
      pieces.push_back(p.get());
      owned.push_back(std::move(p));
    }
    Located at = LocatePiece(pieces, c.start, {});
    // The budget is one question per piece on the whole, so a search that goes back over pieces
    // fails here.
    EXPECT_LE(asked, static_cast<int>(pieces.size())) << c.what;
    EXPECT_EQ(at.index, c.expectedIndex) << c.what;
    EXPECT_EQ(at.onPiece, c.onPiece) << c.what;
    // The distance is the chosen piece's own answer, not clamped to its length: 30.5, 20.5, 10.5
    // with the last piece chosen gives 10.5.
    EXPECT_FLOAT_EQ(at.distance, c.answers[static_cast<size_t>(c.expectedIndex)].second) << c.what;
  }
}

TEST(OvertakeRoad, LevelTextsParseAndAreJudged) {
  // After the name and target come the right lane's minimum and maximum gap, then the left lane's.
  // A pair of -1 marks a lane without cars.
  LevelText l = ParseLevelText("Overtake_1 3 28.0 38.0 -1 -1\n");
  EXPECT_EQ(l.tutorial, "Overtake_1");
  EXPECT_EQ(l.targetOvertake, 3);
  EXPECT_FLOAT_EQ(l.maxRightGap, 38);
  EXPECT_FALSE(l.LeftLaneHasCars());
  EXPECT_TRUE(Validate(l).empty());
  EXPECT_EQ(ParseLevelText(FormatLevelText(l)).maxRightGap, l.maxRightGap);

  // Texts the parser must refuse by throwing: one value short, a word for a number, and one value
  // too many. Tokens count from 0, so the seventh is token 6.
  struct Bad {
    const char* text;
    const char* message;
  } bad[] = {{"none 3 28 38 -1", "maximum left-lane gap"},
             {"none three 28 38 -1 -1", "target overtakes"},
             {"none 3 28 38 -1 -1 7", "token 6 '7': expected the data to end here"}};
  for (auto& b : bad) {
    try {
      ParseLevelText(b.text, "Levels/X");
      ADD_FAILURE() << b.text;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(b.message), std::string::npos) << e.what();
      // The second argument of ParseLevelText names the source, and the message must carry it.
      EXPECT_NE(std::string(e.what()).find("Levels/X"), std::string::npos) << e.what();
    }
  }
  // These texts all parse; the rules on their values belong to Validate. Each bad one breaks a
  // single rule, since exactly one problem is expected.
  struct Judged {
    const char* text;
    const char* problem;  // "" when fine
  } judged[] = {{"none 5 10 20 40 60", ""},
                {"none 5 20 10 -1 -1", "minimum gap is above the maximum"},
                {"none 5 10 20 -1 60", "one bound is negative"},
                {"none 0 10 20 -1 -1", "at least 1"},
                {"none 5 -1 -1 40 60", "the right lane has no cars"},
                {"none 5 10 250 -1 -1", "a gap above"}};
  for (auto& j : judged) {
    auto problems = Validate(ParseLevelText(j.text));
    if (!*j.problem) {
      EXPECT_TRUE(problems.empty()) << j.text;
    } else {
      // ASSERT leaves the test here, so problems[0] is not read from an empty list.
      ASSERT_EQ(problems.size(), 1u) << j.text;
      EXPECT_NE(problems[0].find(j.problem), std::string::npos) << problems[0];
    }
  }
}

// The shipped files are the generator's output (`levels generate --game Overtake --write-set`).
TEST(OvertakeRoad, ShippedLevelsAreTheGeneratorsAndRiseInTarget) {
  const std::vector<TestSupport::ShippedText> levels = TestSupport::ShippedLevelTexts("Overtake");
  ASSERT_EQ(levels.size(), static_cast<size_t>(SHIPPED_LEVEL_COUNT));
  // Targets must rise strictly, and starting from 0 makes the first at least 1.
  int previous = 0;
  for (int i = 0; i < SHIPPED_LEVEL_COUNT; ++i) {
    const TestSupport::ShippedText& level = levels[static_cast<size_t>(i)];
    EXPECT_EQ(level.name, LevelCheck::LevelName("Overtake", i + 1));
    // ShippedLevel counts from 0 while the names count from 1. The text is compared exactly, so a
    // change in the generator's output also needs the files written anew.
    const LevelCheck::MadeLevel made = MakeLevel(ShippedLevel(i));
    ASSERT_TRUE(made.ok) << level.name << ": " << made.error;
    EXPECT_EQ(level.text, made.text) << level.name;
    const LevelText l = LoadLevelText(level.text, level.name);
    EXPECT_GT(l.targetOvertake, previous) << level.name;
    previous = l.targetOvertake;
  }
}

TEST(OvertakeRoad, TheFirstCarComesIntoViewWhenTheSpawnRuleAndTheSpeedsBringIt) {
  auto level = [](float rightMin, float rightMax, float leftMin, float leftMax) {
    LevelText l;
    l.targetOvertake = 5;
    l.minRightGap = rightMin, l.maxRightGap = rightMax, l.minLeftGap = leftMin, l.maxLeftGap = leftMax;
    return l;
  };
  // The cases close at the first value minus the third in the right lane (22 - 8 = 14, 48 - 6 =
  // 42) and at their sum for oncoming cars (22 + 8 = 30).
  const SceneSpeeds slow{22, 10, 8, 6}, fast{48, 10, 6, 6};
  struct Case {
    const char* what;
    LevelText level;
    SceneSpeeds speeds;
    float seconds;  // -1: never
  } cases[] = {
      // 121.2 units to close (150 + half a car - 30) at 14 a second.
      {"slow closing", level(28, 38, -1, -1), slow, 121.2f / 14},
      {"fast closing", level(28, 38, -1, -1), fast, 121.2f / 42},
      {"oncoming closes at both speeds", level(-1, -1, 30, 40), slow, 121.2f / 30},
      // A first gap past the spawn line (200 + 6 > 150 + 10) waits until the line has moved on
      // 46 units at 42 a second.
      {"first gap beyond the spawn line", level(190, 200, -1, -1), fast, 46.0f / 42 + 121.2f / 42},
      {"no traffic", level(-1, -1, -1, -1), fast, -1},
  };
  for (const Case& c : cases) {
    const float t = FirstCarInViewSeconds(c.level, c.speeds);
    // -1 is a marker and is compared exactly; real times get a tolerance.
    if (c.seconds < 0) EXPECT_EQ(t, -1) << c.what;
    else EXPECT_NEAR(t, c.seconds, 0.05f) << c.what;
  }
}

TEST(OvertakeRoad, TheShippedListPlaysEachThirdOfTheSetInItsOwnScene) {
  std::ifstream in(TestSupport::ContentDir() + "/OvertakeLevels.json");
  std::stringstream list;
  // A file that can't be opened leaves this text empty, so it shows up as a mismatch below.
  list << in.rdbuf();
  std::vector<std::string> names, scenes;
  for (int i = 0; i < SHIPPED_LEVEL_COUNT; ++i) {
    names.push_back(LevelCheck::LevelName("Overtake", i + 1));
    scenes.push_back(ShippedScene(i));
  }
  EXPECT_EQ(list.str(), LevelCheck::LevelListJson("Overtake", names, scenes));
  EXPECT_EQ(ShippedScene(0), "Overtake");
  EXPECT_EQ(ShippedScene(8), "OvertakeCoast");
  EXPECT_EQ(ShippedScene(SHIPPED_LEVEL_COUNT - 1), "OvertakeCity");
}

TEST(OvertakeCar, TheSpeedRatioSpansTheCarsOwnSpeedRange) {
  Overtake::Car car;
  car.minSpeed = 5;
  car.maxSpeed = 20;
  // The ratio is (speed - min) / (max - min), held to 0..1: 12.5 gives 7.5 / 15 = 0.5, and 25
  // would give 1.33 but is held at 1.
  struct Case {
    float speed, ratio;
  } cases[] = {{20, 1}, {5, 0}, {12.5f, 0.5f}, {0, 0}, {25, 1}};
  for (auto& c : cases) {
    car.speed = c.speed;
    EXPECT_NEAR(car.GetSpeedRatio(), c.ratio, 1e-5) << c.speed;
  }
}
