#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "platform/crypto/Crypto.h"
#include "platform/storage/Files.h"
#include "platform/storage/Preferences.h"
#include "tests/support/TestSupport.h"

using namespace Platform;

TEST(Storage, PreferencesSurviveARestartAndKeepTheirKinds) {
  TestSupport::TempDir dir;
  std::string path = JoinPath(dir.Path(), "prefs.json");
  {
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
  ASSERT_TRUE(WriteFileAtomically(path, "{\"LANGUAGE\": [1,"));
  std::string error;
  Preferences p(path, [&](const std::string& e) { error = e; });
  EXPECT_NE(error.find(path), std::string::npos);
  EXPECT_FALSE(p.HasKey("LANGUAGE"));
  EXPECT_TRUE(FileExists(path + ".bad"));
  p.SetInt("X", 1);
  EXPECT_EQ(Preferences(path).GetInt("X"), 1);
}

TEST(Storage, Md5AndBase64) {
  auto d = Md5("");
  EXPECT_EQ(ToHex(d.data(), d.size()), "d41d8cd98f00b204e9800998ecf8427e");
  for (std::string s : {"", "a", "ab", "abc", "level_7"}) EXPECT_EQ(*Base64Decode(Base64Encode(s)), s);
  EXPECT_EQ(Base64Encode("ab"), "YWI=");
  EXPECT_FALSE(Base64Decode("YW$=").has_value());
  EXPECT_FALSE(Base64Decode("YWI").has_value());
}

namespace {
// Counts the calls of the atomic write and fails the n-th call of one of them.
struct WatchedOps {
  std::vector<std::string> calls;  // "open <path>", "fsync", "close", "rename <from>", ...
  std::string failing;             // the call kind that fails ("write", "fsync#2", ...)
  FileOps Make() {
    FileOps sys = FileOps::System(), ops = sys;
    auto fails = [this](const std::string& kind) {
      int n = 0;
      for (auto& c : calls)
        if (c.rfind(kind, 0) == 0) ++n;
      return failing == kind || failing == kind + "#" + std::to_string(n);
    };
    ops.open = [=, this](const char* p, int f, int m) {
      calls.push_back(std::string("open ") + p);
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
  EXPECT_EQ(w.calls[2], "fsync");
  EXPECT_EQ(w.calls[5], "open " + dir.Path());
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
    ASSERT_TRUE(WriteFileAtomically(path, "old contents"));
    WatchedOps w;
    w.failing = c.failing;
    std::string error;
    {
      ScopedFileOps scoped(w.Make());
      EXPECT_FALSE(WriteFileAtomically(path, "new contents", &error)) << c.failing;
    }
    EXPECT_NE(error.find(c.words), std::string::npos) << c.failing << ": " << error;
    EXPECT_EQ(*ReadFile(path), c.replaced ? "new contents" : "old contents") << c.failing;
    EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"game.bin"}) << c.failing;
  }
}

TEST(Storage, PreferencesWriteOnlyWhatChangesAndRetryAFailedWrite) {
  TestSupport::TempDir dir;
  std::string path = JoinPath(dir.Path(), "prefs.json");
  std::string error;
  Preferences p(path, [&](const std::string& e) { error = e; });
  WatchedOps w;
  auto renames = [&] {
    return std::count_if(w.calls.begin(), w.calls.end(), [](const std::string& c) { return c.rfind("rename ", 0) == 0; });
  };
  {
    ScopedFileOps scoped(w.Make());
    p.SetInt("PLAY_APART", 1);
    EXPECT_EQ(renames(), 1);
    p.SetInt("PLAY_APART", 1);  // the same value: the file already holds it
    p.SetString("LANGUAGE", "vi");
    p.SetString("LANGUAGE", "vi");
    EXPECT_EQ(renames(), 2);
    w.failing = "rename";
    p.SetString("LANGUAGE", "en");
    EXPECT_NE(error.find("preferences not saved"), std::string::npos) << error;
    w.failing.clear();
    p.SetString("LANGUAGE", "en");  // the failed write is tried again, though nothing changed
    EXPECT_EQ(renames(), 4);
    ASSERT_TRUE(DeleteFile(path));
    p.SetInt("PLAY_APART", 1);  // the file is gone: written again
    EXPECT_EQ(renames(), 5);
  }
  Preferences again(path);
  EXPECT_EQ(again.GetString("LANGUAGE"), "en");
  EXPECT_EQ(again.GetInt("PLAY_APART"), 1);
}

TEST(Storage, ValuesSetInABatchAreWrittenOnceWhenItEnds) {
  TestSupport::TempDir dir;
  std::string path = JoinPath(dir.Path(), "prefs.json");
  Preferences p(path);
  WatchedOps w;
  auto renames = [&] {
    return std::count_if(w.calls.begin(), w.calls.end(), [](const std::string& c) { return c.rfind("rename ", 0) == 0; });
  };
  {
    ScopedFileOps scoped(w.Make());
    {
      Preferences::Batch together(p);
      p.SetString("CFGID", "cfg-2");
      {
        Preferences::Batch inner(p);
        p.SetString("ConfigURL", "");
      }
      EXPECT_EQ(renames(), 0);  // the outer batch still holds them
      EXPECT_FALSE(FileExists(path));
    }
    EXPECT_EQ(renames(), 1);
    { Preferences::Batch nothing(p); }
    EXPECT_EQ(renames(), 1);
  }
  Preferences again(path);
  EXPECT_EQ(again.GetString("CFGID"), "cfg-2");
  EXPECT_TRUE(again.HasKey("ConfigURL"));
}
