#include "app/Registry.h"

#include "core/game/Game.h"
#include "minigames/Sample/Sample.h"
#include "platform/engine/Components.h"
#include "minigames/GetOut/GetOut.h"
#include "audio/SoundSystem.h"
#include "minigames/shared/Props.h"

namespace App {

void RegisterAllComponents() {
  Platform::RegisterEngineComponents();
  RegisterGameComponents();
  Sample::RegisterComponents();
  GetOut::RegisterComponents();
  RegisterSoundComponents();
  RegisterSharedComponents();
}

}  // namespace App
