#include "app/Registry.h"

#include "core/game/Game.h"
#include "minigames/Sample/Sample.h"
#include "platform/engine/Components.h"
#include "platform/ui/UI.h"
#include "minigames/GetOut/GetOut.h"
#include "sdk/foundation/Foundation.h"
#include "audio/SoundSystem.h"
#include "minigames/shared/Props.h"
#include "binding/components/ContextBinders.h"
#include "sdk/device/DeviceInfo.h"
#include "sdk/tracking/TrackingManager.h"

namespace App {

void RegisterAllComponents() {
  Platform::RegisterEngineComponents();
  Platform::RegisterUIComponents();
  RegisterGameComponents();
  Sample::RegisterComponents();
  GetOut::RegisterComponents();
  Corvane::RegisterComponents();
  RegisterSoundComponents();
  RegisterSharedComponents();
  Binding::RegisterComponents();
  Corvane::SDK::InstallDeviceIdentity();
  Corvane::SDK::RegisterTrackingComponents();
}

}  // namespace App
