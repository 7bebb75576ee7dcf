#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <functional>
#include <thread>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <sys/file.h>
#include <fcntl.h>
#include <condition_variable>
#include <mutex>

#include "platform/crypto/Crypto.h"
#include "platform/storage/Files.h"
#include "platform/storage/Preferences.h"
#include "platform/storage/SaveWriter.h"
#include "tests/support/TestSupport.h"

using namespace Platform;

TEST(Storage, PreferencesSurviveARestartAndKeepTheirKinds) {
  TestSupport::TempDir dir;
  std::string path = JoinPath(dir.Path(), "prefs.json");
  {
    // Lives in its own block, so it is gone before the file is opened again below.
    Preferences p(path);
    p.SetString("LANGUAGE", "vi");
    p.SetInt("PLAY_APART", 1);
    p.SetFloat("VOLUME", 0.5f);
  }
  Preferences p(path);
  EXPECT_EQ(p.GetString("LANGUAGE"), "vi");
  EXPECT_EQ(p.GetInt("PLAY_APART"), 1);
  EXPECT_FLOAT_EQ(p.GetFloat("VOLUME"), 0.5f);
  EXPECT_EQ(p.GetInt("LANGUAGE", 7), 7);  // another kind reads as the default
  EXPECT_FALSE(FileExists(path + ".tmp"));
}

TEST(Storage, ADamagedPreferenceFileIsReportedKeptAndReplaced) {
  TestSupport::TempDir dir;
  std::string path = JoinPath(dir.Path(), "prefs.json");
  // JSON cut off in the middle, as an interrupted write could leave it.
  ASSERT_TRUE(WriteFileAtomically(path, "{\"LANGUAGE\": [1,"));
  std::string error;
  Preferences p(path, [&](const std::string& e) { error = e; });
  EXPECT_NE(error.find(path), std::string::npos);
  EXPECT_FALSE(p.HasKey("LANGUAGE"));
  // The damaged text is set aside under another name, which leaves the original path free for new
  // values.
  EXPECT_TRUE(FileExists(path + ".bad"));
  p.SetInt("X", 1);
  // A second instance reads the value, which shows that the replacement file is valid again.
  EXPECT_EQ(Preferences(path).GetInt("X"), 1);
}

TEST(Storage, Md5AndBase64) {
  auto d = Md5("");
  EXPECT_EQ(ToHex(d.data(), d.size()), "d41d8cd98f00b204e9800998ecf8427e");
  // These lengths leave remainders of 0, 1 and 2 when divided by 3, so each form of padding is
  // covered.
  for (std::string s : {"", "a", "ab", "abc", "level_7"}) EXPECT_EQ(*Base64Decode(Base64Encode(s)), s);
  EXPECT_EQ(Base64Encode("ab"), "YWI=");
  // "$" is outside the alphabet, and the next text lacks the padding that fills it up to four
  // characters.
  EXPECT_FALSE(Base64Decode("YW$=").has_value());
  EXPECT_FALSE(Base64Decode("YWI").has_value());
}

namespace {
// Counts the calls of the atomic write and fails the n-th call of one of them.
struct WatchedOps {
  std::vector<std::string> calls;  // "open <path>", "fsync", "close", "rename <from>", ...
  std::string failing;             // the call kind that fails ("write", "fsync#2", ...)
  FileOps Make() {
    // The real operations are copied into the lambdas, so they still reach the system while the
    // watched set is installed.
    FileOps sys = FileOps::System(), ops = sys;
    // Runs after the call has been logged, so the count includes the current one: on the second
    // fsync n is 2 and "fsync#2" matches. Without a number, each call of that kind fails.
    auto fails = [this](const std::string& kind) {
      int n = 0;
      for (auto& c : calls)
        if (c.rfind(kind, 0) == 0) ++n;
      return failing == kind || failing == kind + "#" + std::to_string(n);
    };
    ops.open = [=, this](const char* p, int f, int m) {
      calls.push_back(std::string("open ") + p);
      // Sets errno and returns -1, the way a failing system call reports itself.
      if (fails("open")) return errno = EACCES, -1;
      return sys.open(p, f, m);
    };
    ops.write = [=, this](int fd, const void* d, size_t n) -> ssize_t {
      calls.push_back("write");
      if (fails("write")) {
        sys.write(fd, d, n / 2);  // half of it reached the disk
        return errno = ENOSPC, -1;
      }
      return sys.write(fd, d, n);
    };
    ops.fsync = [=, this](int fd) {
      calls.push_back("fsync");
      if (fails("fsync")) return errno = EIO, -1;
      return sys.fsync(fd);
    };
    ops.close = [=, this](int fd) {
      calls.push_back("close");
      // Really closes the descriptor before pretending to fail, so the test leaks none.
      int r = sys.close(fd);
      if (fails("close")) return errno = EIO, -1;
      return r;
    };
    ops.rename = [=, this](const char* a, const char* b) {
      calls.push_back(std::string("rename ") + a);
      if (fails("rename")) return errno = EXDEV, -1;
      return sys.rename(a, b);
    };
    return ops;
  }
};

// Sorted because directory order is unspecified. Tests compare the whole list, so a leftover
// temporary file makes them fail.
std::vector<std::string> FilesIn(const std::string& dir) {
  std::vector<std::string> names;
  for (auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}
}  // namespace

TEST(Storage, AnAtomicWriteFlushesTheFileAndTheFolderThroughAFreshTemporaryFile) {
  TestSupport::TempDir dir;
  std::string path = JoinPath(dir.Path(), "game.bin");
  WatchedOps w;
  {
    ScopedFileOps scoped(w.Make());
    ASSERT_TRUE(WriteFileAtomically(path, "one"));
    ASSERT_TRUE(WriteFileAtomically(path, "two"));
  }
  EXPECT_EQ(*ReadFile(path), "two");
  EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"game.bin"});
  // Per write: open the temporary file, write, fsync, close, rename, open the folder, fsync, close.
  ASSERT_EQ(w.calls.size(), 16u);
  // The contents are flushed at index 2, before the rename at index 4. The other way round, a
  // power cut could leave the new name on a file without its data.
  EXPECT_EQ(w.calls[2], "fsync");
  EXPECT_EQ(w.calls[5], "open " + dir.Path());
  // Flushing the folder makes the rename itself durable.
  EXPECT_EQ(w.calls[6], "fsync");
  EXPECT_NE(w.calls[0], w.calls[8]) << "each write has a temporary file of its own";
  EXPECT_EQ(w.calls[0].rfind("open " + path + ".tmp.", 0), 0u) << w.calls[0];
}

TEST(Storage, AnAtomicWriteThatFailsAtAnyStepSaysSoAndKeepsTheOldFile) {
  struct Case {
    const char* failing;
    const char* words;
    bool replaced;  // the new contents are in place (only the folder flush failed)
  } cases[] = {
      {"open#1", "cannot create", false}, {"write", "cannot write", false},
      {"fsync#1", "cannot flush", false}, {"close#1", "cannot close", false},
      {"rename", "cannot replace", false}, {"open#2", "cannot open the folder", true},
      {"fsync#2", "cannot flush the folder", true},
  };
  for (auto& c : cases) {
    TestSupport::TempDir dir;
    std::string path = JoinPath(dir.Path(), "game.bin");
    // Written before the watching starts, so that "#1" refers to the temporary file and "#2" to
    // the folder in the write under test.
    ASSERT_TRUE(WriteFileAtomically(path, "old contents"));
    WatchedOps w;
    w.failing = c.failing;
    std::string error;
    {
      ScopedFileOps scoped(w.Make());
      // Must report failure even in the two cases where the new contents are in place, because
      // they may not survive a power cut.
      EXPECT_FALSE(WriteFileAtomically(path, "new contents", &error)) << c.failing;
    }
    EXPECT_NE(error.find(c.words), std::string::npos) << c.failing << ": " << error;
    EXPECT_EQ(*ReadFile(path), c.replaced ? "new contents" : "old contents") << c.failing;
    EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"game.bin"}) << c.failing;
  }
}

// The commits of one file: the renames of its own temporary files (not of its pending copy's).
static long CommitsOf(const WatchedOps& w, const std::string& path) {
  return std::count_if(w.calls.begin(), w.calls.end(),
                       [&](const std::string& c) { return c.rfind("rename " + path + ".tmp.", 0) == 0; });
}

TEST(Storage, PreferencesWriteOnlyWhatChangesAndRetryAFailedWrite) {
  TestSupport::TempDir dir;
  std::string path = JoinPath(dir.Path(), "prefs.json");
  Preferences p(path);
  WatchedOps w;
  {
    ScopedFileOps scoped(w.Make());
    p.SetInt("PLAY_APART", 1);
    ASSERT_TRUE(SaveWriter::Flush());
    EXPECT_EQ(CommitsOf(w, path), 1);
    p.SetInt("PLAY_APART", 1);  // the same value: the file already holds it
    p.SetString("LANGUAGE", "vi");
    p.SetString("LANGUAGE", "vi");
    ASSERT_TRUE(SaveWriter::Flush());
    EXPECT_EQ(CommitsOf(w, path), 2);
    w.failing = "rename";
    p.SetString("LANGUAGE", "en");
    std::string error;
    EXPECT_FALSE(SaveWriter::Flush(&error));
    EXPECT_NE(error.find("cannot save " + path), std::string::npos) << error;
    // A new instance gets the value although the commit failed, so reads must look at saves still
    // waiting.
    EXPECT_EQ(Preferences(path).GetString("LANGUAGE"), "en") << "read as handed over";
    w.failing.clear();
    p.SetString("LANGUAGE", "en");  // the failed write is tried again, though nothing changed
    ASSERT_TRUE(SaveWriter::Flush());
    // Two good commits, the failed one and its retry.
    EXPECT_EQ(CommitsOf(w, path), 4);
    // The value set next equals the one in memory, so the missing file must be what causes the
    // write.
    ASSERT_TRUE(DeleteFile(path));
    p.SetInt("PLAY_APART", 1);  // the file is gone: written again
    ASSERT_TRUE(SaveWriter::Flush());
    EXPECT_EQ(CommitsOf(w, path), 5);
  }
  EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"prefs.json"});
  Preferences again(path);
  EXPECT_EQ(again.GetString("LANGUAGE"), "en");
  EXPECT_EQ(again.GetInt("PLAY_APART"), 1);
}

TEST(Storage, ValuesSetInABatchAreWrittenOnceWhenItEnds) {
  TestSupport::TempDir dir;
  std::string path = JoinPath(dir.Path(), "prefs.json");
  Preferences p(path);
  WatchedOps w;
  {
    ScopedFileOps scoped(w.Make());
    {
      Preferences::Batch together(p);
      p.SetString("CFGID", "cfg-2");
      {
        Preferences::Batch inner(p);
        // The end of the inner batch must not write; the outer one decides.
        p.SetString("ConfigURL", "");
      }
      EXPECT_FALSE(FileExists(path)) << "the outer batch still holds them";
    }
    // No flush has run yet: a save counts as existing once it is handed over.
    EXPECT_TRUE(FileExists(path));
    SaveWriter::Flush();
    EXPECT_EQ(CommitsOf(w, path), 1);
    { Preferences::Batch nothing(p); }
    SaveWriter::Flush();
    EXPECT_EQ(CommitsOf(w, path), 1);
  }
  Preferences again(path);
  EXPECT_EQ(again.GetString("CFGID"), "cfg-2");
  EXPECT_TRUE(again.HasKey("ConfigURL"));
}

// Saves leave the frame at once and are read back as handed over; changes within the commit
// delay reach the disk as one flushed write of each file, whatever their number.
TEST(SaveWriter, ChangesOfACommitDelayAreOneFlushedWriteAndAreReadAsHandedOver) {
  TestSupport::TempDir dir;
  std::string game = JoinPath(dir.Path(), "game.bin"), prefs = JoinPath(dir.Path(), "prefs.json");
  double delay = SaveWriter::CommitDelay();
  SaveWriter::SetCommitDelay(3600);
  WatchedOps w;
  {
    ScopedFileOps scoped(w.Make());
    for (int i = 1; i <= 100; ++i) SaveWriter::Write(game, "cash " + std::to_string(i));
    SaveWriter::Write(prefs, "{}");
    EXPECT_EQ(*ReadFile(game), "cash 100");
    EXPECT_TRUE(FileExists(prefs));
    SaveWriter::WaitUntilSafe();
    EXPECT_EQ(std::count(w.calls.begin(), w.calls.end(), "fsync"), 0) << "a pending copy is not flushed";
    ASSERT_TRUE(SaveWriter::Flush());
    EXPECT_EQ(CommitsOf(w, game), 1);
    EXPECT_EQ(CommitsOf(w, prefs), 1);
    // The two files and their one folder, and the folder again once the pending copies are gone
    // (a power loss cannot bring them back).
    EXPECT_EQ(std::count(w.calls.begin(), w.calls.end(), "fsync"), 4);
    // Removed before its commit: read as gone at once, and gone from the disk after.
    SaveWriter::Write(game, "cash 101");
    ASSERT_TRUE(DeleteFile(game));
    EXPECT_FALSE(FileExists(game));
    EXPECT_FALSE(ReadFile(game));
  }
  SaveWriter::SetCommitDelay(delay);
  EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"prefs.json"});
  EXPECT_FALSE(SaveWriter::Uncommitted(game));
}

TEST(SaveWriter, ACommitComesByItselfOnceTheDelayHasPassedOnTheGamesClock) {
  TestSupport::TempDir dir;
  std::string game = JoinPath(dir.Path(), "game.bin");
  double delay = SaveWriter::CommitDelay();
  SaveWriter::SetCommitDelay(30);
  SaveWriter::SetTime(100);
  SaveWriter::Write(game, "cash 5");
  SaveWriter::SetTime(110);
  SaveWriter::Write(game, "cash 6");  // the delay still counts from the first change
  SaveWriter::SetTime(129);
  SaveWriter::WaitUntilSafe();
  EXPECT_TRUE(SaveWriter::Uncommitted(game));
  // The count runs on across tests, so the difference matters and not the value.
  long before = SaveWriter::Commits();
  // Past 100 + 30 = 130 but before 140, so a delay restarted by the second change would leave the
  // save uncommitted. The loop below gives up after 4000 × 5 ms = 20 s.
  SaveWriter::SetTime(130.5);
  // The commit is the writer's to do: the test waits for it, asserting no time.
  for (int i = 0; i < 4000 && SaveWriter::Uncommitted(game); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_FALSE(SaveWriter::Uncommitted(game));
  EXPECT_EQ(SaveWriter::Commits(), before + 1);
  EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"game.bin"});
  EXPECT_EQ(*ReadFile(game), "cash 6");
  SaveWriter::SetCommitDelay(delay);
  SaveWriter::SetTime(0);
}

TEST(SaveWriter, APendingCopyIsCommittedByTheNextRunUnlessItIsDamaged) {
  struct Case {
    const char* name;
    // Starts from a valid encoded copy. The last case keeps the length and replaces the final
    // byte, so a check of the length alone would not notice it.
    std::function<std::string(const std::string&)> damage;  // of the pending copy's text
    const char* expected;                                   // game.bin after the recovery
    const char* report;
  } cases[] = {
      {"whole", [](const std::string& t) { return t; }, "cash 9", "is committed"},
      {"cut off", [](const std::string& t) { return t.substr(0, t.size() - 2); }, "cash 1", "damaged"},
      {"empty", [](const std::string&) { return std::string(); }, "cash 1", "damaged"},
      {"changed byte", [](const std::string& t) { return t.substr(0, t.size() - 1) + "8"; }, "cash 1", "damaged"},
  };
  for (auto& c : cases) {
    TestSupport::TempDir dir;
    std::string game = JoinPath(dir.Path(), "game.bin");
    ASSERT_TRUE(WriteFileAtomically(game, "cash 1"));
    ASSERT_TRUE(WriteFileAtomically(game + ".pending", c.damage(SaveWriter::EncodePending("cash 9"))));
    auto report = SaveWriter::RecoverFolder(dir.Path());
    // One line of report for the one pending copy, whether it was committed or rejected.
    ASSERT_EQ(report.size(), 1u) << c.name;
    EXPECT_NE(report[0].find(c.report), std::string::npos) << c.name << ": " << report[0];
    EXPECT_EQ(*ReadFile(game), c.expected) << c.name;
    // The pending copy is gone in either case, so the next start does not meet it again.
    EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"game.bin"}) << c.name;
  }
}

// The first half of the test below, in a process of its own (started by exec): it hands saves
// over, waits only until the writer has them beside their files, and is killed.
TEST(SaveWriter, DISABLED_KilledProcessHandsOverAndDies) {
  const char* dir = std::getenv("MINICARS_KILLED_SAVES");
  // Disabled tests can still be run on request; without this check the kill below would take the
  // whole test program down.
  if (!dir) GTEST_SKIP() << "started by ASaveHandedOverSurvivesTheKilledProcess";
  SaveWriter::SetCommitDelay(3600);
  for (int i = 1; i <= 50; ++i) SaveWriter::Write(JoinPath(dir, "game.bin"), "cash " + std::to_string(i));
  SaveWriter::Write(JoinPath(dir, "prefs.json"), "{\"LANGUAGE\": \"vi\"}");
  SaveWriter::WaitUntilSafe();
  // This signal cannot be caught, so no destructor or exit handler gets to commit anything.
  raise(SIGKILL);
}

TEST(SaveWriter, ASaveHandedOverSurvivesTheKilledProcess) {
  TestSupport::TempDir dir;
  ASSERT_TRUE(WriteFileAtomically(JoinPath(dir.Path(), "game.bin"), "cash 0"));
  int status = TestSupport::RunTestInChild("SaveWriter.DISABLED_KilledProcessHandsOverAndDies",
                                           "MINICARS_KILLED_SAVES=" + dir.Path());
  // The child must have died by the signal; a normal exit would mean that it was skipped or failed
  // earlier.
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  EXPECT_EQ(*ReadFile(JoinPath(dir.Path(), "game.bin")), "cash 0") << "nothing was committed";
  // The next run finds the saves beside their files and commits them before reading.
  auto report = SaveWriter::RecoverFolder(dir.Path());
  // One entry per file, not per save: the later of the 50 writes replaced the earlier ones.
  EXPECT_EQ(report.size(), 2u);
  EXPECT_EQ(*ReadFile(JoinPath(dir.Path(), "game.bin")), "cash 50");
  EXPECT_EQ(Preferences(JoinPath(dir.Path(), "prefs.json")).GetString("LANGUAGE"), "vi");
  EXPECT_EQ(FilesIn(dir.Path()), (std::vector<std::string>{"game.bin", "prefs.json"}));
}

namespace {
std::string RawFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
int VersionIn(const std::string& text) { return text.empty() ? -1 : std::atoi(text.c_str() + 1); }
}  // namespace

// A kill at any file operation of the writer (the folder copied as it stands then) leaves what
// the next start loads no older than the file and no older than the last save call returned,
// even when a save is handed over in the middle of a commit.
TEST(SaveWriter, AKillAtAnyStepLoadsNothingOlderThanTheFileOrTheLastReturnedSave) {
  TestSupport::TempDir dir;
  std::string game = JoinPath(dir.Path(), "game.bin");
  ASSERT_TRUE(WriteFileAtomically(game, "v0"));
  double delay = SaveWriter::CommitDelay();
  SaveWriter::SetCommitDelay(3600);
  std::mutex m;
  int returned = 0, copies = 0;
  std::vector<std::pair<std::string, int>> snapshots;  // the folder's copy, the save returned then
  auto snapshot = [&] {
    std::lock_guard lock(m);
    std::string copy = JoinPath(dir.Path(), "kill" + std::to_string(copies++));
    std::filesystem::create_directory(copy);
    for (auto& e : std::filesystem::directory_iterator(dir.Path()))
      if (e.is_regular_file() && e.path().filename().string().find(".tmp.") == std::string::npos)
        std::filesystem::copy_file(e.path(), std::filesystem::path(copy) / e.path().filename());
    snapshots.push_back({copy, returned});
  };
  std::thread::id game_thread = std::this_thread::get_id();
  bool nested = false;
  FileOps sys = FileOps::System(), ops = sys;
  ops.open = [&](const char* p, int f, int md) { return snapshot(), sys.open(p, f, md); };
  ops.fsync = [&](int fd) { return snapshot(), sys.fsync(fd); };
  ops.unlink = [&](const char* p) { return snapshot(), sys.unlink(p); };
  ops.rename = [&](const char* a, const char* b) {
    snapshot();
    int r = sys.rename(a, b);
    // The game saves again while the background thread is busy with the file.
    if (!nested && std::this_thread::get_id() != game_thread && std::string(b).rfind(game, 0) == 0) {
      nested = true;
      std::thread([&] { SaveWriter::Write(game, "v2"); }).join();  // the game thread, meanwhile
      std::lock_guard lock(m);
      returned = 2;
    }
    return r;
  };
  {
    ScopedFileOps scoped(ops);
    SaveWriter::Write(game, "v1");
    {
      std::lock_guard lock(m);
      returned = std::max(returned, 1);
    }
    ASSERT_TRUE(SaveWriter::Flush());
    ASSERT_TRUE(SaveWriter::Flush());
  }
  SaveWriter::SetCommitDelay(delay);
  ASSERT_TRUE(nested);
  EXPECT_EQ(RawFile(game), "v2");
  for (auto& [copy, saved] : snapshots) {
    int file = VersionIn(RawFile(JoinPath(copy, "game.bin")));
    SaveWriter::RecoverFolder(copy);
    int loaded = VersionIn(RawFile(JoinPath(copy, "game.bin")));
    EXPECT_GE(loaded, file) << copy << ": an older copy was applied over the file";
    EXPECT_GE(loaded, saved) << copy << ": a save whose call had returned is lost";
  }
}

// While a commit waits on the disk, a save call still returns with its pending copy in place.
TEST(SaveWriter, ASaveCallReturnsWithItsPendingCopyInPlaceWhileACommitIsUnderWay) {
  TestSupport::TempDir dir;
  std::string game = JoinPath(dir.Path(), "game.bin");
  std::mutex m;
  std::condition_variable cv;
  bool held = false, released = false;
  FileOps sys = FileOps::System(), ops = sys;
  std::thread::id game_thread = std::this_thread::get_id();
  ops.fsync = [&](int fd) {
    if (std::this_thread::get_id() != game_thread) {
      std::unique_lock lock(m);
      held = true;
      cv.notify_all();
      cv.wait_for(lock, std::chrono::seconds(20), [&] { return released; });
    }
    return sys.fsync(fd);
  };
  {
    ScopedFileOps scoped(ops);
    SaveWriter::Write(game, "cash 1");
    std::thread flusher([] { SaveWriter::Flush(); });
    {
      std::unique_lock lock(m);
      cv.wait_for(lock, std::chrono::seconds(20), [&] { return held; });
    }
    SaveWriter::Write(game, "cash 2");
    std::string pending = RawFile(game + ".pending");
    {
      std::lock_guard lock(m);
      released = true;
    }
    cv.notify_all();
    flusher.join();
    auto copy = SaveWriter::DecodePending(pending);
    ASSERT_TRUE(copy) << "no pending copy when the call returned";
    EXPECT_EQ(*copy, "cash 2");
  }
  EXPECT_EQ(RawFile(game), "cash 2");
}

// A commit that failed is tried again on the game's clock when the same bytes are handed over
// again, without waiting for a flush.
TEST(SaveWriter, TheSameBytesHandedOverAfterAFailedCommitAreCommittedOnTheDelay) {
  TestSupport::TempDir dir;
  std::string game = JoinPath(dir.Path(), "game.bin");
  double delay = SaveWriter::CommitDelay();
  SaveWriter::SetCommitDelay(30);
  SaveWriter::SetTime(1000);
  std::atomic<bool> failing{true};
  FileOps sys = FileOps::System(), ops = sys;
  ops.fsync = [&](int fd) { return failing ? (errno = EIO, -1) : sys.fsync(fd); };
  {
    ScopedFileOps scoped(ops);
    SaveWriter::TakeErrors();
    SaveWriter::Write(game, "cash 7");
    SaveWriter::SetTime(1031);
    std::vector<std::string> errors;
    for (int i = 0; i < 4000 && errors.empty(); ++i) {
      errors = SaveWriter::TakeErrors();
      if (errors.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_FALSE(errors.empty()) << "the commit was tried and failed";
    failing = false;
    SaveWriter::Write(game, "cash 7");
    SaveWriter::SetTime(1062);
    for (int i = 0; i < 4000 && SaveWriter::Uncommitted(game); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(SaveWriter::Uncommitted(game)) << "still waiting for a flush";
    EXPECT_EQ(RawFile(game), "cash 7");
  }
  SaveWriter::SetCommitDelay(delay);
  SaveWriter::SetTime(0);
}

// One game per data folder: while another process holds it, a start says so and leaves that
// process's pending copies alone; once it has gone, they are committed.
TEST(SaveWriter, ASecondGameOnTheDataFolderStopsAndLeavesTheFirstOnesSavesAlone) {
  TestSupport::TempDir dir;
  std::string game = JoinPath(dir.Path(), "game.bin");
  ASSERT_TRUE(WriteFileAtomically(game, "43 levels"));
  ASSERT_TRUE(WriteFileAtomically(game + ".pending", SaveWriter::EncodePending("44 levels")));
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t other = fork();
  if (other == 0) {  // the running game: only system calls here
    int fd = ::open(dir.Path().c_str(), O_RDONLY | O_DIRECTORY);
    char ok = flock(fd, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'n';
    if (::write(ready[1], &ok, 1) != 1) _exit(1);
    pause();
    _exit(0);
  }
  ASSERT_GT(other, 0);
  char ok = 0;
  ASSERT_EQ(::read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, 'y');
  try {
    SaveWriter::RecoverFolder(dir.Path());
    ADD_FAILURE() << "a second game started on the folder";
  } catch (const FolderInUse& e) {
    EXPECT_NE(std::string(e.what()).find(dir.Path() + " is in use by another running game"), std::string::npos)
        << e.what();
  }
  EXPECT_EQ(RawFile(game), "43 levels");
  EXPECT_TRUE(std::filesystem::exists(game + ".pending"));
  kill(other, SIGKILL);
  waitpid(other, nullptr, 0);
  close(ready[0]);
  close(ready[1]);
  EXPECT_EQ(SaveWriter::RecoverFolder(dir.Path()).size(), 1u);
  EXPECT_EQ(RawFile(game), "44 levels");
  // This process may start on it again (a restart within one run), and once it has given back
  // its claims another process may take the folder.
  EXPECT_NO_THROW(SaveWriter::RecoverFolder(dir.Path()));
  SaveWriter::ReleaseFolder(dir.Path());
  SaveWriter::ReleaseFolder(dir.Path());
  pid_t next = fork();
  if (next == 0) _exit(flock(::open(dir.Path().c_str(), O_RDONLY | O_DIRECTORY), LOCK_EX | LOCK_NB) == 0 ? 0 : 1);
  int status = 0;
  waitpid(next, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the folder is still locked";
}

// The next start removes the temporary files of writes a killed run left, and only those.
TEST(SaveWriter, AStartRemovesTheTemporaryFilesOfInterruptedWritesOnly) {
  TestSupport::TempDir dir;
  struct Case {
    const char* name;
    bool removed;
  } cases[] = {
      {"game.bin.tmp.4242.0", true},   {"prefs.json.tmp.1.17", true},    {"game.bin.pending.tmp.9.3", true},
      {"notes.tmp", false},            {"game.bin.tmp.x.1", false},      {"game.bin.tmp.12.", false},
      {"my.tmp.12.3.txt", false},      {".tmp.1.2", false},              {"game.bin.tmp.12", false},
  };
  for (auto& c : cases) ASSERT_TRUE(WriteFileAtomically(JoinPath(dir.Path(), c.name), "x"));
  auto report = SaveWriter::RecoverFolder(dir.Path());
  EXPECT_EQ(report.size(), 3u);
  for (auto& c : cases) EXPECT_EQ(!std::filesystem::exists(JoinPath(dir.Path(), c.name)), c.removed) << c.name;
}

// A preferences file past its limit is moved aside unread, reported, and the store starts empty.
TEST(Storage, APreferenceFilePastItsLimitIsMovedAsideUnread) {
  TestSupport::TempDir dir;
  std::string path = JoinPath(dir.Path(), "prefs.json");
  std::ofstream(path).close();
  std::filesystem::resize_file(path, uintmax_t{2} << 30);  // sparse: no disk used
  std::vector<std::string> errors;
  Preferences p(path, [&](const std::string& e) { errors.push_back(e); });
  EXPECT_FALSE(p.HasKey("LANGUAGE"));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("2147483648 bytes, more than the 1048576 a preferences file may have"), std::string::npos)
      << errors[0];
  EXPECT_EQ(std::filesystem::file_size(path + ".bad"), uintmax_t{2} << 30);
  EXPECT_FALSE(std::filesystem::exists(path));
}
