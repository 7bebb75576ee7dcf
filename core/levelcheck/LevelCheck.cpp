/*
 * Keeps the registry of mini-games and finds the game whose scene list holds a given scene.
 */
#include "core/levelcheck/LevelCheck.h"

#include <algorithm>

namespace LevelCheck {

std::map<std::string, Game>& Games() {
  // Created on the first call, so registration does not depend on the order of static
  // initialisation.
  static std::map<std::string, Game> games;
  return games;
}

const Game* GameForScene(const std::string& scene) {
  for (auto& [name, game] : Games())
    if (std::find(game.scenes.begin(), game.scenes.end(), scene) != game.scenes.end()) return &game;
  return nullptr;
}

}  // namespace LevelCheck
