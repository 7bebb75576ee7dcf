// Car wash level texts: read as the game, its checker and its bot do.
#include "fuzz/targets/FuzzSupport.h"
#include "minigames/CarWash/model/Wash.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    const CarWash::Wash::LevelText l = CarWash::Wash::LoadLevelText(Fuzz::Bytes(data, size), "level");
    CarWash::Wash::TargetProblem(l, l.maxScore / 2);
    CarWash::Wash::FormatLevelText(l);
  } catch (const LevelData::ParseError&) {
  }
  return 0;
}
