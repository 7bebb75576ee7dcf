#pragma once
// The DriveGame level checker of `minicars levels check`: every song's beatmap parses, its times
// rise, its notes lie inside the music clip, its tempo points are sane.
#include <string>

#include "core/levelcheck/LevelCheck.h"

namespace DriveGame {

// Checks one song folder ("Songs/cruise"): beatmap and clip. Problems name the file and line.
LevelCheck::Result CheckSong(Platform::Resources& resources, const std::string& songPath);
// Registers the checker for the scene "DriveGame".
void RegisterLevelTools();

}  // namespace DriveGame
