#pragma once
// Saves of the data folder, flushed to disk off the game's frame by one background thread.
//
// Write() puts the bytes beside the file as "<file>.pending" (replaced atomically, with their
// length and checksum, not flushed to disk) before it returns, so a killed process never loses a
// save once the call is back. CommitDelay() seconds of the game's clock after the first change
// not yet committed, and at every Flush() (the engine flushes when the game pauses, loses focus, quits or
// ends), the thread replaces the files themselves atomically, flushed to disk, and removes the
// pending copies that hold exactly what was committed: a power loss keeps every file whole and
// loses at most the changes of that delay, and a pending copy is never older than its file.
// RecoverFolder() claims the data folder for this process (one game per folder) and commits the
// pending copies a killed run left before the folder is read. Reads through Platform::ReadFile and
// FileExists see what was handed over, committed or not.
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace Platform {

// Another running process holds the data folder: this one would silently undo its saves.
struct FolderInUse : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class SaveWriter {
 public:
  // Hands the file's new contents over; equal to what was last handed over, it costs nothing.
  static void Write(const std::string& path, std::string bytes);
  // Removes the file (and any copy of it not yet committed).
  static void Remove(const std::string& path);
  // Blocks until everything handed over is committed to disk; false (reasons in *error) when a
  // file could not be written, which stays handed over and is tried again at the next flush.
  static bool Flush(std::string* error = nullptr);
  // Drops what was handed over for files in folder (or below it) and not committed, and lets go of
  // its lock: the folder is about to be removed (temporary folders of tools and tests).
  static void Forget(const std::string& folder);
  // Everything handed over is in its pending copy once Write returns: kept for callers that
  // wait for it, returns at once.
  static void WaitUntilSafe();
  // Claims the folder for this process (an advisory lock held until each claim is released, the
  // process ends or Forget; throws FolderInUse while another process holds it), then, after
  // flushing this process's own saves, removes the temporary files of writes a killed run left and commits its pending
  // copies; returns one line for each file removed and each copy committed or dropped as damaged.
  static std::vector<std::string> RecoverFolder(const std::string& folder);
  // Gives back one claim of RecoverFolder; the last one lets go of the folder's lock.
  static void ReleaseFolder(const std::string& folder);
  // What was handed over for path and is not committed yet: none when nothing is, a none inside
  // when the file is to be removed.
  static std::optional<std::optional<std::string>> Uncommitted(const std::string& path);
  // Reasons of failed writes since the last call (the engine logs them on its frame).
  static std::vector<std::string> TakeErrors();
  // The game's clock in seconds (the engine's real time, every frame), which the delay counts.
  static void SetTime(double seconds);
  // Seconds of the game's clock a handed-over change may wait for its commit (default 60).
  static void SetCommitDelay(double seconds);
  static double CommitDelay();
  // Durable commits done since the start of the process (benchmarks and tests).
  static long Commits();
  // A pending copy is "<file>.pending": its head (at most PENDING_HEAD_BYTES), then the bytes.
  static constexpr const char* PENDING_SUFFIX = ".pending";
  static constexpr size_t PENDING_HEAD_BYTES = 128;
  // Most bytes a pending copy is read with at a start (a larger one is dropped as damaged).
  static constexpr uintmax_t MAX_PENDING_BYTES = 64u << 20;
  // The pending copy's bytes for contents, and back (none when damaged).
  static std::string EncodePending(const std::string& bytes);
  static std::optional<std::string> DecodePending(const std::string& text);
};

}  // namespace Platform
