/*
 * Builds the default configuration's text from a JSON source and a separate level list, and throws
 * when the source names levels itself or the list is empty.
 */
#include "sdk/config/DefaultConfig.h"

#include <sstream>
#include <stdexcept>

#include "sdk/config/GameConfig.h"
#include "sdk/foundation/Records.h"

namespace Corvane::SDK {

std::string BuildDefaultConfig(const std::string& sourceText, const std::string& sourceName, const std::string& levelListText) {
  Records::Json source = Records::Parse(sourceText, sourceName);
  if (source.is_object() && source.contains("levelsData"))
    throw std::runtime_error(sourceName + ": levelsData: the level order comes from LevelList.txt; remove it here");
  GameConfig config = Records::FromParsed<GameConfig>(source, sourceName, true);
  std::istringstream names(levelListText);
  // Names are split at whitespace and keep their order; blank lines vanish, and a name cannot
  // contain a space.
  for (std::string name; names >> name;) config.levelsData.push_back(name);
  if (config.levelsData.empty()) throw std::runtime_error("LevelList.txt: lists no level");
  return Records::ToJson(config);
}

}  // namespace Corvane::SDK
