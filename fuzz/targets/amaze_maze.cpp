// Amaze mazes: read and validated as the game, the tools and the bot do, then solved.
#include "fuzz/targets/FuzzSupport.h"
#include "minigames/Amaze/puzzle/Maze.h"
#include "minigames/Amaze/puzzle/Solver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    const Amaze::Puzzle::Maze m = Amaze::Puzzle::LoadMazeText(Fuzz::Bytes(data, size), "fuzz");
    Amaze::Puzzle::Solve(m, 2000);
    Amaze::Puzzle::FormatMaze(m);
  } catch (const std::exception&) {
  }
  return 0;
}
