/*
 * Registers two component types by name; finding the first already present counts as both being
 * done.
 */
#include "sdk/foundation/Foundation.h"

#include "platform/engine/Fields.h"

namespace Corvane {

void RegisterComponents() {
  auto& types = Platform::TypeRegistry::Global();
  if (types.Find("Corvane.StateMachine")) return;
  types.Register<StateMachine>("Corvane.StateMachine");
  types.Register<IState<>>("Corvane.IState");
}

}  // namespace Corvane
