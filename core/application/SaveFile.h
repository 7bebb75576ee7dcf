#pragma once
// The save file "game.bin": finished-level hashes, cash, owned item hashes and bonus stamina,
// little-endian, version 3. Encoding and decoding are pure so tools can read files too.
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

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
  // What loads but looks wrong: a version newer than this build knows, bytes after the last field.
  std::vector<std::string> warnings;
};

constexpr uint16_t DATA_VERSION = 3;
constexpr const char* SAVED_FILE_NAME = "game.bin";

// Most hashes one list of the file holds (its count is 16 bits).
constexpr size_t MAX_SAVED_HASHES = 0xFFFF;
// Most bytes a save file is read with: two full lists and every field, with room to spare (the
// game and `save show` refuse a larger file at once).
constexpr size_t MAX_SAVE_FILE_BYTES = 4u << 20;

// The bytes of a version-3 file. Throws std::length_error when a list holds more than
// MAX_SAVED_HASHES entries: its count would wrap and the file would load as something else.
std::string EncodeSave(const SaveContents& c);
// Reads what the bytes hold into c (fields not read keep their value). Versions above 3 read as 3.
SaveReadResult DecodeSave(std::string_view bytes, SaveContents& c);
// What the game loads from the bytes: fields the file lacks keep their defaults (no levels,
// cash 0, no items, fullStamina bonus plays) and a negative cash or stamina loads as 0.
SaveContents LoadSave(std::string_view bytes, int32_t fullStamina, SaveReadResult& result);


