// The preference store's file ("prefs.json"), damaged in any way.
#include "fuzz/targets/FuzzSupport.h"
#include "platform/storage/Preferences.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string path = Fuzz::AsFile(Fuzz::Bytes(data, size), ".json");
  Platform::Preferences p(path, [](const std::string&) {});
  p.GetString("LANGUAGE");
  p.GetInt("PLAY_APART");
  p.GetFloat("VOLUME");
  return 0;
}
