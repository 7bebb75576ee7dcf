/*
 * Checks the save format and the way saves reach the disk, from bare encoding and decoding up to
 * the whole application over a temporary folder. A save is first handed to SaveWriter and
 * committed later: ReadFile and LoadData see the handed-over bytes at once, while Flush forces the
 * commit and OnDisk shows what has landed. Failing disks are played by replacing single file
 * operations for a scope. The application is one shared instance, so a test that uses it builds a
 * fixture and calls Init before relying on its state.
 */
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <gtest/gtest.h>

#include "core/application/GameApplication.h"
#include "platform/crypto/Crypto.h"
#include "platform/storage/Files.h"
#include "platform/storage/SaveWriter.h"
#include "tests/support/TestSupport.h"

using Platform::JoinPath;

namespace {
// Takes ints so that values above 0x7F need no cast in the lists. Zero bytes are kept, which a
// string built from a plain literal would end at.
std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int x : b) s.push_back(static_cast<char>(x));
  return s;
}

// The file as the disk holds it, past what was handed over and not yet committed.
std::string OnDisk(const std::string& path) {
  // A plain stream goes around the platform's file layer and its pending saves. A file that cannot
  // be opened reads as an empty string.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The engine member comes first, so its folder exists before a test touches the application. A
// failed assertion in Write leaves only Write, and the calling test goes on.
struct SaveFixture {
  TestSupport::TestEngine t;
  GameApplication& app = GameApplication::Instance();
  std::string Path() const { return JoinPath(t.dir.Path(), "game.bin"); }
  void Write(const std::string& bytes) { ASSERT_TRUE(Platform::WriteFileAtomically(Path(), bytes)); }
};
}  // namespace

TEST(SaveFile, LayoutIsExactlyTheVersion3Bytes) {
  SaveFixture f;
  f.app.Init();
  f.app.savedLevelHashes.clear();
  f.app.cashAmount = 1234;
  f.app.savedItemHashes = {LevelHash::Of("car_red")};
  f.app.bonusActiveStamina = 2;
  f.app.SaveData();
  auto bytes = *Platform::ReadFile(f.Path());
  // Version 2, level count 2, no level hashes, cash 4, item count 2, one hash of 16 and stamina 4
  // make 30.
  ASSERT_EQ(bytes.size(), 30u);
  // Numbers are stored low byte first: 1234 is 0x04D2, so D2 comes before 04.
  EXPECT_EQ(bytes.substr(0, 8), Bytes({3, 0, 0, 0, 0xD2, 0x04, 0, 0}));
  EXPECT_EQ(bytes.substr(8, 2), Bytes({1, 0}));
  auto digest = Platform::Md5("car_red");
  EXPECT_EQ(bytes.substr(10, 16), std::string(digest.begin(), digest.end()));
  EXPECT_EQ(bytes.substr(26), Bytes({2, 0, 0, 0}));
}

TEST(SaveFile, HashesAreWrittenInHashOrder) {
  std::set<LevelHash> hashes;
  for (auto* n : {"a", "b", "c", "d", "e"}) hashes.insert(LevelHash::Of(n));
  SaveContents c{hashes, 0, {}, 0};
  std::string bytes = EncodeSave(c);
  ASSERT_EQ(bytes.size(), 4 + 16 * 5 + 4 + 2 + 4u);
  LevelHash prev;
  for (int i = 0; i < 5; ++i) {
    SaveContents one;
    // Puts each 16-byte slice behind a version 1 header with a count of one, so the decoder itself
    // turns it back into a hash. Slice 2, for example, starts at 4 + 32 = 36.
    DecodeSave(Bytes({1, 0, 1, 0}) + bytes.substr(4 + 16 * static_cast<size_t>(i), 16), one);
    LevelHash h = *one.levels.begin();
    if (i > 0) {
      // Exactly -1 means strictly ascending, so equal neighbours would fail too.
      EXPECT_EQ(prev.CompareTo(h), -1);
    }
    prev = h;
  }
}

TEST(SaveFile, EveryVersionLoadsWhatItHolds) {
  std::string a = EncodeSave({{LevelHash::Of("A")}, 0, {}, 0}).substr(2, 18);  // N and one hash
  // Each version adds to the one before: 1 the levels, 2 the cash and items, 3 the stamina. Where
  // the bytes hold no stamina, 3 is expected, the full amount. The negative cases hold -200 as
  // cash (0xFFFFFF38) and -2 as stamina, and both must load as 0.
  struct Case {
    std::string bytes;
    size_t levels;
    int cash, items, stamina;
  } cases[] = {
      {Bytes({0, 0}), 0, 0, 0, 3},
      {Bytes({1, 0}) + a, 1, 0, 0, 3},
      {Bytes({2, 0}) + a + Bytes({5, 0, 0, 0, 0, 0}), 1, 5, 0, 3},
      {Bytes({3, 0}) + a + Bytes({5, 0, 0, 0, 0, 0, 1, 0, 0, 0}), 1, 5, 0, 1},
      {Bytes({9, 0}) + a + Bytes({5, 0, 0, 0, 0, 0, 1, 0, 0, 0, 7, 7}), 1, 5, 0, 1},  // newer, extra bytes
      {Bytes({3, 0, 0, 0, 0x38, 0xFF, 0xFF, 0xFF, 0, 0, 1, 0, 0, 0}), 0, 0, 0, 1},     // negative cash
      {Bytes({3, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF}), 0, 5, 0, 0},     // negative stamina
  };
  for (auto& c : cases) {
    SaveFixture f;
    f.Write(c.bytes);
    f.app.Init();
    EXPECT_EQ(f.app.savedLevelHashes.size(), c.levels);
    EXPECT_EQ(f.app.cashAmount, c.cash);
    EXPECT_EQ(static_cast<int>(f.app.savedItemHashes.size()), c.items);
    EXPECT_EQ(f.app.bonusActiveStamina, c.stamina);
  }
}

TEST(SaveFile, ATruncatedFileKeepsWhatWasReadAndNeverCrashes) {
  std::string full = EncodeSave({{LevelHash::Of("A"), LevelHash::Of("B")}, 77, {LevelHash::Of("car")}, 2});
  // Stops one short of the full length, so every cut really lacks something, and cut 0 covers the
  // empty file.
  for (size_t cut = 0; cut < full.size(); ++cut) {
    SaveContents c{{}, 0, {}, 3};
    SaveReadResult r = DecodeSave(full.substr(0, cut), c);
    EXPECT_FALSE(r.complete) << cut;
    EXPECT_LE(r.stoppedAt, cut);
    EXPECT_FALSE(r.error.empty());
    EXPECT_LE(c.levels.size(), 2u);
    // Version and count, two hashes and the cash end at byte 40. From there on the cash has to
    // survive even though the items or stamina are cut off.
    if (cut >= 4 + 32 + 4) {
      EXPECT_EQ(c.cash, 77);
    }
  }
}

TEST(SaveFile, AnInterruptedSaveLeavesThePreviousFileLoadable) {
  SaveFixture f;
  f.app.Init();
  f.app.AddCash(500, true);
  std::string next = EncodeSave({{LevelHash::Of("A")}, 900, {}, 1});
  // A crash at any point of the write leaves only a partial file beside the real one.
  for (size_t cut = 0; cut <= next.size(); cut += 7) {
    // The save is 30 bytes long, so the cuts are 0, 7, 14, 21 and 28. Loading must go on reading
    // game.bin and ignore its neighbour.
    ASSERT_TRUE(Platform::WriteFileAtomically(f.Path() + ".tmp", next.substr(0, cut)));
    f.app.LoadData();
    EXPECT_EQ(f.app.cashAmount, 500) << cut;
    EXPECT_TRUE(f.app.savedLevelHashes.empty());
  }
}

TEST(SaveFile, CashHasAFloorAndACeilingAndZeroWritesNothing) {
  SaveFixture f;
  f.app.Init();
  f.app.AddCash(300, true);
  f.app.AddCash(-500, true);
  EXPECT_EQ(f.app.cashAmount, 0);
  // With the file gone, any save made by adding zero would show up as a new file.
  Platform::DeleteFile(f.Path());
  f.app.AddCash(0, true);
  EXPECT_FALSE(Platform::FileExists(f.Path()));
  f.app.AddCash(INT32_MAX, false);
  // The plain sum of the two would overflow 32 bits, so the limit has to apply before the value is
  // stored.
  f.app.AddCash(INT32_MAX, true);
  EXPECT_EQ(f.app.cashAmount, INT32_MAX);
  f.app.LoadData();
  EXPECT_EQ(f.app.cashAmount, INT32_MAX);
}

TEST(SaveFile, StaminaUseAndRefillAreSaved) {
  SaveFixture f;
  f.app.Init();
  EXPECT_EQ(f.app.bonusActiveStamina, f.app.params.bonusStamina);
  for (int i = 0; i < f.app.params.bonusStamina; ++i) EXPECT_TRUE(f.app.DecBonusActiveStamina());
  EXPECT_FALSE(f.app.DecBonusActiveStamina());
  // Loading replaces the value in memory, so a 0 here shows that using stamina saved it without a
  // separate SaveData call.
  f.app.LoadData();
  EXPECT_EQ(f.app.bonusActiveStamina, 0);
  f.app.FillBonusActiveStamina();
  f.app.LoadData();
  EXPECT_EQ(f.app.bonusActiveStamina, f.app.params.bonusStamina);
}

TEST(SaveFile, ASaveThatFailsHalfwayLeavesThePreviousGameBinAsItWas) {
  SaveFixture f;
  f.app.Init();
  f.app.AddCash(500, true);
  std::string before = *Platform::ReadFile(f.Path());
  // The disk fills up in the middle of the next save.
  Platform::FileOps ops = Platform::FileOps::System();
  // Copied before the replacement, which would otherwise call itself.
  auto sysWrite = ops.write;
  ops.write = [&](int fd, const void* d, size_t n) -> ssize_t {
    // Half of the bytes really reach the file before the error, as on a disk that runs full
    // midway.
    sysWrite(fd, d, n / 2);
    errno = ENOSPC;
    return -1;
  };
  {
    Platform::ScopedFileOps full(ops);
    f.app.AddCash(400, true);
    EXPECT_FALSE(Platform::SaveWriter::Flush());
  }
  EXPECT_EQ(OnDisk(f.Path()), before);
  // The save stays handed over and lands once the disk has room again.
  auto errors = Platform::SaveWriter::TakeErrors();
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors[0].find("cannot save " + f.Path()), std::string::npos) << errors[0];
  // No new save is made here, so the 900 loaded below can only come from the one that failed.
  ASSERT_TRUE(Platform::SaveWriter::Flush());
  f.app.LoadData();
  EXPECT_EQ(f.app.cashAmount, 900);
  EXPECT_NE(OnDisk(f.Path()), before);
}

TEST(SaveFile, ASaveWithMoreHashesThanItsCountHoldsIsRefusedAndTheOldFileStays) {
  SaveFixture f;
  f.app.Init();
  f.app.AddCash(500, true);
  std::set<LevelHash> many;
  // Counts the set's size and not i, so a repeated hash could not leave it short.
  for (size_t i = 0; many.size() < MAX_SAVED_HASHES + 1; ++i) many.insert(LevelHash::Of("L" + std::to_string(i)));
  EXPECT_THROW(EncodeSave({many, 1, {}, 1}), std::length_error);
  EXPECT_THROW(EncodeSave({{}, 1, many, 1}), std::length_error);
  f.app.savedLevelHashes = many;
  // This save cannot be encoded, yet the call must not throw, and the file must keep the 500 from
  // before.
  f.app.AddCash(100, true);
  SaveReadResult r;
  SaveContents kept = LoadSave(*Platform::ReadFile(f.Path()), 3, r);
  EXPECT_TRUE(r.complete);
  EXPECT_EQ(kept.cash, 500);
  EXPECT_TRUE(kept.levels.empty());
  // The largest list a count holds is written and read back whole.
  many.erase(many.begin());
  SaveContents back = LoadSave(EncodeSave({many, 7, {}, 1}), 3, r);
  EXPECT_TRUE(r.complete);
  EXPECT_EQ(back.levels.size(), MAX_SAVED_HASHES);
  EXPECT_EQ(back.cash, 7);
}

TEST(SaveFile, ACreditedLevelIsWrittenOnceWhenItIsFinishedAndAFailedWriteIsTriedAgain) {
  SaveFixture f;
  f.app.Init();
  f.app.GenerateLevelList({"A", "B", "C"});
  f.app.BeginLevel();
  int writes = 0;
  bool failing = false;
  Platform::FileOps ops = Platform::FileOps::System();
  auto sysRename = ops.rename;
  ops.rename = [&](const char* from, const char* to) {
    // Counted before the failure is played, so a failed attempt counts as a write as well.
    writes += std::string(to) == f.Path();  // commits of the file, not of its pending copy
    if (failing) return errno = EIO, -1;
    return sysRename(from, to);
  };
  // Commits are delayed, so each step flushes to make its count independent of timing.
  auto flush = [] { Platform::SaveWriter::Flush(); };
  {
    Platform::ScopedFileOps counted(ops);
    f.app.CreditLevelCash(100);  // the result screen: the win and its cash saved at once
    flush();
    EXPECT_EQ(writes, 1);
    f.app.NextLevel();  // moving on adds nothing the file does not hold
    flush();
    EXPECT_EQ(writes, 1);
    failing = true;
    f.app.CreditLevelCash(50);
    flush();
    EXPECT_EQ(writes, 2);
    failing = false;
    f.app.NextLevel();  // the same bytes, but the last write failed: written now
    flush();
    EXPECT_EQ(writes, 3);
    // Memory still matches the last bytes written, so comparing bytes alone would skip this save.
    // The missing file has to be noticed.
    Platform::DeleteFile(f.Path());
    f.app.SaveData();  // the file is gone: written again
    flush();
    EXPECT_EQ(writes, 4);
  }
  // Takes out the error left by the refused rename, since the writer's error list is not tied to
  // this fixture.
  Platform::SaveWriter::TakeErrors();
  f.app.LoadData();
  EXPECT_EQ(f.app.cashAmount, 150);
  EXPECT_EQ(f.app.savedLevelHashes.size(), 2u);
}

// A game.bin the game cannot read is not taken for "no save" without a word: the log says why,
// and that the next save replaces it.
TEST(SaveFile, AGameBinThatCannotBeReadIsReportedNotTakenForNoSave) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;
    const char* says;
  } cases[] = {
      {"a loop of links", [](const std::string& p) { std::filesystem::create_symlink(p, p); },
       "a loop of symbolic links"},
      {"2 GB (sparse)",
       [](const std::string& p) {
         std::ofstream(p).close();
         // Growing the file this way writes no data, so the test stays quick. The typed 2 matters,
         // as shifting a plain int by 30 would overflow.
         std::filesystem::resize_file(p, uintmax_t{2} << 30);
       },
       "2147483648 bytes, more than the 4194304 a save file may have"},
      {"a folder", [](const std::string& p) { std::filesystem::create_directory(p); }, "is a folder"},
  };
  for (auto& c : cases) {
    SaveFixture f;
    c.make(f.Path());
    std::vector<std::string> errors;
    // Has to be in place before Init, which loads the save and logs the problem.
    f.t->GetLog().AddTap([&](Platform::LogLevel level, const std::string& text) {
      if (level == Platform::LogLevel::ERROR) errors.push_back(text);
    });
    f.app.Init();
    EXPECT_TRUE(f.app.savedLevelHashes.empty()) << c.name;
    std::string all;
    for (auto& e : errors) all += e + "\n";
    EXPECT_NE(all.find(f.Path() + ": " + c.says), std::string::npos) << c.name << ": " << all;
    EXPECT_NE(all.find("the next save replaces it"), std::string::npos) << c.name << ": " << all;
  }
}
