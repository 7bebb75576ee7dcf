// ParkingJam lots: read and checked as the game, the tools and the bot do, then searched a little.
#include "fuzz/targets/FuzzSupport.h"
#include "minigames/ParkingJam/puzzle/Lot.h"
#include "minigames/ParkingJam/puzzle/Solver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    const ParkingJam::Puzzle::Lot lot = ParkingJam::Puzzle::LoadLotText(Fuzz::Bytes(data, size), "level");
    ParkingJam::Puzzle::Solve(lot, 2000);
  } catch (const ParkingJam::Puzzle::ParseError&) {
  }
  return 0;
}
