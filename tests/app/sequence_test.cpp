// The whole shipped sequence, played through the home screen by the bots from a fresh data folder
// to the end: every level won, each saved, and the save tool reads the result. The longest test:
// it plays every level of every kind once (its own target, with a longer time limit).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "app/Play.h"
#include "app/SaveTool.h"
#include "platform/storage/Files.h"
#include "tests/app/Run.h"
#include "tests/support/TestSupport.h"

namespace {
using TestSupport::Outcome;
using TestSupport::Play;

Outcome SaveShow(const std::vector<std::string>& args) { return TestSupport::Run(App::RunSaveShow, args); }
}  // namespace

TEST(Play, TheSequenceIsSavedAndTheSaveToolReadsIt) {
  TestSupport::TempDir dir;
  Outcome first = Play({"--data-dir", dir.Path(), "--json", "--autoplay"});
  ASSERT_EQ(first.code, 0) << first.err;
  // Lines of the regular levels; the bonus level's lines carry a score.
  std::istringstream lines(first.out);
  long played = 0, bonus = 0;
  std::set<std::string> kinds;
  for (std::string line; std::getline(lines, line);) {
    (line.find("\"score\"") == std::string::npos ? played : bonus) += 1;
    kinds.insert(nlohmann::json::parse(line).value("kind", ""));
  }
  // Every kind of level, and the bonus level's, named on its lines.
  EXPECT_EQ(kinds, (std::set<std::string>{"Amaze", "CarHill", "CarRamp", "CarWash", "DriveGame", "DrivePark", "GetOut",
                                          "Overtake", "ParkingJam", "RoadBuild", "RoadChase", "RoadCrash", "RoadFill",
                                          "RoadTurn", "TrafficRun"}));
  EXPECT_GE(played, 2);
  EXPECT_EQ(bonus, 3);  // one between levels while the stamina lasts
  EXPECT_EQ(first.out.find("\"lose\""), std::string::npos);
  Outcome second = Play({"--data-dir", dir.Path(), "--autoplay"});
  EXPECT_NE(second.out.find("every level is finished"), std::string::npos);
  // A program reading JSON lines gets none; the person gets the reason and the way back.
  Outcome again = Play({"--data-dir", dir.Path(), "--json", "--autoplay"});
  ASSERT_EQ(again.code, 0) << again.err;
  EXPECT_EQ(again.out, "");
  EXPECT_NE(again.err.find("every level is finished; to start over, remove " + Platform::JoinPath(dir.Path(), "game.bin")),
            std::string::npos)
      << again.err;

  Outcome shown = SaveShow({Platform::JoinPath(dir.Path(), "game.bin"), "--levels", "GetOut_01,Other,GetOut_02"});
  ASSERT_EQ(shown.code, 0) << shown.err;
  auto j = nlohmann::json::parse(shown.out);
  EXPECT_EQ(j["version"], 3);
  EXPECT_EQ(static_cast<long>(j["levels"].size()), played);
  EXPECT_EQ(j["levels"][0].get<std::string>().size(), 32u);
  EXPECT_EQ(j["finished"], nlohmann::json({true, false, true}));
  EXPECT_EQ(j["levelIndices"], nlohmann::json({1}));
  EXPECT_EQ(j["numPlayedLevels"], 2);
  EXPECT_EQ(j["startLevelNumber"], 3);
}
