/*
 * Fetches the running engine's AdDataReporting singleton and reads a key from the environment,
 * empty when unset.
 */
#include "platform/engine/Engine.h"
#include "platform/vendors/Attribution.h"

#include <cstdlib>

namespace Platform::Vendors {

AdDataReporting& AdDataReporting::Current() { return Engine::Current().Singleton<AdDataReporting>(); }

std::string AdDataKeySetting() {
  const char* v = std::getenv("MINICARS_ADDATA_KEY");
  return v ? v : "";
}

}  // namespace Platform::Vendors
