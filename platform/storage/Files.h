#pragma once
// File helpers of the persistent data folder. Writes replace files atomically (write beside,
// flush to disk, rename over), so a crash or power loss never leaves a half-written file.
#include <optional>
#include <string>
#include <string_view>

namespace Platform {

// Writes bytes to path through "path.tmp" + fsync + rename; false (with reason in *error) on failure.
bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string* error = nullptr);
// Whole file contents, or none when it cannot be read.
std::optional<std::string> ReadFile(const std::string& path);
bool FileExists(const std::string& path);
bool DeleteFile(const std::string& path);
// Creates the folder and its parents; false when that fails.
bool MakeFolders(const std::string& path);
// The default persistent data folder: $XDG_DATA_HOME/minicars, else ~/.local/share/minicars.
std::string DefaultDataFolder();
// Joins two path pieces with one "/".
std::string JoinPath(std::string_view a, std::string_view b);

}  // namespace Platform
