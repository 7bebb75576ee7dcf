// GetOut boards: parsed and validated as the game, the tools and the bot do.
#include "fuzz/targets/FuzzSupport.h"
#include "minigames/GetOut/puzzle/Board.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    GetOut::Puzzle::Board b = GetOut::Puzzle::ParseBoardText(Fuzz::Bytes(data, size));
    GetOut::Puzzle::DescribeProblems(GetOut::Puzzle::Validate(b));
  } catch (const std::exception&) {
  }
  return 0;
}
