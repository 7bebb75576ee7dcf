#pragma once
// Autoplay bots: they play a level through the same pointer input a player uses, one step
// per frame. Mini-games register a bot for their level type.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "core/level/Level.h"

namespace Autoplay {

class Bot {
 public:
  virtual ~Bot() = default;
  // Called once per frame before the frame runs, while the level is playing.
  virtual void Step(Platform::Engine& engine, Base::Level& level) = 0;
};

using BotFactory = std::function<std::unique_ptr<Bot>()>;
// Bots by the level component's type name ("GetOut.Level").
std::map<std::string, BotFactory>& Bots();

}  // namespace Autoplay
