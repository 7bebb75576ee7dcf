#include "app/Registry.h"

#include "core/game/Game.h"
#include "minigames/Sample/Sample.h"
#include "platform/engine/Components.h"
#include "minigames/GetOut/GetOut.h"
#include "sdk/foundation/Foundation.h"

namespace App {

void RegisterAllComponents() {
  Platform::RegisterEngineComponents();
  RegisterGameComponents();
  Sample::RegisterComponents();
  GetOut::RegisterComponents();
  Corvane::RegisterComponents();
}

}  // namespace App
