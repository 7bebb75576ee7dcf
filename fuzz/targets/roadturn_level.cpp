// RoadTurn level texts: read and checked as the game, its checker and its bot do.
#include "fuzz/targets/FuzzSupport.h"
#include "minigames/RoadTurn/model/Junction.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    RoadTurn::Model::LevelText l = RoadTurn::Model::LoadLevelText(Fuzz::Bytes(data, size), "level");
    RoadTurn::Model::FormatLevelText(l);
    RoadTurn::Model::CheckLaneCount(l, 3);
  } catch (const LevelData::ParseError&) {
  }
  return 0;
}
