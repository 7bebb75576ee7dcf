#pragma once
// Names of finished levels and owned shop items are remembered by the 128-bit MD5 of their
// UTF-8 bytes: low = digest bytes 0-7, high = bytes 8-15, each read little-endian.
#include <cstdint>
#include <string>
#include <string_view>



struct LevelHash {
  uint64_t low = 0;
  uint64_t high = 0;
  static LevelHash Of(std::string_view name);
  // -1, 0 or 1: high first, then low, both unsigned.
  int CompareTo(const LevelHash& other) const;
  bool operator<(const LevelHash& o) const { return CompareTo(o) < 0; }
  bool operator==(const LevelHash& o) const = default;
  // The 16 digest bytes in digest order, as 32 lower-case hex digits.
  std::string ToHex() const;
};


