/*
 * Passes the SDK start and the publisher's user id on to the ad-data reporting service. Adding and
 * changing an id share one flag per engine, so whichever call first brings a non-empty id shuts
 * out both afterwards.
 */
#include "monetisation/addata/AdDataReporter.h"

#include "platform/engine/Engine.h"
#include "platform/vendors/Attribution.h"

namespace Monetisation {

namespace {
// Per run: one flag per engine, so every test starts without an id given.
struct ReporterState {
  bool hadInitUserID = false;
};
ReporterState& State() { return Platform::Engine::Current().Singleton<ReporterState>(); }
}  // namespace

void AdDataReporter::Initialize() { Platform::Vendors::AdDataReporting::Current().Start(Platform::Vendors::AdDataKeySetting()); }

void AdDataReporter::AddExtraUserID(const std::string& cvuid) {
  auto& s = State();
  // An empty id returns before the flag is set, so a real id can still follow later in the run.
  if (s.hadInitUserID || cvuid.empty()) return;
  Platform::Vendors::AdDataReporting::Current().AddExtraUserId(cvuid);
  s.hadInitUserID = true;
}

void AdDataReporter::ChangeUserID(const std::string& cvuid) {
  auto& s = State();
  if (s.hadInitUserID || cvuid.empty()) return;
  Platform::Vendors::AdDataReporting::Current().ChangeUserId(cvuid);
  s.hadInitUserID = true;
}

bool AdDataReporter::HadInitUserID() { return State().hadInitUserID; }

}  // namespace Monetisation
