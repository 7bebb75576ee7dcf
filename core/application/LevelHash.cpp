/*
 * Turns a name into its MD5 as two integers, orders such values and writes them back as hex.
 */
#include "core/application/LevelHash.h"

#include "platform/crypto/Crypto.h"



LevelHash LevelHash::Of(std::string_view name) {
  auto d = Platform::Md5(name);
  LevelHash h;
  // Goes from the highest byte down so that d[0] ends lowest: digest bytes 01 02 at the start make
  // low end in 0201.
  for (int i = 7; i >= 0; --i) h.low = (h.low << 8) | d[static_cast<size_t>(i)];
  for (int i = 15; i >= 8; --i) h.high = (h.high << 8) | d[static_cast<size_t>(i)];
  return h;
}

int LevelHash::CompareTo(const LevelHash& o) const {
  if (high != o.high) return high < o.high ? -1 : 1;
  if (low != o.low) return low < o.low ? -1 : 1;
  return 0;
}

std::string LevelHash::ToHex() const {
  uint8_t b[16];
  for (int i = 0; i < 8; ++i) {
    b[i] = static_cast<uint8_t>(low >> (8 * i));
    b[8 + i] = static_cast<uint8_t>(high >> (8 * i));
  }
  return Platform::ToHex(b, 16);
}


