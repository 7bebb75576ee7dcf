// INI tables (game parameters, the shop, language lists).
#include "core/application/GameApplication.h"
#include "core/ini/Ini.h"
#include "fuzz/targets/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    Ini::Reader(GameApplication::DataTableSyntax()).Parse(Fuzz::Bytes(data, size), "fuzz.ini");
  } catch (const Ini::Error&) {
  }
  return 0;
}
