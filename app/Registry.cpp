#include "app/Registry.h"

#include "core/game/Game.h"
#include "minigames/Sample/Sample.h"
#include "platform/engine/Components.h"
#ifdef MINICARS_HAS_GETOUT
#include "minigames/GetOut/GetOut.h"
#endif

namespace App {

void RegisterAllComponents() {
  Platform::RegisterEngineComponents();
  RegisterGameComponents();
  Sample::RegisterComponents();
#ifdef MINICARS_HAS_GETOUT
  GetOut::RegisterComponents();
#endif
}

}  // namespace App
