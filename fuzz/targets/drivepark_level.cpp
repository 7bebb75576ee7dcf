// DrivePark level texts: read as the game, its checker and its bot do, then each car's gap looked
// up and the text written back.
#include "fuzz/targets/FuzzSupport.h"
#include "minigames/DrivePark/model/Park.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    const DrivePark::Park::LevelText l = DrivePark::Park::LoadLevelText(Fuzz::Bytes(data, size), "level");
    for (int i = -1; i <= l.numCars; ++i) l.GapOf(i);
    DrivePark::Park::FormatLevelText(l);
  } catch (const LevelData::ParseError&) {
  }
  return 0;
}
