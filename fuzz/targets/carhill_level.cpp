// CarHill level texts: read as the game, its checker and its bot do, and written back.
#include "fuzz/targets/FuzzSupport.h"
#include "minigames/CarHill/model/Hill.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    CarHill::Hill::LevelText l = CarHill::Hill::LoadLevelText(Fuzz::Bytes(data, size), "level");
    CarHill::Hill::LoadLevelText(CarHill::Hill::FormatLevelText(l), "again");
  } catch (const LevelData::ParseError&) {
  }
  return 0;
}
