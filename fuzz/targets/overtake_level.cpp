// Overtake level texts: read and checked as the game, its checker and its bot do.
#include "fuzz/targets/FuzzSupport.h"
#include "minigames/Overtake/road/Road.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    Overtake::Road::LevelText l = Overtake::Road::LoadLevelText(Fuzz::Bytes(data, size), "level");
    Overtake::Road::ReachProblem(l);
    Overtake::Road::FormatLevelText(l);
  } catch (const LevelData::ParseError&) {
  }
  return 0;
}
