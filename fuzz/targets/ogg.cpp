// Ogg Vorbis songs.
#include "fuzz/targets/FuzzSupport.h"
#include "platform/audio/AudioClip.h"

// Only an AudioError counts as a refusal here; any other exception type ends the run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    Platform::DecodeOgg(Fuzz::Bytes(data, size), "fuzz.ogg");
  } catch (const Platform::AudioError&) {
  }
  return 0;
}
