#pragma once
// File helpers of the persistent data folder. Writes replace files atomically (write beside,
// flush to disk, rename over), so a crash or power loss never leaves a half-written file.
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace Platform {

// The system calls the atomic write goes through (POSIX meanings); tests replace them to watch
// the flushes or to make one step fail.
struct FileOps {
  std::function<int(const char* path, int flags, int mode)> open;
  std::function<ssize_t(int fd, const void* data, size_t size)> write;
  std::function<int(int fd)> fsync;
  std::function<int(int fd)> close;
  std::function<int(const char* from, const char* to)> rename;
  std::function<int(const char* path)> unlink;
  static FileOps System();
};
// The operations in use (the system's unless a test installed others).
FileOps& CurrentFileOps();
// Installs other operations for its lifetime (tests), restoring the previous ones after.
class ScopedFileOps {
 public:
  // Both ends flush the background saves first, so each save goes through the operations in use
  // when it was handed over.
  explicit ScopedFileOps(FileOps ops);
  ~ScopedFileOps();
  ScopedFileOps(const ScopedFileOps&) = delete;
  ScopedFileOps& operator=(const ScopedFileOps&) = delete;

 private:
  FileOps saved;
};

// Writes bytes to path through a fresh "path.tmp.<pid>.<n>" + fsync + close + rename + fsync of
// the folder; false (with the reason in *error) when any step fails. Until the rename the old
// file is untouched, so a crash or a failed write never loses it.
bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string* error = nullptr);
// Whole file contents, or none when it cannot be read (saves handed to SaveWriter included).
std::optional<std::string> ReadFile(const std::string& path);
bool FileExists(const std::string& path);
// An input file's whole contents when it holds at most limit bytes (saves handed to SaveWriter
// included). None when it cannot be read, with the reason after the path in *error ("PATH: a loop
// of symbolic links", "PATH: 2147483648 bytes, more than the 4194304 a save file may have"); a
// larger file is refused from its size, before anything is read. *missing tells a file that
// does not exist (no error to report for a save not made yet) from one that cannot be read.
std::optional<std::string> ReadInputFile(const std::string& path, uintmax_t limit, const std::string& kind,
                                         std::string* error, bool* missing = nullptr);
bool DeleteFile(const std::string& path);
// Creates the folder and its parents; false when that fails.
bool MakeFolders(const std::string& path);
// The default persistent data folder: $XDG_DATA_HOME/minicars, else ~/.local/share/minicars.
std::string DefaultDataFolder();
// Joins two path pieces with one "/".
std::string JoinPath(std::string_view a, std::string_view b);

}  // namespace Platform
