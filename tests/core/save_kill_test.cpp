// Kills a game-like child process at random points and checks what the next start loads: a win
// the child printed is never lost, progress never goes backwards, no temporary file survives a
// clean start. MINICARS_KILL_LOOP_KILLS sets the number of kills (a long run: 1000 or more).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/application/SaveFile.h"
#include "platform/storage/Files.h"
#include "platform/storage/SaveWriter.h"
#include "tests/support/TestSupport.h"

extern char** environ;

namespace {

SaveContents Won(size_t levels) {
  SaveContents c;
  for (size_t i = 1; i <= levels; ++i) c.levels.insert(LevelHash{i, 0});
  c.cash = static_cast<int32_t>(levels * 10);
  return c;
}

void Say(const std::string& line) {
  std::string l = line + "\n";
  ssize_t ignored = ::write(1, l.data(), l.size());  // unbuffered: the parent sees it at once
  (void)ignored;
}

int StraysIn(const std::string& dir) {
  int n = 0;
  std::error_code ec;
  for (auto& e : std::filesystem::directory_iterator(dir, ec))
    n += e.path().filename().string().find(".tmp.") != std::string::npos;
  return n;
}

// A started child: its pid and the read end of its output.
struct Child {
  pid_t pid = -1;
  int out = -1;
  std::string buffered;
};

Child Spawn(const std::vector<std::string>& extraEnvironment) {
  std::vector<std::string> entries = extraEnvironment;
  std::vector<char*> envp;
  for (auto& e : entries) envp.push_back(e.data());
  for (char** e = environ; *e; ++e) envp.push_back(*e);
  envp.push_back(nullptr);
  std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  std::string filter = "--gtest_filter=SaveKillLoop.DISABLED_ChildPlaysUntilKilled";
  std::string disabled = "--gtest_also_run_disabled_tests";
  char* argv[] = {self.data(), filter.data(), disabled.data(), nullptr};
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  Child c;
  if (posix_spawn(&c.pid, self.c_str(), &actions, nullptr, argv, envp.data()) != 0) c.pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  c.out = fds[0];
  return c;
}

// The next line of the child's output within timeoutMs; none at the end or the timeout.
std::optional<std::string> NextLine(Child& c, int timeoutMs) {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (size_t nl = c.buffered.find('\n'); nl != std::string::npos) {
      std::string line = c.buffered.substr(0, nl);
      c.buffered.erase(0, nl + 1);
      return line;
    }
    int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                    until - std::chrono::steady_clock::now()).count());
    if (left <= 0) return std::nullopt;
    pollfd p{c.out, POLLIN, 0};
    if (poll(&p, 1, left) <= 0) return std::nullopt;
    char buf[4096];
    ssize_t n = read(c.out, buf, sizeof buf);
    if (n <= 0) return std::nullopt;
    c.buffered.append(buf, static_cast<size_t>(n));
  }
}

// Kills the child (if it still runs), reads the rest of its output and reaps it.
void End(Child& c, std::vector<std::string>& rest) {
  kill(c.pid, SIGKILL);
  while (auto line = NextLine(c, 2000)) rest.push_back(*line);
  int status = 0;
  waitpid(c.pid, &status, 0);
  close(c.out);
}

}  // namespace

// The game in a process of its own: starts on its data folder (recovering what a killed run
// left), says what it loaded, then wins a level every few frames, saying so once each save call
// has returned. With MINICARS_KILL_LOOP_OP=n it kills itself at its n-th file operation, which
// lands inside a pending copy or a commit.
TEST(SaveKillLoop, DISABLED_ChildPlaysUntilKilled) {
  const char* dir = std::getenv("MINICARS_KILL_LOOP_DIR");
  if (!dir) GTEST_SKIP() << "started by APrintedWinSurvivesAnyKill";
  std::atomic<long> opsLeft = std::atoll(std::getenv("MINICARS_KILL_LOOP_OP") ? std::getenv("MINICARS_KILL_LOOP_OP") : "0");
  std::optional<Platform::ScopedFileOps> hooks;
  if (opsLeft > 0) {
    Platform::FileOps ops = Platform::FileOps::System();
    Platform::FileOps sys = ops;
    auto step = [&opsLeft] {
      if (--opsLeft == 0) raise(SIGKILL);
    };
    ops.open = [=](const char* p, int f, int m) { return step(), sys.open(p, f, m); };
    ops.write = [=](int fd, const void* d, size_t n) { return step(), sys.write(fd, d, n); };
    ops.fsync = [=](int fd) { return step(), sys.fsync(fd); };
    ops.rename = [=](const char* a, const char* b) { return step(), sys.rename(a, b); };
    ops.unlink = [=](const char* p) { return step(), sys.unlink(p); };
    hooks.emplace(ops);
  }
  std::string game = Platform::JoinPath(dir, SAVED_FILE_NAME);
  Platform::SaveWriter::SetCommitDelay(0.05);
  Platform::SaveWriter::RecoverFolder(dir);
  int strays = StraysIn(dir);
  SaveContents loaded;
  if (auto bytes = Platform::ReadFile(game)) DecodeSave(*bytes, loaded);
  Say("loaded " + std::to_string(loaded.levels.size()) + " " + std::to_string(loaded.cash) + " " +
      std::to_string(strays));
  double clock = 0;
  for (size_t won = loaded.levels.size() + 1;; ++won) {
    for (int frame = 0; frame < 3; ++frame) {
      clock += 1.0 / 60;
      Platform::SaveWriter::SetTime(clock);
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    Platform::SaveWriter::Write(game, EncodeSave(Won(won)));
    if (won % 4 == 0) Platform::SaveWriter::Write(Platform::JoinPath(dir, "prefs.json"), std::to_string(won));
    Say("win " + std::to_string(won));
  }
}

TEST(SaveKillLoop, APrintedWinSurvivesAnyKill) {
  const char* count = std::getenv("MINICARS_KILL_LOOP_KILLS");
  const int kills = count ? std::atoi(count) : 30;
  constexpr int kKillsPerFolder = 10;
  std::mt19937 rng(20270104);
  int done = 0, winsLost = 0, backwards = 0, strays = 0, inconsistent = 0, kinds[3] = {0, 0, 0};
  while (done < kills) {
    TestSupport::TempDir dir;
    size_t lastPrinted = 0, lastLoaded = 0;
    for (int round = 0; round <= kKillsPerFolder; ++round) {
      bool last = round == kKillsPerFolder || done == kills;
      int kind = static_cast<int>(rng() % 3);
      long op = kind == 2 ? 1 + static_cast<long>(rng() % 300) : 0;
      Child c = Spawn({"MINICARS_KILL_LOOP_DIR=" + dir.Path(), "MINICARS_KILL_LOOP_OP=" + std::to_string(op)});
      ASSERT_GT(c.pid, 0);
      std::vector<std::string> lines;
      // Until it says what it loaded (a kill during its start-up comes before that).
      bool started = false;
      int delayMs = static_cast<int>(rng() % 400);
      int winsToWait = 1 + static_cast<int>(rng() % 25);
      if (!last && kind == 0) {
        // At a random moment: during the start-up, a pending copy or a commit.
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(delayMs);
        while (std::chrono::steady_clock::now() < until) {
          auto line = NextLine(c, 5);
          if (line) lines.push_back(*line);
        }
      } else if (!last && kind == 1) {
        // Just after a printed win, before the next frame can do anything for it.
        int wins = 0;
        while (auto line = NextLine(c, 10000)) {
          lines.push_back(*line);
          if (line->rfind("win ", 0) == 0 && ++wins == winsToWait) break;
        }
      } else {
        // By itself inside a file operation (the last round of a folder only reads what it loaded).
        while (auto line = NextLine(c, last ? 10000 : 3000)) {
          lines.push_back(*line);
          if (last && line->rfind("loaded ", 0) == 0) break;
        }
      }
      End(c, lines);
      if (!last) {
        ++done;
        ++kinds[kind];
      }
      size_t printedThisRun = lastPrinted;
      for (auto& l : lines) {
        if (l.rfind("loaded ", 0) == 0) {
          started = true;
          size_t levels = 0;
          long cash = 0;
          int s = 0;
          ASSERT_EQ(std::sscanf(l.c_str(), "loaded %zu %ld %d", &levels, &cash, &s), 3) << l;
          if (levels < lastPrinted) ++winsLost;
          if (levels < lastLoaded) ++backwards;
          if (cash != static_cast<long>(levels) * 10) ++inconsistent;
          if (last) strays += s;  // left by this folder's killed runs, after a clean start
          lastLoaded = levels;
          printedThisRun = levels;
        } else if (l.rfind("win ", 0) == 0) {
          printedThisRun = std::stoul(l.substr(4));
        }
      }
      if (started) lastPrinted = printedThisRun;
      if (last) {
        ASSERT_TRUE(started) << "the last start of a folder says what it loaded";
        break;
      }
    }
  }
  std::printf("kills %d (random %d, after a win %d, inside a file operation %d): wins lost %d, backwards %d, "
              "strays %d, cash unlike the levels %d\n",
              done, kinds[0], kinds[1], kinds[2], winsLost, backwards, strays, inconsistent);
  EXPECT_EQ(winsLost, 0);
  EXPECT_EQ(backwards, 0);
  EXPECT_EQ(strays, 0);
  EXPECT_EQ(inconsistent, 0);
}
