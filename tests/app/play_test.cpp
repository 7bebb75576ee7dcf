#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "app/Play.h"
#include "app/SaveTool.h"
#include "platform/storage/Files.h"
#include "tests/support/TestSupport.h"

namespace {
struct Outcome {
  int code;
  std::string out, err;
};

Outcome Play(std::vector<std::string> args) {
  std::ostringstream out, err;
  args.push_back("--headless");
  int code = App::RunPlay(args, out, err);
  return {code, out.str(), err.str()};
}

Outcome SaveShow(std::vector<std::string> args) {
  std::ostringstream out, err;
  int code = App::RunSaveShow(args, out, err);
  return {code, out.str(), err.str()};
}
}  // namespace

TEST(Play, ALevelOfTheCollectionPlaysToItsResultLine) {
  Outcome r = Play({"--level", "Sample_01", "--json"});
  ASSERT_EQ(r.code, 0) << r.err;
  auto j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["level"], "Sample_01");
  EXPECT_EQ(j["scene"], "Sample");
  EXPECT_EQ(j["result"], "win");
  EXPECT_GT(j["frames"].get<int>(), 100);
  EXPECT_NEAR(j["seconds"].get<double>(), 2.5, 0.05);
}

TEST(Play, ADesignersDataTextPlaysInItsScene) {
  TestSupport::TempDir dir;
  std::string file = Platform::JoinPath(dir.Path(), "try.txt");
  ASSERT_TRUE(Platform::WriteFileAtomically(file, "none 0.5 lose\n1 1\n"));
  Outcome r = Play({"--level-data", "Sample=" + file, "--json"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(nlohmann::json::parse(r.out)["result"], "lose");
}

TEST(Play, LevelsThatCannotBeLoadedFailWithAClearError) {
  TestSupport::TempDir dir;
  std::string bad = Platform::JoinPath(dir.Path(), "bad.txt");
  ASSERT_TRUE(Platform::WriteFileAtomically(bad, "none soon win\n"));
  struct Case {
    std::vector<std::string> args;
    std::string expected;
  } cases[] = {
      {{"--level", "Nope"}, "no level \"Nope\" in the level collection"},
      {{"--level-data", "Sample=" + bad}, "token 1 'soon': expected a number"},
      {{"--level-data", "Nowhere=" + bad}, "no level scene \"Nowhere\""},
      {{"--level-data", "Sample=/no/such/file"}, "cannot read the level data /no/such/file"},
  };
  for (auto& c : cases) {
    Outcome r = Play(c.args);
    EXPECT_EQ(r.code, 2) << c.expected;
    EXPECT_NE(r.err.find(c.expected), std::string::npos) << r.err;
  }
  EXPECT_EQ(Play({"--level-data", "Sample"}).code, 1);
}

TEST(Play, TheSequenceIsSavedAndTheSaveToolReadsIt) {
  TestSupport::TempDir dir;
  Outcome first = Play({"--data-dir", dir.Path(), "--json", "--autoplay"});
  ASSERT_EQ(first.code, 0) << first.err;
  // Lines of the regular levels; the bonus level's lines carry a score.
  std::istringstream lines(first.out);
  long played = 0, bonus = 0;
  for (std::string line; std::getline(lines, line);) (line.find("\"score\"") == std::string::npos ? played : bonus) += 1;
  EXPECT_GE(played, 2);
  EXPECT_EQ(bonus, 3);  // one between levels while the stamina lasts
  EXPECT_EQ(first.out.find("\"lose\""), std::string::npos);
  Outcome second = Play({"--data-dir", dir.Path(), "--autoplay"});
  EXPECT_NE(second.out.find("every level is finished"), std::string::npos);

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

TEST(SaveShow, HandWrittenAndDamagedFiles) {
  TestSupport::TempDir dir;
  std::string v1 = Platform::JoinPath(dir.Path(), "v1.bin");
  std::string hash(16, '\x11');
  ASSERT_TRUE(Platform::WriteFileAtomically(v1, std::string("\x01\x00\x01\x00", 4) + hash));
  Outcome ok = SaveShow({v1});
  ASSERT_EQ(ok.code, 0) << ok.err;
  auto j = nlohmann::json::parse(ok.out);
  EXPECT_EQ(j["levels"][0], "11111111111111111111111111111111");
  EXPECT_FALSE(j.contains("cash"));

  std::string cut = Platform::JoinPath(dir.Path(), "cut.bin");
  ASSERT_TRUE(Platform::WriteFileAtomically(cut, std::string("\x03\x00\x02\x00", 4) + hash));
  Outcome damaged = SaveShow({cut});
  EXPECT_EQ(damaged.code, 2);
  auto d = nlohmann::json::parse(damaged.out);
  EXPECT_EQ(d["stoppedAt"], 20);
  EXPECT_NE(d["error"].get<std::string>().find("hash 1 of 2"), std::string::npos);
  EXPECT_EQ(SaveShow({"/no/such/file"}).code, 1);
}
