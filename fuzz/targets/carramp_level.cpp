// CarRamp level texts: read as the game, its checker and its bot do.
#include "fuzz/targets/FuzzSupport.h"
#include "minigames/CarRamp/model/Ramp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    CarRamp::Ramp::LevelText l = CarRamp::Ramp::LoadLevelText(Fuzz::Bytes(data, size), "level");
    CarRamp::Ramp::FormatLevelText(l);
    for (const CarRamp::Ramp::Layout& layout : CarRamp::Ramp::Layouts())
      CarRamp::Ramp::BestFlight(layout, 8, l.boostSeconds);
  } catch (const LevelData::ParseError&) {
  }
  return 0;
}
