#pragma once
// The state hash a replay checks: every active scene object's pose, the running level's state
// (its type, the session state and its fields) and the game's (cash, level position, game
// time). Equal runs give equal hashes on any machine and address layout.
#include "core/replay/Format.h"
#include "platform/engine/Engine.h"

namespace Replay {

// The hash of the engine's state now.
StateHash HashState(Platform::Engine& engine);
// The hash with what it stands for (cash, objects hashed, the running level).
Check CheckState(Platform::Engine& engine);

}  // namespace Replay
