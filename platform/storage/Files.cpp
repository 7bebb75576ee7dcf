#include "platform/storage/Files.h"

#include "platform/storage/SaveWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace Platform {

namespace {
bool Fail(std::string* error, const std::string& what) {
  if (error) *error = what + ": " + std::strerror(errno);
  return false;
}
}  // namespace

FileOps FileOps::System() {
  FileOps ops;
  ops.open = [](const char* path, int flags, int mode) { return ::open(path, flags, mode); };
  ops.write = [](int fd, const void* data, size_t size) { return ::write(fd, data, size); };
  ops.fsync = [](int fd) { return ::fsync(fd); };
  ops.close = [](int fd) { return ::close(fd); };
  ops.rename = [](const char* from, const char* to) { return std::rename(from, to); };
  ops.unlink = [](const char* path) { return ::unlink(path); };
  return ops;
}

FileOps& CurrentFileOps() {
  static FileOps ops = FileOps::System();
  return ops;
}

namespace detail {
// Writes bytes beside path and renames them over it; with flush, the bytes reach the disk before
// the rename, so a power loss leaves the old file or the new one, never a torn one.
bool ReplaceFile(const std::string& path, std::string_view bytes, bool flush, std::string* error) {
  FileOps& ops = CurrentFileOps();
  // A name of its own per write, so two writers of one file never share a temporary file.
  static std::atomic<unsigned> serial{0};
  std::string tmp = path + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(serial++);
  int fd = ops.open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return Fail(error, "cannot create " + tmp);
  auto abandon = [&](const std::string& what) {
    Fail(error, what);
    int saved = errno;
    ops.close(fd);
    ops.unlink(tmp.c_str());
    errno = saved;
    return false;
  };
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ops.write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return abandon("cannot write " + tmp);
    }
    done += static_cast<size_t>(n);
  }
  if (flush && ops.fsync(fd) != 0) return abandon("cannot flush " + tmp);
  // close() can report a write error that fsync did not (network file systems).
  if (ops.close(fd) != 0) {
    Fail(error, "cannot close " + tmp);
    ops.unlink(tmp.c_str());
    return false;
  }
  if (ops.rename(tmp.c_str(), path.c_str()) != 0) {
    Fail(error, "cannot replace " + path);
    ops.unlink(tmp.c_str());
    return false;
  }
  return true;
}

// Flushes the folder's entries, so renames and removals in it survive a power loss.
bool FlushFolder(const std::string& dir, std::string* error) {
  FileOps& ops = CurrentFileOps();
  int dfd = ops.open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (dfd < 0) return Fail(error, "cannot open the folder " + dir + " to flush it");
  bool flushed = ops.fsync(dfd) == 0;
  if (!flushed) Fail(error, "cannot flush the folder " + dir);
  ops.close(dfd);
  return flushed;
}

std::string FolderOf(const std::string& path) {
  std::string dir = std::filesystem::path(path).parent_path().string();
  return dir.empty() ? "." : dir;
}
}  // namespace detail

bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string* error) {
  if (!detail::ReplaceFile(path, bytes, true, error)) return false;
  // Until the folder entry is flushed too the write is not safe, and the caller hears so.
  return detail::FlushFolder(detail::FolderOf(path), error);
}

std::optional<std::string> ReadFile(const std::string& path) {
  if (auto handed = SaveWriter::Uncommitted(path)) return *handed;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return ss.str();
}

std::optional<std::string> ReadInputFile(const std::string& path, uintmax_t limit, const std::string& kind,
                                         std::string* error, bool* missing) {
  if (missing) *missing = false;
  auto fail = [&](const std::string& why) -> std::optional<std::string> {
    if (error) *error = path + ": " + why;
    return std::nullopt;
  };
  auto tooLarge = [&](uintmax_t size) {
    return fail(std::to_string(size) + " bytes, more than the " + std::to_string(limit) + " " + kind + " may have");
  };
  if (auto handed = SaveWriter::Uncommitted(path)) {
    if (!*handed) {
      if (missing) *missing = true;
      return fail("does not exist");
    }
    if ((*handed)->size() > limit) return tooLarge((*handed)->size());
    return *handed;
  }
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT && missing) *missing = true;
    if (errno == ELOOP) return fail("a loop of symbolic links, which cannot be read");
    return fail(std::strerror(errno));
  }
  struct FdCloser {
    int fd;
    ~FdCloser() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) return fail(std::strerror(errno));
  if (S_ISDIR(st.st_mode)) return fail("is a folder, not a file");
  if (S_ISREG(st.st_mode) && static_cast<uintmax_t>(st.st_size) > limit) return tooLarge(static_cast<uintmax_t>(st.st_size));
  // Read at most one byte past the limit: a file that grows meanwhile (or a pipe) is refused too.
  std::string bytes;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(std::strerror(errno));
    if (n == 0) break;
    bytes.append(buf, static_cast<size_t>(n));
    if (bytes.size() > limit) return tooLarge(bytes.size());
  }
  return bytes;
}

bool FileExists(const std::string& path) {
  if (auto handed = SaveWriter::Uncommitted(path)) return handed->has_value();
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

bool DeleteFile(const std::string& path) {
  if (auto handed = SaveWriter::Uncommitted(path)) {
    SaveWriter::Remove(path);
    return handed->has_value();
  }
  std::error_code ec;
  return std::filesystem::remove(path, ec);
}

bool MakeFolders(const std::string& path) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  return std::filesystem::is_directory(path, ec);
}

std::string DefaultDataFolder() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg) return JoinPath(xdg, "minicars");
  const char* home = std::getenv("HOME");
  return JoinPath(JoinPath(home && *home ? home : ".", ".local/share"), "minicars");
}

std::string JoinPath(std::string_view a, std::string_view b) {
  if (a.empty()) return std::string(b);
  std::string s(a);
  if (s.back() != '/') s.push_back('/');
  s.append(b);
  return s;
}

}  // namespace Platform
