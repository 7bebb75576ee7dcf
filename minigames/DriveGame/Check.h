#pragma once
// The DriveGame level checker of `minicars levels check`: every song's beatmap parses, its times
// rise, its notes lie inside the music clip, its tempo points are sane, and the player never waits
// long for a note.
#include <cstdint>
#include <string>

#include "core/levelcheck/LevelCheck.h"

namespace DriveGame {

// The longest a player waits for a note (ms): from the level's start to the first note, and from
// one note to the next.
inline constexpr int64_t MAX_IDLE_MS = 3000;

// Checks one song folder ("Songs/cruise"): beatmap and clip. Problems name the file and line.
LevelCheck::Result CheckSong(Platform::Resources& resources, const std::string& songPath);
// Registers the checker for the scene "DriveGame".
void RegisterLevelTools();

}  // namespace DriveGame
