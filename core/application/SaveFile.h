#pragma once
// The save file "game.bin": finished-level hashes, cash, owned item hashes and bonus stamina,
// little-endian, version 3. Encoding and decoding are pure so tools can read files too.
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "core/application/LevelHash.h"



struct SaveContents {
  std::set<LevelHash> levels;
  int32_t cash = 0;
  std::set<LevelHash> items;
  int32_t stamina = 0;
};

struct SaveReadResult {
  int version = -1;          // -1 when not even the version could be read
  bool complete = false;     // every field of that version was read
  size_t stoppedAt = 0;      // byte offset where reading stopped when incomplete
  std::string error;         // what was missing there
  bool hasLevels = false, hasCash = false, hasItems = false, hasStamina = false;
};

constexpr uint16_t DATA_VERSION = 3;
constexpr const char* SAVED_FILE_NAME = "game.bin";

// The bytes of a version-3 file.
std::string EncodeSave(const SaveContents& c);
// Reads what the bytes hold into c (fields not read keep their value). Versions above 3 read as 3.
SaveReadResult DecodeSave(std::string_view bytes, SaveContents& c);


