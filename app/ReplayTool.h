#pragma once
// The replay side of `minicars play` (the data folder's starting files, reading a recording
// into the play options) and `minicars replay info FILE`.
#include <ostream>
#include <string>
#include <vector>

#include "app/Play.h"
#include "core/replay/Format.h"

namespace App {

// The data folder's files (and those one folder down, but not its replays) as a recording
// keeps them, by name; files too large for a recording are left out.
std::vector<Replay::DataFile> SnapshotDataFolder(const std::string& dir);

// Reads the recording and sets the options to replay it: its level, seed, play options and a
// data folder holding its starting files (`dataDir`, which must be empty or absent; else a
// temporary one). Warns (on err) of a recording of another build, an online run or songs timed
// by a sound device. 0, or an exit code with the reason printed.
int PrepareReplay(const std::string& path, PlayOptions& options, std::ostream& err);

// `minicars replay info FILE`.
int RunReplay(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace App
