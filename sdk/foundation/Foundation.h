#pragma once
// The SDK foundation in one include, and the registration of its component types.
#include "sdk/foundation/CorvaneSDK.h"
#include "sdk/foundation/JsonHelper.h"
#include "sdk/foundation/Logger.h"
#include "sdk/foundation/OfflineData.h"
#include "sdk/foundation/Records.h"
#include "sdk/foundation/Singletons.h"
#include "sdk/foundation/StateMachine.h"
#include "sdk/foundation/Utils.h"

namespace Corvane {
// Registers the foundation's component types by name (idempotent).
void RegisterComponents();
}  // namespace Corvane
