// RoadFill boards: read as the game, the tools and the bot do, then solved on a small budget.
#include "fuzz/targets/FuzzSupport.h"
#include "minigames/RoadFill/puzzle/Grid.h"
#include "minigames/RoadFill/puzzle/Solver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    const RoadFill::Puzzle::Grid g = RoadFill::Puzzle::ParseGridText(Fuzz::Bytes(data, size), "fuzz");
    RoadFill::Puzzle::SolveOptions options;
    options.maxPositions = 2000;
    RoadFill::Puzzle::Solve(g, options);
    RoadFill::Puzzle::FormatGrid(g);
  } catch (const std::exception&) {
  }
  return 0;
}
