/*
 * Runs the play and save show commands in process and checks their exit codes, JSON output and
 * messages. Each test writes the level or save files it needs into a temporary directory, hands
 * their paths to a command and parses what comes back. The play tests cover levels by name and
 * from a data file. The save tests build files byte by byte or with the game's encoder, to pin
 * down which contents are shown and when a file counts as damaged.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <random>
#include <sstream>

#include <filesystem>
#include <fstream>
#include <functional>

#include "app/LevelsTool.h"
#include "app/Play.h"
#include "app/SaveTool.h"
#include "core/application/SaveFile.h"
#include "platform/storage/Files.h"
#include "platform/storage/SaveWriter.h"
#include "tests/support/TestSupport.h"
#include "tests/app/Run.h"

namespace {
using TestSupport::Outcome;
using TestSupport::Play;

// Gives the save command the same call shape as Play, so both can stand in one table of cases.
Outcome SaveShow(const std::vector<std::string>& args) { return TestSupport::Run(App::RunSaveShow, args); }
}  // namespace

TEST(Play, ALevelOfTheCollectionPlaysToItsResultLine) {
  Outcome r = Play({"--level", "Sample_01", "--json"});
  ASSERT_EQ(r.code, 0) << r.err;
  auto j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["level"], "Sample_01");
  EXPECT_EQ(j["scene"], "Sample");
  EXPECT_EQ(j["result"], "win");
  EXPECT_GT(j["frames"].get<int>(), 100);
  // The time has a tolerance of 0.05 s because play advances in whole frames and need not end
  // exactly on 2.5.
  EXPECT_NEAR(j["seconds"].get<double>(), 2.5, 0.05);
}

TEST(Play, ADesignersDataTextPlaysInItsScene) {
  TestSupport::TempDir dir;
  std::string file = Platform::JoinPath(dir.Path(), "try.txt");
  ASSERT_TRUE(Platform::WriteFileAtomically(file, "none 0.5 lose\n1 1\n"));
  // The argument joins a scene name and a file path with "=". The file's second word is the
  // seconds until the result and its third the result, here a loss after 0.5 s.
  Outcome r = Play({"--level-data", "Sample=" + file, "--json"});
  // A lost level still exits with 0: the code says that the level ran to a result, and the result
  // field says which.
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(nlohmann::json::parse(r.out)["result"], "lose");
}

TEST(Play, LevelsThatCannotBeLoadedFailWithAClearError) {
  TestSupport::TempDir dir;
  std::string bad = Platform::JoinPath(dir.Path(), "bad.txt");
  ASSERT_TRUE(Platform::WriteFileAtomically(bad, "none soon win\n"));
  std::string huge = Platform::JoinPath(dir.Path(), "huge.txt");
  ASSERT_TRUE(Platform::WriteFileAtomically(huge, "none 20000 20000 50.0 0 0 1\n"));
  std::string wideFov = Platform::JoinPath(dir.Path(), "fov.txt");
  ASSERT_TRUE(Platform::WriteFileAtomically(wideFov, "none 6 6 500.0 0 0 2 3 2 0 Car2\n"));
  struct Case {
    std::vector<std::string> args;
    std::string expected;
  } cases[] = {
      {{"--level", "Nope"}, "no level \"Nope\" in the level collection"},
      {{"--level-data", "Sample=" + bad}, "token 1 'soon': expected a decimal number with '.' for seconds until the result"},
      {{"--level-data", "Nowhere=" + bad}, "no level scene \"Nowhere\""},
      {{"--level-data", "Sample=/no/such/file"}, "cannot read the level data /no/such/file"},
      // Refused before a single cell is spawned (this one grew the process to 19 GB).
      {{"--level-data", "GetOut=" + huge}, "token 1 '20000': expected an integer from 1 to 32 for width"},
      {{"--level-data", "GetOut=" + wideFov}, "token 3 '500.0': expected a decimal number from 1 to 179 for camera field of view"},
  };
  // The "Nowhere" case reuses the malformed file but expects the scene error, so the scene must be
  // looked up before the text's faults are reported.
  for (auto& c : cases) {
    Outcome r = Play(c.args);
    EXPECT_EQ(r.code, 2) << c.expected;
    EXPECT_NE(r.err.find(c.expected), std::string::npos) << r.err;
  }
  // Without "=" the argument itself is malformed, which gives 1, unlike the 2 for a level that
  // cannot be loaded.
  EXPECT_EQ(Play({"--level-data", "Sample"}).code, 1);
}

TEST(SaveShow, HandWrittenAndDamagedFiles) {
  TestSupport::TempDir dir;
  std::string v1 = Platform::JoinPath(dir.Path(), "v1.bin");
  std::string hash(16, '\x11');
  // The length of 4 is needed because the bytes contain zeros, and a plain C string would end at
  // the first one. They are version 1 and a count of one level, low byte first, followed by that
  // level's 16-byte hash.
  ASSERT_TRUE(Platform::WriteFileAtomically(v1, std::string("\x01\x00\x01\x00", 4) + hash));
  Outcome ok = SaveShow({v1});
  ASSERT_EQ(ok.code, 0) << ok.err;
  auto j = nlohmann::json::parse(ok.out);
  EXPECT_EQ(j["levels"][0], "11111111111111111111111111111111");
  // What the game loads for the fields a version 1 file lacks.
  EXPECT_EQ(j["cash"], 0);
  EXPECT_EQ(j["items"], nlohmann::json::array());
  EXPECT_EQ(j["stamina"], 3);
  // Fields filled in by default are listed by name, so a reader can tell a stored 0 from an absent
  // one. That is normal for an old version and raises no warning.
  EXPECT_EQ(j["defaults"], nlohmann::json({"cash", "items", "stamina"}));
  EXPECT_FALSE(j.contains("warnings"));

  std::string cut = Platform::JoinPath(dir.Path(), "cut.bin");
  // The header promises two hashes but one follows, so reading stops at byte 4 + 16 = 20.
  ASSERT_TRUE(Platform::WriteFileAtomically(cut, std::string("\x03\x00\x02\x00", 4) + hash));
  Outcome damaged = SaveShow({cut});
  EXPECT_EQ(damaged.code, 2);
  auto d = nlohmann::json::parse(damaged.out);
  EXPECT_EQ(d["stoppedAt"], 20);
  EXPECT_NE(d["error"].get<std::string>().find("hash 1 of 2"), std::string::npos);
  EXPECT_EQ(SaveShow({"/no/such/file"}).code, 1);

  // A newer version with bytes after its fields loads as version 3, with two warnings.
  std::string newer = Platform::JoinPath(dir.Path(), "v9.bin");
  // Version 9, no levels, cash 5, the remaining fields, then two "!" bytes that belong to no
  // field. Sixteen is the full length, zeros included.
  ASSERT_TRUE(Platform::WriteFileAtomically(newer, std::string("\x09\x00\x00\x00\x05\x00\x00\x00\x00\x00\x01\x00\x00\x00!!", 16)));
  Outcome warned = SaveShow({newer});
  // Code 3 marks a file that loads with warnings, apart from 2 for damaged and 1 for unreadable.
  EXPECT_EQ(warned.code, 3);
  auto w = nlohmann::json::parse(warned.out);
  EXPECT_EQ(w["cash"], 5);
  ASSERT_EQ(w["warnings"].size(), 2u);
  EXPECT_NE(w["warnings"][0].get<std::string>().find("version 9"), std::string::npos);
  EXPECT_NE(w["warnings"][1].get<std::string>().find("2 bytes after the last field"), std::string::npos);
  EXPECT_NE(warned.err.find("version 9"), std::string::npos);

  // Random bytes never pass as a sound file.
  std::string noise = Platform::JoinPath(dir.Path(), "noise.bin");
  std::mt19937 rng(11);
  // 1 MiB stays under the 4 MiB limit for save files, so the bytes reach the parser and are not
  // refused for their size. The fixed seed gives the same bytes on each run.
  std::string bytes(1 << 20, '\0');
  for (auto& b : bytes) b = static_cast<char>(rng());
  ASSERT_TRUE(Platform::WriteFileAtomically(noise, bytes));
  EXPECT_NE(SaveShow({noise}).code, 0);
}

// An input file past its kind's limit is refused from its size at once (a sparse 2 GB file
// costs no disk), with a message naming it and the limit.
TEST(Play, InputFilesPastTheirLimitAreRefusedAtOnceByEveryReader) {
  TestSupport::TempDir dir;
  std::string big = Platform::JoinPath(dir.Path(), "big");
  // resize_file needs an existing file, so an empty one is created and closed first.
  std::ofstream(big).close();
  // The shift is done in uintmax_t because 2 << 30 does not fit a 32-bit int.
  std::filesystem::resize_file(big, uintmax_t{2} << 30);
  std::string level = "2147483648 bytes, more than the 1048576 a level file may have";
  std::string save = "2147483648 bytes, more than the 4194304 a save file may have";
  struct Case {
    // Each case wraps its reader in a function, since the commands take different arguments and
    // fail with different codes: 2 for a level file, 1 for a save.
    std::function<Outcome()> run;
    int code;
    std::string says;
  } cases[] = {
      {[&] { return Play({"--level-data", "Sample=" + big}); }, 2, level},
      {[&] {
         std::ostringstream out, err;
         int code = App::RunLevels({"solve", "--game", "GetOut", big}, out, err);
         return Outcome{code, out.str(), err.str()};
       },
       2, level},
      {[&] { return SaveShow({big}); }, 1, save},
  };
  for (auto& c : cases) {
    Outcome r = c.run();
    EXPECT_EQ(r.code, c.code) << r.err;
    EXPECT_NE(r.err.find(big + ": " + c.says), std::string::npos) << r.err;
  }
}

// `save show` shows what the game loads: a whole pending copy beside the file (which the next
// start commits) is the source and it says so; a damaged one leaves the file's contents.
TEST(Play, SaveShowShowsWhatTheGameWillLoadAndNamesItsSource) {
  TestSupport::TempDir dir;
  std::string file = Platform::JoinPath(dir.Path(), "game.bin");
  std::string pending = file + ".pending";
  // The cash differs, 100 against 200, so that one number shows which of the two files was read.
  SaveContents older{{LevelHash::Of("A")}, 100, {}, 3}, newer{{LevelHash::Of("A"), LevelHash::Of("B")}, 200, {}, 3};
  struct Case {
    const char* name;
    std::optional<std::string> copy;  // the pending copy's text, none for no copy
    int cash;
    std::string source, says;
  } cases[] = {
      {"no copy", std::nullopt, 100, file, ""},
      {"whole copy", Platform::SaveWriter::EncodePending(EncodeSave(newer)), 200, pending, "showing its pending copy"},
      {"damaged copy", Platform::SaveWriter::EncodePending(EncodeSave(newer)).substr(0, 40), 100, file, "damaged"},
  };
  for (auto& c : cases) {
    ASSERT_TRUE(Platform::WriteFileAtomically(file, EncodeSave(older)));
    // The copy left by the case before must go, or it would be taken as this case's source.
    // Removing a file that is not there is no error.
    std::filesystem::remove(pending);
    if (c.copy) {
      ASSERT_TRUE(Platform::WriteFileAtomically(pending, *c.copy));
    }
    Outcome r = SaveShow({file});
    // A damaged copy does not fail the command, as the main file is still whole; it is only
    // mentioned on the error stream.
    EXPECT_EQ(r.code, 0) << c.name << ": " << r.err;
    auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["cash"], c.cash) << c.name;
    EXPECT_EQ(j["source"], c.source) << c.name;
    // An empty text would be found in any message, so the case without a copy asks for a silent
    // error stream instead.
    if (c.says.empty()) EXPECT_EQ(r.err, "") << c.name;
    else EXPECT_NE(r.err.find(c.says), std::string::npos) << c.name << ": " << r.err;
  }
}
