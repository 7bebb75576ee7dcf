// "game.bin": whatever is read back must encode again and read the same.
#include <cstdlib>

#include "core/application/SaveFile.h"
#include "fuzz/targets/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SaveContents c;
  DecodeSave(Fuzz::Bytes(data, size), c);
  SaveContents again;
  if (c.levels.size() < 65536 && c.items.size() < 65536) {
    SaveReadResult r = DecodeSave(EncodeSave(c), again);
    if (!r.complete || again.levels != c.levels || again.items != c.items || again.cash != c.cash) std::abort();
  }
  return 0;
}
