// The publisher SDK's records from outside JSON: the remote configuration, the tracking queue,
// the cross-promotion campaigns (strict, as files of our own, and lenient, as server answers).
#include "fuzz/targets/FuzzSupport.h"
#include "sdk/config/GameConfig.h"
#include "sdk/crosspromo/CrossPromo.h"
#include "sdk/foundation/JsonHelper.h"
#include "sdk/foundation/Records.h"
#include "sdk/tracking/TrackingManager.h"
#include "sdk/tracking/TrackingRecords.h"

namespace {
template <class T>
void Read(const std::string& text, bool strict) {
  try {
    T value = Corvane::Records::FromJson<T>(text, "fuzz", strict);
    Corvane::Records::ToJson(value);
  } catch (const Corvane::Records::RecordError&) {
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text = Fuzz::Bytes(data, size);
  for (bool strict : {true, false}) {
    Read<Corvane::GameConfig>(text, strict);
    Read<std::vector<Corvane::SDK::TrackingEvent>>(text, strict);
  }
  try {
    // "tracking.bin": the queue line and the appended changes after it.
    bool damagedTail = false;
    Corvane::SDK::TrackingManager::ReadSavedQueue(text, "fuzz", &damagedTail);
  } catch (const Corvane::Records::RecordError&) {
  }
  try {
    JsonHelper::getJsonArray<Corvane::CrossPromoResponse>(text, "fuzz");
  } catch (const std::exception&) {
  }
  return 0;
}
