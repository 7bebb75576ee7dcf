// PNG pictures (textures, sprites, downloaded campaign pictures).
#include "fuzz/targets/FuzzSupport.h"
#include "platform/render/Bitmap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  Platform::DecodePng(Fuzz::Bytes(data, size), "fuzz.png", &error);
  return 0;
}
