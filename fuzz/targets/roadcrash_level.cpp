// RoadCrash level texts: read as the game, its checker and its bot do.
#include "fuzz/targets/FuzzSupport.h"
#include "minigames/RoadCrash/track/Track.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    RoadCrash::Track::LevelText l = RoadCrash::Track::LoadLevelText(Fuzz::Bytes(data, size), "level");
    RoadCrash::Track::FormatLevelText(l);
  } catch (const LevelData::ParseError&) {
  }
  return 0;
}
