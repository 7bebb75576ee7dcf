// GetOut boards: read and checked as the game, the tools and the bot do.
#include "fuzz/targets/FuzzSupport.h"
#include "minigames/GetOut/puzzle/Board.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    GetOut::Puzzle::LoadBoardText(Fuzz::Bytes(data, size), "level");
  } catch (const GetOut::Puzzle::ParseError&) {
  }
  return 0;
}
