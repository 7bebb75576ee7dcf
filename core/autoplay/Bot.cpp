/*
 * Holds the bot registry, created on the first call and shared by all callers.
 */
#include "core/autoplay/Bot.h"

namespace Autoplay {

std::map<std::string, BotFactory>& Bots() {
  static std::map<std::string, BotFactory> bots;
  return bots;
}

}  // namespace Autoplay
