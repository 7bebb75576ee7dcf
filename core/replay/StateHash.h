#pragma once
// The state hash a replay checks: every active scene object's pose, the running level's state
// (its type, the session state and its fields) and the game's (cash, level position, game
// time). Equal runs give equal hashes on any machine and address layout.
#include <string>
#include <vector>

#include "core/replay/Format.h"
#include "platform/engine/Engine.h"

namespace Replay {

// An object near the top of a scene ("Scene/Root" or "Scene/Root/Child") and its subtree's hash.
struct NamedHash {
  std::string path;
  uint64_t hash = 0;
  int depth = 0;
};
// Objects listed by path at a check (roots first).
constexpr size_t MAX_NAMED = 4096;

// The hash of the engine's state now.
StateHash HashState(Platform::Engine& engine);
// The hash with what it stands for (cash, objects hashed, the running level, the top objects'
// hashes, all of them in objectHashes); `named` receives the top objects with their paths.
Check CheckState(Platform::Engine& engine, std::vector<NamedHash>* named = nullptr);
// The 32-bit key a check keeps for an object's path, and a subtree hash folded to 32 bits (never 0).
uint32_t PathKey(const std::string& path);
uint32_t FoldHash(uint64_t hash);

}  // namespace Replay
