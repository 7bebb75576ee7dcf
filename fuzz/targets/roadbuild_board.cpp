// RoadBuild boards: read and validated as the game, the tools and the bot do, then searched.
#include "fuzz/targets/FuzzSupport.h"
#include "minigames/RoadBuild/puzzle/Board.h"
#include "minigames/RoadBuild/puzzle/Solver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    const RoadBuild::Puzzle::Board b = RoadBuild::Puzzle::LoadBoardText(Fuzz::Bytes(data, size), "fuzz");
    RoadBuild::Puzzle::Reach(b);
    RoadBuild::Puzzle::Solve(b, 2000);
    RoadBuild::Puzzle::FormatBoard(b);
  } catch (const std::exception&) {
  }
  return 0;
}
