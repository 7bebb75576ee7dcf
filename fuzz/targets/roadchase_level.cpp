// RoadChase level texts: read as the game, its checker and its bot read them, and written back.
#include "fuzz/targets/FuzzSupport.h"
#include "minigames/RoadChase/model/Chase.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    const RoadChase::Model::LevelText l = RoadChase::Model::LoadLevelText(Fuzz::Bytes(data, size), "level");
    // What the generator writes of a level reads back as the same level.
    const std::string text = RoadChase::Model::FormatLevelText(l);
    if (RoadChase::Model::FormatLevelText(RoadChase::Model::LoadLevelText(text, "again")) != text) __builtin_trap();
  } catch (const LevelData::ParseError&) {
  }
  return 0;
}
