// WAV sound clips.
#include "fuzz/targets/FuzzSupport.h"
#include "platform/audio/AudioClip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A std::exception counts as a normal rejection of the input, not a failure.
  try {
    Platform::DecodeWav(Fuzz::Bytes(data, size), "fuzz.wav");
  } catch (const std::exception&) {
  }
  return 0;
}
