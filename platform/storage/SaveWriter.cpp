#include "platform/storage/SaveWriter.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <thread>

#include "platform/storage/Files.h"

namespace Platform {

namespace detail {
bool ReplaceFile(const std::string& path, std::string_view bytes, bool flush, std::string* error);
bool FlushFolder(const std::string& dir, std::string* error);
std::string FolderOf(const std::string& path);
}  // namespace detail

namespace {

constexpr const char* kPendingSuffix = SaveWriter::PENDING_SUFFIX;
constexpr char kPendingMagic[] = "minicars pending save 1\n";

uint64_t Checksum(std::string_view bytes) {  // FNV-1a: a torn or stale copy, not an attacker
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
  return h;
}

class Writer {
 public:
  Writer() {
    CurrentFileOps();  // built first, so it outlives this writer's last commit at exit
  }
  ~Writer() {
    {
      std::lock_guard lock(state);
      stopping = true;
      flushWanted = true;
    }
    wake.notify_all();
    if (thread.joinable()) thread.join();
  }

  // The pending copy is in place before this returns (a write and a rename, no flush to disk),
  // so a kill from then on cannot lose the save; only the commit's flushes are left to the thread.
  void Write(const std::string& path, std::string bytes) {
    uint64_t sum = Checksum(bytes);
    std::lock_guard handing(handover);
    {
      std::lock_guard lock(state);
      auto known = handedSums.find(path);
      if (known != handedSums.end() && known->second == sum) {
        auto it = entries.find(path);
        // The same bytes are already on their way, or on disk where the file still stands.
        if (it != entries.end() ? it->second.bytes && *it->second.bytes == bytes : FileOnDisk(path)) return;
      }
    }
    auto shared = std::make_shared<const std::string>(std::move(bytes));
    std::pair<bool, std::string> made;
    {
      std::shared_lock ioLock(io);
      made = MakeSafe(path, shared.get());
    }
    {
      std::lock_guard lock(state);
      handedSums[path] = sum;
      Entry& e = entries[path];
      e.bytes = std::move(shared);
      Changed(e);
      if (!made.first) errors.push_back(made.second);
    }
    wake.notify_all();
  }

  void Remove(const std::string& path) {
    std::lock_guard handing(handover);
    std::pair<bool, std::string> made;
    {
      std::shared_lock ioLock(io);
      made = MakeSafe(path, nullptr);
    }
    {
      std::lock_guard lock(state);
      handedSums.erase(path);
      Entry& e = entries[path];
      e.bytes.reset();
      Changed(e);
      if (!made.first) errors.push_back(made.second);
    }
    wake.notify_all();
  }

  bool Flush(std::string* error) {
    std::unique_lock lock(state);
    if (entries.empty()) return true;
    uint64_t wanted = ++flushRequests;
    flushWanted = true;
    StartThread();
    wake.notify_all();
    done.wait(lock, [&] { return flushesDone >= wanted; });
    if (lastFlushErrors.empty()) return true;
    if (error) *error = lastFlushErrors;
    return false;
  }

  void Forget(const std::string& folder) {
    std::string prefix = folder.ends_with('/') ? folder : folder + "/";
    std::lock_guard handing(handover);
    std::unique_lock ioLock(io);  // no write of them is under way once this holds
    std::lock_guard lock(state);
    for (auto it = entries.begin(); it != entries.end();)
      it = it->first.rfind(prefix, 0) == 0 ? entries.erase(it) : std::next(it);
    for (auto it = handedSums.begin(); it != handedSums.end();)
      it = it->first.rfind(prefix, 0) == 0 ? handedSums.erase(it) : std::next(it);
    entryCount.store(entries.size(), std::memory_order_release);
    done.notify_all();
  }

  std::optional<std::optional<std::string>> Uncommitted(const std::string& path) {
    if (entryCount.load(std::memory_order_acquire) == 0) return std::nullopt;  // the usual case: content files
    std::lock_guard lock(state);
    auto it = entries.find(path);
    if (it == entries.end()) return std::nullopt;
    if (!it->second.bytes) return std::optional<std::string>{};
    return std::optional<std::string>{*it->second.bytes};
  }

  std::vector<std::string> TakeErrors() {
    std::lock_guard lock(state);
    return std::exchange(errors, {});
  }

  void SetTime(double seconds) {
    std::unique_lock lock(state);
    if (seconds < now)  // another engine's clock: the delays start again on it
      for (auto& [path, e] : entries) e.since = seconds;
    now = seconds;
    if (entries.empty() || !CommitDue()) return;
    lock.unlock();
    wake.notify_all();
  }

  void SetCommitDelay(double seconds) {
    {
      std::lock_guard lock(state);
      delay = seconds;
    }
    wake.notify_all();
  }
  double CommitDelay() {
    std::lock_guard lock(state);
    return delay;
  }
  long Commits() {
    std::lock_guard lock(state);
    return commits;
  }

  // Held by every save while it is written (shared) and by a swap of the file operations (tests).
  std::shared_mutex io;
  // One handover at a time: a pending copy and the entry that says what it holds change together.
  std::mutex handover;

 private:
  struct Entry {
    std::shared_ptr<const std::string> bytes;  // none: the file is to be removed
    uint64_t version = 0;
    uint64_t failedVersion = 0;    // a commit of this version failed: retried at a flush only
    double since = 0;              // game time of the first change not yet committed
  };

  static bool FileOnDisk(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
  }

  void Changed(Entry& e) {
    // The delay counts from the first change not yet committed (or from this one after a failure).
    if (e.version == 0 || e.failedVersion == e.version) e.since = now;
    ++e.version;
    entryCount.store(entries.size(), std::memory_order_release);
    StartThread();
  }

  void StartThread() {
    if (!thread.joinable()) thread = std::thread([this] { Run(); });
  }

  bool CommitDue() const {
    if (flushWanted) return true;
    for (auto& [path, e] : entries)
      if (e.failedVersion != e.version && now - e.since >= delay) return true;
    return false;
  }

  struct Job {
    std::string path;
    std::shared_ptr<const std::string> bytes;
    uint64_t version;
  };

  void Run() {
    std::unique_lock lock(state);
    for (;;) {
      if (stopping && entries.empty()) return;
      if (!CommitDue()) {
        if (stopping) flushWanted = true;
        else wake.wait(lock);  // woken by a change, a flush, or the game's clock passing a delay
        continue;
      }
      bool flushing = flushWanted;
      uint64_t answering = flushRequests;
      flushWanted = false;
      // Each entry's bytes are those its pending copy holds (or an older copy than the one now
      // there), so the file never gets ahead of its pending copy.
      std::vector<Job> jobs;
      for (auto& [path, e] : entries)
        if (flushing || e.failedVersion != e.version) jobs.push_back({path, e.bytes, e.version});
      lock.unlock();
      std::vector<std::pair<bool, std::string>> results;
      {
        std::shared_lock ioLock(io);
        results = Commit(jobs);
      }
      std::set<std::string> dropped;  // folders whose pending copies were removed
      std::string failures;
      {
        std::lock_guard handing(handover);
        std::shared_lock ioLock(io);
        lock.lock();
        ++commits;
        for (size_t i = 0; i < jobs.size(); ++i) {
          auto it = entries.find(jobs[i].path);
          if (!results[i].first) {
            failures += (failures.empty() ? "" : "; ") + results[i].second;
            errors.push_back(results[i].second);
            if (handedSums.count(jobs[i].path) && it != entries.end() && it->second.version == jobs[i].version)
              handedSums.erase(jobs[i].path);  // handing the same bytes over again retries
          }
          if (it == entries.end()) continue;
          if (it->second.version != jobs[i].version) {
            it->second.since = now;  // changed meanwhile: its own delay starts now, its newer copy stays
          } else if (results[i].first) {
            // The copy holds exactly the committed bytes (no handover can come in between).
            if (jobs[i].bytes) CurrentFileOps().unlink((jobs[i].path + kPendingSuffix).c_str());
            dropped.insert(detail::FolderOf(jobs[i].path));
            entries.erase(it);
          } else {
            it->second.failedVersion = jobs[i].version;
          }
        }
        entryCount.store(entries.size(), std::memory_order_release);
        lock.unlock();
      }
      {
        // The removals reach the disk too, so a power loss cannot bring a dropped copy back.
        std::shared_lock ioLock(io);
        for (auto& folder : dropped) detail::FlushFolder(folder, nullptr);
      }
      lock.lock();
      if (flushing) {
        lastFlushErrors = failures;
        flushesDone = answering;
      }
      done.notify_all();
      if (stopping) return;  // the process ends: what failed now has no later flush
    }
  }

  // Writes the pending copy (or removes the file); no flush to disk, which the commit does.
  static std::pair<bool, std::string> MakeSafe(const std::string& path, const std::string* bytes) {
    std::string error;
    std::string pending = path + kPendingSuffix;
    if (!bytes) {
      CurrentFileOps().unlink(pending.c_str());
      if (CurrentFileOps().unlink(path.c_str()) != 0 && errno != ENOENT)
        return {false, "cannot remove " + path + ": " + std::strerror(errno)};
      return {true, ""};
    }
    if (!detail::ReplaceFile(pending, SaveWriter::EncodePending(*bytes), false, &error)) {
      // An older copy must not outlive a commit of these bytes.
      CurrentFileOps().unlink(pending.c_str());
      return {false, "cannot save " + path + ": " + error};
    }
    return {true, ""};
  }

  // Replaces each file flushed and flushes each folder once.
  static std::vector<std::pair<bool, std::string>> Commit(const std::vector<Job>& jobs) {
    std::vector<std::pair<bool, std::string>> results(jobs.size(), {true, ""});
    std::map<std::string, std::vector<size_t>> folders;
    for (size_t i = 0; i < jobs.size(); ++i) {
      const Job& j = jobs[i];
      std::string error;
      if (j.bytes) {
        if (!detail::ReplaceFile(j.path, *j.bytes, true, &error)) results[i] = {false, "cannot save " + j.path + ": " + error};
      } else if (CurrentFileOps().unlink(j.path.c_str()) != 0 && errno != ENOENT) {
        results[i] = {false, "cannot remove " + j.path + ": " + std::strerror(errno)};
      }
      folders[detail::FolderOf(j.path)].push_back(i);
    }
    for (auto& [folder, members] : folders) {
      std::string error;
      if (!detail::FlushFolder(folder, &error))
        for (size_t i : members)
          if (results[i].first) results[i] = {false, "cannot save " + jobs[i].path + ": " + error};
    }
    return results;
  }

  std::mutex state;
  std::condition_variable wake, done;
  std::map<std::string, Entry> entries;
  std::atomic<size_t> entryCount{0};
  std::map<std::string, uint64_t> handedSums;  // what each file was last handed over as
  std::vector<std::string> errors;
  std::string lastFlushErrors;
  uint64_t flushRequests = 0, flushesDone = 0;
  bool flushWanted = false, stopping = false;
  double delay = 60.0;
  double now = 0;  // the game's clock (seconds), as the engine last told
  long commits = 0;
  std::thread thread;
};

Writer& TheWriter() {
  static Writer writer;
  return writer;
}

}  // namespace

void SaveWriter::Write(const std::string& path, std::string bytes) { TheWriter().Write(path, std::move(bytes)); }
void SaveWriter::Remove(const std::string& path) { TheWriter().Remove(path); }
bool SaveWriter::Flush(std::string* error) { return TheWriter().Flush(error); }
void SaveWriter::WaitUntilSafe() {}  // every save call returns with its pending copy in place
std::optional<std::optional<std::string>> SaveWriter::Uncommitted(const std::string& path) {
  return TheWriter().Uncommitted(path);
}
std::vector<std::string> SaveWriter::TakeErrors() { return TheWriter().TakeErrors(); }
void SaveWriter::SetTime(double seconds) { TheWriter().SetTime(seconds); }
void SaveWriter::SetCommitDelay(double seconds) { TheWriter().SetCommitDelay(seconds); }
double SaveWriter::CommitDelay() { return TheWriter().CommitDelay(); }
long SaveWriter::Commits() { return TheWriter().Commits(); }

std::string SaveWriter::EncodePending(const std::string& bytes) {
  char head[64];
  std::snprintf(head, sizeof head, "%zu %016llx\n", bytes.size(), static_cast<unsigned long long>(Checksum(bytes)));
  return kPendingMagic + std::string(head) + bytes;
}

std::optional<std::string> SaveWriter::DecodePending(const std::string& text) {
  std::string_view t(text);
  std::string_view magic(kPendingMagic);
  if (t.substr(0, magic.size()) != magic) return std::nullopt;
  t.remove_prefix(magic.size());
  size_t eol = t.find('\n');
  if (eol == std::string_view::npos || eol > 40) return std::nullopt;
  std::string head(t.substr(0, eol));
  unsigned long long size = 0, sum = 0;
  int used = 0;
  if (std::sscanf(head.c_str(), "%llu %llx%n", &size, &sum, &used) != 2 || used != static_cast<int>(head.size()))
    return std::nullopt;
  t.remove_prefix(eol + 1);
  if (t.size() != size || Checksum(t) != sum) return std::nullopt;
  return std::string(t);
}

namespace {
// The data folders this process holds, each locked once (flock on the folder itself, released by
// the system when the process ends, however it ends) and counted by its claims.
struct FolderLocks {
  struct Held {
    int fd;
    int claims;
  };
  std::mutex m;
  std::map<std::string, Held> held;  // folder -> its open descriptor

  static std::string Key(const std::string& folder) {
    std::error_code ec;
    auto p = std::filesystem::weakly_canonical(folder, ec);
    return ec ? folder : p.string();
  }
  // True on the first claim of the folder by this process; throws when another one holds it.
  bool Claim(const std::string& folder) {
    std::lock_guard lock(m);
    std::string key = Key(folder);
    if (auto it = held.find(key); it != held.end()) {
      ++it->second.claims;
      return false;
    }
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return true;  // no folder to share: nothing to lock, and reads will say so
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      int err = errno;
      ::close(fd);
      if (err == EWOULDBLOCK)
        throw FolderInUse("the data folder " + folder +
                          " is in use by another running game: close it first, or give this one another --data-dir");
      return true;  // a file system without locks: played as before
    }
    held[key] = {fd, 1};
    return true;
  }
  void Release(const std::string& folder) {
    std::lock_guard lock(m);
    auto it = held.find(Key(folder));
    if (it == held.end() || --it->second.claims > 0) return;
    ::close(it->second.fd);
    held.erase(it);
  }
  void ReleaseAll(const std::string& folder) {
    std::lock_guard lock(m);
    std::string prefix = Key(folder);
    for (auto it = held.begin(); it != held.end();) {
      bool inside = it->first == prefix || it->first.rfind(prefix + "/", 0) == 0;
      if (inside) ::close(it->second.fd);
      it = inside ? held.erase(it) : std::next(it);
    }
  }
};

FolderLocks& Locks() {
  static FolderLocks locks;
  return locks;
}

// "<name>.tmp.<pid>.<n>": the temporary file of an atomic write, left whole by no living writer.
bool IsTemporaryOfAWrite(const std::string& name) {
  size_t at = name.rfind(".tmp.");
  if (at == std::string::npos || at == 0) return false;
  std::string_view rest(name);
  rest.remove_prefix(at + 5);
  size_t dot = rest.find('.');
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == rest.size()) return false;
  auto digits = [](std::string_view d) {
    return d.find_first_not_of("0123456789") == std::string_view::npos;
  };
  return digits(rest.substr(0, dot)) && digits(rest.substr(dot + 1));
}
}  // namespace

void SaveWriter::Forget(const std::string& folder) {
  TheWriter().Forget(folder);
  Locks().ReleaseAll(folder);
}

void SaveWriter::ReleaseFolder(const std::string& folder) { Locks().Release(folder); }

std::vector<std::string> SaveWriter::RecoverFolder(const std::string& folder) {
  std::vector<std::string> report;
  Flush();  // what is left now is a killed run's
  bool first = Locks().Claim(folder);
  std::error_code ec;
  std::vector<std::filesystem::path> found;
  for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec)) {
    std::error_code kind;
    if (it->path().extension() == kPendingSuffix) found.push_back(it->path());
    // This process has written nothing here yet, and no other process may: a temporary file of a
    // write is a killed run's.
    else if (first && IsTemporaryOfAWrite(it->path().filename().string()) && it->is_regular_file(kind) &&
             !it->is_symlink(kind) && CurrentFileOps().unlink(it->path().c_str()) == 0)
      report.push_back(it->path().string() + ": the temporary file of an interrupted save is removed");
  }
  for (auto& p : found) {
    std::string pending = p.string();
    std::string target = pending.substr(0, pending.size() - std::strlen(kPendingSuffix));
    auto text = ReadInputFile(pending, MAX_PENDING_BYTES, "a pending copy", nullptr);
    auto bytes = text ? DecodePending(*text) : std::nullopt;
    std::string error;
    // A pending copy is never older than its file: a commit drops it once the file holds its bytes.
    if (!bytes) {
      report.push_back(pending + ": the copy of an interrupted save is damaged; " + target + " stays as it was");
    } else if (!WriteFileAtomically(target, *bytes, &error)) {
      report.push_back(pending + ": cannot commit the interrupted save: " + error);
      continue;  // kept for the next run
    } else {
      report.push_back(target + ": the save an interrupted run left is committed");
    }
    CurrentFileOps().unlink(pending.c_str());
  }
  if (!found.empty()) detail::FlushFolder(folder, nullptr);
  return report;
}

ScopedFileOps::ScopedFileOps(FileOps ops) : saved((SaveWriter::Flush(), CurrentFileOps())) {
  std::lock_guard lock(TheWriter().io);
  CurrentFileOps() = std::move(ops);
}

ScopedFileOps::~ScopedFileOps() {
  SaveWriter::Flush();
  std::lock_guard lock(TheWriter().io);
  CurrentFileOps() = saved;
}

}  // namespace Platform
